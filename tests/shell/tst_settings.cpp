/*
 * Tests the settings layer against each database engine from addEngineRows: the key/value store
 * TKeyValue2, the field labels kept in its keys, the pick lists in the options table, and the
 * single Company row. Each test gets a fresh engine fixture from init and its project objects are
 * freed in cleanup. The helpers at the top read the database directly so that the tests compare
 * stored rows, not only the caches. Faults are produced by rules or triggers that make a statement
 * succeed while changing nothing, so the code under test must detect writes that touch no row.
 */
#include "Company.h"
#include "Error.h"
#include "FieldLabels.h"
#include "KeyValue2.h"
#include "PickListSet.h"
#include "TestSupport.h"
#include "qmProj.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Returns the first column of the first row, or an invalid QVariant when the query yields no rows.
QVariant scalar(const QString &sql, const TDBParameters &params = {})
{
    TDataSet set;
    TheDatabase->Fill(set, sql, params);
    return set.IsEmpty() ? QVariant() : set.Fields(0)->Value();
}

int countOf(const QString &sql, const TDBParameters &params = {})
{
    // A query with no rows gives 0 here, because an invalid QVariant converts to 0.
    return scalar(sql, params).toInt();
}

// The stored row of a settings key as "Vstr|Vint|Vfloat|Vbool", NULLs as "null".
QString storedKey(int key)
{
    TDataSet set;
    TheDatabase->Fill(set,
        QStringLiteral("select Vstr, Vint, Vfloat, Vbool from keyvalue where KeyId=:KeyId"),
        {MakeParameter(QStringLiteral("KeyId"), key)});
    // A NULL column prints as "null" and an empty string as nothing. So "|60|0|1" is an empty
    // Vstr, Vint 60, Vfloat 0 and Vbool 1, while "null|null|null|null" is a row inserted with no
    // values.
    if (set.IsEmpty())
        return QStringLiteral("missing");
    QStringList parts;
    for (int f = 0; f < set.FieldCount(); ++f) {
        const TField *field = set.Fields(f);
        parts << (field->IsNull() ? QStringLiteral("null") : field->AsString());
    }
    return parts.join(QLatin1Char('|'));
}

// Every list of the table in key order, to show that a refused write wrote nothing.
QString allLists()
{
    TDataSet set;
    TheDatabase->Fill(
        set, QStringLiteral("select [Key], [Label], List from options order by [Key]"));
    QStringList rows;
    // Rows are joined as "Key|Label|List", so the whole text changes if any key, label or list
    // changes.
    for (set.First(); !set.Eof(); set.Next())
        rows << set.Fields(0)->AsString() + QLatin1Char('|') + set.Fields(1)->AsString()
                + QLatin1Char('|') + set.Fields(2)->AsString();
    return rows.join(QLatin1Char('\n'));
}

// Makes statements of one kind on a table succeed without changing any row,
// the way a trigger or rule of a foreign database can.
void ignoreWrites(const QString &table, const QString &operation)
{
    // The name is built from table and operation, so one call per table and operation is possible.
    // One branch creates a rule; the other creates a trigger whose raise(ignore) skips the row
    // without raising an error.
    const QString name = QStringLiteral("ignore_%1_%2").arg(table, operation);
    if (TheDatabase->IsSqlServer())
        TheDatabase->Execute(QStringLiteral("create rule %1 as on %2 to %3 do instead nothing")
                                 .arg(name, operation, table));
    else
        TheDatabase->Execute(
            QStringLiteral("create trigger %1 before %2 on %3 begin select raise(ignore); end")
                .arg(name, operation, table));
}

// Makes updates of the row of table whose column equals value change nothing.
void ignoreUpdatesOf(const QString &table, const QString &column, int value)
{
    // The name uses the table and the value but not the column, so a bracketed column such as
    // "[Key]" never ends up in an identifier.
    const QString name = QStringLiteral("ignore_%1_%2").arg(table).arg(value);
    if (TheDatabase->IsSqlServer())
        TheDatabase->Execute(
            QStringLiteral("create rule %1 as on update to %2 where old.%3=%4 do instead nothing")
                .arg(name, table, column)
                .arg(value));
    else
        TheDatabase->Execute(QStringLiteral("create trigger %1 before update on %2 when old.%3=%4 "
                                            "begin select raise(ignore); end")
                                 .arg(name, table, column)
                                 .arg(value));
}

