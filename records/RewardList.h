#pragma once

#include "EmpCertificate.h"
#include "RecordList.h"
#include "RewardEdit.h"
#include "RewardSet.h"

// The list window "奖惩记录" over every reward and punishment matching its
// find panel.
class TRewardListFrm : public TModuleListFrm<RReward, TRewardEditFrm>
{
    Q_OBJECT
public:
    explicit TRewardListFrm(QWidget *parent = nullptr, bool firstQuery = true);
};

// The profile window's page "奖惩记录": the employee's rewards and
// punishments.
class TEmpRewardFra : public TModuleFra<RReward, TRewardEditFrm, TRewardListFrm>
{
    Q_OBJECT
public:
    explicit TEmpRewardFra(QWidget *parent = nullptr);
};
