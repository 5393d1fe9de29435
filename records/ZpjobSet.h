#pragma once

#include "ModuleSet.h"

#include <QString>
#include <QVariant>

// A recruitment position: what is wanted, through which channel, for which
// department, how many, and when it was decided, opens and closes.
struct RZpjob
{
    int Id = 0;
    QString JobName;
    QString Requirement;
    QString InviteWay;
    QString ForDept;
    int Amount = 0;
    QVariant Confirmday;
    QVariant Beginday;
    QVariant Enday;
    QString Notes;
};

// The criteria of the positions: texts as substrings, dates as ranges that
// take in their last day.
class TZpjobWhere : public TModuleWhere
{
public:
    TZpjobWhere();

    TField *JobNameFld;
    TField *RequirementFld;
    TField *InviteWayFld;
    TField *ForDeptFld;
    TField *Confirmday1Fld;
    TField *Confirmday2Fld;
    TField *Beginday1Fld;
    TField *Beginday2Fld;
    TField *Enday1Fld;
    TField *Enday2Fld;
    TField *NotesFld;
};

const TModuleSpec<RZpjob> &ZpjobModule();

// The recruitment positions (Zpjobs), a catalogue without an employee. A
// position that interviews refer to is not deleted.
class TZpjobSet : public TModuleSetOf<RZpjob, ZpjobModule>
{
public:
    // How many interviews refer to position id.
    static int ApplicationCount(int id);
};
