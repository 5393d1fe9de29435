#pragma once

#include "RecordEdit.h"
#include "ZpapplySet.h"

class QPushButton;
class TqmEdit;

// The interview window "面试": an applicant's application for a
// recruitment position and the interview and review of it. The position is
// chosen only through the position picker. The profile window opens it
// with only OnPost bound and ViewVisible false; without a hook it stores
// through the application store, which never lets "建立" overwrite an
// interview the employee already has.
class TApplyEditFrm : public TModuleEditFrm<RZpapply>
{
    Q_OBJECT
public:
    explicit TApplyEditFrm(QWidget *parent = nullptr);

    // A new application of employee, interviewed today.
    void NewFor(const REmployee &employee) override;
    // "...": the position picker.
    void btnJob1Click();
    // What a pick does.
    void SetPosition(int id, const QString &name);

    TqmEdit *edtJobName1;
    QPushButton *btnJob1;

protected:
    bool Validate(const RZpapply &application) override;
};
