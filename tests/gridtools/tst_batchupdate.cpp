/*
 * Tests the batch change of one column over chosen rows. It covers three pieces: BatchUpdate::Run,
 * which converts a typed text by the field's kind, stores each chosen row through a caller's
 * procedure and undoes everything when one row fails; the TBatchUpdateFrm dialog that picks the
 * column and value; and the grid command that joins both over the selected rows. init inserts four
 * employees with Ids 1 to 4 and loads them into a TPeople set with the cursor on row 1. Tests
 * compare that set, the database read back through stored, and the transaction level, while
 * ScriptedPrompter records shown messages and SetModalRunner scripts dialogs.
 */
#include "BatchUpdate.h"
#include "Error.h"
#include "GridExport.h"
#include "TestSupport.h"
#include "a.h"
#include "qmCtrls.h"
#include "qmDBCtrls.h"
#include "qmDBGrids.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// An employee list as a grid shows it: the key hidden, a name, a short text
// and a date.
class TPeople
{
public:
    // Fields go in the order Id, Name, Diploma, Birthday, so Name has index 1, which the failure
    // label reads. Diploma's size of 10 becomes the dialog's maximum length and the limit quoted
    // when a longer value is refused.
    TPeople()
    {
        set.AddField(FieldKind::Integer, QStringLiteral("Id"), -1, false);
        set.AddField(
            FieldKind::WideString, QStringLiteral("Name"), 30, true, QStringLiteral("姓名"));
        set.AddField(
            FieldKind::WideString, QStringLiteral("Diploma"), 10, true, QStringLiteral("学历"));
        set.AddField(
            FieldKind::DateTime, QStringLiteral("Birthday"), -1, true, QStringLiteral("出生日期"));
    }
    void load()
    {
        // Ordering by Id makes row n hold Id n + 1, which every row number in the tests assumes.
        TheDatabase->Fill(
            set, QStringLiteral("select Id, Name, Diploma, Birthday from employee order by Id"));
    }
    TDataSet set;
};

// Stores the changed column of the current row; an update that changes no
// row (the employee has gone) fails.
bool storeRow(TDataSet &set, const TField &field)
{
    // Only the column name goes into the statement text; the value and key are bound. The key
    // comes from the set's current row, so the right employee is stored only because Run moves the
    // cursor to each chosen row before calling its procedure.
    const QString sql
        = QStringLiteral("update employee set %1=:Value where Id=:Id").arg(field.FieldName());
    // Comparing with 1 turns an update that matched no row, as when the employee was deleted, into
    // a false return that Run treats as a failed row.
    return TheDatabase->ExecSQL(sql,
               {MakeParameter(QStringLiteral("Value"), field.Value()),
                   MakeParameter(
                       QStringLiteral("Id"), set.FieldByName(QStringLiteral("Id"))->AsInteger())})
        == 1;
}

// Display texts of one field for every row in row order; dates show as yyyy-MM-dd, as the expected
// lists assume.
QStringList column(const TDataSet &set, const QString &field)
{
    QStringList texts;
    const int f = set.FieldByName(field)->Index();
    for (int row = 0; row < set.RecordCount(); ++row)
        texts << set.DisplayTextAt(row, f);
    return texts;
}

} // namespace

class tst_BatchUpdate : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs every test function once for each row addEngineRows adds here.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void writesEveryChosenRow();
    void oneFailingRowUndoesAll_data();
    void oneFailingRowUndoesAll();
    void valuesThatDoNotFitAreRefused_data();
    void valuesThatDoNotFitAreRefused();
    void textsConvertByTheFieldsKind_data();
    void textsConvertByTheFieldsKind();
    void dialogKeepsItsChecks();
    void gridUpdatesTheSelectedRows();
    void gridRefusals();

private:
    QStringList stored(const QString &field);

    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<TPeople> m_people;
};

void tst_BatchUpdate::init()
{
    QM_INIT_ENGINE(m_fixture);
    m_prompter = std::make_unique<ScriptedPrompter>();
    // Every employee gets Diploma 大专 and birthday 1990-01-Id, so Id 2 has 1990-01-02; names are
    // picked by id - 1.
    const char *names[] = {"张三", "李四", "王五", "赵六"};
    for (int id = 1; id <= 4; ++id)
        TheDatabase->Execute(QStringLiteral("insert into employee(Id, Name, Diploma, Birthday) "
                                            "values (:Id, :Name, '大专', :Birthday)"),
            {MakeParameter(QStringLiteral("Id"), id),
                MakeParameter(QStringLiteral("Name"), QString::fromUtf8(names[id - 1])),
                MakeParameter(
                    QStringLiteral("Birthday"), QDateTime(QDate(1990, 1, id), QTime(0, 0)))});
    m_people = std::make_unique<TPeople>();
    m_people->load();
    // Row 1 is Id 2, 李四; tests check the cursor comes back here after Run and after the grid
    // command.
    m_people->set.SetCurrentRow(1);
}

