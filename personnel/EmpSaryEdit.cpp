#include "EmpSaryEdit.h"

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

// The texts' column lengths (empjoin), so PostgreSQL never refuses them.
const int AccountLength = 50;
const int GradeLength = 50;

TPickListComboBox *gradeBox(QWidget *owner, const char *name, int pickList)
{
    auto *box = new TPickListComboBox(owner);
    box->setObjectName(QLatin1String(name));
    box->SetListIndex(pickList);
    box->lineEdit()->setMaxLength(GradeLength);
    box->setMinimumWidth(200);
    return box;
}

QString numberText(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isNull() || !ok ? QString() : QmText::FormatNumber(number);
}

} // namespace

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
    edtBankId1->setMaxLength(AccountLength);
    edtGangchi1 = gradeBox(this, "edtGangchi1", 25);
    edtGangchiBZ1 = gradeBox(this, "edtGangchiBZ1", 26);
    edtJineng1 = gradeBox(this, "edtJineng1", 27);
    edtJinengBZ1 = gradeBox(this, "edtJinengBZ1", 28);
    auto *form = new QFormLayout(ClientArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(S("工资帐号"), edtBankId1);
    form->addRow(S("岗次"), edtGangchi1);
    form->addRow(S("岗次标准"), edtGangchiBZ1);
    form->addRow(S("技能"), edtJineng1);
    form->addRow(S("技能标准"), edtJinengBZ1);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    MarkUnchanged();
}

void TEmpSaryEditFrm::FillForm(const REmployee &employee)
{
    m_employee = employee;
    ShowLimited(edtBankId1, employee.BankId, AccountLength);
    ShowLimited(edtGangchi1->lineEdit(), employee.Gangchi, GradeLength);
    edtGangchiBZ1->setEditText(numberText(employee.GangchiBZ));
    ShowLimited(edtJineng1->lineEdit(), employee.Jineng, GradeLength);
    edtJinengBZ1->setEditText(numberText(employee.JinengBZ));
    MarkUnchanged();
}

bool TEmpSaryEditFrm::Save()
{
    if (!CheckLength(edtBankId1, S("工资帐号"), AccountLength)
        || !CheckLength(edtGangchi1->lineEdit(), S("岗次"), GradeLength)
        || !CheckLength(edtJineng1->lineEdit(), S("技能"), GradeLength))
        return false;
    REmployee employee = m_employee;
    employee.BankId = edtBankId1->text();
    employee.Gangchi = edtGangchi1->currentText();
    employee.Jineng = edtJineng1->currentText();
    if (!ReadNumberBox(edtGangchiBZ1, &employee.GangchiBZ)
        || !ReadNumberBox(edtJinengBZ1, &employee.JinengBZ))
        return false;
    const bool stored = OnSave ? OnSave(employee) : TEmployeeSet::SaveSalaryInfo(employee);
    if (!stored) {
        ShowInfo(S("保存失败, 记录不存在或被删除"));
        return false;
    }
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
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    employee = dialog.Record();
    return true;
}
