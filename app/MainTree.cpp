/*
 * Builds the main window's navigation tree and turns a click on a node into a filter on the
 * employee list. A status or reminder node stores an RWhere, which ApplyTo writes into a
 * TEmployeeWhere; ShowWhere and ShowGroupValue reset the window's shared m_where and pass it with
 * m_set to BuildEmployeeQuery. Group nodes hang under the first status node, so addStatusNodes
 * must run before any group is built. The Groups() table, GroupInfo and the m_visible,
 * m_groupNodes and m_events arrays are all indexed by a TGroup's integer value, so the table has
 * to stay in enum order. Reminder counts wrap the same employee query in count(*), except
 * contracts, which are counted by the contract module.
 */
#include "MainTree.h"

#include "ContractSet.h"
#include "DepartmentSet.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "FieldLabels.h"
#include "Operator.h"
#include "PickListSet.h"
#include "UI.h"
#include "main1.h"
#include "qmProj.h"

#include <QApplication>
#include <QDate>
#include <QStyle>

// The reset comes first, so criteria left by an earlier node never carry over into this one.
void RWhere::ApplyTo(TEmployeeWhere &where, int month) const
{
    where.Reset();
    // Employed true means not dismissed, so the dismissal field gets the inverse; a null Employed
    // adds no criterion and lists everyone.
    if (!Employed.isNull())
        where.DisyesFld->SetValue(!Employed.toBool());
    if (DismissedThisMonth)
        where.DisMonthFld->SetValue(month);
    if (InProbation)
        where.TryingFld->SetValue(true);
    if (ProbationEndsThisMonth)
        where.TryMonthFld->SetValue(month);
    if (BirthdayThisMonth)
        where.BirthMonthFld->SetValue(month);
    if (ContractHint)
        where.ContractHintFld->SetValue(true);
    if (CertHint)
        where.CertHintFld->SetValue(true);
    // The retirement window comes from the months setting, not from the month argument.
    if (RetireSoon)
        where.RetireMonthsFld->SetValue(RetireReminderMonths());
}

// A function-local static built on first use; entry k must describe TGroup value k, because
// GroupInfo and the node arrays index by that value.
const std::array<TGroupInfo, GroupCount> &Groups()
{
    static const std::array<TGroupInfo, GroupCount> groups{{
        {TGroup::Dept, 17, -1, "所在部门", "DeptVisibleAction1"},
        {TGroup::Duty, 19, 2, "职务", "DutyVisibleAction1"},
        {TGroup::Jobtitle, 18, 3, "职称", "JobtitleVisibleAction1"},
        {TGroup::Diploma, 20, 1, "学历", "DiplomaVisibleAction1"},
        {TGroup::Marry, 21, 4, "婚姻", "MarryVisibleAction1"},
        {TGroup::Party, 22, 6, "政貌", "PartyVisibleAction1"},
        {TGroup::Comefrom, 23, 5, "聘用来源", "ComefromVisibleAction1"},
        {TGroup::EmployType, 24, 8, "聘用方式", "EmployTypeVisibleAction1"},
    }};
    return groups;
}

const TGroupInfo &GroupInfo(TGroup group)
{
    // There is no bounds check; a valid TGroup is always inside the array.
    return Groups()[static_cast<size_t>(group)];
}

// Duty, Party and EmployType follow the user-defined FieldLabels, so a renamed label shows on its
// node; the rest are fixed. The empty string is only reached for a value outside the enum.
QString GroupCaption(TGroup group)
{
    switch (group) {
    case TGroup::Dept:
        return QStringLiteral("所在部门");
    case TGroup::Duty:
        return FieldLabels.DutyName;
    case TGroup::Jobtitle:
        return QStringLiteral("职称");
    case TGroup::Diploma:
        return QStringLiteral("学历");
    case TGroup::Marry:
        return QStringLiteral("婚姻");
    case TGroup::Party:
        return FieldLabels.Party;
    case TGroup::Comefrom:
        return QStringLiteral("聘用来源");
    case TGroup::EmployType:
        return FieldLabels.EmployType;
    }
    return QString();
}

