#pragma once

#include "RecordEdit.h"
#include "RecordList.h"
#include "ZpjobSet.h"

class TqmEdit;

// The edit window of a recruitment position. A position needs a name; its
// number wanted is a whole number, its end not before its start.
class TZpjobEditFrm : public TModuleEditFrm<RZpjob>
{
    Q_OBJECT
public:
    explicit TZpjobEditFrm(QWidget *parent = nullptr);

    // A new position (the employee is not used), decided today.
    void NewFor(const REmployee &employee) override;

    TqmEdit *edtJobName1;
    TqmEdit *edtAmount1;
    TqmDateTimePicker *edtBeginday1;
    TqmDateTimePicker *edtEnday1;

protected:
    bool Validate(const RZpjob &position) override;
};

// The list window "招聘项目" over every recruitment position.
class TZpjobListFrm : public TModuleListFrm<RZpjob, TZpjobEditFrm>
{
    Q_OBJECT
public:
    explicit TZpjobListFrm(QWidget *parent = nullptr);
};
