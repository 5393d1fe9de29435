/*
 * Turns a module's criteria record into a query condition and supplies the non-template helpers
 * that the module spec and set templates in the header call. TModuleWhere's constructor declares
 * one criteria field per criterion and records, in order, which column and clause each one feeds.
 * Condition first takes the values from the bound controls, then walks those items in the same
 * order, adding a clause only for set values. The ModuleRows helpers read through TheDatabase,
 * copy values or labels between data sets by field name, and round scores before storing. The
 * notifier is one shared object that every module signals through.
 */
#include "ModuleSet.h"

#include "Database.h"
#include "EmployeeSet.h"
#include "FieldLabels.h"
#include "KeyValue2.h"
#include "Operator.h"
#include "qmCtrls.h"
#include "qmProj.h"

#include <cmath>

// The four common fields are declared first, so they lead the record in that order. IdsWhenNotNull
// picks IntegerIs for both id criteria at once.
TModuleWhere::TModuleWhere(const TWhereColumns &columns, const QVector<TCriterion> &own)
{
    IdFld = AddField(FieldKind::Integer, QStringLiteral("Id"));
    EmpIdFld = AddField(FieldKind::Integer, QStringLiteral("EmpId"));
    EmpCodeFld = AddFieldDef(FieldKind::WideString, QStringLiteral("EmpCode"), 50);
    EmpNameFld = AddFieldDef(FieldKind::WideString, QStringLiteral("EmpName"), 50);
    const TClause ids = columns.IdsWhenNotNull ? TClause::IntegerIs : TClause::IntegerEquals;
    m_items = {{IdFld, ids, columns.Id}};
    // The employee code and name criteria test the aliases "ej.Code" and "e.Name", so the list
    // query of any module with an employee column must join under those aliases.
    if (!columns.EmpId.isEmpty())
        m_items += {
            {EmpIdFld, ids, columns.EmpId},
            {EmpCodeFld, TClause::Contains, QStringLiteral("ej.Code")},
            {EmpNameFld, TClause::Contains, QStringLiteral("e.Name")},
        };
    // Each criterion's field kind follows its clause; text and state criteria get 250 characters.
    // State criteria are also kept by field, so Condition can find their words and days key.
    for (const TCriterion &c : own) {
        TField *field = nullptr;
        switch (c.Clause) {
        case TClause::DateFrom:
        case TClause::DateTo:
            field = AddField(FieldKind::DateTime, c.Field);
            break;
        case TClause::IntegerEquals:
        case TClause::IntegerIs:
            field = AddField(FieldKind::Integer, c.Field);
            break;
        case TClause::NumberFrom:
        case TClause::NumberTo:
            field = AddField(FieldKind::Float, c.Field);
            break;
        case TClause::Contains:
        case TClause::TextEquals:
        case TClause::State:
            field = AddFieldDef(FieldKind::WideString, c.Field, 250);
            break;
        }
        m_items.append({field, c.Clause, c.Column});
        if (c.Clause == TClause::State)
            m_states.insert(field, c);
    }
    CreateCriteria();
}

namespace {

int settingsInt(int key)
{
    // The default DaysKey of -1 gives 0 reminder days without reading any settings. Without loaded
    // settings, a local TKeyValue2 is read instead.
    if (key < 0)
        return 0;
    if (TheSettings)
        return TheSettings->GetInt(key);
    TKeyValue2 settings;
    return settings.GetInt(key);
}

} // namespace

TWhereBuilder TModuleWhere::Condition()
{
    // Without this, text typed into a control but not yet taken into the record would be ignored.
    UpdateRecord();
    TWhereBuilder where;
    for (const Item &item : m_items) {
        const TField *f = item.Field;
        // A null field adds nothing for every clause, so date and number bounds count only once
        // they are filled in.
        if (f->IsNull())
            continue;
        switch (item.Clause) {
        case TClause::IntegerEquals:
            // An id of 0 or less selects every row here; under IntegerIs the same 0 adds " and
            // column=0".
            if (f->AsInteger() > 0)
                where.integerEquals(item.Column, f->AsInteger());
            break;
        case TClause::IntegerIs:
            where.integerEquals(item.Column, f->AsInteger());
            break;
        case TClause::Contains:
            // Only the blank test trims; the text is passed as typed, spaces included.
            if (!f->AsString().trimmed().isEmpty())
                where.contains(item.Column, f->AsString());
            break;
        case TClause::TextEquals:
            if (!f->AsString().trimmed().isEmpty())
                where.textEquals(item.Column, f->AsString());
            break;
        case TClause::DateFrom:
            where.dateFrom(item.Column, f->AsDateTime().date());
            break;
        case TClause::DateTo:
            where.dateTo(item.Column, f->AsDateTime().date());
            break;
        case TClause::NumberFrom:
            where.withValue(
                QStringLiteral(" and %1>=%2").arg(item.Column, QStringLiteral("%1")), f->AsFloat());
            break;
        case TClause::NumberTo:
            where.withValue(
                QStringLiteral(" and %1<=%2").arg(item.Column, QStringLiteral("%1")), f->AsFloat());
            break;
        case TClause::State: {
            // The trimmed text must match a word exactly; the first match adds its state and ends
            // the search, and no match adds nothing.
            const TCriterion &c = m_states[item.Field];
            const QString word = f->AsString().trimmed();
            for (const TStateWord &state : c.States) {
                if (state.Word != word)
                    continue;
                // "Today" is the server's, as for every other date the
                // employee list and the reminders judge by.
                where.expiry(item.Column, state.State, settingsInt(c.DaysKey),
                    TheDatabase->ServerNow().date());
                break;
            }
            break;
        }
        }
    }
    return where;
}