QString firstLine(const QString &text)
{
    // Section 0 is the text before the first newline; an empty text gives an empty result.
    return text.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

// Every test slot runs once for each engine row added in initTestCase_data. The _data slots add
// per-test rows on top of that.
class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        // Each test starts on a new fixture. The global labels are reset to their default texts so
        // that no label test sees values loaded or changed by an earlier one.
        QM_INIT_ENGINE(m_fixture);
        FieldLabels = TFieldLabels();
    }
    void cleanup()
    {
        // The project objects are freed before the fixture is destroyed.
        FreeProjectObjects();
        m_fixture.reset();
    }

    void neverWrittenKeyIsCreatedEmpty_data();
    void neverWrittenKeyIsCreatedEmpty();
    void settersOverwriteAllValues_data();
    void settersOverwriteAllValues();
    void writeRecreatesVanishedRow();
    void failingWriteKeepsCache_data();
    void failingWriteKeepsCache();
    void keyCreatedElsewhereIsFound();
    void keyThatNeverAppearsGivesUp();

    void labelsLoadFromSettings();
    void missingLabelKeysAreCreatedEmpty();
    void labelsSaveAndLoadBack();
    void labelsSaveAllOrNone();
    void startupDataLoads();

    void readsListsByIndexAndLabel_data();
    void readsListsByIndexAndLabel();
    void setListWritesThroughOrOnSaveAll_data();
    void setListWritesThroughOrOnSaveAll();
    void newLabelGetsOneRowAfterAllOthers();
    void countExtendsAfterMaximumKey();
    void writeOutsideTableIsRefused_data();
    void writeOutsideTableIsRefused();
    void emptyLabelNamesNoList();
    void saveListsWritesOnlyTheNamedAllOrNone();

    void companySaveInsertsOrUpdates_data();
    void companySaveInsertsOrUpdates();
    void companyTextsRoundTrip_data();
    void companyTextsRoundTrip();
    void companyUpdateThatChangesNothingFails();

private:
    // Created by QM_INIT_ENGINE in init and released in cleanup.
    std::unique_ptr<EngineFixture> m_fixture;
};

// ---------------------------------------------------------------- settings

void tst_Settings::neverWrittenKeyIsCreatedEmpty_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("integer") << "GetInt" << QVariant(0);
    QTest::newRow("boolean") << "GetBool" << QVariant(false);
    QTest::newRow("text") << "GetStr" << QVariant(QString());
}

void tst_Settings::neverWrittenKeyIsCreatedEmpty()
{
    QFETCH(QString, getter);
    QFETCH(QVariant, expected);
    // Key 777 has no row in the seeded table.
    const int key = 777;
    TKeyValue2 settings;
    auto read = [&]() -> QVariant {
        if (getter == QLatin1String("GetInt"))
            return settings.GetInt(key);
        if (getter == QLatin1String("GetBool"))
            return settings.GetBool(key);
        return settings.GetStr(key);
    };
    // The first read has to return the empty value and insert a row with all four columns NULL.
    // The second read must find that row and not insert another, so the count stays 1.
    QCOMPARE(read(), expected);
    QCOMPARE(storedKey(key), QStringLiteral("null|null|null|null"));
    QCOMPARE(read(), expected);
    QCOMPARE(countOf(QStringLiteral("select count(*) from keyvalue where KeyId=777")), 1);
}

void tst_Settings::settersOverwriteAllValues_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expectedInt");
    QTest::addColumn<bool>("expectedBool");
    QTest::addColumn<QString>("expectedStr");
    QTest::addColumn<QString>("stored");
    // Key 122 starts with Vint 30, key 18 with Vbool 0, key 125 with Vstr "档案号".
    QTest::newRow("text clears the number")
        << 122 << "SetStr" << QVariant(QStringLiteral("工号")) << 0 << true << "工号"
        << "工号|0|0|1";
    QTest::newRow("text with quotes")
        << 125 << "SetStr" << QVariant(QStringLiteral("O'Neil \"甲\"")) << 0 << true
        << "O'Neil \"甲\""
        << "O'Neil \"甲\"|0|0|1";
    QTest::newRow("integer clears the text") << 125 << "SetInt" << QVariant(45) << 45 << true << ""
                                             << "|45|0|1";
    QTest::newRow("negative integer") << 123 << "SetInt" << QVariant(-7) << -7 << true << ""
                                      << "|-7|0|1";
    QTest::newRow("false clears the number")
        << 122 << "SetBool" << QVariant(false) << 0 << false << ""
        << "|0|0|0";
    QTest::newRow("true on a false key") << 18 << "SetBool" << QVariant(true) << 0 << true << ""
                                         << "|0|0|1";
    // Key 4242 is not in the cache loaded by EnsureKey, so this row covers the insert path.
    QTest::newRow("new key") << 4242 << "SetInt" << QVariant(9) << 9 << true << ""
                             << "|9|0|1";
}

