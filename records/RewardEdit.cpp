/*
 * Builds the reward and punishment edit window: read-only view rows first, then edit rows bound to
 * RReward members. The approving department row is a composite of a department box and a picker
 * button. NewFor fills a blank record for one employee and shows it for editing, and Validate
 * refuses a save that has no category or reason.
 */
#include "RewardEdit.h"

#include "DeptEdit.h"
#include "EmployeeSet.h"
#include "Pub.h"

#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Converts the UTF-8 literals used for captions and messages into QString.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TRewardEditFrm::TRewardEditFrm(QWidget *parent)
    : TModuleEditFrm<RReward>(RewardModule(), parent)
{
    // Each view row pairs an object name, a caption and the RReward member it displays.
    ViewText(QStringLiteral("vwEmpName1"), S("职员"), &RReward::EmpName);
    ViewText(QStringLiteral("vwEmpCode1"), S("工号"), &RReward::EmpCode);
    ViewDate(QStringLiteral("vwGrantDate1"), S("奖惩日期"), &RReward::GrantDate);
    ViewText(QStringLiteral("vwTitle1"), S("奖惩类别"), &RReward::Title);
    ViewText(QStringLiteral("vwReasons1"), S("奖惩原因"), &RReward::Reasons);
    ViewMemo(QStringLiteral("vwContents1"), S("奖惩内容"), &RReward::Contents);
    ViewText(QStringLiteral("vwSanctionman1"), S("批准人"), &RReward::Sanctionman);
    ViewText(QStringLiteral("vwSanctionDept1"), S("批准部门"), &RReward::SanctionDept);
    ViewDate(QStringLiteral("vwCancelDate1"), S("撤消日期"), &RReward::CancelDate);
    ViewText(QStringLiteral("vwCancelReason1"), S("撤消原因"), &RReward::CancelReason);
    ViewText(QStringLiteral("vwNotes1"), S("备注"), &RReward::Notes);

    Editors().EditEmployee(S("工号"), S("职员"));
    edtGrantDate1
        = EditDate(QStringLiteral("edtGrantDate1"), S("奖惩日期"), &RReward::GrantDate, false);
    // 11 and 9 are the same numbers the find panel gives its Title and Sanctionman pick lists.
    cmbTitle1 = EditPick(QStringLiteral("cmbTitle1"), S("奖惩类别"), &RReward::Title, 11);
    edtReasons1 = EditText(QStringLiteral("edtReasons1"), S("奖惩原因"), &RReward::Reasons);
    EditMemo(QStringLiteral("edtContents1"), S("奖惩内容"), &RReward::Contents);
    cmbSanctionman1
        = EditPick(QStringLiteral("cmbSanctionman1"), S("批准人"), &RReward::Sanctionman, 9);

    // The box shows what the record holds; a pick replaces it with the
    // department's full name. No length limit on the box: a path cut to fit
    // would name another department, so a save of one too long is refused
    // with a message instead.
    auto *dept = new QWidget(this);
    edtSanctionDept1 = new TDeptEdit(dept);
    edtSanctionDept1->setObjectName(QStringLiteral("edtSanctionDept1"));
    edtSanctionDept1->SetShowPath(true);
    edtSanctionDept1->SetChooseOnly(true);
    btnSanctionDept1 = new QPushButton(QStringLiteral("..."), dept);
    btnSanctionDept1->setObjectName(QStringLiteral("btnSanctionDept1"));
    btnSanctionDept1->setAutoDefault(false);
    btnSanctionDept1->setFixedWidth(28);
    auto *deptRow = new QHBoxLayout(dept);
    deptRow->setContentsMargins(0, 0, 0, 0);
    deptRow->addWidget(edtSanctionDept1, 1);
    deptRow->addWidget(btnSanctionDept1);
    AddEditRow(S("批准部门"), dept);
    // Fills the box from the record's text and reads it back trimmed on save, so surrounding
    // spaces never reach SanctionDept.
    AddEditor([this](const RReward &r) { edtSanctionDept1->setText(r.SanctionDept); },
        [this](RReward &r) { r.SanctionDept = edtSanctionDept1->text().trimmed(); });
    // The picker runs through RunUserAction, the same way the other user actions do.
    connect(btnSanctionDept1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { edtSanctionDept1->Choose(); }); });

    edtCancelDate1
        = EditDate(QStringLiteral("edtCancelDate1"), S("撤消日期"), &RReward::CancelDate, true);
    EditText(QStringLiteral("edtCancelReason1"), S("撤消原因"), &RReward::CancelReason);
    EditText(QStringLiteral("edtNotes1"), S("备注"), &RReward::Notes);
}

void TRewardEditFrm::NewFor(const REmployee &employee)
{
    RReward reward;
    // startOfDay gives 00:00 of today's date, so a new grant date carries no time of day.
    reward.GrantDate = QDate::currentDate().startOfDay();
    // Only EmpId is among the set's written columns; name and code fill the display.
    reward.EmpId = employee.Id;
    reward.EmpName = employee.Name;
    reward.EmpCode = employee.Code;
    ShowEdit(reward);
}

bool TRewardEditFrm::Validate(const RReward &reward)
{
    // Only the first failure is reported: with both fields empty, the category message is the one
    // shown.
    if (reward.Title.isEmpty())
        return Reject(S("奖惩类别必须填写"), cmbTitle1);
    // The template yields 原因必须填写.
    if (reward.Reasons.isEmpty())
        return Reject(S("%1必须填写").arg(S("原因")), edtReasons1);
    return true;
}