// ShowGroupValue writes through the result without checking it, so every TGroup needs a case here.
TField *GroupCriterion(TEmployeeWhere &where, TGroup group)
{
    switch (group) {
    case TGroup::Dept:
        return where.DeptIdFld;
    case TGroup::Duty:
        return where.DutyFld;
    case TGroup::Jobtitle:
        return where.JobTitleFld;
    case TGroup::Diploma:
        return where.DiplomaFld;
    case TGroup::Marry:
        return where.MarryFld;
    case TGroup::Party:
        return where.PartyFld;
    case TGroup::Comefrom:
        return where.ComeFromFld;
    case TGroup::EmployType:
        return where.EmployTypeFld;
    }
    return nullptr;
}

// Each reminder sets one flag; Retirement also requires Employed, so only people on duty are
// listed.
RWhere ReminderWhere(TReminder reminder)
{
    RWhere where;
    switch (reminder) {
    case TReminder::DismissedThisMonth:
        where.DismissedThisMonth = true;
        break;
    case TReminder::ProbationEnds:
        where.ProbationEndsThisMonth = true;
        break;
    case TReminder::Birthday:
        where.BirthdayThisMonth = true;
        break;
    case TReminder::Contract:
        where.ContractHint = true;
        break;
    case TReminder::Certificate:
        where.CertHint = true;
        break;
    case TReminder::Retirement:
        // Those who have left retire no more.
        where.Employed = true;
        where.RetireSoon = true;
        break;
    }
    return where;
}

// Placeholders take days first, then count: Contract with count 3 and days 30 gives "30日内到期合同 3
// 份". For Retirement, days carries months.
QString ReminderCaption(TReminder reminder, int count, int days)
{
    switch (reminder) {
    case TReminder::DismissedThisMonth:
        return QStringLiteral("本月离职 %1 人").arg(count);
    case TReminder::ProbationEnds:
        return QStringLiteral("本月试用到期 %1 人").arg(count);
    case TReminder::Birthday:
        return QStringLiteral("本月生日 %1 人").arg(count);
    case TReminder::Contract:
        return QStringLiteral("%1日内到期合同 %2 份").arg(days).arg(count);
    case TReminder::Certificate:
        return QStringLiteral("%1日内到期证照 %2 人").arg(days).arg(count);
    case TReminder::Retirement:
        return QStringLiteral("%1个月内退休 %2 人").arg(days).arg(count);
    }
    return QString();
}

namespace {

// The three month-based reminders get 0, which their captions ignore.
int reminderDays(TReminder reminder)
{
    if (reminder == TReminder::Contract)
        return TheSettings->GetInt(ContractReminderDaysKey);
    if (reminder == TReminder::Certificate)
        return TheSettings->GetInt(CertificateReminderDaysKey);
    if (reminder == TReminder::Retirement)
        return RetireReminderMonths();
    return 0;
}

// Reads the first column of the first row; an empty result counts as 0.
int countOf(const QString &sql, const TDBParameters &params = {})
{
    TDataSet result;
    TheDatabase->Fill(result, sql, params);
    return result.IsEmpty() ? 0 : result.Fields(0)->AsInteger();
}

} // namespace

// The query runs as a derived table under count(*), so the count uses exactly the list's filters
// and parameters. The alias q is there because SQL Server and PostgreSQL require derived tables to
// be named.
int CountEmployees(TEmployeeWhere &where)
{
    const TEmployeeQuery query = BuildEmployeeQuery(where);
    return countOf(
        QStringLiteral("select count(*) from (") + query.sql + QStringLiteral(") q"), query.params);
}

int CountExpiringContracts()
{
    TContractWhere where;
    where.InvalidHintFld->SetValue(QStringLiteral("提醒"));
    return ContractModule().CountRows(where);
}

// The contract reminder counts contracts, not employees, matching the "份" of its caption.
int CountReminder(TReminder reminder, int month)
{
    if (reminder == TReminder::Contract)
        return CountExpiringContracts();
    // A local TEmployeeWhere is used, so counting never disturbs m_where and the list on screen.
    TEmployeeWhere where;
    ReminderWhere(reminder).ApplyTo(where, month);
    return CountEmployees(where);
}

// ---------------------------------------------------------------- the window's tree