TModuleNotifier &TModuleNotifier::instance()
{
    // Created on first use and shared by every module, so one connection hears all of them.
    static TModuleNotifier notifier;
    return notifier;
}

QString DutyCaption(const QString &prefix)
{
    return prefix + FieldLabels.DutyName;
}

void CheckModuleRight(int right)
{
    // A right below 0 means the module has none, and nothing is checked.
    if (right >= 0)
        TheOperator->CheckRight(right);
}

namespace ModuleRows {

void RequireEmployee(int empId)
{
    if (empId <= 0)
        throw QmError(QStringLiteral("没有选定职员, 记录不能保存"));
}

QString DeptScope()
{
    return DeptRestriction();
}

void ReadPresentPost(int empId, TDataSet &post)
{
    if (!TheDatabase)
        throw QmError(QStringLiteral("没有数据库连接"));
    TheDatabase->Fill(post,
        QStringLiteral("select j.DutyDeptId, a.Name as DutyDeptName, j.DutyName, j.DutyDate "
                       "from empjoin j left join department a on a.Code=j.DutyDeptId "
                       "where j.EmpId=:EmpId"),
        {MakeParameter(QStringLiteral("EmpId"), empId)});
}

void TakePresentPost(REmployee &employee)
{
    TDataSet post;
    ReadPresentPost(employee.Id, post);
    // Without an empjoin row, the employee keeps its current values. DutyDate is read but not
    // copied.
    if (post.IsEmpty())
        return;
    employee.DutyDeptId = post.FieldByName(QStringLiteral("DutyDeptId"))->AsString();
    employee.DutyDeptName = post.FieldByName(QStringLiteral("DutyDeptName"))->AsString();
    employee.DutyName = post.FieldByName(QStringLiteral("DutyName"))->AsString();
}

int CountOf(const QString &select, const TDBParameters &params)
{
    if (!TheDatabase)
        throw QmError(QStringLiteral("没有数据库连接"));
    TDataSet result;
    TheDatabase->Fill(
        result, QStringLiteral("select count(*) from (") + select + QStringLiteral(") q"), params);
    return result.IsEmpty() ? 0 : result.Fields(0)->AsInteger();
}

bool ExpiresBefore(const QVariant &expiry, const QVariant &start)
{
    const QDateTime end = QmText::ToDateTime(expiry);
    const QDateTime begin = QmText::ToDateTime(start);
    // Only days are compared, so an expiry on the start day itself is not before it.
    return end.isValid() && begin.isValid() && end.date() < begin.date();
}

void CopyMatching(const TDataSet &from, TDataSet &to)
{
    for (int i = 0; i < from.FieldCount(); ++i) {
        const TField *source = from.Fields(i);
        // Values come from from's current row; fields that to lacks are skipped.
        if (TField *target = to.FindField(source->FieldName()))
            target->SetValue(source->Value());
    }
}

void CopyDisplayLabels(const TDataSet &from, TDataSet &to)
{
    for (int i = 0; i < from.FieldCount(); ++i) {
        const TField *source = from.Fields(i);
        if (TField *target = to.FindField(source->FieldName()))
            target->SetDisplayLabel(source->DisplayLabel());
    }
}

QVariant RoundScore(const QVariant &score)
{
    if (score.isNull())
        return score;
    // Hundredths to 15 digits, as typed: 59.995 is 59.99499... in binary and
    // would round down.
    const double hundredths = QString::number(score.toDouble() * 100.0, 'g', 15).toDouble();
    // For example, 86.456 gives 8645.6, which rounds to 8646 and yields 86.46. std::round sends
    // halves away from zero.
    return std::round(hundredths) / 100.0;
}

} // namespace ModuleRows
