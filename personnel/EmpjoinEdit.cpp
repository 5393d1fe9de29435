/*
 * The "入职" dialog for an employee's joining record. ShowJoin fills the controls from an REmpjoin
 * and marks the form unchanged. Save builds a new record from the shown one and the controls,
 * fills in defaults, refuses a record that lacks a required field, and stores it through OnSave or
 * TEmployeeSet::SaveJoinFull. EditJoining runs the dialog modally and copies the stored record
 * back to the caller. Name and code are read-only, and the department is only chosen, either in
 * its box or through the "..." button.
 */
#include "EmpjoinEdit.h"

#include "ColumnLimit.h"
#include "DepartmentSet.h"
#include "DeptEdit.h"
#include "FieldLabels.h"
#include "PickListCombo.h"
#include "Pub.h"
#include "Utils.h"
#include "qmCtrls.h"
#include "qmDateTimePicker.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Each box offers the given pick list and is held to the length of its empjoin column.
TPickListComboBox *pickBox(QWidget *owner, const char *name, int pickList, const char *column)
{
    auto *box = new TPickListComboBox(owner);
    box->setObjectName(QLatin1String(name));
    box->SetListIndex(pickList);
    LimitToColumn(box, QStringLiteral("empjoin"), QLatin1String(column));
    return box;
}

// Any earlier list selection is cleared before the text is set through SetLimitedText.
void showText(TPickListComboBox *box, const QString &text)
{
    box->setCurrentIndex(-1);
    SetLimitedText(box, text);
}

} // namespace

TEmpjoinEditFrm::TEmpjoinEditFrm(QWidget *parent)
    : TEntryDlg(parent, TFormPosition::OwnerCenter, S("\r入职信息已修改, 是否保存?\t\t"))
{
    setObjectName(S("EmpjoinEditFrm"));
    setWindowTitle(S("入职"));
    pnlEdit1 = new QWidget(ClientArea());
    pnlEdit1->setObjectName(S("pnlEdit1"));
    auto *outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlEdit1);

    edtName1 = new TqmEdit(pnlEdit1);
    edtName1->setObjectName(S("edtName1"));
    edtName1->setReadOnly(true);
    edtCode1 = new TqmEdit(pnlEdit1);
    edtCode1->setObjectName(S("edtCode1"));
    edtCode1->setReadOnly(true);
    edtJoindate1 = new TqmDateTimePicker(pnlEdit1);
    edtJoindate1->setObjectName(S("edtJoindate1"));
    edtJoindate1->setDisplayFormat(QmText::DateFormat);
    edtEmploytype1 = pickBox(pnlEdit1, "edtEmploytype1", 8, "EmployType");
    auto *dept = new QWidget(pnlEdit1);
    edtDept1 = new TDeptEdit(dept);
    edtDept1->setObjectName(S("edtDept1"));
    edtDept1->SetChooseOnly(true);
    edtDept1->SetShowPath(true);
    Button6 = new QPushButton(QStringLiteral("..."), dept);
    Button6->setObjectName(S("Button6"));
    // With autoDefault off, Enter in the dialog does not press this button.
    Button6->setAutoDefault(false);
    Button6->setFixedWidth(28);
    auto *deptRow = new QHBoxLayout(dept);
    deptRow->setContentsMargins(0, 0, 0, 0);
    deptRow->addWidget(edtDept1, 1);
    deptRow->addWidget(Button6);
    connect(Button6, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { edtDept1->Choose(); }); });
    edtDuty1 = pickBox(pnlEdit1, "edtDuty1", 2, "JoinDuty");
    edtComeFrom1 = pickBox(pnlEdit1, "edtComeFrom1", 5, "ComeFrom");
    edtJoinmarks1 = new TqmMemo(pnlEdit1);
    edtJoinmarks1->setObjectName(S("edtJoinmarks1"));

    lblCode1 = new QLabel(FieldLabels.Code, pnlEdit1);
    lblCode1->setObjectName(S("lblCode1"));
    lblCode2 = new QLabel(FieldLabels.Code, pnlEdit1);
    lblCode2->setObjectName(S("lblCode2"));
    lblCode2->hide();
    auto *form = new QFormLayout(pnlEdit1);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(S("姓名"), edtName1);
    form->addRow(lblCode1, edtCode1);
    form->addRow(S("入职日期"), edtJoindate1);
    form->addRow(S("用工方式"), edtEmploytype1);
    form->addRow(S("入职部门"), dept);
    form->addRow(FieldLabels.DutyName, edtDuty1);
    form->addRow(S("聘用来源"), edtComeFrom1);
    form->addRow(S("入职描述"), edtJoinmarks1);
    setMinimumWidth(400);
    MarkUnchanged();
}

