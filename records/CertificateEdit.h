#pragma once

#include "CertificateSet.h"
#include "RecordDialog.h"

class TqmComboBox;
class TqmDateTimePicker;
class TqmEdit;
class TqmMemo;
class TRecordPicture;

// The dialog "证照" over one certificate, opened modally by the certificate
// list and profile page with their set's store as its hook. Name and number
// are required, and a certificate cannot expire before it takes effect; a
// cleared "失效日期" makes it valid without limit.
class TCertificateEditFrm : public TModuleDialogFrm<RCertificate>
{
    Q_OBJECT
public:
    explicit TCertificateEditFrm(QWidget *parent = nullptr);

    void NewFor(const REmployee &employee) override;

    TqmComboBox *cmbCertName1;
    TqmEdit *edtCertCode1;
    TqmEdit *edtCertOrgan1;
    TqmDateTimePicker *edtValidateFrom1;
    TqmDateTimePicker *edtValidateTo1;
    TqmMemo *edtNotes1;
    TRecordPicture *imgCertImage1;

protected:
    bool Validate(const RCertificate &certificate) override;
};
