/*
 * Runs the record-set layer against each database engine. A module built the way event modules are
 * (a row struct, its TRecordLayout, its TTableWrites and a TQuerySet with declared fields) is
 * stored, read, mirrored and queried through the Conventions helpers. Client data sets are checked
 * for field sizing, lookup by name, Locate and Sort. initTestCase_data runs every test once per
 * engine row; init opens a fresh fixture with employees 1 and 2, and cleanup drops it, so no test
 * sees another's rows.
 */
#include "EntitySet.h"
#include "Error.h"
#include "RecordSet.h"
#include "RecordSetModel.h"
#include "TestSupport.h"
#include "WhereBuilder.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// A small module as every event module is written: a row record, its layout,
// its table writes and a set with declared fields.
struct RMove
{
    int Id = 0;
    int EmpId = 0;
    // A QVariant rather than a date, so that an invalid value can stand for a null column.
    QVariant MoveDate;
    QString Duty2;
    QString MoveNote;
};

const TRecordLayout<RMove> &moveLayout()
{
    // Built once on first use. Each entry ties a column name to a member, and parameters, read and
    // write all use this one list.
    static const TRecordLayout<RMove> layout
        = TRecordLayout<RMove>()
              .integer(QStringLiteral("Id"), &RMove::Id)
              .integer(QStringLiteral("EmpId"), &RMove::EmpId)
              .date(QStringLiteral("MoveDate"), &RMove::MoveDate)
              .text(QStringLiteral("Duty2"), &RMove::Duty2)
              .text(QStringLiteral("MoveNote"), &RMove::MoveNote);
    return layout;
}

// Table, key column, the columns written, and the message of the QmError thrown when storing a row
// does not succeed, as for a missing Id.
const TTableWrites moveWrites{QStringLiteral("postmove"), QStringLiteral("Id"),
    {QStringLiteral("EmpId"), QStringLiteral("MoveDate"), QStringLiteral("Duty2"),
        QStringLiteral("MoveNote")},
    QStringLiteral("没有返回postmove的成功标记.")};

// The join lists a move only with an existing employee. %1 takes further clauses that begin with
// "and", or nothing to list every move.
const QString moveSelect = QStringLiteral("select p.*, e.Name as EmpName from postmove p, employee "
                                          "e where p.EmpId=e.Id %1 order by p.Id");

class TMoveSet : public TQuerySet
{
public:
    // Only the four fields passed true become model columns, headed by their labels, as
    // modelFollowsTheSet checks. Every declared field must come back from the select, or Open
    // fails.
    TMoveSet()
    {
        AddField(FieldKind::Integer, QStringLiteral("Id"), -1, false);
        AddField(FieldKind::Integer, QStringLiteral("EmpId"), -1, false);
        AddField(
            FieldKind::WideString, QStringLiteral("EmpName"), 30, true, QStringLiteral("姓名"));
        AddField(
            FieldKind::DateTime, QStringLiteral("MoveDate"), -1, true, QStringLiteral("调动日期"));
        AddField(
            FieldKind::WideString, QStringLiteral("Duty2"), 50, true, QStringLiteral("调后岗位"));
        AddField(FieldKind::Memo, QStringLiteral("MoveNote"), -1, true, QStringLiteral("备注"));
    }
};

class TMoveWhere : public TCustomWhere
{
public:
    TField *EmpNameFld;
    TField *MoveDate1Fld;
    TField *IdFld;
    // Each criteria field is declared before CreateCriteria. The returned pointers are kept so the
    // criteria can be set and read later.
    TMoveWhere()
    {
        IdFld = AddFieldDef(FieldKind::Integer, QStringLiteral("Id"), 0);
        EmpNameFld = AddFieldDef(FieldKind::WideString, QStringLiteral("EmpName"), 30);
        MoveDate1Fld = AddFieldDef(FieldKind::DateTime, QStringLiteral("MoveDate1"), 0);
        CreateCriteria();
    }
};

} // namespace

