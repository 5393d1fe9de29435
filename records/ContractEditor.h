#pragma once

#include "ContractSet.h"
#include "RecordEdit.h"

class TqmComboBox;
class TqmDateTimePicker;
class TqmEdit;
class TqmMemo;

// The edit window "合同". The type is required, and a contract cannot
// expire before it was signed or took effect; a cleared "失效日期" makes it
// open-ended. Opened only with the hooks of a list or a profile page.
class TContractEditFrm : public TModuleEditFrm<RContract>
{
    Q_OBJECT
public:
    explicit TContractEditFrm(QWidget *parent = nullptr);

    void NewFor(const REmployee &employee) override;

    TqmEdit *edtContractNo1;
    TqmComboBox *cmbContractName1;
    TqmComboBox *cmbContractType1;
    TqmDateTimePicker *edtSigndate1;
    TqmDateTimePicker *edtValidate1;
    TqmDateTimePicker *edtInvalidate1;
    TqmMemo *edtContractmarks1;

protected:
    bool Validate(const RContract &contract) override;
};
