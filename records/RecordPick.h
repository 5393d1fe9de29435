#pragma once

#include "ModuleSet.h"
#include "Pub.h"
#include "aDlg.h"

#include <functional>
#include <memory>
#include <type_traits>

class TqmGridcx;

// A modal picker over every record of a catalogue (recruitment positions,
// training courses) in a read-only grid with a layout key of its own. "确定"
// and a double click pick the record under the cursor, and only when a pick
// hook is given; with no records nothing is picked.
class TRecordPickFrm : public TADlgFrm
{
    Q_OBJECT
public:
    TRecordPickFrm(const QString &name, const QString &caption, int layoutKey, QWidget *parent);

    TqmGridcx *Grid1;

protected:
    // Shows set in the grid with the picker's layout (null unbinds it).
    void BindGrid(TDataSet *set);
    void EnablePick(bool enabled);

private:
    int m_layoutKey;
};

// The picker of the module whose record is R, listing through a Set (the
// module's entity set).
template <typename R, typename Set = TModuleSet<R>> class TModulePickFrm : public TRecordPickFrm
{
public:
    // Called with the picked record; true closes the picker with OK.
    using THook = std::function<bool(const R &record)>;

    TModulePickFrm(const TModuleSpec<R> &spec, const QString &name, const QString &caption,
        int layoutKey, QWidget *parent)
        : TRecordPickFrm(name, caption, layoutKey, parent)
        , m_where(spec.MakeWhere())
        , m_set(makeSet(spec))
    {
        BindGrid(m_set->Query());
        RunUserAction([this] { m_set->Load(*m_where); });
    }
    ~TModulePickFrm() override { BindGrid(nullptr); }

    Set &Records() const { return *m_set; }

    void SetPickHook(THook hook)
    {
        m_hook = std::move(hook);
        EnablePick(static_cast<bool>(m_hook));
    }

    // Puts the cursor on the record with that id, when it is listed.
    void LocateRecord(int id)
    {
        if (m_set->Active() && id > 0)
            m_set->Query()->Locate(m_set->Spec().KeyField(), id);
    }

protected:
    void OkBtn1Click() override
    {
        if (!m_hook || !m_set->Active() || m_set->Query()->IsEmpty())
            return;
        R record;
        m_set->ReadRecord(record);
        bool picked = false;
        RunUserAction([&] { picked = m_hook(record); });
        if (picked)
            accept();
    }

private:
    static std::unique_ptr<Set> makeSet(const TModuleSpec<R> &spec)
    {
        if constexpr (std::is_default_constructible_v<Set>)
            return std::make_unique<Set>();
        else
            return std::make_unique<Set>(spec);
    }

    std::unique_ptr<TModuleWhere> m_where;
    std::unique_ptr<Set> m_set;
    THook m_hook;
};