class tst_RecordSet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup() { m_fixture.reset(); }

    void firstIdIsOneThenMaxPlusOne();
    void saveOfAMissingRowFailsAndChangesNothing();
    void countOtherThanOneRollsBack();
    void nullDatesStayNull();
    void openFailureShowsTheStatement();
    void navigationAtBothEnds();
    void fetchAcrossTheTable_data();
    void fetchAcrossTheTable();
    void mirrorSaveAndReopenKeepTheRow();
    void criteriaRecord();
    void clientSetFieldSizes();
    void fieldsByName();
    void sortIsStableAndMultiKey();
    void locateInAnIntegerColumn();
    void modelFollowsTheSet();

private:
    void addEmployee(int id, const QString &name);
    int store(RMove &move);
    std::unique_ptr<EngineFixture> m_fixture;
};

// Each test gets a fresh fixture. The two employees give moves an EmpId that the join in
// moveSelect can match.
void tst_RecordSet::init()
{
    QM_INIT_ENGINE(m_fixture);
    addEmployee(1, QStringLiteral("张三"));
    addEmployee(2, QStringLiteral("李四"));
}

void tst_RecordSet::addEmployee(int id, const QString &name)
{
    TheDatabase->ExecSQL(QStringLiteral("insert into employee(Id, Name) values (:Id, :Name)"),
        {MakeParameter("Id", id), MakeParameter("Name", name)});
}

int tst_RecordSet::store(RMove &move)
{
    // StoreRow returns the Id the row was stored under. Writing it back makes the next store of
    // the same record an update of that row.
    move.Id = Conventions::StoreRow(moveWrites, move.Id, moveLayout().parameters(move));
    return move.Id;
}

void tst_RecordSet::firstIdIsOneThenMaxPlusOne()
{
    // On an empty table the next Id is 1. After a row with Id 7 is inserted directly, it is 8: the
    // maximum plus one, not the count plus one.
    QCOMPARE(Conventions::NextId(QStringLiteral("postmove"), QStringLiteral("Id")), 1);
    RMove a{0, 1, QDateTime(QDate(2024, 1, 2), QTime()), QStringLiteral("主管"), QString()};
    QCOMPARE(store(a), 1);
    TheDatabase->ExecSQL(QStringLiteral("insert into postmove(Id, EmpId) values (7, 2)"));
    RMove b{0, 2, QVariant(), QString(), QString()};
    QCOMPARE(store(b), 8);
    b.Duty2 = QStringLiteral("经理");
    // b now holds Id 8, so this store updates that row and adds none; the set opened below
    // therefore has 3 rows.
    QCOMPARE(store(b), 8);
    TMoveSet set;
    QCOMPARE(set.Open(moveSelect.arg(QString())), 3);
    QVERIFY(set.Query()->Locate(QStringLiteral("Id"), 8));
    QCOMPARE(set.FieldByName("Duty2")->AsString(), QStringLiteral("经理"));
}

void tst_RecordSet::saveOfAMissingRowFailsAndChangesNothing()
{
    // Id 42 is nonzero, so the store updates, and no row has that Id.
    RMove ghost{42, 1, QVariant(), QStringLiteral("幽灵"), QString()};
    try {
        store(ghost);
        QFAIL("saved a row that does not exist");
    } catch (const QmError &e) {
        QCOMPARE(e.message(), QStringLiteral("没有返回postmove的成功标记."));
    }
    // The failed write leaves no transaction open and no row in postmove.
    QCOMPARE(TheDatabase->TransactionLevel(), 0);
    TMoveSet set;
    QCOMPARE(set.Open(moveSelect.arg(QString())), 0);
}

void tst_RecordSet::countOtherThanOneRollsBack()
{
    TheDatabase->ExecSQL(QStringLiteral("insert into backup(TypeId, BackDir) values (1, 'a')"));
    // The join below shows a row with an empty BackDir ahead of the inserted a, so the update
    // touches two rows. ExecExpectOne throws and rolls back, and "changed" appears nowhere.
    QVERIFY_THROWS_EXCEPTION(QmError,
        Conventions::ExecExpectOne(QStringLiteral("update backup set BackDir=:d"),
            {MakeParameter("d", "changed")}, QStringLiteral("没有返回backup的成功标记.")));
    TRecordSet check;
    check.Open(QStringLiteral("select BackDir from backup order by BackDir"));
    QCOMPARE(
        check.JoinValues(QStringLiteral("BackDir"), QStringLiteral(",")), QStringLiteral(",a"));

    TheDatabase->ExecSQL(QStringLiteral("insert into postmove(Id, EmpId) values (1, 1)"));
    // Deleting by Id reports whether a row was removed: false for the absent 5, true for 1.
    QVERIFY(!Conventions::DeleteRowById(moveWrites, 5));
    QVERIFY(Conventions::DeleteRowById(moveWrites, 1));
}

