// The report catalogue on both engines: table report's entries, the window
// "打印" with its handlers and rights, templates through the blob and the
// designer's hooks.
#include "Configer.h"
#include "Error.h"
#include "GridExport.h"
#include "Operator.h"
#include "ProjRep.h"
#include "Pub.h"
#include "RecordSet.h"
#include "ReportDesignCanvas.h"
#include "ReportDesigner.h"
#include "ReportFixtures.h"
#include "ReportPreview.h"
#include "ReportPropertyPanel.h"
#include "ReportRenderer.h"
#include "Reporter.h"
#include "TestSupport.h"
#include "a.h"
#include "qmProj.h"
#include "qmRep.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportFixtures;

namespace {

// One catalogue row as the tests compare it; equality covers all three fields, so whole lists of
// rows can be checked with a single QCOMPARE.
struct Entry
{
    int id;
    int group;
    QString title;
    bool operator==(const Entry &o) const
    {
        return id == o.id && group == o.group && title == o.title;
    }
};

// Reads every row of the report table ordered by Id, across all groups, so the comparisons made on
// the result depend on id order and not on group or title.
QList<Entry> entries()
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select Id, GrpId, Title from report order by Id"));
    QList<Entry> list;
    for (int r = 0; r < set.RecordCount(); ++r)
        list.append(
            {set.ValueAt(r, 0).toInt(), set.ValueAt(r, 1).toInt(), set.DisplayTextAt(r, 2)});
    return list;
}

// Yields the template blob stored for one entry. An id with no row gives an empty array, just as
// an entry whose blob was never written does, so callers cannot tell the two apart.
QByteArray blobOf(int id)
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select Fr3File from report where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), id)});
    return set.IsEmpty() ? QByteArray() : set.Fields(0)->AsBytes();
}

// Creates the entry first so that AddReport assigns its id, then writes the blob onto that id in a
// second statement; the returned id is the one AddReport chose.
int storeEntry(int group, const QString &title, const QByteArray &blob)
{
    const int id = TRep::AddReport(title, group);
    TheDatabase->Execute(QStringLiteral("update report set Fr3File=:Fr3File where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), id)},
        {TxDBParameter{QStringLiteral("Fr3File"), blob}});
    return id;
}

// Titles in the order the window's list box shows them, which the tests compare against the sort
// order the window is expected to use.
QStringList listed(const TReporterFrm &frm)
{
    QStringList titles;
    for (int i = 0; i < frm.ListBox1->count(); ++i)
        titles << frm.ListBox1->item(i)->text();
    return titles;
}

// A template that prints the first data set's names and the company.
QByteArray namesTemplate(const QString &name = QStringLiteral("名单"))
{
    // The template name is the only part that varies with the argument, so two calls with
    // different names give blobs that differ while their bands stay equal.
    ReportTemplate t;
    t.name = name;
    ReportBand title;
    title.type = BandType::ReportTitle;
    ReportObject company;
    company.w = 100;
    company.text = QStringLiteral("[u_Company]");
    title.objects << company;
    // The band type is left at ReportBand's default; bound to d0, it prints once per record, as
    // the preview test sees three names after the company line.
    ReportBand master;
    master.dataSet = QStringLiteral("d0");
    ReportObject field;
    field.w = 60;
    field.text = QStringLiteral("[d0.Name]");
    master.objects << field;
    t.bands << title << master;
    // Tests compare stored blobs byte for byte against this output, so two calls with the same
    // name must give identical bytes.
    return t.toJson();
}

// An unreadable file gives an empty array, so a comparison against a missing file fails instead of
// throwing.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the modal windows of one user action: each dialog shown goes to the
// handler for its class, and is rejected when there is none.
class ModalScript
{
public:
    // The lambda captures this and the destructor clears the runner, so a ModalScript must live
    // for the whole user action it scripts.
    ModalScript()
    {
        SetModalRunner([this](QDialog &dialog) {
            // The class name is recorded before dispatch, so dialogs with no handler, which are
            // rejected, still appear in shown, in the order they opened.
            shown << dialog.metaObject()->className();
            // Each qobject_cast picks the handler for the dialog's class; a dialog whose handler
            // is unset falls through to Rejected.
            if (auto *frm = qobject_cast<TReporterFrm *>(&dialog); frm && onCatalogue)
                return onCatalogue(*frm);
            if (auto *preview = qobject_cast<ReportPreview *>(&dialog); preview && onPreview)
                return onPreview(*preview);
            if (auto *designer = qobject_cast<ReportDesigner *>(&dialog); designer && onDesigner)
                return onDesigner(*designer);
            return int(QDialog::Rejected);
        });
    }
    ~ModalScript() { SetModalRunner(nullptr); }

    // Each handler returns what the dialog's exec would have returned; the caller receives that
    // value.
    std::function<int(TReporterFrm &)> onCatalogue;
    std::function<int(ReportPreview &)> onPreview;
    std::function<int(ReportDesigner &)> onDesigner;
    QStringList shown;
};

// Remembers the text an input box was opened with.
class PrefillPrompter : public ScriptedPrompter
{
public:
    // The value is recorded before delegating, so prefills holds the text each box opened with,
    // even when the scripted answer replaces it or the box is cancelled.
    bool inputText(
        const QString &caption, const QString &label, QString &value, int maxLength) override
    {
        prefills << value;
        return ScriptedPrompter::inputText(caption, label, value, maxLength);
    }
    QStringList prefills;
};

} // namespace

