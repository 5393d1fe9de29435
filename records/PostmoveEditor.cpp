/*
 * Builds the edit window for post-move records: read-only view rows first, then editors bound to
 * RPostmove members as show/collect pairs, so showing a record fills every control and saving
 * collects them back in the order they were added. NewFor seeds a new move from the employee's
 * present department and duty. The new department comes from a picker row assembled by hand here.
 * Validate requires the reason, new department and new duty before the record is stored.
 */
#include "PostmoveEditor.h"

#include "DepartmentSet.h"
#include "DeptEdit.h"
#include "EmployeeSet.h"
#include "FieldLabels.h"
#include "Pub.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TPostmoveEditFrm::TPostmoveEditFrm(QWidget *parent)
    : TModuleEditFrm<RPostmove>(PostmoveModule(), parent)
{
    // Each caption object is shared by its view row and its edit row, so both panels label the
    // field alike.
    const TCaption code([] { return FieldLabels.Code; });
    const TCaption dutyBefore([] { return DutyCaption(S("调前")); });
    const TCaption dutyAfter([] { return DutyCaption(S("调后")); });
    ViewText(QStringLiteral("vwEmpName1"), S("职员"), &RPostmove::EmpName);
    ViewText(QStringLiteral("vwEmpCode1"), code, &RPostmove::EmpCode);
    ViewDate(QStringLiteral("vwMoveDate1"), S("调动日期"), &RPostmove::MoveDate);
    ViewText(QStringLiteral("vwDeptName11"), S("调前部门"), &RPostmove::DeptName1);
    ViewText(QStringLiteral("vwDeptName21"), S("调后部门"), &RPostmove::DeptName2);
    ViewText(QStringLiteral("vwDuty11"), dutyBefore, &RPostmove::Duty1);
    ViewText(QStringLiteral("vwDuty21"), dutyAfter, &RPostmove::Duty2);
    ViewText(QStringLiteral("vwMoveReason1"), S("调动原因"), &RPostmove::MoveReason);
    ViewText(QStringLiteral("vwSanctionman1"), S("批准人"), &RPostmove::Sanctionman);
    ViewMemo(QStringLiteral("vwMoveNote1"), S("调动说明"), &RPostmove::MoveNote);

    EditEmployee(code);
    // Passing false hides the "no date" check box, so the move date cannot be cleared in this
    // form.
    edtMoveDate1
        = EditDate(QStringLiteral("edtMoveDate1"), S("调动日期"), &RPostmove::MoveDate, false);
    // The before-move department and duty are filled by NewFor and stay disabled; their collect
    // step still writes the shown text back, trimmed.
    EditText(QStringLiteral("edtDeptName11"), S("调前部门"), &RPostmove::DeptName1)
        ->setEnabled(false);
    EditText(QStringLiteral("edtDuty11"), dutyBefore, &RPostmove::Duty1)->setEnabled(false);

    auto *dept = new QWidget(this);
    edtDeptName21 = new TDeptEdit(dept);
    edtDeptName21->setObjectName(QStringLiteral("edtDeptName21"));
    edtDeptName21->SetChooseOnly(true);
    btnDept21 = new QPushButton(QStringLiteral("..."), dept);
    btnDept21->setObjectName(QStringLiteral("btnDept21"));
    // Keeps a focused "..." button from acting as the dialog's default, so pressing Enter in the
    // form does not open the picker.
    btnDept21->setAutoDefault(false);
    btnDept21->setFixedWidth(28);
    auto *deptRow = new QHBoxLayout(dept);
    deptRow->setContentsMargins(0, 0, 0, 0);
    deptRow->addWidget(edtDeptName21, 1);
    deptRow->addWidget(btnDept21);
    AddEditRow(S("调后部门"), dept);
    // The name is collected only while the picker holds a department and is stored empty
    // otherwise; an empty code is then rejected by Validate.
    AddEditor([this](const RPostmove &m) { SetNewDepartment(m.DeptId2, m.DeptName2); },
        [this](RPostmove &m) {
            m.DeptId2 = edtDeptName21->Code();
            m.DeptName2 = edtDeptName21->HasDepartment() ? edtDeptName21->text() : QString();
        });
    connect(btnDept21, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { btnDept2Click(); }); });

    // Pick lists 2, 10 and 9 are the same ones the find panel offers for these three fields.
    cmbDuty21 = EditPick(QStringLiteral("cmbDuty21"), dutyAfter, &RPostmove::Duty2, 2);
    cmbMoveReason1
        = EditPick(QStringLiteral("cmbMoveReason1"), S("调动原因"), &RPostmove::MoveReason, 10);
    cmbSanctionman1
        = EditPick(QStringLiteral("cmbSanctionman1"), S("批准人"), &RPostmove::Sanctionman, 9);
    EditMemo(QStringLiteral("edtMoveNote1"), S("调动说明"), &RPostmove::MoveNote);
}

void TPostmoveEditFrm::NewFor(const REmployee &employee)
{
    RPostmove move;
    move.MoveDate = QDateTime::currentDateTime();
    move.EmpId = employee.Id;
    move.EmpName = employee.Name;
    move.EmpCode = employee.Code;
    move.DeptId1 = employee.DutyDeptId;
    // The employee's own department name wins; only when it is empty and a department set exists
    // is the name looked up by id, otherwise it stays empty.
    move.DeptName1 = !employee.DutyDeptName.isEmpty() || !TheDepartments
        ? employee.DutyDeptName
        : TheDepartments->NameOf(employee.DutyDeptId);
    move.Duty1 = employee.DutyName;
    ShowEdit(move);
}

void TPostmoveEditFrm::SetNewDepartment(const QString &code, const QString &name)
{
    RDepartment department;
    department.Code = code;
    department.Name = name;
    edtDeptName21->SetDepartment(department);
}

void TPostmoveEditFrm::btnDept2Click()
{
    edtDeptName21->Choose();
}

// Checks run in this order and stop at the first empty field, whose message is shown and whose
// control gets focus; a missing department focuses the "..." button that opens the picker.
bool TPostmoveEditFrm::Validate(const RPostmove &move)
{
    if (move.MoveReason.isEmpty())
        return Reject(S("调动原因必须填写"), cmbMoveReason1);
    if (move.DeptId2.isEmpty())
        return Reject(S("调后部门必须填写"), btnDept21);
    if (move.Duty2.isEmpty())
        return Reject(DutyCaption(S("调后")) + S("必须填写"), cmbDuty21);
    return true;
}