void tst_RecordSet::nullDatesStayNull()
{
    RMove move{0, 1, QVariant(), QStringLiteral("无日期"), QString()};
    store(move);
    TMoveSet set;
    set.Open(moveSelect.arg(QString()));
    RMove read;
    // Reads the only row into a record that then carries its Id, so storing it again updates that
    // row.
    moveLayout().read(*set.Query(), read);
    // The null MoveDate reads back invalid, not as a zero date, and the update below writes it as
    // null again.
    QVERIFY(!read.MoveDate.isValid());
    QCOMPARE(read.Duty2, QStringLiteral("无日期"));
    read.MoveNote = QStringLiteral("改了备注");
    store(read);

    TRecordSet check;
    check.Open(
        QStringLiteral("select count(*) from postmove where MoveDate is null and MoveNote=:n"),
        {MakeParameter("n", QStringLiteral("改了备注"))});
    QCOMPARE(check.DataSet()->Fields(0)->AsInteger(), 1);
}

void tst_RecordSet::openFailureShowsTheStatement()
{
    ScriptedPrompter prompter;
    TMoveSet set;
    // A declared field the select does not return fails the open as well.
    const QString missingField = QStringLiteral("select Id, EmpId from postmove");
    // The declared EmpName is missing from this select, so Open shows the statement and the error
    // through the prompter, throws SilentAbort and leaves the set inactive.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, set.Open(missingField));
    QVERIFY(!set.Active());
    QVERIFY(prompter.lastText().startsWith(QStringLiteral("\r\nSQL语句错误,原文如下:\r\n")
        + missingField + QStringLiteral("\r\n\r\n错误提示:\r\n")));
    QVERIFY(prompter.lastText().contains(QStringLiteral("EmpName")));

    TRecordSet plain;
    QVERIFY_THROWS_EXCEPTION(SilentAbort, plain.Open(QStringLiteral("select * from nosuchtable")));
    // A plain TRecordSet with no declared fields fails the same way, so both failures were shown.
    QCOMPARE(prompter.shown().size(), 2);
}

void tst_RecordSet::navigationAtBothEnds()
{
    TMoveSet set;
    // A set that was never opened has no next record.
    QVERIFY(!set.NextRecord());
    for (int i = 0; i < 3; ++i) {
        RMove m{0, 1, QVariant(), QString::number(i), QString()};
        store(m);
    }
    set.Open(moveSelect.arg(QString()));
    // At the first row PriorRecord still returns true and stays there. Likewise the third
    // NextRecord, at the last of 3 rows, stays on Id 3. Only the empty set below returns false.
    QVERIFY(set.PriorRecord());
    QCOMPARE(set.FieldByName("Id")->AsInteger(), 1);
    QVERIFY(set.NextRecord());
    QVERIFY(set.NextRecord());
    QVERIFY(set.NextRecord());
    QCOMPARE(set.FieldByName("Id")->AsInteger(), 3);
    TheDatabase->Execute(QStringLiteral("delete from postmove"));
    set.Open(moveSelect.arg(QString()));
    QVERIFY(!set.PriorRecord());
}

void tst_RecordSet::fetchAcrossTheTable_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("found"); // 0: none
    // Rows hold Ids 2, 5 and 9. Direction 0 fetches the row at from, 1 the next higher Id, and -1
    // the next lower; from 5 upward finds 9.
    QTest::newRow("this one") << 5 << 0 << 5;
    QTest::newRow("next higher skips gaps") << 5 << 1 << 9;
    QTest::newRow("next lower") << 5 << -1 << 2;
    QTest::newRow("past the highest") << 9 << 1 << 0;
    QTest::newRow("before the lowest") << 2 << -1 << 0;
}