void tst_BatchUpdate::cleanup()
{
    // The runner is cleared and the set dropped before the prompter, the globals and the engine
    // they use are released.
    SetModalRunner(nullptr);
    m_people.reset();
    m_prompter.reset();
    installGlobals(nullptr);
    m_fixture.reset();
}

QStringList tst_BatchUpdate::stored(const QString &field)
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select %1 from employee order by Id").arg(field));
    return column(set, set.Fields(0)->FieldName());
}

void tst_BatchUpdate::writesEveryChosenRow()
{
    TDataSet &set = m_people->set;
    int calls = 0;
    // Row 2 is listed twice but stored once, so the procedure runs twice, for Ids 3 and 1; the
    // surrounding spaces are dropped and 2001-2-3 becomes the date shown as 2001-02-03.
    const bool done = BatchUpdate::Run(set, {2, 0, 2}, QStringLiteral("Birthday"),
        QStringLiteral(" 2001-2-3 "), [&](const TField &field) {
            ++calls;
            return storeRow(set, field);
        });
    QVERIFY(done);
    QCOMPARE(calls, 2);
    QCOMPARE(stored(QStringLiteral("Birthday")),
        (QStringList{"2001-02-03", "1990-01-02", "2001-02-03", "1990-01-04"}));
    QCOMPARE(column(set, QStringLiteral("Birthday")), stored(QStringLiteral("Birthday")));
    QCOMPARE(set.CurrentRow(), 1);
    QCOMPARE(TheDatabase->TransactionLevel(), 0);

    // An empty value clears the column.
    QVERIFY(BatchUpdate::Run(set, {3}, QStringLiteral("Birthday"), QString(),
        [&](const TField &field) { return storeRow(set, field); }));
    QCOMPARE(stored(QStringLiteral("Birthday")).last(), QString());
}

void tst_BatchUpdate::oneFailingRowUndoesAll_data()
{
    QTest::addColumn<bool>("statementFails");
    QTest::addColumn<QString>("message");
    // Both cases fail at row index 2, reported one-based as row 3 with the name from the label
    // callback. When the statement itself fails, the database's error text follows the line break,
    // so that case is checked by prefix and by being longer.
    QTest::newRow("row has gone") << false << "第 3 行(王五)没有保存成功, 所有修改均已撤消.";
    QTest::newRow("statement fails") << true << "第 3 行(王五)没有保存成功, 所有修改均已撤消.\r\n";
}

void tst_BatchUpdate::oneFailingRowUndoesAll()
{
    QFETCH(bool, statementFails);
    QFETCH(QString, message);
    TDataSet &set = m_people->set;
    // Deleting Id 3 after loading keeps 王五 on row 2 of the set while the update for it matches no
    // row.
    if (!statementFails)
        TheDatabase->Execute(QStringLiteral("delete from employee where Id=3"));
    const QStringList before = column(set, QStringLiteral("Diploma"));
    // A statement on a column that does not exist makes the failure leave the procedure as an
    // error rather than a false return.
    auto proc = [&](const TField &field) {
        if (statementFails && set.FieldByName(QStringLiteral("Id"))->AsInteger() == 3)
            TheDatabase->Execute(QStringLiteral("update employee set NoSuchColumn=1 where Id=3"));
        return storeRow(set, field);
    };
    try {
        BatchUpdate::Run(set, {0, 1, 2, 3}, QStringLiteral("Diploma"), QStringLiteral("硕士"), proc,
            [&](int row) { return set.DisplayTextAt(row, 1); });
        QFAIL("the batch went through");
    } catch (const QmError &e) {
        if (statementFails)
            QVERIFY2(e.message().startsWith(message) && e.message().size() > message.size(),
                qPrintable(e.message()));
        else
            QCOMPARE(e.message(), message);
    }
    // Nothing stored, every row as it was, the cursor where it was, and the
    // connection usable again.
    QVERIFY(!stored(QStringLiteral("Diploma")).contains(QStringLiteral("硕士")));
    // Rows 0 and 1 were stored before row 2 failed, yet both the database and the set are back to
    // their earlier values.
    QCOMPARE(column(set, QStringLiteral("Diploma")), before);
    QCOMPARE(set.CurrentRow(), 1);
    QCOMPARE(TheDatabase->TransactionLevel(), 0);
    QVERIFY(BatchUpdate::Run(set, {0}, QStringLiteral("Diploma"), QStringLiteral("硕士"),
        [&](const TField &field) { return storeRow(set, field); }));
    QCOMPARE(stored(QStringLiteral("Diploma")).first(), QStringLiteral("硕士"));
}