// Needed so MessageButton can serve as a QTest data column in the _data functions below.
Q_DECLARE_METATYPE(MessageButton)

class tst_ReportCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // These global data rows make every test function run once per engine row.
    void initTestCase_data() { addEngineRows(); }
    void initTestCase()
    {
        QApplication::setFont(QFont(ReportTemplate::DefaultFontFamily));
        CreateProjectObjects();
    }
    void cleanupTestCase() { FreeProjectObjects(); }

    // Each test starts on a fresh engine fixture holding the default templates, with the company
    // loaded and the operator reset to login "sa"; tests that check rights switch the login
    // themselves.
    void init()
    {
        QM_INIT_ENGINE(m_fixture);
        TheCompany->Load();
        TheOperator->Clear();
        TheOperator->LoginId = QStringLiteral("sa");
    }

    // The default folder is cleared because shippedTemplatesLoadAgain points it at a temporary
    // directory that is gone once that test returns.
    void cleanup()
    {
        TheOperator->Clear();
        TConfiger::SetDefaultFolder(QString());
        m_fixture.reset();
    }

    // Every default entry must parse from its blob, be non-empty and carry a name equal to its
    // title. Each listed group must hold at least one entry, and the lowest id must be 1.
    void freshDatabaseHoldsTheDefaultTemplates()
    {
        const QList<Entry> list = entries();
        QSet<int> groups;
        for (const Entry &e : list) {
            groups << e.group;
            bool ok;
            QString error;
            // fromBlob reports failure through ok and error; the message is shown if the check
            // fails.
            const ReportTemplate t = ReportTemplate::fromBlob(blobOf(e.id), &error, &ok);
            QVERIFY2(ok && !t.isEmpty(), qPrintable(e.title + ": " + error));
            QCOMPARE(e.title, t.name);
        }
        for (int group : {1, 3, 4, 7, 11, 12, 13, 14, 20, 21, 22, 23, 24, 25, 31, 32, 33, 38})
            QVERIFY2(groups.contains(group), qPrintable(QString::number(group)));
        QCOMPARE(list.first().id, 1);
    }

    // Ids follow the highest id in the table whatever the group. The emptied table gives 1, then
    // 2; after a row with id 40 is inserted, the next entry gets 41. An empty title is accepted,
    // and a new entry has no blob.
    void newIdsFollowTheHighestWhateverTheGroup()
    {
        TheDatabase->Execute(QStringLiteral("delete from report"));
        QCOMPARE(TRep::AddReport(QStringLiteral("第一"), 5), 1);
        QCOMPARE(TRep::AddReport(QStringLiteral("第二"), 9), 2);
        TheDatabase->Execute(QStringLiteral("insert into report(Id,GrpId,Title)values(40,3,'旧')"));
        QCOMPARE(TRep::AddReport(QString(), 5), 41);
        QCOMPARE(entries(),
            (QList<Entry>{{1, 5, QStringLiteral("第一")}, {2, 9, QStringLiteral("第二")},
                {40, 3, QStringLiteral("旧")}, {41, 5, QString()}}));
        QVERIFY(blobOf(41).isEmpty());
    }

    // Rename changes only entry a's title and delete removes only b, so group 70 is left with one
    // row, a, under its new title; the title field also carries its display label.
    void renameAndDeleteTouchOneEntry()
    {
        const int a = TRep::AddReport(QStringLiteral("甲"), 70);
        const int b = TRep::AddReport(QStringLiteral("乙"), 70);
        TRep::RenameReport(a, QStringLiteral("甲表 (新)"));
        TRep::DeleteReport(b);
        TRepSet set;
        set.OpenGroup(70);
        QCOMPARE(set.DataSet()->RecordCount(), 1);
        QCOMPARE(set.IdField()->AsInteger(), a);
        QCOMPARE(set.TitleField()->AsString(), QStringLiteral("甲表 (新)"));
        QCOMPARE(set.TitleField()->DisplayLabel(), QStringLiteral("标题"));
    }

    // The expected order B, a, 乙表, 甲表 matches a case-sensitive code-point order: 'B' (0x42) before
    // 'a' (0x61), ASCII before CJK, and 乙 before 甲. The entry of group 72 must not appear, and the
    // first row starts out selected.
    void windowListsTheGroupByTitle()
    {
        for (const QString &title : {QStringLiteral("乙表"), QStringLiteral("甲表"),
                 QStringLiteral("B"), QStringLiteral("a")})
            TRep::AddReport(title, 71);
        TRep::AddReport(QStringLiteral("别组"), 72);
        TProjRep host;
        TReporterFrm frm;
        frm.SetReper(&host);
        frm.SetGroupId(71);
        QCOMPARE(frm.windowTitle(), QStringLiteral("打印"));
        QCOMPARE(listed(frm),
            (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("乙表"),
                QStringLiteral("甲表")}));
        QCOMPARE(frm.ListBox1->currentRow(), 0);
        QString title;
        int id = 0;
        QVERIFY(frm.SelectedReport(&title, &id));
        QCOMPARE(title, QStringLiteral("B"));
        // entries() is ordered by Id, and the ids so far run from 1 without gaps, so index id - 1
        // is the entry with that id.
        QCOMPARE(entries().at(id - 1).title, QStringLiteral("B"));
    }

    // With group 73 empty, the four actions and Button4 each show the same OK-only message, five
    // in all, with the product title as caption, and no modal window opens.
    void emptyGroupAsksForASelection()
    {
        ScriptedPrompter prompter;
        ModalScript modal;
        TProjRep host;
        TReporterFrm frm;
        frm.SetReper(&host);
        frm.SetGroupId(73);
        QCOMPARE(frm.ListBox1->count(), 0);
        for (QAction *action : {frm.tbDelete1, frm.tbRename1, frm.tbDesign1, frm.tbCopy1})
            action->trigger();
        frm.Button4->click();
        QCOMPARE(prompter.texts(),
            QStringList(5, QStringLiteral("请先从左框列表中选中您要操作的项目.")));
        QCOMPARE(prompter.shown().first().caption, ProductTitle);
        QCOMPARE(prompter.shown().first().buttons, MessageButtons(MessageButton::Ok));
        QVERIFY(modal.shown.isEmpty());
    }

    // An empty answer is still added as an entry, and it sorts before "月报". The third New has no
    // scripted answer and is treated as cancelled, so the count stays at 2.
    void newAndRenameAskForTheTitle()
    {
        PrefillPrompter prompter;
        TProjRep host;
        TReporterFrm frm;
        frm.SetReper(&host);
        frm.SetGroupId(74);
        prompter.answerInput(QStringLiteral("月报"));
        frm.tbNew1->trigger();
        prompter.answerInput(QString());
        frm.tbNew1->trigger();
        QCOMPARE(listed(frm), (QStringList{QString(), QStringLiteral("月报")}));
        QCOMPARE(prompter.shown().at(0).caption, QStringLiteral("添加报表"));
        QCOMPARE(prompter.shown().at(0).text, QStringLiteral("请输入报表名称:\t\t"));

        frm.tbNew1->trigger(); // cancelled: nothing added
        QCOMPARE(frm.ListBox1->count(), 2);

        frm.ListBox1->setCurrentRow(1);
        prompter.answerInput(QStringLiteral("年报"));
        frm.tbRename1->trigger();
        QCOMPARE(prompter.shown().last().caption, QStringLiteral("修改报表标题"));
        QCOMPARE(prompter.shown().last().text, QStringLiteral("请输入新的报表名称:\t\t"));
        QCOMPARE(listed(frm), (QStringList{QString(), QStringLiteral("年报")}));
        // The three New boxes open empty; the Rename box opens with the selected entry's current
        // title.
        QCOMPARE(prompter.prefills,
            (QStringList{QString(), QString(), QString(), QStringLiteral("月报")}));
    }

    // The title column holds 20 characters. One over is refused for New, Rename and Copy alike;
    // exactly 20 is accepted.
    void titleLongerThanItsColumnIsRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("refused");
        QTest::newRow("new, one over") << "tbNew1" << 21 << true;
        QTest::newRow("rename, one over") << "tbRename1" << 21 << true;
        QTest::newRow("copy, one over") << "tbCopy1" << 21 << true;
        QTest::newRow("rename, exactly the length") << "tbRename1" << 20 << false;
    }

    void titleLongerThanItsColumnIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(int, length);
        QFETCH(bool, refused);
        ScriptedPrompter prompter;
        const int id = TRep::AddReport(QStringLiteral("旧标题"), 76);
        const QList<Entry> before = entries();
        TProjRep host;
        TReporterFrm frm;
        frm.SetReper(&host);
        frm.SetGroupId(76);
        // Pasted or typed elsewhere: the text reaches the catalogue whole.
        const QString title(length, QChar(0x8868));
        prompter.answerInput(title);
        // The action is found by object name, so each QAction's objectName must match the strings
        // in the data rows.
        frm.findChild<QAction *>(action)->trigger();

        // The input box is given a limit of 20 exactly once. The scripted answer ignores that
        // limit, so the catalogue itself must check the length of the text it receives.
        QCOMPARE(prompter.inputLimits(), QList<int>{20});
        if (!refused) {
            // The accepted case renames the group's only entry. It has the highest id, so it is
            // the last row of entries().
            QCOMPARE(listed(frm), QStringList{title});
            QCOMPARE(entries().last(), (Entry{id, 76, title}));
            return;
        }
        // The two entries are the input box and the refusal; the refusal gives the limit and the
        // actual length, 20 and 21.
        QCOMPARE(prompter.shown().size(), 2);
        QCOMPARE(prompter.lastText().trimmed(),
            QStringLiteral("“报表名称”最多只能填写 20 个字(现在是 21 个字), 请删减后再保存."));
        QCOMPARE(listed(frm), QStringList{QStringLiteral("旧标题")});
        QCOMPARE(entries(), before);
    }

    // Copy opens its box prefilled with the selected title plus " 副本", adds the entry to the same
    // group and selects it. The entry in group 77 with the same template must not be touched.
    void newEntryStartsAsACopy()
    {
        const int source = storeEntry(76, QStringLiteral("名单"), namesTemplate());
        storeEntry(77, QStringLiteral("别组的表"), namesTemplate());
        PrefillPrompter prompter;
        TProjRep host;
        TReporterFrm frm;
        frm.SetReper(&host);
        frm.SetGroupId(76);
        prompter.answerInput(QStringLiteral("名单(按部门)"));
        frm.tbCopy1->trigger();
        QCOMPARE(prompter.prefills, QStringList{QStringLiteral("名单 副本")});
        QCOMPARE(prompter.shown().last().caption, QStringLiteral("复制报表"));
        QCOMPARE(
            listed(frm), (QStringList{QStringLiteral("名单"), QStringLiteral("名单(按部门)")}));
        QCOMPARE(frm.ListBox1->currentItem()->text(), QStringLiteral("名单(按部门)"));

        // The copy is a template of its own, named after its entry; the
        // original is untouched.
        const int copy = frm.ListBox1->currentItem()->data(Qt::UserRole).toInt();
        QVERIFY(copy != source);
        QCOMPARE(entries().last(), (Entry{copy, 76, QStringLiteral("名单(按部门)")}));
        // The copy's template takes its name from the new entry's title while its bands stay equal
        // to the source's; the source blob is left byte for byte as it was.
        host.LoadTemplate(copy);
        ReportTemplate original;
        QString error;
        QVERIFY(original.fromJson(namesTemplate(), &error));
        QCOMPARE(host.Report().name, QStringLiteral("名单(按部门)"));
        QVERIFY(host.Report().bands == original.bands);
        QCOMPARE(blobOf(source), namesTemplate());

        // An entry another user deleted meanwhile is reported, nothing added.
        const int before = static_cast<int>(entries().size());
        TRep::DeleteReport(source);
        frm.ListBox1->setCurrentRow(0);
        prompter.answerInput(QStringLiteral("又一份"));
        frm.tbCopy1->trigger();
        QVERIFY(prompter.lastText().contains(QStringLiteral("已不在报表列表中")));
        QCOMPARE(entries().size(), before - 1);
    }

    // Yes replaces the outdated entry and adds the missing one, No only adds, and Cancel changes
    // nothing.
    void shippedTemplatesLoadAgain_data()
    {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("added");
        QTest::newRow("yes replaces and adds") << MessageButton::Yes << true << true;
        QTest::newRow("no only adds") << MessageButton::No << false << true;
        QTest::newRow("cancel does nothing") << MessageButton::Cancel << false << false;
    }

    // Databases made before a template was improved keep their copy of it;
    // the shipped one is loaded again by group, asking before replacing.
    void shippedTemplatesLoadAgain()
    {
        QFETCH(MessageButton, answer);
        QFETCH(bool, replaced);
        QFETCH(bool, added);
        // A program folder of its own, with the shipped templates in db/reports.
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkpath(QStringLiteral("db/reports")));
        const QDir dir(QDir(program.path()).filePath(QStringLiteral("db/reports")));
        TConfiger::SetDefaultFolder(program.path());
        QString error;
        ReportTemplate roster;
        QVERIFY(roster.loadFromFile(
            QDir(reportsDir()).filePath(QStringLiteral("1-roster.qmr")), &error));
        QVERIFY(QFile::copy(QDir(reportsDir()).filePath(QStringLiteral("1-roster.qmr")),
            dir.filePath(QStringLiteral("1-roster.qmr"))));
        // The leading number of each file name matches a group: with the window on group 1, the
        // template from the file starting with 3- is never added.
        ReportTemplate extra = roster;
        extra.name = QStringLiteral("职员花名册(横排)");
        QVERIFY(extra.saveToFile(dir.filePath(QStringLiteral("1-roster-wide.qmr")), &error));
        ReportTemplate elsewhere = roster;
        elsewhere.name = QStringLiteral("别组的模板");
        QVERIFY(elsewhere.saveToFile(dir.filePath(QStringLiteral("3-other.qmr")), &error));
        QCOMPARE(TRep::ShippedTemplatesDir(), dir.path());

        // The database's roster is an older design.
        const int old = TRep::FindReport(1, QStringLiteral("职员花名册"));
        QVERIFY(old > 0);
        TheDatabase->Execute(QStringLiteral("update report set Fr3File=:Fr3File where Id=:Id"),
            {MakeParameter(QStringLiteral("Id"), old)},
            {TxDBParameter{
                QStringLiteral("Fr3File"), namesTemplate(QStringLiteral("职员花名册"))}});
        const int before = static_cast<int>(entries().size());

        ScriptedPrompter prompter;
        prompter.answer(answer);
        TProjRep host;
        TReporterFrm frm;
        frm.SetReper(&host);
        frm.SetGroupId(1);
        frm.tbShipped1->trigger();

        // The question names only the entry that would be replaced, not the one that would be
        // added, and offers Yes, No and Cancel.
        QVERIFY(prompter.shown().first().text.contains(QStringLiteral("职员花名册")));
        QVERIFY(!prompter.shown().first().text.contains(QStringLiteral("横排")));
        QCOMPARE(prompter.shown().first().buttons,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        // Replacement is checked against the file's exact bytes, so a replaced entry holds the
        // shipped file exactly as it was read.
        QCOMPARE(blobOf(old) == fileBytes(dir.filePath(QStringLiteral("1-roster.qmr"))), replaced);
        QCOMPARE(TRep::FindReport(1, QStringLiteral("职员花名册(横排)")) > 0, added);
        QCOMPARE(TRep::FindReport(3, QStringLiteral("别组的模板")), 0);
        QCOMPARE(entries().size(), before + (added ? 1 : 0));
        QCOMPARE(listed(frm).contains(QStringLiteral("职员花名册(横排)")), added);
        // After Yes or No a second message sums up; it names the replaced entry only when one was
        // replaced.
        if (answer != MessageButton::Cancel) {
            QCOMPARE(prompter.shown().size(), 2);
            QCOMPARE(prompter.lastText().contains(QStringLiteral("已替换: 职员花名册")), replaced);
        }

        // Once all are there and current, loading again only asks.
        if (replaced) {
            prompter.answer(MessageButton::No);
            frm.tbShipped1->trigger();
            QVERIFY(prompter.lastText().contains(QStringLiteral("没有载入任何报表模板")));
            QCOMPARE(entries().size(), before + 1);
        }
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("OK deletes") << MessageButton::Ok << QStringList{QStringLiteral("工资表")};
        QTest::newRow("Cancel keeps")
            << MessageButton::Cancel
            << QStringList{QStringLiteral("工资表"), QStringLiteral("花名册")};
    }

    // Row 1 of the sorted list is 花名册, since 工 sorts before 花. The single warning names it and
    // offers OK and Cancel.
    void deleteAsksFirst()
    {
        QFETCH(MessageButton, answer);
        QFETCH(QStringList, left);
        ScriptedPrompter prompter;
        TRep::AddReport(QStringLiteral("花名册"), 75);
        TRep::AddReport(QStringLiteral("工资表"), 75);
        TProjRep host;
        TReporterFrm frm;
        frm.SetReper(&host);
        frm.SetGroupId(75);
        frm.ListBox1->setCurrentRow(1);
        prompter.answer(answer);
        frm.tbDelete1->trigger();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.lastText(), QStringLiteral("确定要删除花名册吗?"));
        QCOMPARE(prompter.shown().first().kind, MessageKind::Warning);
        QCOMPARE(prompter.shown().first().buttons, MessageButton::Ok | MessageButton::Cancel);
        QCOMPARE(listed(frm), left);
    }

    void printingNeedsItsRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("canDesign");
        QTest::newRow("no print right") << QStringLiteral(",10003,") << false << false;
        QTest::newRow("print only") << QStringLiteral(",10002,") << true << false;
        QTest::newRow("print and design") << QStringLiteral(",10002,10003,") << true << true;
    }

    // With rights ",10003," the window never opens, and the one message names 10002. When 10002 is
    // present, the six editing actions share one enabled state, which is true only when 10003 is
    // also listed.
    void printingNeedsItsRight()
    {
        QFETCH(QString, rights);
        QFETCH(bool, opens);
        QFETCH(bool, canDesign);
        TheOperator->LoginId = QStringLiteral("clerk");
        TheOperator->Rights = rights;
        ScriptedPrompter prompter;
        ModalScript modal;
        QStringList names;
        QStringList titles;
        QList<bool> designButtons;
        modal.onCatalogue = [&](TReporterFrm &frm) {
            names = frm.Reper()->Data().dataSetNames();
            titles = listed(frm);
            for (QAction *action : {frm.tbNew1, frm.tbCopy1, frm.tbDelete1, frm.tbRename1,
                     frm.tbDesign1, frm.tbShipped1})
                designButtons << action->isEnabled();
            return int(QDialog::Rejected);
        };
        const auto list = employees(2);
        const auto criteria = employees(1);
        // The data sets are named d0 and d1 in the order they are passed, and the window lists
        // only group 1's entry; PrintReports returns whether the window opened.
        QCOMPARE(PrintReports({list.get(), criteria.get()}, 1), opens);
        QCOMPARE(modal.shown.size(), opens ? 1 : 0);
        if (!opens) {
            QCOMPARE(prompter.shown().size(), 1);
            QVERIFY(prompter.lastText().contains(
                QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(10002).")));
            return;
        }
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(names, (QStringList{QStringLiteral("d0"), QStringLiteral("d1")}));
        QCOMPARE(titles, QStringList{QStringLiteral("职员花名册")});
        QCOMPARE(designButtons, QList<bool>(6, canDesign));
    }

    // Button4 previews the selected, here the only, entry. The preview's pages and band texts are
    // read while it is open, and after it is accepted the catalogue window is no longer visible
    // and returns its result.
    void previewShowsTheDataAndClosesTheWindow()
    {
        TheCompany->CompanyName = QStringLiteral("预览公司");
        storeEntry(80, QStringLiteral("名单"), namesTemplate());
        ModalScript modal;
        QStringList printed;
        int pages = 0;
        modal.onPreview = [&](ReportPreview &preview) {
            pages = preview.PageCount();
            const ReportRenderer &r = preview.Renderer();
            for (const ReportBandInstance &instance : r.flow())
                printed << r.objectText(instance, 0, 0);
            return int(QDialog::Accepted);
        };
        bool stillOpen = true;
        modal.onCatalogue = [&](TReporterFrm &frm) {
            frm.show();
            frm.Button4->click();
            stillOpen = frm.isVisible();
            return frm.result();
        };
        const auto list = employees(3);
        QVERIFY(PrintReports({list.get()}, 80));
        QCOMPARE(modal.shown,
            (QStringList{QStringLiteral("TReporterFrm"), QStringLiteral("ReportPreview")}));
        QCOMPARE(pages, 1);
        // The title band gives the company name, and the master band gives one name per record of
        // d0, all on a single page.
        QCOMPARE(printed,
            (QStringList{QStringLiteral("预览公司"), QStringLiteral("王晓明"),
                QStringLiteral("李娜"), QStringLiteral("张伟")}));
        QVERIFY(!stillOpen);
    }

    // An entry with no blob loads as an empty template, clearing the name left from the previous
    // one, while ReportTag keeps the id. Its preview still has one page.
    void emptyTemplatePreviewsAnEmptyReport()
    {
        const int id = TRep::AddReport(QStringLiteral("空"), 81);
        TProjRep host;
        host.Report().name = QStringLiteral("上次的");
        host.LoadTemplate(id);
        QVERIFY(host.Report().isEmpty());
        QVERIFY(host.Report().name.isEmpty());
        QCOMPARE(host.ReportTag(), id);
        ModalScript modal;
        int pages = -1;
        modal.onPreview = [&](ReportPreview &preview) {
            pages = preview.PageCount();
            return int(QDialog::Accepted);
        };
        host.Preview(id);
        QCOMPARE(pages, 1);
    }

    // A blob that is not this program's template format is reported on preview, and no preview
    // opens.
    void unreadableTemplateIsReported()
    {
        const int id
            = storeEntry(82, QStringLiteral("坏"), QByteArray("<TfrxReport Version=\"4.9\"/>"));
        ScriptedPrompter prompter;
        ModalScript modal;
        TProjRep host;
        TReporterFrm frm;
        frm.SetReper(&host);
        frm.SetGroupId(82);
        frm.Button4->click();
        QVERIFY(!modal.shown.contains(QStringLiteral("ReportPreview")));
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY2(
            prompter.lastText().contains(QStringLiteral("报表模板无法读取: 不是本程序的报表模板.")),
            qPrintable(prompter.lastText()));

        // Designing it still works: the user starts over or loads a file.
        bool designerEmpty = false;
        modal.onDesigner = [&](ReportDesigner &) {
            designerEmpty = host.Report().isEmpty() && host.ReportTag() == id;
            return int(QDialog::Rejected);
        };
        frm.tbDesign1->trigger();
        QVERIFY(designerEmpty);
        QCOMPARE(prompter.shown().size(), 2);
    }

    // StoreTemplate writes the in-memory template, edits included, into the blob it was loaded
    // from, and a second host reading that blob gets an equal template. There are 19 default
    // entries plus the one stored here.
    void templateTravelsThroughTheBlob()
    {
        const int id = storeEntry(83, QStringLiteral("名单"), namesTemplate());
        TProjRep host;
        host.LoadTemplate(id);
        QCOMPARE(host.Report().name, QStringLiteral("名单"));
        host.Report().name = QStringLiteral("改过的名单");
        host.Report().bands[1].objects[0].text = QStringLiteral("[d0.Code] [d0.Name]");
        QVERIFY(host.StoreTemplate());
        QCOMPARE(blobOf(id), host.Report().toJson());

        const ReportTemplate stored = host.Report();
        TProjRep other;
        other.LoadTemplate(id);
        QVERIFY(other.Report() == stored);
        QCOMPARE(entries().size(), 19 + 1);
    }

    // Storing into an entry deleted after loading fails, inserts no row, points to Save As in its
    // message and keeps the unsaved edits in memory.
    void storingIntoADeletedEntryInsertsNothing()
    {
        const int id = storeEntry(84, QStringLiteral("将被删除"), namesTemplate());
        TProjRep host;
        host.LoadTemplate(id);
        TRep::DeleteReport(id);
        host.Report().name = QStringLiteral("未保存的修改");
        const QList<Entry> before = entries();
        ScriptedPrompter prompter;
        QVERIFY(!host.StoreTemplate());
        QCOMPARE(entries(), before);
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.lastText().contains(QStringLiteral("模板没有保存")));
        QVERIFY(prompter.lastText().contains(QStringLiteral("另存为")));
        QCOMPARE(host.Report().name, QStringLiteral("未保存的修改"));
    }

    // Save As writes the nudged template to the chosen file and leaves the entry blob unchanged;
    // Save then writes the same template into the designed entry only and clears Modified. 另 sorts
    // before 名, so row 1 is 名单.
    void designerSavesIntoTheEntryAndAsAFile()
    {
        const int id = storeEntry(85, QStringLiteral("名单"), namesTemplate());
        const int other
            = storeEntry(85, QStringLiteral("另一张"), namesTemplate(QStringLiteral("另一张")));
        const QByteArray otherBlob = blobOf(other);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("名单 副本.qmr"));
        ScriptedFileChooser chooser;
        chooser.answer(file);
        ModalScript modal;
        QByteArray afterSaveAs;
        bool modifiedAfterSave = true;
        modal.onDesigner = [&](ReportDesigner &designer) {
            designer.Canvas()->Select(1, 0);
            designer.Canvas()->Nudge(5, 0, false);
            designer.SaveAsAction1->trigger();
            afterSaveAs = blobOf(id);
            designer.SaveAction1->trigger();
            modifiedAfterSave = designer.Modified();
            return int(QDialog::Accepted);
        };
        TProjRep host;
        TReporterFrm frm;
        frm.SetReper(&host);
        frm.SetGroupId(85);
        QCOMPARE(listed(frm), (QStringList{QStringLiteral("另一张"), QStringLiteral("名单")}));
        frm.ListBox1->setCurrentRow(1);
        frm.tbDesign1->trigger();

        QCOMPARE(chooser.asked().size(), 1);
        QVERIFY(chooser.asked()[0].filter.contains(QStringLiteral("报表模板 (*.qmr)")));
        QCOMPARE(chooser.asked()[0].defaultSuffix, QStringLiteral("qmr"));
        QCOMPARE(afterSaveAs, namesTemplate());
        ReportTemplate saved;
        QString error;
        QVERIFY2(saved.loadFromFile(file, &error), qPrintable(error));
        QCOMPARE(saved.bands[1].objects[0].x, 5.0);
        QCOMPARE(blobOf(id), saved.toJson());
        QCOMPARE(blobOf(other), otherBlob);
        QVERIFY(!modifiedAfterSave);
    }

    // A template loaded from a file is saved into the designed entry as it stands, keeping the
    // file's own name, and no entry is added.
    void templateLoadedFromAFileSavesIntoTheDesignedEntry()
    {
        const int id = storeEntry(86, QStringLiteral("名单"), namesTemplate());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("外来.qmr"));
        ReportTemplate outside;
        outside.name = QStringLiteral("外来模板");
        outside.bands.append(ReportBand());
        QString error;
        QVERIFY(outside.saveToFile(file, &error));
        ScriptedFileChooser chooser;
        chooser.answer(file);
        ModalScript modal;
        modal.onDesigner = [&](ReportDesigner &designer) {
            designer.LoadAction1->trigger();
            designer.SaveAction1->trigger();
            return int(QDialog::Accepted);
        };
        TProjRep host;
        host.Design(id);
        QCOMPARE(chooser.asked().size(), 1);
        QCOMPARE(chooser.asked()[0].kind, QStringLiteral("open"));
        QVERIFY(chooser.asked()[0].filter.startsWith(QStringLiteral("报表模板 (*.qmr)")));
        QCOMPARE(host.ReportTag(), id);
        QCOMPARE(blobOf(id), outside.toJson());
        QCOMPARE(entries().size(), 19 + 1);
    }

    // With no band or object selected, the panel edits the page. A margin of 120 is refused with a
    // message, while A5 and a margin of 40 are kept and saved.
    void refusedPageSetupNeverReachesTheEntry()
    {
        const int id = storeEntry(88, QStringLiteral("名单"), namesTemplate());
        ScriptedPrompter prompter;
        ModalScript modal;
        modal.onDesigner = [&](ReportDesigner &designer) {
            ReportPropertyPanel *panel = designer.Properties();
            designer.Canvas()->Select(-1, -1);
            panel->MarginLeft1->setValue(120);
            panel->PaperBox1->setCurrentIndex(panel->PaperBox1->findText(QStringLiteral("A5")));
            // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to
            // reach the handler that applies the paper size.
            emit panel->PaperBox1->activated(panel->PaperBox1->currentIndex());
            panel->MarginLeft1->setValue(40);
            designer.SaveAction1->trigger();
            return int(QDialog::Accepted);
        };
        TProjRep host;
        host.Design(id);
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.lastText().contains(QStringLiteral("页边距须在 0 到 100 毫米之间")));

        TProjRep other;
        other.LoadTemplate(id);
        QCOMPARE(other.Report().page.size, QStringLiteral("A5"));
        QCOMPARE(other.Report().page.left, 40.0);
        QVERIFY(other.Report() == host.Report());

        // Nor does a page made unprintable some other way.
        const QByteArray stored = blobOf(id);
        other.Report().page.right = 110;
        QVERIFY(!other.StoreTemplate());
        QVERIFY(prompter.lastText().contains(QStringLiteral("没有保存")));
        QCOMPARE(blobOf(id), stored);
    }

    // The first design sets ReportTag to the first entry.
    void failedReadNeverSavesIntoTheEntryBefore()
    {
        const int first = storeEntry(89, QStringLiteral("名单"), namesTemplate());
        const int second
            = storeEntry(89, QStringLiteral("另一张"), namesTemplate(QStringLiteral("另一张")));
        const QByteArray firstBlob = blobOf(first);
        ScriptedPrompter prompter;
        ModalScript modal;
        int designed = 0;
        modal.onDesigner = [&](ReportDesigner &) {
            ++designed;
            return int(QDialog::Rejected);
        };
        TProjRep host;
        TReporterFrm frm;
        frm.SetReper(&host);
        frm.SetGroupId(89);
        QCOMPARE(listed(frm), (QStringList{QStringLiteral("另一张"), QStringLiteral("名单")}));
        frm.ListBox1->setCurrentRow(1);
        frm.tbDesign1->trigger();
        QCOMPARE(designed, 1);
        QCOMPARE(host.ReportTag(), first);

        // The next read fails (the table is away for a moment): the error is
        // shown and no designer opens on what was never read.
        TheDatabase->Execute(QStringLiteral("alter table report rename to report_away"));
        frm.ListBox1->setCurrentRow(0);
        frm.tbDesign1->trigger();
        TheDatabase->Execute(QStringLiteral("alter table report_away rename to report"));
        QCOMPARE(designed, 1);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(host.ReportTag(), 0);

        // A save now reaches neither entry.
        host.Report().name = QStringLiteral("不该保存");
        // With ReportTag at 0, the save reaches neither entry.
        QVERIFY(!host.StoreTemplate());
        QCOMPARE(blobOf(first), firstBlob);
        QCOMPARE(blobOf(second), namesTemplate(QStringLiteral("另一张")));
    }

    void topMostWindowsStepBackWhileDesigning_data()
    {
        QTest::addColumn<bool>("designerFails");
        QTest::newRow("designer closes") << false;
        QTest::newRow("designer fails") << true;
    }

    // A stays-on-top window loses that flag while the designer runs and regains it afterwards,
    // staying visible, whether the designer returns or throws QmError.
    void topMostWindowsStepBackWhileDesigning()
    {
        QFETCH(bool, designerFails);
        const int id = storeEntry(87, QStringLiteral("名单"), namesTemplate());
        QWidget tips;
        tips.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        tips.show();
        ModalScript modal;
        bool onTopMeanwhile = true;
        modal.onDesigner = [&](ReportDesigner &) -> int {
            onTopMeanwhile = tips.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            if (designerFails)
                throw QmError(QStringLiteral("设计器出错"));
            return int(QDialog::Rejected);
        };
        TProjRep host;
        try {
            host.Design(id);
            // Reaching this line means Design returned without throwing.
            QVERIFY(!designerFails);
        } catch (const QmError &e) {
            QCOMPARE(e.message(), QStringLiteral("设计器出错"));
        }
        QVERIFY(!onTopMeanwhile);
        QVERIFY(tips.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(tips.isVisible());
    }

private:
    // Holds the engine for one test function; it is created in init and reset in cleanup.
    std::unique_ptr<EngineFixture> m_fixture;
};

QTEST_MAIN(tst_ReportCatalogue)
#include "tst_reportcatalogue.moc"
