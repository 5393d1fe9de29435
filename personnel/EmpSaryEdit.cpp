/*
 * A dialog for an employee's salary account and two wage grades with their numeric standards, plus
 * the helper that reads a number box. FillForm copies the record into the controls. Save checks
 * the text columns against the empjoin column limits, reads the standards as numbers, and passes
 * the result to OnSave, or to TEmployeeSet::SaveSalaryInfo when none is bound. The record is kept
 * only when it was stored. EditSalaryInfo runs the dialog modally and returns Record() to the
 * caller.
 */
#include "EmpSaryEdit.h"

#include "ColumnLimit.h"
#include "PickListCombo.h"
#include "Utils.h"
#include "qmCtrls.h"

#include <QFormLayout>
#include <QLineEdit>
#include <cmath>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The account data are kept with the joining record.
const char *const Table = "empjoin";

// A combo offering pick list pickList; one for a text column takes at most
// what the column holds (the wage standards are numbers).
TPickListComboBox *gradeBox(QWidget *owner, const char *name, int pickList, const char *column)
{
    auto *box = new TPickListComboBox(owner);
    box->setObjectName(QLatin1String(name));
    box->SetListIndex(pickList);
    if (column)
        LimitToColumn(box, S(Table), S(column));
    box->setMinimumWidth(200);
    return box;
}

// A null or non-numeric value shows an empty box; otherwise the number is formatted by
// QmText::FormatNumber.
QString numberText(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isNull() || !ok ? QString() : QmText::FormatNumber(number);
}

} // namespace

// Blank or whitespace-only text gives a null value; " 3500.5 " gives 3500.5. A text that parses to
// infinity or NaN is refused like one that does not parse.
bool ReadNumberBox(QComboBox *box, QVariant *value)
{
    const QString text = box->currentText().trimmed();
    if (text.isEmpty()) {
        *value = QVariant();
        return true;
    }
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        ShowInfo(QmText::NotANumber(text));
        box->setFocus();
        return false;
    }
    *value = number;
    return true;
}

TEmpSaryEditFrm::TEmpSaryEditFrm(QWidget *parent)
    : TEntryDlg(parent, TFormPosition::OwnerCenter, S("\r工资信息已修改, 是否保存?\t\t"))
{
    setObjectName(S("EmpSaryEditFrm"));
    setWindowTitle(S("修改"));
    edtBankId1 = new TqmEdit(this);
    edtBankId1->setObjectName(S("edtBankId1"));
    LimitToColumn(edtBankId1, S(Table), S("BankId"));
    edtGangchi1 = gradeBox(this, "edtGangchi1", 25, "Gangchi");
    edtGangchiBZ1 = gradeBox(this, "edtGangchiBZ1", 26, nullptr);
    edtJineng1 = gradeBox(this, "edtJineng1", 27, "Jineng");
    edtJinengBZ1 = gradeBox(this, "edtJinengBZ1", 28, nullptr);
    auto *form = new QFormLayout(ClientArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(S("工资帐号"), edtBankId1);
    form->addRow(S("岗次"), edtGangchi1);
    form->addRow(S("岗次标准"), edtGangchiBZ1);
    form->addRow(S("技能"), edtJineng1);
    form->addRow(S("技能标准"), edtJinengBZ1);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Marked unchanged here, so the empty form built by the constructor does not count as an edit.
    MarkUnchanged();
}

void TEmpSaryEditFrm::FillForm(const REmployee &employee)
{
    m_employee = employee;
    SetLimitedText(edtBankId1, employee.BankId);
    SetLimitedText(edtGangchi1, employee.Gangchi);
    edtGangchiBZ1->setEditText(numberText(employee.GangchiBZ));
    SetLimitedText(edtJineng1, employee.Jineng);
    edtJinengBZ1->setEditText(numberText(employee.JinengBZ));
    // Marked again after filling, so the loaded values are not taken for changes.
    MarkUnchanged();
}

bool TEmpSaryEditFrm::Save()
{
    // The length checks run before anything is read, and the first one that fails stops the save.
    if (!CheckColumn(edtBankId1, edtBankId1->text(), S(Table), S("BankId"), S("工资帐号"))
        || !CheckColumn(edtGangchi1, edtGangchi1->currentText(), S(Table), S("Gangchi"), S("岗次"))
        || !CheckColumn(edtJineng1, edtJineng1->currentText(), S(Table), S("Jineng"), S("技能")))
        return false;
    // Starting from the stored copy keeps every field the dialog does not show.
    REmployee employee = m_employee;
    employee.BankId = edtBankId1->text();
    employee.Gangchi = edtGangchi1->currentText();
    employee.Jineng = edtJineng1->currentText();
    if (!ReadNumberBox(edtGangchiBZ1, &employee.GangchiBZ)
        || !ReadNumberBox(edtJinengBZ1, &employee.JinengBZ))
        return false;
    // Both a false result from OnSave and one from SaveSalaryInfo give the same notice, and
    // m_employee is left as it was.
    const bool stored = OnSave ? OnSave(employee) : TEmployeeSet::SaveSalaryInfo(employee);
    if (!stored) {
        ShowInfo(S("保存失败, 记录不存在或被删除"));
        return false;
    }
    // From here on, Record() returns what was stored.
    m_employee = employee;
    return true;
}

QVariantList TEmpSaryEditFrm::Entries() const
{
    return {edtBankId1->text(), edtGangchi1->currentText(), edtGangchiBZ1->currentText(),
        edtJineng1->currentText(), edtJinengBZ1->currentText()};
}

bool EditSalaryInfo(REmployee &employee, const TEmployeeSave &onSave, QWidget *parent)
{
    TEmpSaryEditFrm dialog(parent);
    dialog.FillForm(employee);
    dialog.OnSave = onSave;
    // The caller's record is overwritten only when the dialog was accepted.
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    employee = dialog.Record();
    return true;
}
