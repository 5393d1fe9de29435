#pragma once

#include "RecordPick.h"
#include "ZpjobSet.h"

// Called with the picked position; its result is the picker's: true closes
// it with OK.
using TZpjobPickHook = std::function<bool(const RZpjob &position)>;

// The position picker "招聘项目": every recruitment position in a grid,
// which shares the position list's layout.
class TZpjobPickFrm : public TModulePickFrm<RZpjob, TZpjobSet>
{
    Q_OBJECT
public:
    explicit TZpjobPickFrm(QWidget *parent = nullptr);

    TZpjobSet &Set() const { return Records(); }
};

// Opens the picker modally; true with *picked set when a position was picked.
bool PickZpjob(RZpjob *picked, QWidget *parent = nullptr);
