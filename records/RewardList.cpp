/*
 * Both constructors only hand RewardModule() to their generic bases, which supply all the
 * behaviour.
 */
#include "RewardList.h"

TRewardListFrm::TRewardListFrm(QWidget *parent, bool firstQuery)
    : TModuleListFrm<RReward, TRewardEditFrm>(RewardModule(), parent, firstQuery)
{ }

TEmpRewardFra::TEmpRewardFra(QWidget *parent)
    : TModuleFra<RReward, TRewardEditFrm, TRewardListFrm>(RewardModule(), parent)
{ }