void tst_Settings::settersOverwriteAllValues()
{
    QFETCH(int, key);
    QFETCH(QString, setter);
    QFETCH(QVariant, value);
    QFETCH(int, expectedInt);
    QFETCH(bool, expectedBool);
    QFETCH(QString, expectedStr);
    QFETCH(QString, stored);

    TKeyValue2 settings;
    // With the cache already filled, the write has to update both the cache and the row.
    settings.EnsureKey(1); // the rows are cached before the write
    if (setter == QLatin1String("SetStr"))
        settings.SetStr(key, value.toString());
    else if (setter == QLatin1String("SetInt"))
        settings.SetInt(key, value.toInt());
    else
        settings.SetBool(key, value.toBool());

    QCOMPARE(storedKey(key), stored);
    // The cache follows the write without a reopen...
    QCOMPARE(settings.GetInt(key), expectedInt);
    QCOMPARE(settings.GetBool(key), expectedBool);
    QCOMPARE(settings.GetStr(key), expectedStr);
    // ...and a store that reads afresh sees the same.
    TKeyValue2 fresh;
    QCOMPARE(fresh.GetInt(key), expectedInt);
    QCOMPARE(fresh.GetBool(key), expectedBool);
    QCOMPARE(fresh.GetStr(key), expectedStr);
}

void tst_Settings::writeRecreatesVanishedRow()
{
    TKeyValue2 settings;
    // Reading first puts key 122 in the cache.
    QCOMPARE(settings.GetInt(122), 30);
    // Removed by another workstation while the row sits in our cache.
    TheDatabase->Execute(QStringLiteral("delete from keyvalue where KeyId=122"));
    // The update finds no row. The store must not count that as success; it has to insert the row
    // again.
    settings.SetInt(122, 60);
    QCOMPARE(storedKey(122), QStringLiteral("|60|0|1"));
    QCOMPARE(settings.GetInt(122), 60);
}

void tst_Settings::failingWriteKeepsCache_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("table gone") << "drop";
    QTest::newRow("neither update nor insert changes a row") << "ignore";
}

void tst_Settings::failingWriteKeepsCache()
{
    QFETCH(QString, fault);
    TKeyValue2 settings;
    // Both values are read into the cache before the fault is set up.
    QCOMPARE(settings.GetInt(122), 30);
    QCOMPARE(settings.GetStr(125), QStringLiteral("档案号"));
    if (fault == QLatin1String("drop")) {
        TheDatabase->Execute(QStringLiteral("drop table keyvalue"));
    } else {
        // With both statements ignored, an update and an insert each report success while changing
        // no row.
        ignoreWrites(QStringLiteral("keyvalue"), QStringLiteral("update"));
        ignoreWrites(QStringLiteral("keyvalue"), QStringLiteral("insert"));
    }
    // In both cases each setter must throw and leave the cached values as they were.
    QVERIFY_THROWS_EXCEPTION(QmError, settings.SetInt(122, 5));
    QVERIFY_THROWS_EXCEPTION(QmError, settings.SetStr(125, QStringLiteral("工号")));
    QCOMPARE(settings.GetInt(122), 30);
    QCOMPARE(settings.GetStr(125), QStringLiteral("档案号"));
    // With the ignore fault the table still exists, so the stored row can be checked as unchanged.
    if (fault == QLatin1String("ignore"))
        QCOMPARE(storedKey(122), QStringLiteral("|30|0|1"));
}

void tst_Settings::keyCreatedElsewhereIsFound()
{
    TKeyValue2 mine;
    // This read fills mine's cache before key 900 exists.
    QCOMPARE(mine.GetInt(122), 30);
    TKeyValue2 theirs;
    theirs.SetInt(900, 12);
    // Our cache predates the key; inserting it again would fail on the table's key.
    QCOMPARE(mine.GetInt(900), 12);
    QCOMPARE(countOf(QStringLiteral("select count(*) from keyvalue where KeyId=900")), 1);
}

