/*
 * Builds and runs the dialog that records one employee's dismissal. Five read-only boxes show the
 * employee and the department, post and joining date kept with the dismissal. A date picker, two
 * pick-list combos tied to empjout columns and a memo hold the editable part. NewFor or
 * ShowDismissal turns the caller's data into one REmpjout and hands it to fill, which keeps it in
 * m_record and shows it. Save lays the edited values over a copy of m_record, checks them and
 * stores the result. EditNewDismissal and EditDismissal run that whole sequence modally.
 */
#include "DisbackEdit.h"

#include "ColumnLimit.h"
#include "DepartmentSet.h"
#include "EmpjoutSet.h"
#include "FieldLabels.h"
#include "Operator.h"
#include "PickListCombo.h"
#include "Pub.h"
#include "qmCtrls.h"
#include "qmDateTimePicker.h"

#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Converts a UTF-8 literal, so the Chinese captions and messages keep their characters.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The box is read-only and parented to owner; the form layout built in the constructor positions
// it.
TqmEdit *shownBox(QWidget *owner, const char *name)
{
    auto *box = new TqmEdit(owner);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

// Gives an empty string when QmText::ToDateTime yields an invalid date, so the joining-date box is
// left blank instead of showing a wrong day.
QString dayText(const QVariant &value)
{
    const QDateTime d = QmText::ToDateTime(value);
    return d.isValid() ? d.toString(QmText::DateFormat) : QString();
}

// The texts' column lengths in empjout.

} // namespace

