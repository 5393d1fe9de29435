/*
 * Reads and writes the salary database: account sets, their items, months and each account's
 * salary sheet table. TgzAccountableSet builds its columns from the account's items, then
 * OpenSheet joins the sheet table with the month, employee and department rows, filtered by the
 * caller's criteria and the operator's department rights. Unless stored values are asked for, each
 * item's formula is compiled once against the labels of the earlier items, and CalcRow then
 * evaluates every row in item order into the calculated columns. DeleteMonth removes a period in a
 * fixed order: the sheet rows of each distinct table, then the month's employee rows, then the
 * month itself.
 */
#include "GzDbs.h"

#include "EmployeeSet.h"
#include "Error.h"
#include "FieldLabels.h"
#include "Formula.h"
#include "Operator.h"
#include "Utils.h"
#include "WhereBuilder.h"

#include <cmath>

namespace {

// Turns UTF-8 literals, such as the Chinese captions and messages, into QString.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Dereferences the global TheDatabase, so it must be set before any query here runs.
TDatabase &db()
{
    return *TheDatabase;
}

// The plain text form of a stored number: at most 15 significant digits, no
// exponent, no trailing zeros (3000.5).
QString plainNumber(double value)
{
    // Fifteen significant digits with 'g' can still give an exponent for very small or large
    // values. For example 0.00001 gives "1e-05", so it is redone with nine fixed places as
    // "0.000010000" and the zeros and any bare point are chopped, leaving "0.00001".
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(value, 'f', 9);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString plainText(const TField *field)
{
    // A NULL field becomes the empty string, which TFormulaInput reads as an empty value.
    if (field->IsNull())
        return QString();
    // Integers skip plainNumber, so they never get a point or an exponent; any other kind is taken
    // as its string form.
    switch (field->Kind()) {
    case FieldKind::Float:
        return plainNumber(field->AsFloat());
    case FieldKind::Integer:
        return QString::number(field->AsInteger());
    default:
        return field->AsString();
    }
}

FieldKind kindOfItem(int fieldType)
{
    // FieldType 1 is text and 2 is integer; every other code, 0 among them, is a float.
    // AddItemColumns and CalcRow rely on the same mapping.
    return fieldType == 1 ? FieldKind::WideString
                          : (fieldType == 2 ? FieldKind::Integer : FieldKind::Float);
}

// Subquery of the gz_monthemp ids of one period; the statements it is spliced into must bind
// :YearX and :MonthX.
const QString monthRows
    = QStringLiteral("select Id from gz_monthemp where MonthId in (select Id from gz_month "
                     "where YearX=:YearX and MonthX=:MonthX)");

void tellSkipped(const QStringList &skipped)
{
    // Nothing is shown when no table was skipped.
    if (!skipped.isEmpty())
        ShowInfo(S("以下账套的工资表不存在,已跳过:\r\n%1").arg(skipped.join(S("、"))));
}

} // namespace

TYearMonth MakeYearMonth(int year, int month)
{
    return TYearMonth{year, month};
}

QString DecimalPattern(int n)
{
    // For example 2 gives "0.00"; a negative count is treated as 0 and gives "0.".
    return QStringLiteral("0.") + QString(std::max(0, n), QLatin1Char('0'));
}

// ---------------------------------------------------------------- account sets

TgzAccountSet::TgzAccountSet()
{
    AddField(FieldKind::Integer, QStringLiteral("Id"));
    AddField(FieldKind::WideString, QStringLiteral("AcountName"), 50, true, S("账套名称"));
    AddField(FieldKind::Memo, QStringLiteral("AcountNotes"), -1, true, S("账套说明"));
    AddField(FieldKind::WideString, QStringLiteral("Acountable"), 50, true, S("账套表名"));
    AddField(FieldKind::Boolean, QStringLiteral("Active"), -1, true, S("有效性"));
    AddField(FieldKind::WideString, QStringLiteral("Architect"), 50, true, S("创建人"));
    AddField(FieldKind::DateTime, QStringLiteral("Architime"), -1, true, S("创建时间"));
}

void TgzAccountSet::OpenAll()
{
    Open(QStringLiteral("select * from gz_account"));
}

void TgzAccountSet::ReadAccount(RgzAccount &account) const
{
    account.Id = FieldByName(QStringLiteral("Id"))->AsInteger();
    account.AcountName = FieldByName(QStringLiteral("AcountName"))->AsString();
    account.AcountNotes = FieldByName(QStringLiteral("AcountNotes"))->AsString();
    // Trimmed because the name is compared with salarySheetTables before it is used in SQL.
    account.Acountable = FieldByName(QStringLiteral("Acountable"))->AsString().trimmed();
    account.Active = FieldByName(QStringLiteral("Active"))->AsBoolean();
    account.Architect = FieldByName(QStringLiteral("Architect"))->AsString();
    account.Architime = FieldByName(QStringLiteral("Architime"))->AsDateTime();
}

// ---------------------------------------------------------------- items

TgzAccountfieldsSet::TgzAccountfieldsSet()
{
    AddField(FieldKind::Integer, QStringLiteral("Id"), -1, false);
    AddField(FieldKind::Integer, QStringLiteral("AcountId"), -1, false);
    AddField(FieldKind::WideString, QStringLiteral("TableName"), 50, false, S("表名"));
    AddField(FieldKind::Integer, QStringLiteral("FieldType"), -1, false, S("字段类型"));
    AddField(FieldKind::WideString, QStringLiteral("FieldLabel"), 50, true, S("项目名称"));
    AddField(FieldKind::Integer, QStringLiteral("FieldIndex"), -1, true, S("计算顺序"));
    AddField(FieldKind::Memo, QStringLiteral("FieldFormula"), -1, true, S("计算公式"));
    AddField(FieldKind::Memo, QStringLiteral("FieldNote"), -1, true, S("备注"));
    AddField(FieldKind::Boolean, QStringLiteral("IsTotal"), -1, true, S("合计项目"));
    AddField(FieldKind::Integer, QStringLiteral("Xiaoshu"), -1, true, S("小数位"));
}

void TgzAccountfieldsSet::OpenItems(int acountId)
{
    // Ordering by FieldIndex makes Items return the items in calculation order, which the formula
    // labels depend on.
    Open(QStringLiteral("select f.*, a.Acountable as TableName from gz_accountfields f, "
                        "gz_account a where f.AcountId=a.Id and f.AcountId=:AcountId order by "
                        "f.FieldIndex"),
        {MakeParameter(QStringLiteral("AcountId"), acountId)});
}

// Reads every row by index through ValueAt, so the query's current row is not moved.
QVector<RgzItem> TgzAccountfieldsSet::Items() const
{
    QVector<RgzItem> items;
    TDataSet *q = Query();
    const int id = q->FieldByName(QStringLiteral("Id"))->Index();
    const int type = q->FieldByName(QStringLiteral("FieldType"))->Index();
    const int label = q->FieldByName(QStringLiteral("FieldLabel"))->Index();
    const int index = q->FieldByName(QStringLiteral("FieldIndex"))->Index();
    const int formula = q->FieldByName(QStringLiteral("FieldFormula"))->Index();
    const int places = q->FieldByName(QStringLiteral("Xiaoshu"))->Index();
    for (int row = 0; row < q->RecordCount(); ++row) {
        RgzItem item;
        item.Id = q->ValueAt(row, id).toInt();
        item.FieldType = q->ValueAt(row, type).toInt();
        item.FieldLabel = q->ValueAt(row, label).toString();
        item.FieldIndex = q->ValueAt(row, index).toInt();
        item.FieldFormula = q->ValueAt(row, formula).toString();
        item.Xiaoshu = q->ValueAt(row, places).toInt();
        items << item;
    }
    return items;
}

// ---------------------------------------------------------------- months

TgzMonthSet::TgzMonthSet()
{
    AddField(FieldKind::Integer, QStringLiteral("Id"));
    AddField(FieldKind::Integer, QStringLiteral("YearX"), -1, true, S("年"));
    AddField(FieldKind::Integer, QStringLiteral("MonthX"), -1, true, S("月"));
}

void TgzMonthSet::OpenAll()
{
    // Newest period first.
    Open(QStringLiteral("select * from gz_month order by YearX desc, MonthX desc"));
}

TYearMonth TgzMonthSet::ReadYearMonth() const
{
    return MakeYearMonth(FieldByName(QStringLiteral("YearX"))->AsInteger(),
        FieldByName(QStringLiteral("MonthX"))->AsInteger());
}

// Linear scan of the loaded rows. It returns false when the query is not open or no row matches,
// and then leaves the current row as it was.
bool TgzMonthSet::LocateYearMonth(const TYearMonth &ym)
{
    TDataSet *q = Query();
    if (!q->Active())
        return false;
    const int year = q->FieldByName(QStringLiteral("YearX"))->Index();
    const int month = q->FieldByName(QStringLiteral("MonthX"))->Index();
    for (int row = 0; row < q->RecordCount(); ++row) {
        if (q->ValueAt(row, year).toInt() == ym.Year
            && q->ValueAt(row, month).toInt() == ym.Month) {
            q->SetCurrentRow(row);
            return true;
        }
    }
    return false;
}

bool TgzAccountempSet::FindAccountOf(int empId, int &accountId)
{
    TDataSet set;
    // When an employee is listed under several accounts, only the first row returned is used.
    db().Fill(set, QStringLiteral("select AccountId from gz_accountemp where EmpId=:EmpId"),
        {MakeParameter(QStringLiteral("EmpId"), empId)});
    if (set.IsEmpty())
        return false;
    set.First();
    accountId = set.Fields(0)->AsInteger();
    return true;
}

// ---------------------------------------------------------------- month deletion

bool DeleteMonth(const TYearMonth &ym, QStringList *skipped)
{
    // One parameter set serves all three deletions below.
    const TDBParameters period{MakeParameter(QStringLiteral("YearX"), ym.Year),
        MakeParameter(QStringLiteral("MonthX"), ym.Month)};
    const QStringList valid = salarySheetTables();
    QStringList missing;
    TgzAccountSet accounts;
    accounts.OpenAll();
    TDataSet *q = accounts.Query();
    const int tableField = q->FieldByName(QStringLiteral("Acountable"))->Index();
    QStringList done;
    for (int row = 0; row < q->RecordCount(); ++row) {
        const QString table = q->ValueAt(row, tableField).toString().trimmed();
        // Accounts sharing a table (compared without case) delete from it only once.
        if (done.contains(table, Qt::CaseInsensitive))
            continue;
        done << table;
        // Only names found in salarySheetTables are spliced into the delete; any other name, or
        // "(无表名)" for an empty one, is reported as missing.
        if (!valid.contains(table, Qt::CaseInsensitive)) {
            missing << (table.isEmpty() ? S("(无表名)") : table);
            continue;
        }
        // Sheet rows go first because they are found through gz_monthemp; deleting those rows
        // earlier would empty the subquery and leave the sheet rows behind.
        db().Execute(
            QStringLiteral("delete from %1 where MonthempId in (%2)").arg(table, monthRows),
            period);
    }
    // Employee rows are found through gz_month, so they are removed before the month row itself.
    db().Execute(QStringLiteral("delete from gz_monthemp where MonthId in (select Id from "
                                "gz_month where YearX=:YearX and MonthX=:MonthX)"),
        period);
    db().Execute(
        QStringLiteral("delete from gz_month where YearX=:YearX and MonthX=:MonthX"), period);
    // With a list the caller collects the skipped tables and reports them itself; without one they
    // are shown at once.
    if (skipped)
        *skipped << missing;
    else
        tellSkipped(missing);
    return true;
}

void DeleteAllMonths()
{
    TgzMonthSet months;
    months.OpenAll();
    // The periods are gathered first, so the deletions do not run while the set is being walked.
    QVector<TYearMonth> all;
    for (int row = 0; row < months.Query()->RecordCount(); ++row) {
        months.Query()->SetCurrentRow(row);
        all << months.ReadYearMonth();
    }
    QStringList skipped;
    for (const TYearMonth &ym : all)
        DeleteMonth(ym, &skipped);
    // Each month reports the same missing tables, so duplicates are removed to show a single
    // message.
    skipped.removeDuplicates();
    tellSkipped(skipped);
}

// ---------------------------------------------------------------- sheets

TgzAccountableSet::TgzAccountableSet(const RgzAccount &account)
    : m_account(account)
    , m_itemsSet(std::make_unique<TgzAccountfieldsSet>())
{
    // The column order is the fixed columns, then the item columns in calculation order, then
    // MonthPayment.
    const TFieldLabels &L = FieldLabels;
    AddField(FieldKind::Integer, QStringLiteral("Id"));
    AddField(FieldKind::Integer, QStringLiteral("YearX"), -1, true, S("年"));
    AddField(FieldKind::Integer, QStringLiteral("MonthX"), -1, true, S("月"));
    AddField(FieldKind::Integer, QStringLiteral("MonthempId"), -1, false);
    AddField(FieldKind::Integer, QStringLiteral("EmpId"), -1, false);
    AddField(FieldKind::WideString, QStringLiteral("EmpName"), 50, true, S("姓名"));
    AddField(FieldKind::WideString, QStringLiteral("EmpCode"), 50, true, L.Code);
    AddField(FieldKind::String, QStringLiteral("EmpDeptId"), 30, false);
    AddField(FieldKind::String, QStringLiteral("EmpDeptName"), 50, true, S("部门"));
    AddField(FieldKind::WideString, QStringLiteral("EmpDuty"), 50, true, L.DutyName);
    AddField(FieldKind::WideString, QStringLiteral("EmployType"), 50, true, L.EmployType);
    AddField(FieldKind::DateTime, QStringLiteral("Joindate"), -1, true, S("入职日期"));
    AddField(FieldKind::Integer, QStringLiteral("AgeOfWork"), -1, true, S("工龄"));
    AddField(FieldKind::WideString, QStringLiteral("Gangchi"), 50, true, S("岗次"));
    AddField(FieldKind::Float, QStringLiteral("GangchiBZ"), -1, true, S("岗次标准"));
    AddField(FieldKind::WideString, QStringLiteral("Jineng"), 50, true, S("技能"));
    AddField(FieldKind::Float, QStringLiteral("JinengBZ"), -1, true, S("技能标准"));
    AddField(FieldKind::Float, QStringLiteral("Jijian"), -1, true, S("计件工资"));
    AddField(FieldKind::WideString, QStringLiteral("BankId"), 50, true, S("工资帐号"));
    AddField(FieldKind::WideString, QStringLiteral("YiBaoId"), 50, true, S("医保帐号"));
    AddField(FieldKind::WideString, QStringLiteral("YangBaoId"), 50, true, S("养保帐号"));
    // The items must be loaded before AddItemColumns, which builds columns from m_items.
    m_itemsSet->OpenItems(account.Id);
    m_items = m_itemsSet->Items();
    AddItemColumns();
    AddField(FieldKind::Float, QStringLiteral("MonthPayment"), -1, true, S("实发"));
    // OpenSheet checks this before the table name reaches any SQL.
    m_tableValid = salarySheetTables().contains(account.Acountable, Qt::CaseInsensitive);
}

TgzAccountableSet::~TgzAccountableSet() = default;

// An item without a formula gets one visible column under its stored name. An item with a formula
// gets a hidden stored column captioned with "物理" plus a visible calculated column that takes the
// item's label.
void TgzAccountableSet::AddItemColumns()
{
    for (const RgzItem &item : std::as_const(m_items)) {
        if (!item.HasColumn())
            continue;
        const FieldKind kind = kindOfItem(item.FieldType);
        // Only text items get a size of 50.
        const int size = item.FieldType == 1 ? 50 : -1;
        if (!item.HasFormula()) {
            AddField(kind, item.StoredName(), size, true, item.FieldLabel);
            continue;
        }
        AddField(kind, item.StoredName(), size, false, item.FieldLabel + S("物理"));
        AddField(kind, item.CalcName(), size, true, item.FieldLabel);
    }
}

QString TgzAccountableSet::SheetSql(
    const QString &table, const QString &extraColumns, const QString &criteria)
{
    // %1 is the sheet table, %2 the criteria appended after "where 1=1" (each starts with " and"),
    // and %3 the extra columns placed after m.MonthX.
    return QStringLiteral(
        "select d.*, e.Name as EmpName, ej.Code as EmpCode, ej.BankId, ej.YiBaoId, "
        "ej.YangBaoId, me.EmpId, me.EmpDeptId, dm.Name as EmpDeptName, me.EmpDuty, "
        "me.EmployType, me.Joindate, me.Gangchi, me.GangchiBZ, me.Jineng, me.JinengBZ, "
        "me.Jijian, me.MonthTotal, me.MonthPayment, m.YearX, m.MonthX%3 from (((((%1 d left "
        "join gz_monthemp me on d.MonthempId=me.Id) left join gz_month m on me.MonthId=m.Id) "
        "left join employee e on me.EmpId=e.Id) left join empjoin ej on e.Id=ej.EmpId) left "
        "join department dm on dm.Code=ej.DutyDeptId) where 1=1 %2 order by m.YearX, "
        "m.MonthX, me.EmpDeptId")
        .arg(table, criteria, extraColumns);
}

void TgzAccountableSet::OpenSheet(const TYearMonth &period, const QString &deptCode,
    const QString &employType, const QString &duty, int empId, bool useStoredValues)
{
    // The error lists are reset on each open, so each failing item is reported once per open.
    m_useStoredValues = useStoredValues;
    m_formulaErrors.clear();
    m_erroredItems.clear();
    Close();
    // The sheet stays closed when its table is not known.
    if (!m_tableValid) {
        ShowInfo(S("账套“%1”的工资表“%2”不存在,无法打开.")
                     .arg(m_account.AcountName, m_account.Acountable));
        return;
    }

    TWhereBuilder where(&db());
    if (empId > 0)
        where.integerEquals(QStringLiteral("me.EmpId"), empId);
    if (!deptCode.isEmpty())
        where.startsWith(QStringLiteral("me.EmpDeptId"), deptCode);
    if (!employType.isEmpty())
        where.withValue(QStringLiteral(" and me.EmployType=%1"), employType);
    if (!duty.isEmpty())
        where.withValue(QStringLiteral(" and me.EmpDuty=%1"), duty);
    // A year or month of 0 leaves that part of the period unfiltered.
    if (period.Year > 0)
        where.integerEquals(QStringLiteral("m.YearX"), period.Year);
    if (period.Month > 0)
        where.integerEquals(QStringLiteral("m.MonthX"), period.Month);
    // Salary visibility: "sa", operators allowed every department, and the
    // month's department listed for the operator (an exact code, no prefix).
    if (TheOperator->LoginId != QLatin1String("sa"))
        where.withValue(QStringLiteral(" and (exists (select LoginId from gz_operatorights where "
                                       "LoginId=%1 and abs(AllDepts)=1) or me.EmpDeptId in "
                                       "(select DeptId from gz_operatordepts where LoginId=%1))"),
            TheOperator->LoginId);
    // Beyond that, a restricted operator sees no one outside the visible departments.
    where.raw(DeptRestriction());

    // Work age counts both end years: a join year five before the sheet's year gives 6, and no
    // join date gives NULL.
    QString extra = QStringLiteral(", case when me.Joindate is null then null else m.YearX - "
                                   "year(me.Joindate) + 1 end as AgeOfWork");
    // Each calculated column starts as a copy of the stored value, which is what it shows when
    // stored values are used.
    for (const RgzItem &item : std::as_const(m_items))
        if (item.HasColumn() && item.HasFormula())
            extra += QStringLiteral(", d.%1 as %2").arg(item.StoredName(), item.CalcName());
    Open(SheetSql(m_account.Acountable, extra, where.text()), where.params());

    // With stored values no formula runs and the sheet shows what was saved.
    if (m_useStoredValues)
        return;
    // Each formula is read once for the sheet, then evaluated row by row.
    m_compiled.clear();
    m_compileErrors.clear();
    // Only items with a column add a label, matching what CalcRow appends to input.items, so each
    // formula is read against the labels of exactly the values it will be given, in the same
    // order.
    QStringList labels;
    for (const RgzItem &item : std::as_const(m_items)) {
        TCompiledFormula compiled;
        QString error;
        if (item.HasColumn() && item.HasFormula()) {
            // A formula that cannot be read is not fatal here: its message is kept and raised
            // again for each row in CalcRow, so it is reported through the same path as evaluation
            // errors.
            try {
                compiled = TCompiledFormula(item.FieldFormula, labels);
            } catch (const QmError &e) {
                error = e.message();
            }
        }
        // m_compiled and m_compileErrors stay index-aligned with m_items; items without a formula
        // get an empty compiled formula and no error.
        m_compiled << compiled;
        m_compileErrors << error;
        if (item.HasColumn())
            labels << item.FieldLabel;
    }
    // The fields are looked up once here rather than on every row.
    TDataSet *q = Query();
    m_targets.clear();
    m_sources.clear();
    for (const RgzItem &item : std::as_const(m_items)) {
        const bool calculated = item.HasColumn() && item.HasFormula();
        m_targets << (calculated ? q->FieldByName(item.CalcName()) : nullptr);
        // A formula item's source is its calculated column, so a later formula reads the result
        // computed for this row rather than the stored value.
        m_sources << (item.HasColumn()
                ? q->FieldByName(calculated ? item.CalcName() : item.StoredName())
                : nullptr);
    }
    // CalcRow reads m_rowFields by position (0 work age through 6 name), so this order must not
    // change.
    const char *const rowFields[]
        = {"AgeOfWork", "YearX", "MonthX", "EmpDuty", "EmployType", "Jijian", "EmpName"};
    m_rowFields.clear();
    for (const char *name : rowFields)
        m_rowFields << q->FieldByName(QLatin1String(name));
    // CalcRow moves the current row, so it is restored afterwards.
    const int current = q->CurrentRow();
    for (int row = 0; row < q->RecordCount(); ++row)
        CalcRow(row);
    if (current >= 0)
        q->SetCurrentRow(current);
    // One message lists the first error of each failing item.
    if (!m_formulaErrors.isEmpty())
        ShowInfo(S("账套“%1”的公式有误,相应的单元格为空:\r\n%2")
                     .arg(m_account.AcountName, m_formulaErrors.join(S("\r\n"))));
}

void TgzAccountableSet::CalcRow(int row)
{
    TDataSet *q = Query();
    q->SetCurrentRow(row);
    // The results are written into the edit buffer and saved by Post at the end.
    q->Edit();
    TFormulaInput input;
    input.items.reserve(m_items.size());
    input.ageOfWork = m_rowFields[0]->AsInteger();
    input.year = m_rowFields[1]->AsInteger();
    input.month = m_rowFields[2]->AsInteger();
    input.duty = m_rowFields[3]->AsString();
    input.employType = m_rowFields[4]->AsString();
    // Piece-rate pay is passed as plain text, empty for NULL.
    input.jijian = plainText(m_rowFields[5]);

    for (int i = 0; i < m_items.size(); ++i) {
        const RgzItem &item = m_items[i];
        if (item.HasFormula() && item.HasColumn()) {
            TField *target = m_targets[i];
            QString text;
            try {
                // Raising the stored compile error sends a formula that cannot be read through the
                // same error handling as an evaluation error.
                if (!m_compileErrors[i].isEmpty())
                    throw QmError(m_compileErrors[i]);
                const TFormulaValue v = m_compiled[i].Evaluate(input);
                switch (v.kind) {
                case TFormulaValue::Kind::Null:
                    break;
                case TFormulaValue::Kind::Number:
                    // Float items keep exactly Xiaoshu decimals (Xiaoshu 2 turns 150.5 into
                    // "150.50"), integer items none, and text items the shortest form. A zero
                    // result comes out as "0" for any place count, and that text clears the cell
                    // below.
                    text = item.FieldType == 0
                        ? v.number.toFixed(item.Xiaoshu)
                        : (item.FieldType == 2 ? v.number.toFixed(0) : v.number.toString());
                    break;
                case TFormulaValue::Kind::Text:
                    // A text result is only accepted for text items.
                    if (item.FieldType != 1)
                        throw QmError(S("结果不是数字"));
                    text = v.text;
                    break;
                case TFormulaValue::Kind::Bool:
                    // A bare comparison cannot be stored in a cell, so it counts as an error.
                    throw QmError(S("结果是条件,不是数值"));
                }
            } catch (const QmError &e) {
                // Any error leaves this cell empty for this row.
                text.clear();
                // Only the first failing row of each item is recorded, with its 1-based row number
                // and the employee's name.
                if (!m_erroredItems.contains(item.Id)) {
                    m_erroredItems << item.Id;
                    const QString who = m_rowFields[6]->AsString();
                    // An ambiguous formula gets its own wording, without the reason text.
                    if (e.message() == TFormula::AmbiguousText())
                        m_formulaErrors << S("项目“%1”公式有歧义(第%2行 %3):%4")
                                               .arg(item.FieldLabel)
                                               .arg(row + 1)
                                               .arg(who, item.FieldFormula);
                    else
                        m_formulaErrors << S("项目“%1”的公式“%2”:%3(第%4行 %5)")
                                               .arg(item.FieldLabel, item.FieldFormula, e.message())
                                               .arg(row + 1)
                                               .arg(who);
                }
            }
            // A zero result leaves the cell empty, as it always has.
            if (text.isEmpty() || text == QLatin1String("0"))
                target->Clear();
            else if (item.FieldType == 0)
                target->SetAsFloat(text.toDouble());
            else if (item.FieldType == 2)
                target->SetAsInteger(text.toInt());
            else
                target->SetAsString(text);
        }
        // Items without a column add nothing to the input, which keeps its order in line with the
        // labels the formulas were compiled with.
        if (!item.HasColumn())
            continue;
        // Read from the edit buffer: a formula may use an earlier formula's result.
        input.items.append({item.FieldLabel, plainText(m_sources[i])});
    }
    // Post saves the edited row, calculated values included.
    q->Post();
}
