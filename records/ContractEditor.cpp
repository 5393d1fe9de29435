/*
 * Builds the contract window from two sets of controls over one RContract: read-only views for
 * showing a contract and editors for changing it. NewFor fills a new contract for an employee, and
 * Validate checks one before it is stored.
 */
#include "ContractEditor.h"

#include "EmployeeSet.h"
#include "FieldLabels.h"

#include <QDate>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TContractEditFrm::TContractEditFrm(QWidget *parent)
    : TModuleEditFrm<RContract>(ContractModule(), parent)
{
    // The custom code label is read once here. Both the code view and the employee editor use it.
    const QString code = FieldLabels.Code;
    ViewText(QStringLiteral("vwEmpName1"), S("姓名"), &RContract::EmpName);
    ViewText(QStringLiteral("vwEmpCode1"), code, &RContract::EmpCode);
    ViewText(QStringLiteral("vwContractNo1"), S("合同编号"), &RContract::ContractNo);
    ViewDate(QStringLiteral("vwSigndate1"), S("签订日期"), &RContract::Signdate);
    ViewText(QStringLiteral("vwContractName1"), S("合同名称"), &RContract::ContractName);
    ViewText(QStringLiteral("vwContractType1"), S("合同类型"), &RContract::ContractType);
    ViewDate(QStringLiteral("vwValidate1"), S("生效日期"), &RContract::Validate);
    ViewDate(QStringLiteral("vwInvalidate1"), S("失效日期"), &RContract::Invalidate);
    ViewMemo(QStringLiteral("vwContractmarks1"), S("合同描述"), &RContract::Contractmarks);

    EditEmployee(code);
    TRecordBinder<RContract> &edit = Editors();
    edtContractNo1
        = edit.EditText(QStringLiteral("edtContractNo1"), S("合同编号"), &RContract::ContractNo);
    // ContractNames and ContractTypes query the table when the window is built, so the choices are
    // the values stored at that moment.
    cmbContractName1 = edit.EditChoice(QStringLiteral("cmbContractName1"), S("合同名称"),
        &RContract::ContractName, ContractNames());
    cmbContractType1 = edit.EditChoice(QStringLiteral("cmbContractType1"), S("合同类型"),
        &RContract::ContractType, ContractTypes());
    edtSigndate1
        = edit.EditDate(QStringLiteral("edtSigndate1"), S("签订日期"), &RContract::Signdate, false);
    edtValidate1
        = edit.EditDate(QStringLiteral("edtValidate1"), S("生效日期"), &RContract::Validate, false);
    edtInvalidate1 = edit.EditDate(
        QStringLiteral("edtInvalidate1"), S("失效日期"), &RContract::Invalidate, true);
    edtContractmarks1 = edit.EditMemo(
        QStringLiteral("edtContractmarks1"), S("合同描述"), &RContract::Contractmarks);
}

void TContractEditFrm::NewFor(const REmployee &employee)
{
    RContract contract;
    // The signing and effect dates start at midnight today. Invalidate stays a null QVariant, so a
    // new contract starts open-ended.
    const QDateTime today = QDate::currentDate().startOfDay();
    contract.Signdate = today;
    contract.Validate = today;
    contract.EmpId = employee.Id;
    contract.EmpName = employee.Name;
    contract.EmpCode = employee.Code;
    ShowEdit(contract);
}

bool TContractEditFrm::Validate(const RContract &contract)
{
    // Checks stop at the first failure. For example, a contract signed 1 March, effective 1
    // February and expiring 15 February fails the signing check first. Only that message shows,
    // pointing at edtInvalidate1.
    if (contract.ContractType.isEmpty())
        return Reject(S("类别必须填写"), cmbContractType1);
    if (ModuleRows::ExpiresBefore(contract.Invalidate, contract.Signdate))
        return Reject(S("失效日期不能早于签订日期"), edtInvalidate1);
    if (ModuleRows::ExpiresBefore(contract.Invalidate, contract.Validate))
        return Reject(S("失效日期不能早于生效日期"), edtInvalidate1);
    return true;
}
