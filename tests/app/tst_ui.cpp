/*
 * Tests TqmTreeView and PickListLines once per engine row. Each tree test builds its own tree and
 * attaches handler lambdas that record what they receive. ChooseNode runs a handler at once, so
 * plain QCOMPARE follows it. setCurrentItem acts as a click and the handler may run later, so QTRY
 * macros wait for it. init sets up the engine fixture, the project objects and a ScriptedPrompter,
 * and cleanup releases them in the reverse order. The prompter collects what the tree shows, which
 * the failing-handler test reads.
 */
#include "Error.h"
#include "TestSupport.h"
#include "UI.h"
#include "qmProj.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

// The tree whose nodes carry handlers, and the pick-list lines it groups by.
class tst_UI : public QObject
{
    Q_OBJECT
private slots:
    // Qt runs every test function once for each global row that addEngineRows adds.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void pickListLines_data();
    void pickListLines();

    void choosingRunsTheNodesHandlerWithItsValue();
    void choosingTheCurrentNodeAgainRunsItAgain();
    void deletingTheCurrentBranchChoosesNoOtherNode();
    void aHandlerMayDeleteItsOwnNode();
    void aHandlerOfAGoneObjectIsNotCalled();
    void deletingNodesFreesTheirRecords();
    void aFailingHandlerIsShownAndTheCursorComesBack();

private:
    // Filled by QM_INIT_ENGINE in init and released last in cleanup.
    std::unique_ptr<EngineFixture> m_fixture;
    // Created after the project objects, so it is in place before any test chooses a node.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_UI::init()
{
    // The fixture has to exist before CreateProjectObjects runs.
    QM_INIT_ENGINE(m_fixture);
    CreateProjectObjects();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

// Reverse of init: the prompter goes first, then the project objects, and installGlobals gets
// nullptr before the fixture that backs the engine is released.
void tst_UI::cleanup()
{
    m_prompter.reset();
    FreeProjectObjects();
    installGlobals(nullptr);
    m_fixture.reset();
}

// Rows cover CR LF, lone LF and CR endings, empty and whitespace-only lines, spaces and tabs
// trimmed around an entry, and a null string giving an empty list.
void tst_UI::pickListLines_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QStringLiteral("本科\r\n大专\r\n中专")
                           << QStringList{"本科", "大专", "中专"};
    QTest::newRow("LF and CR") << QStringLiteral("本科\n大专\r中专")
                               << QStringList{"本科", "大专", "中专"};
    QTest::newRow("blank lines dropped")
        << QStringLiteral("\r\n本科\r\n\r\n   \r\n大专\r\n") << QStringList{"本科", "大专"};
    QTest::newRow("blanks around an entry")
        << QStringLiteral("  本科 \t\r\n大专") << QStringList{"本科", "大专"};
    QTest::newRow("empty list") << QString() << QStringList{};
}

void tst_UI::pickListLines()
{
    QFETCH(QString, list);
    QFETCH(QStringList, lines);
    QCOMPARE(PickListLines(list), lines);
}

void tst_UI::choosingRunsTheNodesHandlerWithItsValue()
{
    TqmTreeView tree;
    QStringList calls;
    // Appending each value as text lets one list show which handlers ran and in what order.
    const TNodeHandler record = [&calls](const QVariant &value) {
        calls << value.toString();
    };
    QTreeWidgetItem *top
        = tree.AddNode(nullptr, QStringLiteral("在职人员"), QStringLiteral("all"), record);
    QTreeWidgetItem *child
        = tree.AddNode(top, QStringLiteral("销售部"), QStringLiteral("0101"), record);
    // No value and no handler: choosing this node only changes the text.
    QTreeWidgetItem *group = tree.AddNode(top, QStringLiteral("岗位"));
    // The expected count of 2 is one emission for the click on child and one for
    // ChooseNode(group), so a node without a handler still emits nodeChosen.
    QSignalSpy chosen(&tree, &TqmTreeView::nodeChosen);

    // As a click does: the handler runs once the tree is done changing.
    tree.setCurrentItem(child);
    QTRY_COMPARE(calls, QStringList{"0101"});
    QCOMPARE(tree.Text(), QStringLiteral("销售部"));

    // A node without a handler is chosen all the same: only the text changes.
    tree.ChooseNode(group);
    QCOMPARE(calls, QStringList{"0101"});
    QCOMPARE(tree.Text(), QStringLiteral("岗位"));
    QCOMPARE(chosen.count(), 2);

    // Quick moves through the tree run only the node they end on.
    calls.clear();
    // Two moves back to back: only child's handler runs. The qWait(20) then rechecks, so a late
    // run of top's handler would show up as an extra entry.
    tree.setCurrentItem(top);
    tree.setCurrentItem(child);
    QTRY_COMPARE(calls, QStringList{"0101"});
    QTest::qWait(20);
    QCOMPARE(calls, QStringList{"0101"});

    // An inserted node takes the place it was given.
    QTreeWidgetItem *first = tree.AddNode(top, QStringLiteral("所在部门"), {}, {}, nullptr, 0);
    QCOMPARE(top->child(0), first);
    QCOMPARE(top->child(1), child);
}

// ChooseNode runs the handler even when the node is already current, so two calls count 2.
void tst_UI::choosingTheCurrentNodeAgainRunsItAgain()
{
    TqmTreeView tree;
    int calls = 0;
    QTreeWidgetItem *node = tree.AddNode(
        nullptr, QStringLiteral("在职人员"), 1, [&calls](const QVariant &) { ++calls; });
    tree.ChooseNode(node);
    tree.ChooseNode(node);
    QCOMPARE(calls, 2);

    // Clearing the choice runs nothing; choosing afterwards runs once.
    tree.ClearChoice();
    QVERIFY(!tree.currentItem());
    QVERIFY(tree.selectedItems().isEmpty());
    QCOMPARE(calls, 2);
    tree.setCurrentItem(node);
    QTRY_COMPARE(calls, 3);
}

void tst_UI::deletingTheCurrentBranchChoosesNoOtherNode()
{
    TqmTreeView tree;
    QStringList calls;
    const TNodeHandler record = [&calls](const QVariant &value) {
        calls << value.toString();
    };
    QTreeWidgetItem *top
        = tree.AddNode(nullptr, QStringLiteral("在职人员"), QStringLiteral("top"), record);
    QTreeWidgetItem *group
        = tree.AddNode(top, QStringLiteral("岗位"), QStringLiteral("group"), record);
    QTreeWidgetItem *value
        = tree.AddNode(group, QStringLiteral("经理"), QStringLiteral("value"), record);
    tree.AddNode(top, QStringLiteral("学历"), QStringLiteral("sibling"), record);
    tree.expandAll();
    // value becomes current and records "value". The list is then cleared, so only calls made by
    // the deletion would count.
    tree.ChooseNode(value);
    calls.clear();

    // Qt would move the current node to a neighbour and so run its handler,
    // listing something nobody chose.
    tree.DeleteNode(group);
    QTest::qWait(20);
    QVERIFY(calls.isEmpty());
    QVERIFY(!tree.currentItem());
    QCOMPARE(top->childCount(), 1);
}

void tst_UI::aHandlerMayDeleteItsOwnNode()
{
    TqmTreeView tree;
    QTreeWidgetItem *top = tree.AddNode(nullptr, QStringLiteral("在职人员"));
    QTreeWidgetItem *doomed = nullptr;
    // doomed is captured by reference, so the lambda sees the pointer that AddNode returns even
    // though it is assigned after the lambda is built.
    doomed = tree.AddNode(top, QStringLiteral("经理"), QStringLiteral("x"), [&](const QVariant &) {
        tree.DeleteNode(doomed);
        doomed = nullptr;
    });
    tree.expandAll();
    QSignalSpy chosen(&tree, &TqmTreeView::nodeChosen);
    tree.setCurrentItem(doomed);
    QTRY_VERIFY(!doomed);
    QCOMPARE(top->childCount(), 0);
    // When the handler removes its own node, nodeChosen is not emitted.
    QCOMPARE(chosen.count(), 0);
}

void tst_UI::aHandlerOfAGoneObjectIsNotCalled()
{
    TqmTreeView tree;
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    // owner ties the handler to that object's lifetime.
    QTreeWidgetItem *node = tree.AddNode(
        nullptr, QStringLiteral("在职人员"), 1, [&calls](const QVariant &) { ++calls; },
        owner.get());
    tree.ChooseNode(node);
    QCOMPARE(calls, 1);
    owner.reset();
    // owner is gone, so the handler is skipped, yet choosing the node still sets the text.
    tree.ChooseNode(node);
    QCOMPARE(calls, 1);
    QCOMPARE(tree.Text(), QStringLiteral("在职人员"));
}

void tst_UI::deletingNodesFreesTheirRecords()
{
    auto captured = std::make_shared<int>(0);
    {
        TqmTreeView tree;
        QTreeWidgetItem *top = tree.AddNode(
            nullptr, QStringLiteral("在职人员"), {}, [captured](const QVariant &) {});
        QTreeWidgetItem *group
            = tree.AddNode(top, QStringLiteral("岗位"), {}, [captured](const QVariant &) {});
        tree.AddNode(group, QStringLiteral("经理"), {}, [captured](const QVariant &) {});
        // One reference is held by captured and one by each of the three handlers, making 4.
        // Deleting group frees its handler and its child's, leaving 2. Destroying the tree frees
        // top's handler, leaving 1.
        QCOMPARE(captured.use_count(), 4L);
        // The value passed as {} is stored as a null QVariant.
        QCOMPARE(TqmTreeView::NodeRecord(group)->Value, QVariant());
        tree.DeleteNode(group);
        QCOMPARE(captured.use_count(), 2L);
    }
    QCOMPARE(captured.use_count(), 1L);
}

void tst_UI::aFailingHandlerIsShownAndTheCursorComesBack()
{
    TqmTreeView tree;
    // While the handler runs, a wait cursor is set. The QmError it throws is caught by the tree,
    // which restores the cursor and shows one message containing the error text.
    QTreeWidgetItem *node
        = tree.AddNode(nullptr, QStringLiteral("在职人员"), {}, [](const QVariant &) {
              QVERIFY(QApplication::overrideCursor());
              QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
              throw QmError(QStringLiteral("查询失败"));
          });
    tree.ChooseNode(node);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY(m_prompter->lastText().contains(QStringLiteral("查询失败")));
}

QTEST_MAIN(tst_UI)
#include "tst_ui.moc"