void tst_Settings::keyThatNeverAppearsGivesUp()
{
    // With inserts ignored, a missing key can never be created.
    ignoreWrites(QStringLiteral("keyvalue"), QStringLiteral("insert"));
    TKeyValue2 settings;
    try {
        // The read has to fail with a QmError that names the key, not return a value or keep
        // retrying.
        settings.GetInt(555);
        QFAIL("reading a key that cannot be created succeeded");
    } catch (const QmError &e) {
        QVERIFY2(e.message().contains(QLatin1String("555")), qPrintable(e.message()));
    }
    // The store is still usable for the keys that exist.
    QCOMPARE(settings.GetInt(122), 30);
}

// ---------------------------------------------------------------- labels

void tst_Settings::labelsLoadFromSettings()
{
    // The label keys used here are: 101 to 112 for S[0] to S[11], 113 to 115 for F[0] to F[2], 116
    // to 118 for D[0] to D[2], and 125 to 128 for Code, DutyName, Party and EmployType. That makes
    // 22 keys. For example, F[2] maps to 115.
    TKeyValue2 writer;
    writer.SetStr(125, QStringLiteral("工号"));
    writer.SetStr(126, QStringLiteral("职务"));
    writer.SetStr(101, QStringLiteral("籍贯"));
    writer.SetStr(112, QStringLiteral("字符十二"));
    writer.SetStr(115, QStringLiteral("补贴"));
    writer.SetStr(118, QStringLiteral("体检日期"));

    QSignalSpy changed(&LabelNotifier::instance(), &LabelNotifier::labelsChanged);
    TKeyValue2 settings;
    LoadFieldLabels(settings);
    // One load emits labelsChanged exactly once.
    QCOMPARE(changed.count(), 1);

    QCOMPARE(FieldLabels.Code, QStringLiteral("工号"));
    QCOMPARE(FieldLabels.DutyName, QStringLiteral("职务"));
    // Keys 127 and 128 were not written here, so these values come from the seeded rows.
    QCOMPARE(FieldLabels.Party, QStringLiteral("政貌"));
    QCOMPARE(FieldLabels.EmployType, QStringLiteral("用工形式"));
    QCOMPARE(FieldLabels.S[0], QStringLiteral("籍贯"));
    QCOMPARE(FieldLabels.S[1], QString());
    QCOMPARE(FieldLabels.S[11], QStringLiteral("字符十二"));
    QCOMPARE(FieldLabels.F[2], QStringLiteral("补贴"));
    QCOMPARE(FieldLabels.D[2], QStringLiteral("体检日期"));
    // Labels without a key keep their texts.
    QCOMPARE(FieldLabels.Name, QStringLiteral("姓名"));
    QCOMPARE(FieldLabels.Education, QStringLiteral("学历"));
    QCOMPARE(FieldLabels.WorkAge, QStringLiteral("工龄"));
}

void tst_Settings::missingLabelKeysAreCreatedEmpty()
{
    // This deletes the rows of Code, DutyName, Party and EmployType.
    TheDatabase->Execute(QStringLiteral("delete from keyvalue where KeyId>=125 and KeyId<=128"));
    TKeyValue2 settings;
    LoadFieldLabels(settings);
    // A recreated key gives an empty label, not the default text.
    QCOMPARE(FieldLabels.Code, QString());
    QCOMPARE(FieldLabels.DutyName, QString());
    QCOMPARE(FieldLabels.Party, QString());
    QCOMPARE(FieldLabels.EmployType, QString());
    // Each of the four reads inserted one NULL row.
    QCOMPARE(
        countOf(QStringLiteral("select count(*) from keyvalue where KeyId>=125 and KeyId<=128")),
        4);
    QCOMPARE(storedKey(127), QStringLiteral("null|null|null|null"));
}

void tst_Settings::labelsSaveAndLoadBack()
{
    // All 22 label keys are reported by Keyed().
    QCOMPARE(int(FieldLabels.Keyed().size()), 22);
    FieldLabels.EmployType = QStringLiteral("聘用方式");
    FieldLabels.S[5] = QStringLiteral("特长");
    FieldLabels.D[0] = QStringLiteral("转正日期");
    TKeyValue2 settings;
    QSignalSpy changed(&LabelNotifier::instance(), &LabelNotifier::labelsChanged);
    // The save writes every keyed label, including unchanged ones such as Code at 125, and emits
    // the signal once.
    SaveFieldLabels(settings);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(storedKey(128), QStringLiteral("聘用方式|0|0|1"));
    QCOMPARE(storedKey(106), QStringLiteral("特长|0|0|1"));
    QCOMPARE(storedKey(116), QStringLiteral("转正日期|0|0|1"));
    QCOMPARE(storedKey(125), QStringLiteral("档案号|0|0|1"));

    // Resetting to defaults first makes the checks below depend only on what was loaded back.
    FieldLabels = TFieldLabels();
    TKeyValue2 fresh;
    LoadFieldLabels(fresh);
    QCOMPARE(FieldLabels.EmployType, QStringLiteral("聘用方式"));
    QCOMPARE(FieldLabels.S[5], QStringLiteral("特长"));
    QCOMPARE(FieldLabels.D[0], QStringLiteral("转正日期"));
}

