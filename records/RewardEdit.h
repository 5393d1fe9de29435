#pragma once

#include "RecordEdit.h"
#include "RewardSet.h"

class TDeptEdit;
class TqmComboBox;

// The edit window "奖惩". The category and the reason are required; the
// approving department is picked from the department tree and stored as
// its full name.
class TRewardEditFrm : public TModuleEditFrm<RReward>
{
    Q_OBJECT
public:
    explicit TRewardEditFrm(QWidget *parent = nullptr);

    void NewFor(const REmployee &employee) override;

    TqmDateTimePicker *edtGrantDate1;
    TqmDateTimePicker *edtCancelDate1;
    TqmComboBox *cmbTitle1;
    TqmEdit *edtReasons1;
    TqmComboBox *cmbSanctionman1;
    // Read-only but for its picker; its hint is the code of the department
    // last picked, where the picker opens next time.
    TDeptEdit *edtSanctionDept1;
    QPushButton *btnSanctionDept1;

protected:
    bool Validate(const RReward &reward) override;
};
