/*
 * Builds the modal certificate dialog and handles its data. The constructor binds each control to
 * one RCertificate member, NewFor fills a new record for an employee, and Validate checks a record
 * before it is stored.
 */
#include "CertificateEdit.h"

#include "EmployeeSet.h"

#include <QDate>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TCertificateEditFrm::TCertificateEditFrm(QWidget *parent)
    : TModuleDialogFrm<RCertificate>(CertificateModule(), parent)
{
    TRecordBinder<RCertificate> &edit = Editors();
    // This dialog names the code by its fixed caption, not the custom label.
    edit.EditEmployee(S("档案号"), S("姓    名"));
    // The choices are the certificate names already in the table. They are read once, when the
    // dialog is built.
    cmbCertName1 = edit.EditChoice(
        QStringLiteral("cmbCertName1"), S("证照名称"), &RCertificate::CertName, CertNames());
    edtCertCode1
        = edit.EditText(QStringLiteral("edtCertCode1"), S("证照号码"), &RCertificate::CertCode);
    edtCertOrgan1
        = edit.EditText(QStringLiteral("edtCertOrgan1"), S("发放机关"), &RCertificate::CertOrgan);
    edtValidateFrom1 = edit.EditDate(
        QStringLiteral("edtValidateFrom1"), S("生效日期"), &RCertificate::ValidateFrom, false);
    // Unlike the start date, this picker is given true; the expiry is the date a user may clear to
    // mean no limit.
    edtValidateTo1 = edit.EditDate(
        QStringLiteral("edtValidateTo1"), S("失效日期"), &RCertificate::ValidateTo, true);
    edtNotes1 = edit.EditMemo(QStringLiteral("edtNotes1"), S("备注"), &RCertificate::Notes);
    imgCertImage1 = edit.EditPicture(
        QStringLiteral("imgCertImage1"), S("证照图像"), &RCertificate::CertImage);
    resize(440, 520);
}

void TCertificateEditFrm::NewFor(const REmployee &employee)
{
    RCertificate certificate;
    // Both dates start at midnight today, so a new certificate takes effect and expires on the
    // same day until it is edited.
    const QDateTime today = QDate::currentDate().startOfDay();
    certificate.ValidateFrom = today;
    certificate.ValidateTo = today;
    certificate.EmpId = employee.Id;
    certificate.EmpName = employee.Name;
    certificate.EmpCode = employee.Code;
    ShowRecord(certificate);
}

bool TCertificateEditFrm::Validate(const RCertificate &certificate)
{
    // Checks run in this order and stop at the first failure, which rejects the record and points
    // at the control concerned.
    if (certificate.CertName.isEmpty())
        return Reject(S("证件名称必须填写"), cmbCertName1);
    if (certificate.CertCode.isEmpty())
        return Reject(S("证件号码必须填写"), edtCertCode1);
    if (ModuleRows::ExpiresBefore(certificate.ValidateTo, certificate.ValidateFrom))
        return Reject(S("失效日期不能早于生效日期"), edtValidateTo1);
    return true;
}
