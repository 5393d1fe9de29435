#pragma once

#include "ModuleSet.h"

#include <QString>
#include <QVariant>

// A reward or a punishment of an employee. CancelDate is the day it was
// revoked (null while it stands); SanctionDept is the approving department's
// full name as text, not its code.
struct RReward
{
    int Id = 0;
    int EmpId = 0;
    QString EmpCode;
    QString EmpName;
    QString Title;
    QString Contents;
    QString Reasons;
    QVariant GrantDate;
    QVariant CancelDate;
    QString CancelReason;
    QString SanctionDept;
    QString Sanctionman;
    QString Notes;
};

// The criteria of the reward list. The category and the approver match
// exactly, the other texts as substrings: a department finds the records
// approved by its sub-departments too, whose full names contain its own.
class TRewardWhere : public TModuleWhere
{
public:
    TRewardWhere();

    TField *TitleFld;
    TField *ContentsFld;
    TField *ReasonsFld;
    TField *GrantDate1Fld;
    TField *GrantDate2Fld;
    TField *CancelDate1Fld;
    TField *CancelDate2Fld;
    TField *CancelReasonFld;
    TField *SanctionDeptFld;
    TField *SanctionmanFld;
    TField *NotesFld;
};

// The module as data: table, SQL, fields, criteria, texts.
const TModuleSpec<RReward> &RewardModule();

// The rewards and punishments as listed, with the employee's code and name.
class TRewardSet : public TModuleSetOf<RReward, RewardModule>
{ };