// TEntryDlg receives the window position and the question text it is given for this form;
// MarkUnchanged at the end makes the freshly built boxes the unchanged state.
TDisbackEditFrm::TDisbackEditFrm(QWidget *parent)
    : TEntryDlg(parent, TFormPosition::OwnerCenter, S("\r离职信息已修改, 是否保存?\t\t"))
{
    setObjectName(S("DisbackEditFrm"));
    setWindowTitle(S("复职"));
    // The base dialog's two buttons get new object names, so anything finding them by name must
    // use Button3 and Button4.
    Button1->setObjectName(S("Button3"));
    Button2->setObjectName(S("Button4"));

    pnlJoutEdit1 = new QWidget(ClientArea());
    pnlJoutEdit1->setObjectName(S("pnlJoutEdit1"));
    auto *outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlJoutEdit1);

    edtCode1 = shownBox(pnlJoutEdit1, "edtCode1");
    edtName1 = shownBox(pnlJoutEdit1, "edtName1");
    edtDept1 = shownBox(pnlJoutEdit1, "edtDept1");
    edtDuty1 = shownBox(pnlJoutEdit1, "edtDuty1");
    edtJoindate1 = shownBox(pnlJoutEdit1, "edtJoindate1");
    DateTimePicker1 = new TqmDateTimePicker(pnlJoutEdit1);
    DateTimePicker1->setObjectName(S("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QmText::DateFormat);
    // Today at midnight, a date with no time part; fill replaces it with the record's date.
    DateTimePicker1->SetAsDate(QDateTime(QDate::currentDate(), QTime(0, 0)));
    ComboBox1 = new TPickListComboBox(pnlJoutEdit1);
    ComboBox1->setObjectName(S("ComboBox1"));
    ComboBox1->SetListIndex(13);
    // ComboBox1 is tied to empjout's Distype column, as ComboBox2 is tied to Disman below.
    LimitToColumn(ComboBox1, S("empjout"), S("Distype"));
    Memo3 = new TqmMemo(pnlJoutEdit1);
    Memo3->setObjectName(S("Memo3"));
    ComboBox2 = new TPickListComboBox(pnlJoutEdit1);
    ComboBox2->setObjectName(S("ComboBox2"));
    ComboBox2->SetListIndex(9);
    LimitToColumn(ComboBox2, S("empjout"), S("Disman"));

    // Kept as a member because its caption comes from FieldLabels.Code, unlike the other rows'
    // fixed captions.
    lblCode1 = new QLabel(FieldLabels.Code, pnlJoutEdit1);
    lblCode1->setObjectName(S("lblCode1"));
    auto *form = new QFormLayout(pnlJoutEdit1);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(lblCode1, edtCode1);
    form->addRow(S("姓名"), edtName1);
    form->addRow(S("部门"), edtDept1);
    form->addRow(S("职务"), edtDuty1);
    form->addRow(S("入职日期"), edtJoindate1);
    form->addRow(S("离职日期"), DateTimePicker1);
    form->addRow(S("离职原因"), ComboBox1);
    form->addRow(S("离职描述"), Memo3);
    form->addRow(S("批准人"), ComboBox2);
    setMinimumWidth(380);
    MarkUnchanged();
}

// The new record has no Id, and the department, post and joining date are copied from the employee
// as they are now. Disdate, Distype and the rest stay empty, so fill shows today and blank
// choices.
void TDisbackEditFrm::NewFor(const REmployee &employee)
{
    REmpjout d;
    d.EmpId = employee.Id;
    d.EmpCode = employee.Code;
    d.EmpName = employee.Name;
    d.OutDeptId = employee.DutyDeptId;
    // The employee's own department name wins. Only when it is empty and TheDepartments exists is
    // the name looked up by DutyDeptId; with TheDepartments null the empty name stays.
    d.OutDeptName = !employee.DutyDeptName.isEmpty() || !TheDepartments
        ? employee.DutyDeptName
        : TheDepartments->NameOf(employee.DutyDeptId);
    d.OutDuty = employee.DutyName;
    d.OutDutyDate = employee.JoinDate;
    fill(d);
}

// Starts from what the REmpback carries. For an Id above zero the whole row is read over it; an Id
// of zero or less is shown as given.
void TDisbackEditFrm::ShowDismissal(const REmpback &dismissal)
{
    REmpjout whole = dismissal;
    if (dismissal.Id > 0)
        TEmpjoutSet::LoadDismissal(dismissal.Id, whole);
    fill(whole);
}

void TDisbackEditFrm::fill(const REmpjout &d)
{
    // m_record is the base Save copies from, so fields without a box, such as the ids, come back
    // unchanged; the department id shows only as the department box's tooltip.
    m_record = d;
    edtCode1->setText(d.EmpCode);
    edtName1->setText(d.EmpName);
    edtDept1->setText(d.OutDeptName);
    edtDept1->setToolTip(d.OutDeptId);
    edtDuty1->setText(d.OutDuty);
    edtJoindate1->setText(dayText(d.OutDutyDate));
    DateTimePicker1->SetAsDate(
        d.Disdate.isNull() ? QVariant(QDateTime(QDate::currentDate(), QTime(0, 0))) : d.Disdate);
    // Drops any selection left from an earlier fill before SetLimitedText puts in the stored
    // value.
    ComboBox1->setCurrentIndex(-1);
    SetLimitedText(ComboBox1, d.Distype);
    Memo3->setPlainText(d.Dismarks);
    ComboBox2->setCurrentIndex(-1);
    SetLimitedText(ComboBox2, d.Disman);
    // Done after every box is set, so the loaded values do not count as edits.
    MarkUnchanged();
}

bool TDisbackEditFrm::Save()
{
    // The right check runs before anything is read or checked.
    TheOperator->CheckRight(22);
    // The edits go into a copy, so m_record stays as shown until the store succeeds; a refused or
    // failed save leaves it untouched.
    REmpjout d = m_record;
    d.Disdate = DateTimePicker1->AsDate();
    d.Distype = ComboBox1->currentText().trimmed();
    d.Dismarks = Memo3->toPlainText();
    d.Disman = ComboBox2->currentText().trimmed();
    // Checked after trimming: a reason of only spaces is refused and ComboBox1 is passed to
    // Refuse.
    if (d.Distype.isEmpty())
        return Refuse(S("离职原因必须填写"), ComboBox1);
    const QDateTime joined = QmText::ToDateTime(d.OutDutyDate);
    // Compares calendar days only: leaving on the joining day passes, the day before is refused
    // with the joining date in the message. An invalid joining date skips the check.
    if (joined.isValid() && QmText::ToDateTime(d.Disdate).date() < joined.date())
        return Refuse(S("离职日期不能早于入职日期(%1)").arg(joined.toString(QmText::DateFormat)),
            DateTimePicker1);
    // OnSave gets d by reference, so whatever it writes, such as a new Id, ends up in m_record
    // below.
    const bool stored = OnSave ? OnSave(d) : TEmpjoutSet::SaveDismissal(d);
    if (!stored)
        return ShowFailure(S("保存失败, 记录不存在或被删除"));
    m_record = d;
    return true;
}

// Only the four boxes the user can edit, in form order, with the untrimmed texts.
QVariantList TDisbackEditFrm::Entries() const
{
    return {DateTimePicker1->AsDate(), ComboBox1->currentText(), Memo3->toPlainText(),
        ComboBox2->currentText()};
}

namespace {

// Record() is copied out only after an accepted run, and only when stored is not null; a cancelled
// run returns false and leaves *stored alone.
bool runDismissal(TDisbackEditFrm &dialog, const TDismissalSave &onSave, REmpjout *stored)
{
    dialog.OnSave = onSave;
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    if (stored)
        *stored = dialog.Record();
    return true;
}

} // namespace

bool EditNewDismissal(
    const REmployee &employee, const TDismissalSave &onSave, QWidget *parent, REmpjout *stored)
{
    TDisbackEditFrm dialog(parent);
    dialog.NewFor(employee);
    return runDismissal(dialog, onSave, stored);
}

bool EditDismissal(
    const REmpback &dismissal, const TDismissalSave &onSave, QWidget *parent, REmpjout *stored)
{
    TDisbackEditFrm dialog(parent);
    dialog.ShowDismissal(dismissal);
    return runDismissal(dialog, onSave, stored);
}
