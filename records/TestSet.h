#pragma once

#include "ModuleSet.h"

#include <QString>
#include <QVariant>

// One assessment of an employee. Category, period and grade come from the
// pick lists "考核类别", "考核期间" and "考核等级". The score may be missing
// (NULL), which is not the same as a score of 0.
struct RTest
{
    int Id = 0;
    int EmpId = 0;
    QString EmpCode;
    QString EmpName;
    QString TesType;
    QString TesTerm;
    QVariant Testday;
    QVariant Tesmark;
    QString Tesgrade;
    QString TesOpinion;
    QString Tesman;
    QString Tesnote;
};

// The names of the assessment pick lists.
namespace TestLists {
QString Types();
QString Terms();
QString Grades();
} // namespace TestLists

// The criteria of the assessment list. The grade and the assessor match
// exactly, the other texts as substrings; the score bounds are numbers bound
// as typed, 0 included.
class TTestWhere : public TModuleWhere
{
public:
    TTestWhere();

    TField *TesTypeFld;
    TField *TesTermFld;
    TField *Testday1Fld;
    TField *Testday2Fld;
    TField *Tesmark1Fld;
    TField *Tesmark2Fld;
    TField *TesgradeFld;
    TField *TesOpinionFld;
    TField *TesmanFld;
    TField *TesnoteFld;
};

// The module as data: table, SQL, fields, criteria, texts.
const TModuleSpec<RTest> &TestModule();

// The assessments as listed, with the employee's code and name.
class TTestSet : public TModuleSetOf<RTest, TestModule>
{ };
