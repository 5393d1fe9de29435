#pragma once

#include "PostmoveSet.h"
#include "RecordEdit.h"

class QPushButton;
class TDeptEdit;
class TPickListComboBox;
class TqmDateTimePicker;

// The edit window "调职". The new department is set only through the
// department picker; the department and duty before the move come from the
// employee and are not edited.
class TPostmoveEditFrm : public TModuleEditFrm<RPostmove>
{
    Q_OBJECT
public:
    explicit TPostmoveEditFrm(QWidget *parent = nullptr);

    void NewFor(const REmployee &employee) override;
    // "...": the department picker on the chosen new department.
    void btnDept2Click();
    // What the picker's choice does (an empty code clears the department).
    void SetNewDepartment(const QString &code, const QString &name);

    TqmDateTimePicker *edtMoveDate1;
    TDeptEdit *edtDeptName21;
    QPushButton *btnDept21;
    TPickListComboBox *cmbDuty21;
    TPickListComboBox *cmbMoveReason1;
    TPickListComboBox *cmbSanctionman1;

protected:
    bool Validate(const RPostmove &move) override;
};