namespace {

QIcon standardIcon(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}

int currentMonth()
{
    return QDate::currentDate().month();
}

} // namespace

// Root nodes are stored as 0 on duty (which also parents the groups), 1 dismissed and 2 in
// probation. Probation leaves Employed null, so it does not exclude dismissed people. Each node's
// RWhere travels in a QVariant, which needs the metatype declaration.
void Tmain1Frm::addStatusNodes()
{
    const TNodeHandler showWhere = [this](const QVariant &value) {
        ShowWhere(value.value<RWhere>());
    };
    RWhere employed;
    employed.Employed = true;
    RWhere dismissed;
    dismissed.Employed = false;
    RWhere probation;
    probation.InProbation = true;
    const QIcon icon = standardIcon(QStyle::SP_DirIcon);
    m_statusNodes[0] = TreeView1->AddNode(
        nullptr, QStringLiteral("在职人员"), QVariant::fromValue(employed), showWhere, this);
    m_statusNodes[1] = TreeView1->AddNode(
        nullptr, QStringLiteral("离职人员"), QVariant::fromValue(dismissed), showWhere, this);
    m_statusNodes[2] = TreeView1->AddNode(
        nullptr, QStringLiteral("试用人员"), QVariant::fromValue(probation), showWhere, this);
    for (QTreeWidgetItem *node : m_statusNodes)
        node->setIcon(0, icon);
}

void Tmain1Frm::addReminderNodes()
{
    const TNodeHandler showWhere = [this](const QVariant &value) {
        ShowWhere(value.value<RWhere>());
    };
    // Indexed by TReminder value; these captions stand only until RefreshReminders replaces them
    // with counts.
    static const char *const names[ReminderCount]
        = {"本月离职", "本月试用到期", "本月生日", "到期合同", "到期证照", "退休"};
    const QIcon icon = standardIcon(QStyle::SP_FileDialogInfoView);
    for (int i = 0; i < ReminderCount; ++i) {
        // The counts belong to the operator, so they come with the login.
        m_reminderNodes[i] = TreeView1->AddNode(nullptr, QString::fromUtf8(names[i]),
            QVariant::fromValue(ReminderWhere(static_cast<TReminder>(i))), showWhere, this);
        m_reminderNodes[i]->setIcon(0, icon);
    }
}

QTreeWidgetItem *Tmain1Frm::ReminderNode(TReminder reminder) const
{
    return m_reminderNodes[static_cast<size_t>(reminder)];
}

// An index out of range yields nullptr instead of reading past the array.
QTreeWidgetItem *Tmain1Frm::StatusNode(int index) const
{
    return index >= 0 && index < static_cast<int>(m_statusNodes.size()) ? m_statusNodes[index]
                                                                        : nullptr;
}

// Runs one count query per reminder, every time it is called, all with the same current month.
void Tmain1Frm::RefreshReminders()
{
    const int month = currentMonth();
    for (int i = 0; i < ReminderCount; ++i) {
        const auto reminder = static_cast<TReminder>(i);
        m_reminderNodes[i]->setText(
            0, ReminderCaption(reminder, CountReminder(reminder, month), reminderDays(reminder)));
    }
}

// ApplyTo resets m_where, so each click replaces the filter instead of adding to it.
void Tmain1Frm::ShowWhere(const RWhere &where)
{
    where.ApplyTo(*m_where, currentMonth());
    BuildEmployeeQuery(*m_set, *m_where);
}

void Tmain1Frm::ShowGroupValue(TGroup group, const QString &value)
{
    // A group value lists only people on duty. For departments the value is the department code;
    // for other groups it is the pick-list line.
    m_where->Reset();
    m_where->DisyesFld->SetValue(false);
    GroupCriterion(*m_where, group)->SetValue(value);
    BuildEmployeeQuery(*m_set, *m_where);
}

// The QSignalBlocker keeps setChecked from emitting the action's signals while its state is
// synced. A null action updates only the flag. The tree changes only on the next RebuildGroups.
void Tmain1Frm::SetGroupVisible(TGroup group, bool visible)
{
    const auto g = static_cast<size_t>(group);
    m_visible[g] = visible;
    if (QAction *action = GroupActions[g]) {
        const QSignalBlocker quiet(action);
        action->setChecked(visible);
    }
}

