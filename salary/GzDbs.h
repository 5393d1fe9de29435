#pragma once

#include "Formula.h"
#include "RecordSet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// Salary data: account sets, their items, months and the monthly sheets. The
// program only reads them and deletes whole months; the tables, their rows and
// every account set's sheet table (named by gz_account.Acountable, with Id,
// MonthempId and one column "f<item Id>" per item) come with the database.

struct RgzAccount
{
    int Id = 0;
    QString AcountName;
    QString AcountNotes;
    QString Acountable;
    bool Active = false;
    QString Architect;
    QDateTime Architime;
};

// A salary period; a Year or Month of 0 or below puts no condition on it.
struct TYearMonth
{
    int Year = 0;
    int Month = 0;
    bool operator==(const TYearMonth &o) const { return Year == o.Year && Month == o.Month; }
};
TYearMonth MakeYearMonth(int year, int month);

// "0." followed by n zeros, the display pattern of a calculated item.
QString DecimalPattern(int n);

// The account sets, in the database's order.
class TgzAccountSet : public TQuerySet
{
public:
    TgzAccountSet();
    void OpenAll();
    void ReadAccount(RgzAccount &account) const;
};

// One salary item as the sheet uses it.
struct RgzItem
{
    int Id = 0;
    int FieldType = 0; // 0 number, 1 text, 2 integer
    QString FieldLabel;
    int FieldIndex = 0;
    QString FieldFormula;
    int Xiaoshu = 0;

    QString StoredName() const { return QStringLiteral("f%1").arg(Id); }
    QString CalcName() const { return StoredName() + QLatin1Char('c'); }
    bool HasFormula() const { return !FieldFormula.trimmed().isEmpty(); }
    bool HasColumn() const { return FieldType >= 0 && FieldType <= 2; }
};

// The items of one account set, in calculation order.
class TgzAccountfieldsSet : public TQuerySet
{
public:
    TgzAccountfieldsSet();
    void OpenItems(int acountId);
    // Every row as an item, first to last.
    QVector<RgzItem> Items() const;
};

class TgzMonthSet : public TQuerySet
{
public:
    TgzMonthSet();
    // Newest month first.
    void OpenAll();
    TYearMonth ReadYearMonth() const;
    // Moves to the month; stays put and returns false when it is not there.
    bool LocateYearMonth(const TYearMonth &ym);
};

class TgzAccountempSet
{
public:
    static bool FindAccountOf(int empId, int &accountId);
};

// The sheet table names of the account sets that may be used in a statement:
// plain identifiers of tables that exist (shared with the employee deletion
// and the data clearing).
QStringList ValidSheetTables();

// Deletes one salary month: its rows in every account set's sheet table
// (active or not), its employee-month rows and the month row, without a
// transaction of its own. A sheet table that does not exist is skipped: its
// name is added to skipped, or, without that list, the user is told.
bool DeleteMonth(const TYearMonth &ym, QStringList *skipped = nullptr);
// Every month, newest first; tells the user once about missing sheet tables.
void DeleteAllMonths();

// One account set's sheet: the employee-month rows joined with the month, the
// employee and the department, and the item columns. A formula item has a
// hidden stored column "f<Id>" (captioned label + "物理") and a visible
// calculated one "f<Id>c": the stored value, or with UseStoredValues off the
// value evaluated from the formula by the program (TFormula).
class TgzAccountableSet : public TQuerySet
{
public:
    explicit TgzAccountableSet(const RgzAccount &account);
    ~TgzAccountableSet() override;

    const RgzAccount &Account() const { return m_account; }
    const QVector<RgzItem> &Items() const { return m_items; }
    bool UseStoredValues() const { return m_useStoredValues; }
    // False when the account set's sheet table is missing or not a plain name.
    bool SheetTableValid() const { return m_tableValid; }

    // Opens the sheet of the period, the department (its code and those below
    // it), employment form, duty and employee (ids of 0 or below: any). The
    // operator sees the rows of the departments the salary rights allow. In
    // computed mode, formula errors are told once per opening.
    void OpenSheet(const TYearMonth &period, const QString &deptCode, const QString &employType,
        const QString &duty, int empId, bool useStoredValues);

    // The formula problems of the last computed opening, one line per item.
    const QStringList &FormulaErrors() const { return m_formulaErrors; }
    // The sheet statement over table, with extra select columns and the criteria.
    static QString SheetSql(
        const QString &table, const QString &extraColumns, const QString &criteria);

private:
    void AddItemColumns();
    void CalcRow(int row);

    RgzAccount m_account;
    std::unique_ptr<TgzAccountfieldsSet> m_itemsSet;
    QVector<RgzItem> m_items;
    bool m_useStoredValues = true;
    bool m_tableValid = false;
    QStringList m_formulaErrors;
    QVector<int> m_erroredItems;
    QVector<TCompiledFormula> m_compiled; // per item; unused where m_compileErrors says why
    QStringList m_compileErrors;
    // Per item: the calculated column written and the column later formulas read.
    QVector<TField *> m_targets;
    QVector<TField *> m_sources;
    QVector<TField *> m_rowFields;
};