void tst_BatchUpdate::valuesThatDoNotFitAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a date") << "Birthday"
                                << "2001-13-40" << QmText::NotADate("2001-13-40");
    // 11 characters against Diploma's size of 10; the message quotes the field's caption and the
    // limit.
    QTest::newRow("longer than the column") << "Diploma"
                                            << "一二三四五六七八九十一"
                                            << "“学历”最多只能填写 10 个字符.";
}

void tst_BatchUpdate::valuesThatDoNotFitAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    int calls = 0;
    try {
        BatchUpdate::Run(m_people->set, {0, 1}, field, value, [&](const TField &) {
            ++calls;
            return true;
        });
        QFAIL("the value was taken");
    } catch (const QmError &e) {
        QCOMPARE(e.message(), message);
    }
    // The value is checked before any row is stored, so a value that does not convert or fit never
    // reaches the procedure.
    QCOMPARE(calls, 0);
    QCOMPARE(TheDatabase->TransactionLevel(), 0);

    // The dialog stays open on a value that does not convert, and takes no
    // more characters than the column holds.
    TBatchUpdateFrm frm;
    frm.SetItems({m_people->set.FieldByName(field)});
    frm.SetItemIndex(0);
    frm.Edit1->setText(value);
    frm.Button1->click();
    // A line edit with a maximum length cuts text set on it, so the overlong value arrives as its
    // first 10 characters, fits, and the dialog accepts. The bad date keeps its text, the dialog
    // is not accepted and the refusal is shown wrapped in a line break and a tab.
    if (frm.Edit1->text() == value) {
        QVERIFY(frm.result() != QDialog::Accepted);
        QCOMPARE(m_prompter->lastText(), QStringLiteral("\r\n") + message + QStringLiteral("\t"));
    } else {
        QCOMPARE(frm.Edit1->text(), value.left(10));
        QCOMPARE(frm.result(), int(QDialog::Accepted));
    }
}

void tst_BatchUpdate::textsConvertByTheFieldsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    const QVariant none;
    // Spaces around a number are dropped, as for dates, but text keeps them.
    QTest::newRow("integer") << int(FieldKind::Integer) << " 12 " << QVariant(12);
    QTest::newRow("number") << int(FieldKind::Float) << "1.5" << QVariant(1.5);
    QTest::newRow("date") << int(FieldKind::DateTime) << "2024-3-1"
                          << QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    QTest::newRow("yes") << int(FieldKind::Boolean) << "是" << QVariant(true);
    QTest::newRow("no") << int(FieldKind::Boolean) << "否" << QVariant(false);
    QTest::newRow("no, in English") << int(FieldKind::Boolean) << "False" << QVariant(false);
    QTest::newRow("empty yes/no") << int(FieldKind::Boolean) << "" << none;
    QTest::newRow("neither yes nor no") << int(FieldKind::Boolean) << "也许" << none;
    QTest::newRow("text kept as typed") << int(FieldKind::WideString) << " a " << QVariant(" a ");
}

void tst_BatchUpdate::textsConvertByTheFieldsKind()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    TDataSet set;
    const TField *field = set.AddField(static_cast<FieldKind>(kind), QStringLiteral("F"));
    // An error is expected only when there is no value and the text is not empty: an empty yes/no
    // text gives no value without error, while 也许 is refused.
    const bool refused = !value.isValid() && !text.isEmpty();
    try {
        const QVariant converted = FieldValueFromText(field, text);
        QVERIFY(!refused);
        QCOMPARE(converted, value);
    } catch (const QmError &) {
        QVERIFY(refused);
    }
}

