#pragma once

#include "EmpCertificate.h"
#include "RecordList.h"
#include "TrainEdit.h"
#include "TrainSet.h"

// The list window "培训机构": 新建 and 修改 open the dialog on its set.
class TTrainOrganListFrm : public TModuleListFrm<RTrainOrgan, TTrainOrganEditFrm>
{
    Q_OBJECT
public:
    explicit TTrainOrganListFrm(QWidget *parent = nullptr);
};

// The list window "培训课程": 新建 and 修改 open the dialog on its set.
class TTrainCourseListFrm : public TModuleListFrm<RTrainCourse, TTrainCourseEditFrm>
{
    Q_OBJECT
public:
    explicit TTrainCourseListFrm(QWidget *parent = nullptr);
};

// The list window "培训记录": with every record, or empty until the caller
// queries (without firstQuery). Its "设置" opens the organisation and course
// lists, which close with it.
class TTrainListFrm : public TModuleListFrm<RTrain, TTrainEditFrm>
{
    Q_OBJECT
public:
    explicit TTrainListFrm(QWidget *parent = nullptr, bool firstQuery = true);

    TTrainWhere &Where() const override;
};

// The profile window's page "培训记录": the employee's training records.
class TEmpTrainFra : public TModuleFra<RTrain, TTrainEditFrm, TTrainListFrm>
{
    Q_OBJECT
public:
    explicit TEmpTrainFra(QWidget *parent = nullptr);
};

// The organisation and course lists, owned by owner.
void OpenTrainOrganList(QWidget *owner);
void OpenTrainCourseList(QWidget *owner);
