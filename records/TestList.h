#pragma once

#include "EmpCertificate.h"
#include "RecordList.h"
#include "TestEdit.h"
#include "TestSet.h"

// The list window "考核记录" over every assessment matching its find panel;
// its "设置" ends with "选项", the page "考核选项".
class TTestListFrm : public TModuleListFrm<RTest, TTestEditFrm>
{
    Q_OBJECT
public:
    explicit TTestListFrm(QWidget *parent = nullptr, bool firstQuery = true);
};

// The profile window's page "考核情况": the employee's assessments.
class TEmpTestFra : public TModuleFra<RTest, TTestEditFrm, TTestListFrm>
{
    Q_OBJECT
public:
    explicit TEmpTestFra(QWidget *parent = nullptr);
};