void tst_Settings::labelsSaveAllOrNone()
{
    TKeyValue2 settings;
    LoadFieldLabels(settings);
    // The key stored last of the 22 cannot be written.
    ignoreUpdatesOf(QStringLiteral("keyvalue"), QStringLiteral("KeyId"), 118);
    // The changes go into a copy that is passed to SaveFieldLabels, not into the global labels.
    TFieldLabels labels = FieldLabels;
    labels.Code = QStringLiteral("工号");
    labels.D[2] = QStringLiteral("体检日期");
    QSignalSpy changed(&LabelNotifier::instance(), &LabelNotifier::labelsChanged);
    // A failed save must not emit labelsChanged or change the global labels, and key 125 must
    // still hold its old text in the database.
    QVERIFY_THROWS_EXCEPTION(QmError, SaveFieldLabels(settings, labels));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(FieldLabels.Code, QStringLiteral("档案号"));
    QCOMPARE(storedKey(125), QStringLiteral("档案号|0|0|1"));
    // The store reads what the database holds, not what it tried to write.
    QCOMPARE(settings.GetStr(125), QStringLiteral("档案号"));
}

void tst_Settings::startupDataLoads()
{
    // Both rows are changed before the objects load, to show that LoadStartupData reads the
    // database.
    TheDatabase->Execute(QStringLiteral("update keyvalue set Vstr='职务' where KeyId=126"));
    TheDatabase->Execute(QStringLiteral("update Company set CompanyName='澄岚科技' where Id=1"));
    // This creates the three globals that LoadStartupData fills: labels, company and pick lists.
    CreateProjectObjects();
    QVERIFY(TheCompany && TheSettings && ThePickLists);
    LoadStartupData();
    QCOMPARE(FieldLabels.DutyName, QStringLiteral("职务"));
    QCOMPARE(TheCompany->Id, 1);
    QCOMPARE(TheCompany->CompanyName, QStringLiteral("澄岚科技"));
    // The seeded options table holds 34 lists.
    QCOMPARE(ThePickLists->Count(), 34);
    FreeProjectObjects();
    // FreeProjectObjects sets all three globals back to null.
    QVERIFY(!TheCompany && !TheSettings && !ThePickLists);
}

// ---------------------------------------------------------------- pick lists

void tst_Settings::readsListsByIndexAndLabel_data()
{
    QTest::addColumn<int>("removeKey");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expectedFirstLine");
    // A removeKey of -1 deletes no row. An empty label selects GetList(index); otherwise index is
    // ignored and GetListByLabel is used.
    QTest::newRow("first index") << -1 << 0 << QString() << "汉族";
    QTest::newRow("index 2") << -1 << 2 << QString() << "总经理";
    QTest::newRow("empty index list") << -1 << 30 << QString() << "";
    // Once key 5 is deleted, index 5 is the sixth remaining row, which is key 6.
    QTest::newRow("index is the position, not the key") << 5 << 5 << QString() << "中共党员";
    // The indexes run from 0 to 33, so 34 and -1 give an empty list, not an error.
    QTest::newRow("index beyond the table") << -1 << 34 << QString() << "";
    QTest::newRow("negative index") << -1 << -1 << QString() << "";
    QTest::newRow("label") << -1 << -1 << "学历"
                           << "博士研究生";
    // The list under this label is at key 32, which is found only by label in these rows.
    QTest::newRow("label past the index lists") << -1 << -1 << "考核等级"
                                                << "优秀";
    QTest::newRow("unknown label") << -1 << -1 << "无此列表"
                                   << "";
}

void tst_Settings::readsListsByIndexAndLabel()
{
    QFETCH(int, removeKey);
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QString, expectedFirstLine);
    if (removeKey >= 0)
        TheDatabase->Execute(QStringLiteral("delete from options where [Key]=:Key"),
            {MakeParameter(QStringLiteral("Key"), removeKey)});
    TPickListSet lists;
    const QString list = label.isEmpty() ? lists.GetList(index) : lists.GetListByLabel(label);
    QCOMPARE(firstLine(list), expectedFirstLine);
}