void tst_RecordSet::fetchAcrossTheTable()
{
    QFETCH(int, from);
    QFETCH(int, direction);
    QFETCH(int, found);
    for (int id : {2, 5, 9})
        TheDatabase->ExecSQL(QStringLiteral("insert into postmove(Id, EmpId) values (:Id, 1)"),
            {MakeParameter("Id", id)});
    TRecordSet set;
    // %s receives a condition on p.Id built from from and direction; FetchRow returns false when
    // no row matches.
    const bool ok = Conventions::FetchRow(set,
        QStringLiteral("select top 1 p.*, e.Name as EmpName from postmove p, employee e where "
                       "p.EmpId=e.Id and %s"),
        QStringLiteral("p.Id"), from, direction);
    QCOMPARE(ok, found > 0);
    if (ok)
        QCOMPARE(set.FieldByName("Id")->AsInteger(), found);
}

void tst_RecordSet::mirrorSaveAndReopenKeepTheRow()
{
    TMoveSet set;
    set.Open(moveSelect.arg(QString()));
    RMove move{0, 1, QDateTime(QDate(2024, 5, 1), QTime()), QStringLiteral("新岗位"), QString()};
    store(move);
    // The Id is not yet in the open set, so MirrorSave adds the row without reopening. The
    // callback also fills EmpName, which the layout does not carry.
    Conventions::MirrorSave(*set.Query(), QStringLiteral("Id"), move.Id, [&](TDataSet &d) {
        moveLayout().write(move, d);
        d.FieldByName("EmpName")->SetValue(QStringLiteral("张三"));
    });
    QCOMPARE(set.Query()->RecordCount(), 1);
    QCOMPARE(set.FieldByName("Duty2")->AsString(), QStringLiteral("新岗位"));
    // A midnight time is shown as the date alone.
    QCOMPARE(set.FieldByName("MoveDate")->DisplayText(), QStringLiteral("2024-05-01"));

    move.Duty2 = QStringLiteral("改过");
    store(move);
    // Now the Id is in the set, so the same row is changed in place and the count stays 1.
    Conventions::MirrorSave(*set.Query(), QStringLiteral("Id"), move.Id,
        [&](TDataSet &d) { moveLayout().write(move, d); });
    QCOMPARE(set.Query()->RecordCount(), 1);
    QCOMPARE(set.FieldByName("Duty2")->AsString(), QStringLiteral("改过"));

    RMove other{0, 2, QVariant(), QStringLiteral("另一个"), QString()};
    store(other);
    // Reopen reruns the select, which now returns both rows, and the current row stays at move.Id.
    set.Reopen(QStringLiteral("Id"));
    QCOMPARE(set.Query()->RecordCount(), 2);
    QCOMPARE(set.FieldByName("Id")->AsInteger(), move.Id);
}

void tst_RecordSet::criteriaRecord()
{
    for (const QString &note : {QStringLiteral("a"), QStringLiteral("b")}) {
        // Move a belongs to employee 1 on the 10th, b to employee 2 on the 20th.
        RMove m{0, note == QLatin1String("a") ? 1 : 2,
            QDateTime(QDate(2024, 1, note == QLatin1String("a") ? 10 : 20), QTime()), note,
            QString()};
        store(m);
    }
    TMoveWhere where;
    auto query = [&] {
        where.UpdateRecord();
        TWhereBuilder clauses;
        if (TCustomWhere::IsSet(where.IdFld))
            clauses.integerEquals(QStringLiteral("p.Id"), where.IdFld->AsInteger());
        if (TCustomWhere::IsSet(where.EmpNameFld))
            clauses.contains(QStringLiteral("e.Name"), where.EmpNameFld->AsString());
        if (TCustomWhere::IsSet(where.MoveDate1Fld))
            clauses.dateFrom(QStringLiteral("p.MoveDate"), where.MoveDate1Fld->AsDateTime().date());
        TMoveSet set;
        return set.Open(moveSelect.arg(clauses.text()), clauses.params());
    };
    QCOMPARE(query(), 2);
    where.EmpNameFld->SetAsString(QStringLiteral("张"));
    QCOMPARE(query(), 1);
    where.EmpNameFld->SetAsString(QStringLiteral("张' or 1=1 --"));
    QCOMPARE(query(), 0);
    where.Reset();
    QVERIFY(!TCustomWhere::IsSet(where.EmpNameFld));
    where.MoveDate1Fld->SetAsDateTime(QDateTime(QDate(2024, 1, 20), QTime(12, 0)));
    QCOMPARE(query(), 1);
    where.Reset();
    where.IdFld->SetAsInteger(1);
    QCOMPARE(query(), 1);
}

