#pragma once

#include "ZpjobSet.h"
#include "aDlg.h"

#include <functional>
#include <memory>

class TqmGridcx;

// Called with the picked position; its result is the picker's: true closes
// it with OK.
using TZpjobPickHook = std::function<bool(const RZpjob &position)>;

// The position picker "招聘项目": every recruitment position in a grid.
// "确定" and a double click pick the position under the cursor, and only
// when a hook is given; with no positions nothing is picked.
class TZpjobPickFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TZpjobPickFrm(QWidget *parent = nullptr);
    ~TZpjobPickFrm() override;

    void SetPickHook(TZpjobPickHook hook);
    TZpjobSet &Set() const { return *m_set; }

    TqmGridcx *Grid1;

protected:
    void OkBtn1Click() override;

private:
    std::unique_ptr<TZpjobWhere> m_where;
    std::unique_ptr<TZpjobSet> m_set;
    TZpjobPickHook m_hook;
};

// Opens the picker modally; true with *picked set when a position was picked.
bool PickZpjob(RZpjob *picked, QWidget *parent = nullptr);