void tst_Settings::setListWritesThroughOrOnSaveAll_data()
{
    QTest::addColumn<bool>("writeThrough");
    QTest::newRow("write-through") << true;
    QTest::newRow("cached until SaveAll") << false;
}

void tst_Settings::setListWritesThroughOrOnSaveAll()
{
    QFETCH(bool, writeThrough);
    const QString original
        = scalar(QStringLiteral("select List from options where [Key]=2")).toString();
    // The quote in the edited text makes the write handle quoting.
    const QString edited = QStringLiteral("董事长\n总经理\n'特别'助理");
    TPickListSet lists;
    // A write-through write updates the row at once. A cached write changes only the in-memory
    // list until SaveAll.
    lists.SetList(2, edited, writeThrough);
    // Key 0 is always cached, so SaveAll has to write it in both rows.
    lists.SetList(0, QStringLiteral("汉族\n回族"), false);
    QCOMPARE(lists.GetList(2), edited);
    QCOMPARE(scalar(QStringLiteral("select List from options where [Key]=2")).toString(),
        writeThrough ? edited : original);

    lists.SaveAll();
    TPickListSet fresh;
    QCOMPARE(fresh.GetList(2), edited);
    QCOMPARE(fresh.GetList(0), QStringLiteral("汉族\n回族"));
    // Key 3 was never set, so SaveAll must leave it as it was.
    QCOMPARE(firstLine(fresh.GetList(3)), QStringLiteral("正高级工程师"));
}

void tst_Settings::newLabelGetsOneRowAfterAllOthers()
{
    TPickListSet lists;
    // The lists are recorded by position to show that the new label moves none of them.
    const int before = lists.Count();
    QStringList positions;
    for (int i = 0; i < before; ++i)
        positions << lists.GetList(i);

    // A label with no list gets a new row with key 34, one more than the highest key 33, and that
    // row is written at once.
    lists.SetListByLabel(QStringLiteral("奖惩等级"), QStringLiteral("一等\n二等"));
    QCOMPARE(
        scalar(QStringLiteral("select [Key] from options where [Label]='奖惩等级'")).toInt(), 34);
    QCOMPARE(scalar(QStringLiteral("select List from options where [Key]=34")).toString(),
        QStringLiteral("一等\n二等"));
    QCOMPARE(lists.GetListByLabel(QStringLiteral("奖惩等级")), QStringLiteral("一等\n二等"));
    // Every existing list keeps its position; the new one comes after them all.
    QCOMPARE(lists.Count(), before + 1);
    for (int i = 0; i < before; ++i)
        QCOMPARE(lists.GetList(i), positions.at(i));
    QCOMPARE(lists.GetList(before), QStringLiteral("一等\n二等"));

    // The second write under the same label changes that list, in the cache
    // until SaveAll, and adds no second row.
    lists.SetListByLabel(QStringLiteral("奖惩等级"), QStringLiteral("三等"));
    QCOMPARE(countOf(QStringLiteral("select count(*) from options where [Label]='奖惩等级'")), 1);
    QCOMPARE(lists.GetListByLabel(QStringLiteral("奖惩等级")), QStringLiteral("三等"));
    QCOMPARE(scalar(QStringLiteral("select List from options where [Key]=34")).toString(),
        QStringLiteral("一等\n二等"));
    lists.SaveAll();
    QCOMPARE(scalar(QStringLiteral("select List from options where [Key]=34")).toString(),
        QStringLiteral("三等"));

    // A forced reload from the table still gives the added row.
    lists.Load(true);
    QCOMPARE(lists.Count(), before + 1);
}

