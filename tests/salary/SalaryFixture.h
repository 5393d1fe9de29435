/*
 * A small salary database for tests, written row by row through insertRow into the tables its
 * callers read. build must run once on an empty database: it first creates the two sheet tables,
 * then adds the account sets, their items, two months of 2009 and three employees, giving each
 * employee one monthly row and one sheet row per month. Along the way it sets up edge cases: an
 * inactive account set, an account set whose sheet table is never created, null bonuses and join
 * dates, and a duty containing an apostrophe.
 */
#pragma once

#include "Database.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// A small salary database written straight into the tables: account set 1
// "标准" (sheet gz_t1) with entered and formula items, the inactive account
// set 2 (gz_t2), account set 3 whose sheet table is missing, months 2009-3
// and 2009-4, and three employees in departments 01, 0101 and 02.
namespace SalaryFixture {

inline QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds one insert with a named placeholder ":key" per map entry; columns, placeholders and
// parameters come from one pass over the map, so they stay in the same order.
inline void insertRow(const QString &table, const QVariantMap &values)
{
    QStringList columns, placeholders;
    TDBParameters params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns << it.key();
        placeholders << QLatin1Char(':') + it.key();
        params << MakeParameter(it.key(), it.value());
    }
    TheDatabase->Execute(
        QStringLiteral("insert into %1(%2) values (%3)")
            .arg(table, columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))),
        params);
}

// An invalid QVariant, used wherever the fixture leaves a column empty instead of writing a value.
inline QVariant null()
{
    return QVariant();
}

// Writes one item of an account set; an empty formula is stored as null, not as an empty string,
// and places defaults to 0.
inline void addItem(int id, int account, int type, const QString &label, int index,
    const QString &formula = QString(), int places = 0)
{
    insertRow(QStringLiteral("gz_accountfields"),
        {{QStringLiteral("Id"), id}, {QStringLiteral("AcountId"), account},
            {QStringLiteral("FieldType"), type}, {QStringLiteral("FieldLabel"), label},
            {QStringLiteral("FieldIndex"), index},
            {QStringLiteral("FieldFormula"), formula.isEmpty() ? null() : QVariant(formula)},
            {QStringLiteral("Xiaoshu"), places}});
}

inline void build()
{
    // The sheet tables are created before anything is inserted into them; gz_nope, named by
    // account set 3, is deliberately never created.
    for (const char *table : {"gz_t1", "gz_t2"})
        TheDatabase->Execute(QStringLiteral("create table %1 (Id integer primary key, MonthempId "
                                            "integer, f1 real, f2 real, f3 real, f4 varchar(50), "
                                            "f5 integer)")
                                 .arg(QLatin1String(table)));
    const struct
    {
        int id;
        const char *name, *table;
        bool active;
    } accounts[]
        = {{1, "标准", "gz_t1", true}, {2, "旧账套", "gz_t2", false}, {3, "丢失", "gz_nope", true}};
    for (const auto &a : accounts)
        insertRow(QStringLiteral("gz_account"),
            {{QStringLiteral("Id"), a.id}, {QStringLiteral("AcountName"), S(a.name)},
                {QStringLiteral("Acountable"), QString::fromLatin1(a.table)},
                {QStringLiteral("Active"), a.active ? 1 : 0}});

    addItem(1, 1, 0, S("基本工资"), 1);
    addItem(2, 1, 0, S("奖金"), 2);
    // The apostrophe in the duty is doubled inside the quoted formula string so that it can match
    // the duty O'Neil given to the second employee.
    addItem(3, 1, 0, S("应发"), 3, S("基本工资+奖金+[AgeOfWork]*10"), 2);
    addItem(4, 1, 1, S("类别"), 4, S("iif([Duty]='O''Neil', '外', '内')"));
    addItem(5, 1, 2, S("百元数"), 5, S("应发/100"));
    addItem(6, 1, 5, S("无列"), 6, S("1"));

    for (int m : {3, 4})
        insertRow(QStringLiteral("gz_month"),
            {{QStringLiteral("Id"), m}, {QStringLiteral("YearX"), 2009},
                {QStringLiteral("MonthX"), m}});
    const struct
    {
        int id;
        const char *name, *dept, *duty;
        QDateTime joined;
    } staff[] = {{1, "张三", "01", "职员", QDateTime(QDate(2009, 1, 5), QTime(9, 0))},
        {2, "李四", "0101", "O'Neil", QDateTime(QDate(2007, 6, 1), QTime())},
        {3, "王五", "02", "职员", QDateTime()}};
    for (const auto &e : staff) {
        insertRow(QStringLiteral("employee"),
            {{QStringLiteral("Id"), e.id}, {QStringLiteral("Name"), S(e.name)}});
        insertRow(QStringLiteral("empjoin"),
            {{QStringLiteral("EmpId"), e.id}, {QStringLiteral("Code"), QString::number(e.id)},
                {QStringLiteral("DutyDeptId"), QString::fromLatin1(e.dept)}});
        for (int m : {3, 4}) {
            // Monthly row ids combine month and employee, e.g. month 4, employee 3 gives 43; they
            // stay unique because employee ids are below 10.
            const int me = m * 10 + e.id;
            insertRow(QStringLiteral("gz_monthemp"),
                {{QStringLiteral("Id"), me}, {QStringLiteral("MonthId"), m},
                    {QStringLiteral("EmpId"), e.id},
                    {QStringLiteral("EmpDeptId"), QString::fromLatin1(e.dept)},
                    {QStringLiteral("EmpDuty"), S(e.duty)},
                    {QStringLiteral("EmployType"), S("合同工")},
                    {QStringLiteral("Joindate"),
                        e.joined.isValid() ? QVariant(e.joined) : null()}});
            // 张三 3000 with no bonus, 李四 3001 and 500, 王五 nothing.
            const QVariant base
                = e.id == 1 ? QVariant(3000.0) : (e.id == 2 ? QVariant(3001.0) : QVariant(0.0));
            insertRow(QStringLiteral("gz_t1"),
                {{QStringLiteral("Id"), me}, {QStringLiteral("MonthempId"), me},
                    {QStringLiteral("f1"), base},
                    {QStringLiteral("f2"), e.id == 2 ? QVariant(500.0) : null()},
                    {QStringLiteral("f3"), e.id == 1 ? QVariant(9999.5) : null()}});
            // gz_t2 rows carry only their ids, so every item column of the inactive set stays
            // null.
            insertRow(QStringLiteral("gz_t2"),
                {{QStringLiteral("Id"), me}, {QStringLiteral("MonthempId"), me}});
        }
    }
    // Links the second employee to account set 3, whose sheet table does not exist.
    insertRow(QStringLiteral("gz_accountemp"),
        {{QStringLiteral("EmpId"), 2}, {QStringLiteral("AccountId"), 3}});
}

} // namespace SalaryFixture
