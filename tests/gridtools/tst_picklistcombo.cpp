/*
 * Tests the combo box that shows one pick list: it takes its items from the shared pick lists by
 * list index, drops blank lines, and refills itself when the pick-list change signal fires,
 * keeping the text the user typed. Each test runs once per engine row. init builds the engine, the
 * project objects and a scripted prompter, and cleanup removes them in the reverse order.
 */
#include "FieldLabels.h"
#include "PickListCombo.h"
#include "PickListSet.h"
#include "TestSupport.h"
#include "qmProj.h"

#include <QtTest>
#include <memory>

// The combo box that offers one pick list, as every editor uses it.
class tst_PickListCombo : public QObject
{
    Q_OBJECT
private slots:
    // Every test function runs once for each engine row added here.
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        QM_INIT_ENGINE(m_fixture);
        CreateProjectObjects();
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        // Teardown reverses init: the prompter goes first, then the project objects, then the
        // globals and the engine fixture.
        m_prompter.reset();
        FreeProjectObjects();
        installGlobals(nullptr);
        m_fixture.reset();
    }

    void offersTheNonBlankLinesOfItsList();
    void keepsTheTypedTextWhenTheListsAreSaved();

private:
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_PickListCombo::offersTheNonBlankLinesOfItsList()
{
    // The text has an empty line and a line of spaces between the two names, and ends with a line
    // break, yet only the two lines with text become items.
    ThePickLists->SetList(3, QStringLiteral("工程师\r\n\r\n  \r\n高级工程师\r\n"), true);
    TPickListComboBox combo;
    combo.SetListIndex(3);
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), QStringLiteral("工程师"));
    QCOMPARE(combo.itemText(1), QStringLiteral("高级工程师"));
    // Filling the list selects nothing, so the edit text starts empty.
    QVERIFY(combo.currentText().isEmpty());

    // An index without a list gives no items rather than an error.
    combo.SetListIndex(500);
    QCOMPARE(combo.count(), 0);
    // The prompter recorded nothing, so the missing list raised no message box.
    QVERIFY(m_prompter->shown().isEmpty());
}

void tst_PickListCombo::keepsTheTypedTextWhenTheListsAreSaved()
{
    ThePickLists->SetList(1, QStringLiteral("本科\r\n大专"), true);
    TPickListComboBox combo;
    combo.SetListIndex(1);
    combo.setCurrentText(QStringLiteral("博士"));
    // The stored list changes without the combo being touched; only the signal below makes it
    // refill.
    ThePickLists->SetList(1, QStringLiteral("本科\r\n大专\r\n博士"), true);
    // Whoever saves the lists announces it; every combo follows by itself.
    emit LabelNotifier::instance().pickListsChanged();
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.currentText(), QStringLiteral("博士"));
    // The typed text equals the new third item, so after the refill it is both the current text
    // and the current index 2.
    QCOMPARE(combo.currentIndex(), 2);
}

QTEST_MAIN(tst_PickListCombo)
#include "tst_picklistcombo.moc"