void tst_Settings::saveListsWritesOnlyTheNamedAllOrNone()
{
    TPickListSet lists;
    // The cache is loaded before another writer changes key 9.
    lists.Load();
    TheDatabase->Execute(QStringLiteral("update options set List='张总' where [Key]=9"));
    // The first argument holds pairs of index and list; the second holds pairs of label and list.
    // Only these lists are written.
    lists.SaveLists({{0, QStringLiteral("汉族")}},
        {{QStringLiteral("考核等级"), QStringLiteral("甲\n乙")},
            {QStringLiteral("奖惩等级"), QStringLiteral("一等")},
            {QStringLiteral("培训类别"), QStringLiteral("岗前")}});
    QCOMPARE(scalar(QStringLiteral("select List from options where [Key]=0")).toString(),
        QStringLiteral("汉族"));
    // A list nobody named keeps what another workstation saved.
    QCOMPARE(scalar(QStringLiteral("select List from options where [Key]=9")).toString(),
        QStringLiteral("张总"));
    QCOMPARE(scalar(QStringLiteral("select List from options where [Key]=32")).toString(),
        QStringLiteral("甲\n乙"));
    // New labels follow the last key in the order given, in the cache too.
    QCOMPARE(
        scalar(QStringLiteral("select [Key] from options where [Label]='奖惩等级'")).toInt(), 34);
    QCOMPARE(
        scalar(QStringLiteral("select [Key] from options where [Label]='培训类别'")).toInt(), 35);
    QCOMPARE(lists.GetListByLabel(QStringLiteral("培训类别")), QStringLiteral("岗前"));
    QCOMPARE(lists.GetList(0), QStringLiteral("汉族"));

    // A list whose row cannot be written fails the whole save.
    ignoreUpdatesOf(QStringLiteral("options"), QStringLiteral("[Key]"), 5);
    const QString before = allLists();
    // Key 0 comes before key 5 in the call, yet neither the table nor the cache may keep its new
    // text, and the new label must not get a row.
    QVERIFY_THROWS_EXCEPTION(QmError,
        lists.SaveLists({{0, QStringLiteral("回族")}, {5, QStringLiteral("社会招聘")}},
            {{QStringLiteral("考勤类别"), QStringLiteral("迟到")}}));
    QCOMPARE(allLists(), before);
    QCOMPARE(lists.GetList(0), QStringLiteral("汉族"));
    QCOMPARE(lists.GetListByLabel(QStringLiteral("考勤类别")), QString());
}

void tst_Settings::countExtendsAfterMaximumKey()
{
    // Twenty lists whose highest key is 40.
    TheDatabase->Execute(QStringLiteral("delete from options where [Key]>=20"));
    TheDatabase->Execute(QStringLiteral("update options set [Key]=40 where [Key]=19"));
    TPickListSet lists;
    QCOMPARE(lists.Count(), 20);
    const QString last = lists.GetList(19);

    // Eleven rows are added with keys 41 to 51, counting from the highest key 40 and not from the
    // count 20.
    lists.SetCount(31);
    QCOMPARE(lists.Count(), 31);
    QCOMPARE(countOf(QStringLiteral("select count(*) from options")), 31);
    QCOMPARE(
        countOf(QStringLiteral("select count(*) from options where [Key]>=41 and [Key]<=51")), 11);
    QCOMPARE(lists.GetList(19), last);
    QCOMPARE(lists.GetList(30), QString());
    // Index 30 is the eleventh added row, so it is key 40 + 11 = 51.
    lists.SetList(30, QStringLiteral("新列表"), true);
    QCOMPARE(scalar(QStringLiteral("select List from options where [Key]=51")).toString(),
        QStringLiteral("新列表"));

    // A smaller count removes no lists, in the cache or after a reload.
    lists.SetCount(10);
    QCOMPARE(lists.Count(), 31);
    lists.Load(true);
    QCOMPARE(lists.Count(), 31);
    QCOMPARE(lists.GetList(30), QStringLiteral("新列表"));
}

void tst_Settings::writeOutsideTableIsRefused_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("writeThrough");
    // With 34 lists the valid indexes are 0 to 33, so index 34 is just past the end.
    QTest::newRow("one past the end, write-through") << 34 << true;
    QTest::newRow("far past the end, cached") << 100 << false;
    QTest::newRow("negative") << -1 << true;
}

void tst_Settings::writeOutsideTableIsRefused()
{
    QFETCH(int, index);
    QFETCH(bool, writeThrough);
    const QString stored = allLists();
    TPickListSet lists;
    const QString lastList = lists.GetList(33);
    // The refusal comes before anything is cached, so the following SaveAll writes nothing.
    QVERIFY_THROWS_EXCEPTION(QmError, lists.SetList(index, QStringLiteral("越界"), writeThrough));
    lists.SaveAll();
    QCOMPARE(allLists(), stored);
    QCOMPARE(lists.Count(), 34);
    QCOMPARE(lists.GetList(33), lastList);
}