// An empty event makes that group's value nodes do nothing when chosen.
void Tmain1Frm::SetGroupEvent(TGroup group, TGroupEvent event)
{
    m_events[static_cast<size_t>(group)] = std::move(event);
}

QTreeWidgetItem *Tmain1Frm::GroupNode(TGroup group) const
{
    return m_groupNodes[static_cast<size_t>(group)];
}

// Sets only the flags and menu actions; RebuildGroups must follow for the tree to change.
void Tmain1Frm::ReadGroupSwitches()
{
    for (const TGroupInfo &info : Groups())
        SetGroupVisible(info.Group, TheSettings->GetBool(info.SettingsKey));
}

void Tmain1Frm::WriteGroupSwitches()
{
    for (const TGroupInfo &info : Groups())
        TheSettings->SetBool(info.SettingsKey, GroupVisible(info.Group));
}

// Works incrementally: it builds groups switched on, deletes groups switched off and leaves the
// others untouched. Going in table order lets buildGroup find every earlier group already in
// place.
void Tmain1Frm::RebuildGroups()
{
    TreeView1->ClearChoice();
    for (const TGroupInfo &info : Groups()) {
        const auto g = static_cast<size_t>(info.Group);
        if (m_visible[g] && !m_groupNodes[g]) {
            buildGroup(info.Group);
        } else if (!m_visible[g] && m_groupNodes[g]) {
            TreeView1->DeleteNode(m_groupNodes[g]);
            m_groupNodes[g] = nullptr;
        }
    }
}

void Tmain1Frm::ReloadGroups()
{
    TreeView1->ClearChoice();
    // Every group node is dropped, so RebuildGroups rebuilds all visible groups from the current
    // departments and pick lists.
    for (QTreeWidgetItem *&node : m_groupNodes) {
        TreeView1->DeleteNode(node);
        node = nullptr;
    }
    RebuildGroups();
}

// The position counts the groups built before this one. If Dept is built and Duty is not, Jobtitle
// (index 2) goes in at position 1, right after Dept.
void Tmain1Frm::buildGroup(TGroup group)
{
    const auto g = static_cast<size_t>(group);
    // Built groups keep the fixed group order under the first status node.
    int position = 0;
    for (size_t i = 0; i < g; ++i)
        position += m_groupNodes[i] ? 1 : 0;
    QTreeWidgetItem *groupNode = TreeView1->AddNode(
        m_statusNodes[0], GroupCaption(group), QVariant(), {}, nullptr, position);
    groupNode->setIcon(0, standardIcon(QStyle::SP_DirIcon));
    m_groupNodes[g] = groupNode;

    // The lambda captures the index, not the handler, so a later SetGroupEvent also applies to
    // nodes already built.
    const TNodeHandler chosen = [this, g](const QVariant &value) {
        if (m_events[g])
            m_events[g](value.toString());
    };
    if (group == TGroup::Dept) {
        // Without departments the Dept node stays empty but is still recorded, so only
        // ReloadGroups will fill it.
        if (!TheDepartments)
            return;
        const QIcon icon = standardIcon(QStyle::SP_DirClosedIcon);
        std::vector<QTreeWidgetItem *> nodes;
        const std::vector<RDepartment> &rows = TheDepartments->Rows();
        nodes.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const RDepartment &row = rows[i];
            // Rows come in code order, so a parent always precedes its children.
            const bool hasParent = row.FatherIdx > 0 && static_cast<size_t>(row.FatherIdx) <= i;
            QTreeWidgetItem *parent
                = hasParent ? nodes[static_cast<size_t>(row.FatherIdx - 1)] : groupNode;
            QTreeWidgetItem *node = TreeView1->AddNode(parent, row.Name, row.Code, chosen, this);
            node->setIcon(0, icon);
            nodes.push_back(node);
        }
        return;
    }
    const QIcon icon = standardIcon(QStyle::SP_FileIcon);
    // Each pick-list line serves as both the caption and the value passed to the group's event.
    for (const QString &line : PickListLines(ThePickLists->GetList(GroupInfo(group).PickList)))
        TreeView1->AddNode(groupNode, line, line, chosen, this)->setIcon(0, icon);
}
