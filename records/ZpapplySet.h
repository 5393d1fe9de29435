#pragma once

#include "ModuleSet.h"

#include <QString>
#include <QVariant>

struct REmployee;

// An applicant's application and interview: one per employee, keyed by the
// employee (Id equals EmpId once stored, 0 before).
struct RZpapply
{
    int Id = 0;
    int EmpId = 0;
    QString EmpCode;
    QString EmpName;
    int JobId = 0;
    // "(岗位已删除)" when the position applied for no longer exists.
    QString JobName;
    QVariant Faceday;
    QString Faceman;
    QString FaceContent;
    QString FaceResult;
    QString Checkman;
    QVariant Checkday;
    QString CheckWords;
    QString Notes;
};

// The criteria of the applications. The interviewer and reviewer match
// exactly, the other texts as substrings.
class TZpapplyWhere : public TModuleWhere
{
public:
    TZpapplyWhere();

    TField *JobIdFld;
    TField *JobNameFld;
    TField *Faceday1Fld;
    TField *Faceday2Fld;
    TField *FacemanFld;
    TField *FaceContentFld;
    TField *FaceResultFld;
    TField *CheckmanFld;
    TField *Checkday1Fld;
    TField *Checkday2Fld;
    TField *CheckWordsFld;
    TField *NotesFld;
};

const TModuleSpec<RZpapply> &ZpapplyModule();

// The applications with their employee and position. They are listed with
// outer joins: an application whose position was deleted is still found,
// with the position's name "(岗位已删除)".
class TZpapplySet : public TModuleSetOf<RZpapply, ZpapplyModule>
{
public:
    // The employee's application into *application; false when there is none.
    static bool LoadApplication(int empId, RZpapply &application);
    // Needs right 37. Updates a stored application (Id > 0; inserting it
    // again if it has gone) or inserts a new one (Id 0). A new one for an
    // employee who already has an application is refused with a QmError:
    // creating never overwrites. On success Id is EmpId.
    static bool StoreApplication(RZpapply &application);
    // Needs right 38. True when the employee's application was deleted.
    static bool DeleteApplication(const RZpapply &application);
};

// The name shown for an application whose position no longer exists.
QString DeletedPositionName();