void tst_Settings::emptyLabelNamesNoList()
{
    TPickListSet lists;
    // This adds key 34 as the one row without a list, and the next line fills it by index.
    lists.SetCount(35);
    lists.SetList(34, QStringLiteral("无名列表"), true);
    // An empty label finds no list, even though an unlabeled row exists.
    QCOMPARE(lists.GetListByLabel(QString()), QString());
    const QString stored = allLists();
    // Writing under an empty label throws, and SaveAll afterwards leaves every row unchanged.
    QVERIFY_THROWS_EXCEPTION(QmError, lists.SetListByLabel(QString(), QStringLiteral("x")));
    lists.SaveAll();
    QCOMPARE(allLists(), stored);
}

// ---------------------------------------------------------------- company

void tst_Settings::companySaveInsertsOrUpdates_data()
{
    QTest::addColumn<bool>("rowMissing");
    QTest::newRow("row present: updated") << false;
    QTest::newRow("row missing: inserted with id 0") << true;
}

void tst_Settings::companySaveInsertsOrUpdates()
{
    QFETCH(bool, rowMissing);
    if (rowMissing)
        TheDatabase->Execute(QStringLiteral("delete from Company"));
    TCompany company;
    // Load must overwrite this name with the stored row, or with an empty value when there is no
    // row.
    company.CompanyName = QStringLiteral("旧名");
    company.Load();
    // With no row, Load gives Id 0 and an empty name.
    QCOMPARE(company.Id, rowMissing ? 0 : 1);
    QCOMPARE(company.CompanyName, rowMissing ? QString() : QStringLiteral("我的公司"));

    company.CompanyName = QStringLiteral("澄岚科技有限公司");
    company.Tel = QStringLiteral("010-12345678");
    // Save updates the row that exists, or inserts one with Id 0, so exactly one row remains
    // either way.
    company.Save();
    QCOMPARE(countOf(QStringLiteral("select count(*) from Company")), 1);
    TCompany reread;
    reread.Load();
    QCOMPARE(reread.Id, company.Id);
    QCOMPARE(reread.CompanyName, QStringLiteral("澄岚科技有限公司"));
    QCOMPARE(reread.Tel, QStringLiteral("010-12345678"));
}

void tst_Settings::companyTextsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("updated");
    QTest::newRow("quotes") << "O'Brien \"澄岚\" & Co"
                            << "它's \"引号\"" << false;
    QTest::newRow("sql in the text") << "x'); delete from Company; --"
                                     << "'; drop table Company; --" << true;
    QTest::newRow("multi-line profile") << "北京市海淀区"
                                        << "第一行\r\n第二行\n\t第三行" << true;
    QTest::newRow("long profile") << "长" << QString(5000, QChar(0x7B80)) << false;
    QTest::newRow("empty texts") << ""
                                 << "" << true;
}

void tst_Settings::companyTextsRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, profile);
    QFETCH(bool, updated);
    // The flag is set in the row before Load, so the checks show that Save keeps it.
    TheDatabase->Execute(QStringLiteral("update Company set Updated=:Updated"),
        {MakeParameter(QStringLiteral("Updated"), updated)});
    TCompany company;
    company.Load();
    QCOMPARE(company.Updated, updated);
    company.CompanyName = text;
    company.Manager = text + QStringLiteral("经理");
    // The fax gets at most 50 characters of the text, and the reread expects the same 50.
    company.Fax = text.left(50);
    company.Address = text;
    company.Zip = QStringLiteral("100'01");
    company.Profile = profile;
    company.Save();

    TCompany reread;
    reread.Load();
    QCOMPARE(reread.CompanyName, text);
    QCOMPARE(reread.Manager, text + QStringLiteral("经理"));
    QCOMPARE(reread.Fax, text.left(50));
    QCOMPARE(reread.Address, text);
    QCOMPARE(reread.Zip, QStringLiteral("100'01"));
    QCOMPARE(reread.Profile, profile);
    QCOMPARE(reread.Updated, updated);
    // One row still exists, so the SQL text inside the values was stored as data and never run.
    QCOMPARE(countOf(QStringLiteral("select count(*) from Company")), 1);
}

void tst_Settings::companyUpdateThatChangesNothingFails()
{
    TCompany company;
    company.Load();
    // Updates of Company now succeed while changing nothing.
    ignoreWrites(QStringLiteral("Company"), QStringLiteral("update"));
    company.CompanyName = QStringLiteral("新名");
    // Save has to throw when the update touches no row, not report success.
    QVERIFY_THROWS_EXCEPTION(QmError, company.Save());
    QCOMPARE(scalar(QStringLiteral("select CompanyName from Company")).toString(),
        QStringLiteral("我的公司"));
}

// Starts the tests without a GUI application.
QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