void TEmpjoinEditFrm::ShowJoin(const REmpjoin &join)
{
    m_record = join;
    edtName1->setText(join.EmpName);
    edtCode1->setText(join.Code);
    // A record with no joining date shows today at midnight.
    edtJoindate1->SetAsDate(join.JoinDate.isNull()
            ? QVariant(QDateTime(QDate::currentDate(), QTime(0, 0)))
            : join.JoinDate);
    showText(edtEmploytype1, join.EmployType);
    // A code the tree does not know (yet) is kept, shown as itself.
    RDepartment department;
    department.Code = join.JoinDeptId;
    department.Name = join.JoinDeptName;
    // The shown name comes from the record, then from the department tree, then from the code
    // itself; an unknown code such as "0102" is shown as "0102".
    if (department.Name.isEmpty() && TheDepartments)
        department.Name = TheDepartments->NameOf(join.JoinDeptId);
    if (department.Name.isEmpty())
        department.Name = join.JoinDeptId;
    edtDept1->SetDepartment(department);
    showText(edtDuty1, join.JoinDuty);
    showText(edtComeFrom1, join.ComeFrom);
    edtJoinmarks1->setPlainText(join.Joinmarks);
    // Marked unchanged after filling, so the loaded values do not count as edits.
    MarkUnchanged();
}

bool TEmpjoinEditFrm::Save()
{
    // Starting from the shown record keeps fields the dialog does not edit, such as the name, the
    // code and the present post.
    REmpjoin join = m_record;
    join.JoinDate = edtJoindate1->AsDate();
    join.EmployType = edtEmploytype1->currentText().trimmed();
    join.JoinDeptId = edtDept1->Code();
    // The department name is stored only when a department is actually chosen; otherwise it is
    // empty.
    join.JoinDeptName = edtDept1->HasDepartment() ? edtDept1->Department().Name : QString();
    join.JoinDuty = edtDuty1->currentText().trimmed();
    join.ComeFrom = edtComeFrom1->currentText().trimmed();
    join.Joinmarks = edtJoinmarks1->toPlainText();
    // An empty joining type becomes "入职".
    if (join.Jointype.isEmpty())
        join.Jointype = S("入职");
    // Someone without a present post (an applicant taken on) starts in the
    // post they joined.
    if (join.DutyDeptId.isEmpty() && join.DutyName.isEmpty()) {
        join.DutyDeptId = join.JoinDeptId;
        join.DutyName = join.JoinDuty;
    }
    // The required checks come after the defaults, so the present-post fallback never hides a
    // missing field; for the department, Button6 is the control passed to Refuse.
    if (join.EmployType.isEmpty())
        return Refuse(S("聘用方式必须填写"), edtEmploytype1);
    if (join.JoinDeptId.isEmpty())
        return Refuse(S("聘用部门必须填写"), Button6);
    if (join.JoinDuty.isEmpty())
        return Refuse(S("聘用职务必须填写"), edtDuty1);
    // A failed store reports failure and keeps m_record as it was; a successful one names the
    // employee in the confirmation.
    const bool stored = OnSave ? OnSave(join) : TEmployeeSet::SaveJoinFull(join);
    if (!stored)
        return ShowFailure(S("保存失败, 记录不存在或被删除"));
    m_record = join;
    ShowInfo(S("操作成功, %1的入职信息已保存.").arg(join.EmpName));
    return true;
}

QVariantList TEmpjoinEditFrm::Entries() const
{
    return {edtJoindate1->AsDate(), edtEmploytype1->currentText(), edtDept1->Code(),
        edtDuty1->currentText(), edtComeFrom1->currentText(), edtJoinmarks1->toPlainText()};
}

bool EditJoining(REmpjoin &join, const TJoinSave &onSave, QWidget *parent)
{
    TEmpjoinEditFrm dialog(parent);
    dialog.ShowJoin(join);
    dialog.OnSave = onSave;
    // The caller's record changes only when the dialog was accepted.
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    join = dialog.Record();
    return true;
}