void tst_RecordSet::clientSetFieldSizes()
{
    TQmClientDataSet set;
    // 250 is cut to 140, 12 is raised to 20, and 60 is kept.
    QCOMPARE(set.AddFieldDef(FieldKind::WideString, QStringLiteral("Long"), 250)->Size(), 140);
    QCOMPARE(set.AddFieldDef(FieldKind::WideString, QStringLiteral("Short"), 12)->Size(), 20);
    QCOMPARE(set.AddFieldDef(FieldKind::WideString, QStringLiteral("Mid"), 60)->Size(), 60);
}

// Names are looked up without regard to letter case, the first of a name
// wins, and what a refill or new declaration changes is what is found.
void tst_RecordSet::fieldsByName()
{
    TDatabase &db = *TheDatabase;
    TDataSet set;
    // Undeclared fields are taken from the result columns: three here, though two names differ
    // only in case.
    db.Fill(set, QStringLiteral("select 7 as Alpha, 'x' as Beta, 8 as alpha"));
    QCOMPARE(set.FieldCount(), 3);
    QCOMPARE(set.FieldByName(QStringLiteral("ALPHA"))->Index(), 0);
    QCOMPARE(set.FieldByName(QStringLiteral("alpha"))->AsInteger(), 7);
    // The second alpha is reached only by position.
    QCOMPARE(set.Fields(2)->AsInteger(), 8);
    QCOMPARE(set.FieldByName(QStringLiteral("beta"))->AsString(), QStringLiteral("x"));
    // A second fill replaces the fields, so Alpha is gone.
    db.Fill(set, QStringLiteral("select 'y' as Gamma"));
    QVERIFY(!set.FindField(QStringLiteral("Alpha")));
    QCOMPARE(set.FieldByName(QStringLiteral("GAMMA"))->AsString(), QStringLiteral("y"));

    // Declared twice: the result's first column of the name fills the first
    // field, its second the second.
    TDataSet declared;
    declared.AddField(FieldKind::Integer, QStringLiteral("Id"));
    declared.AddField(FieldKind::Integer, QStringLiteral("ID"));
    declared.AddField(FieldKind::WideString, QStringLiteral("Name"));
    db.Fill(declared, QStringLiteral("select 'n' as name, 1 as id, 2 as Id"));
    QCOMPARE(declared.Fields(0)->AsInteger(), 1);
    QCOMPARE(declared.Fields(1)->AsInteger(), 2);
    QCOMPARE(declared.FieldByName(QStringLiteral("ID"))->Index(), 0);
    QCOMPARE(declared.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("n"));
    // ClearFields removes the declarations, and the next declared field takes index 0.
    declared.ClearFields();
    QVERIFY(!declared.FindField(QStringLiteral("Name")));
    declared.AddField(FieldKind::WideString, QStringLiteral("Other"));
    QCOMPARE(declared.FieldByName(QStringLiteral("other"))->Index(), 0);
}

void tst_RecordSet::locateInAnIntegerColumn()
{
    TQmClientDataSet client;
    TDataSet &set = *client.DataSet();
    client.AddField(FieldKind::Integer, QStringLiteral("Id"));
    client.AddField(FieldKind::WideString, QStringLiteral("Name"));
    client.CreateDataSet();
    const QList<QPair<QVariant, QString>> rows
        = {{5, QStringLiteral("a")}, {QVariant(), QStringLiteral("null")},
            {0, QStringLiteral("zero")}, {7, QStringLiteral("b")}, {7, QStringLiteral("second 7")}};
    for (const auto &[id, name] : rows) {
        set.Append();
        set.FieldByName("Id")->SetValue(id);
        set.FieldByName("Name")->SetValue(name);
        set.Post();
    }
    // An edited value is found at its new value, not its loaded one.
    set.SetCurrentRow(0);
    set.Edit();
    set.FieldByName("Id")->SetValue(6);
    set.Post();

    const struct
    {
        QVariant sought;
        const char *found; // null: not found
    } cases[] = {{7, "b"}, {qlonglong(7), "b"}, {QStringLiteral("7"), "b"}, {6, "a"}, {5, nullptr},
        {0, "zero"}, {QVariant(), "null"}, {99, nullptr}, {7.0, "b"}};
    for (const auto &c : cases) {
        // Each search starts from row 2 yet can find row 0, so Locate covers the whole set, not
        // just the rows after the current one.
        set.SetCurrentRow(2);
        const bool located = set.Locate(QStringLiteral("Id"), c.sought);
        // On a wrong outcome the message names the sought value.
        QVERIFY2(located == (c.found != nullptr), qPrintable(c.sought.toString()));
        if (c.found)
            QCOMPARE(set.FieldByName("Name")->AsString(), QString::fromUtf8(c.found));
    }
}