void tst_BatchUpdate::dialogKeepsItsChecks()
{
    TBatchUpdateFrm frm;
    QCOMPARE(frm.windowTitle(), QStringLiteral("修改"));
    const TDataSet &set = m_people->set;
    frm.SetItems(
        {set.FieldByName(QStringLiteral("Diploma")), set.FieldByName(QStringLiteral("Birthday"))});
    QCOMPARE(frm.ComboBox1->count(), 2);
    QCOMPARE(frm.ComboBox1->itemText(1), QStringLiteral("出生日期"));
    QCOMPARE(frm.ItemIndex(), -1);
    QVERIFY(frm.Edit1->text().isEmpty());

    // No item: "确定" does nothing, and says nothing.
    frm.Button1->click();
    QVERIFY(frm.result() != QDialog::Accepted);
    QVERIFY(m_prompter->shown().isEmpty());

    frm.SetItemIndex(0);
    // Choosing Diploma sets the edit's maximum length from the field's size.
    QCOMPARE(frm.Edit1->maxLength(), 10);
    frm.SetItemIndex(1);
    QCOMPARE(frm.ItemField(), QStringLiteral("Birthday"));
    frm.SetValue(QStringLiteral("2020-5-6"));
    frm.Button1->click();
    QCOMPARE(frm.result(), int(QDialog::Accepted));
}

void tst_BatchUpdate::gridUpdatesTheSelectedRows()
{
    TDataSet &set = m_people->set;
    TqmGridcx grid;
    grid.SetDataSet(&set);
    int rightChecks = 0;
    TBatchHandler handler;
    // Counts right checks; the command must ask exactly once.
    handler.CheckRight = [&] {
        ++rightChecks;
    };
    // Name is excluded, so the dialog offers only the other shown columns that may change.
    handler.CanModify = [](const TField &field) {
        return field.FieldName() != QLatin1String("Name");
    };
    handler.BatchProc = [&](const TField &field) {
        return storeRow(set, field);
    };
    grid.SetBatchHandler(handler);

    QItemSelectionModel *selection = grid.TableView()->selectionModel();
    // Whole rows 1 and 3 are selected with row 1 current, that is Ids 2 and 4.
    selection->setCurrentIndex(grid.TableView()->model()->index(1, 1),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->select(grid.TableView()->model()->index(3, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(grid.SelectedRows(), (QVector<int>{1, 3}));

    QStringList offered;
    int preselected = -2;
    // The script records the offered items and the starting item, types 博士, presses confirm and
    // returns the dialog's result as a modal run would.
    SetModalRunner([&](QDialog &dialog) {
        auto *frm = qobject_cast<TBatchUpdateFrm *>(&dialog);
        if (!frm)
            return int(QDialog::Rejected);
        for (int i = 0; i < frm->ComboBox1->count(); ++i)
            offered << frm->ComboBox1->itemText(i);
        preselected = frm->ItemIndex();
        frm->Edit1->setText(QStringLiteral("博士"));
        frm->Button1->click();
        return frm->result();
    });
    grid.ActionBatchUpdate->trigger();

    QCOMPARE(rightChecks, 1);
    // The shown columns the owner lets change, the focused one chosen.
    QCOMPARE(offered, (QStringList{"学历", "出生日期"}));
    QCOMPARE(preselected, 0);
    // Only Ids 2 and 4 change, and one message reports the count of 2.
    QCOMPARE(stored(QStringLiteral("Diploma")), (QStringList{"大专", "博士", "大专", "博士"}));
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("\r\n已修改 2 条记录.\t")});
    // The rows stay selected for the next command.
    QCOMPARE(grid.SelectedRows(), (QVector<int>{1, 3}));
    QCOMPARE(set.CurrentRow(), 1);
}

void tst_BatchUpdate::gridRefusals()
{
    int dialogs = 0;
    SetModalRunner([&](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    TqmGridcx cx;
    TqmDBGrid db;
    // Each click lacks one more piece in turn: no data set, then a set but no handler, then a set
    // but no BatchProc, each with its own message in that order.
    db.BatchUpdateClick();
    cx.SetDataSet(&m_people->set);
    cx.BatchUpdateClick();
    db.SetDataSet(&m_people->set);
    db.BatchUpdateClick();
    QCOMPARE(m_prompter->texts(),
        (QStringList{"\r\n没有指定数据集DataSet, 操作被取消.\t",
            "\r\n没有指定BatchUpdate更新过程, 操作被取消.\t",
            "\r\n没有指定更新过程BatchProc, 操作被取消.\t"}));

    // A refused right ends the command before anything is asked.
    TBatchHandler handler;
    handler.CheckRight = [] {
        throw SilentAbort();
    };
    handler.BatchProc = [](const TField &) {
        return true;
    };
    cx.SetBatchHandler(handler);
    // Earlier messages are dropped so the check below sees only what this click shows.
    m_prompter->clear();
    cx.BatchUpdateClick();
    QCOMPARE(dialogs, 0);
    QVERIFY(m_prompter->shown().isEmpty());
}

QTEST_MAIN(tst_BatchUpdate)
#include "tst_batchupdate.moc"