void tst_RecordSet::sortIsStableAndMultiKey()
{
    TQmClientDataSet client;
    TDataSet &set = *client.DataSet();
    client.AddField(FieldKind::Integer, QStringLiteral("Id"));
    client.AddField(FieldKind::WideString, QStringLiteral("Dept"));
    client.AddField(FieldKind::DateTime, QStringLiteral("Day"));
    client.CreateDataSet();
    const QList<std::tuple<int, QString, QDate>> rows = {
        {1, QStringLiteral("王"), QDate(2024, 1, 3)}, {2, QStringLiteral("李"), QDate(2024, 1, 1)},
        {3, QStringLiteral("王"), QDate(2024, 1, 1)}, {4, QStringLiteral("阿"), QDate(2024, 1, 2)},
        {5, QStringLiteral("李"), QDate(2024, 1, 1)}, {6, QString(), QDate()}};
    for (const auto &[id, dept, day] : rows) {
        set.Append();
        set.FieldByName("Id")->SetValue(id);
        // Row 6 never sets Dept, leaving it null, and its Day is set to an invalid value.
        if (!dept.isEmpty())
            set.FieldByName("Dept")->SetValue(dept);
        set.FieldByName("Day")->SetValue(day.isValid() ? QVariant(day.startOfDay()) : QVariant());
        set.Post();
    }
    auto order = [&] {
        QList<int> ids;
        // Reads Ids by row position, so the list shows the current sorted order.
        for (int r = 0; r < set.RecordCount(); ++r)
            ids << set.ValueAt(r, 0).toInt();
        return ids;
    };
    // Pinyin order: 阿 (a) < 李 (li) < 王 (wang); NULL first; equal keys keep their order.
    set.Sort({{1, false}});
    QCOMPARE(order(), QList<int>({6, 4, 2, 5, 1, 3}));
    // Dept descending, then Day ascending: 3 comes before 1 among 王, the tied 李 rows 2 and 5 keep
    // their order, and the null Dept goes last.
    set.Sort({{1, true}, {2, false}});
    QCOMPARE(order(), QList<int>({3, 1, 2, 5, 4, 6}));
    // No keys: back to the order of loading, on the same row.
    set.SetCurrentRow(0);
    set.Sort({});
    QCOMPARE(order(), QList<int>({1, 2, 3, 4, 5, 6}));
    // Row 0 held Id 3 under the previous sort, and the current row follows that record rather than
    // its position.
    QCOMPARE(set.FieldByName("Id")->AsInteger(), 3);
}

void tst_RecordSet::modelFollowsTheSet()
{
    TMoveSet set;
    // The model is built on the query before it is opened and has to follow every later change.
    TRecordSetModel model(set.Query());
    // Fails the test on any breach of the item-model protocol, such as rows
    // that change before the views were told.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    set.Open(moveSelect.arg(QString()));
    QCOMPARE(model.rowCount(), 0);
    // Only the four fields declared as shown become columns, the first being EmpName under its
    // label.
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    RMove move{
        0, 1, QDateTime(QDate(2024, 5, 1), QTime(8, 30)), QStringLiteral("新岗位"), QString()};
    store(move);
    Conventions::MirrorSave(*set.Query(), QStringLiteral("Id"), move.Id,
        [&](TDataSet &d) { moveLayout().write(move, d); });
    QCOMPARE(model.rowCount(), 1);
    // Column 1 is MoveDate, shown with its time because the time is not midnight.
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("2024-05-01 08:30:00"));
    // Vertical headers number the rows from 1.
    QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
    // Deleting the current row through the query removes it from the model.
    set.Query()->Delete();
    QCOMPARE(model.rowCount(), 0);
}

QTEST_GUILESS_MAIN(tst_RecordSet)
#include "tst_recordset.moc"
