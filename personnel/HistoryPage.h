#pragma once

#include "EmployeeSet.h"
#include "HistoryEditor.h"

#include <QFrame>
#include <memory>

class QPushButton;
class TDataSet;
class TqmGridcx;

// A page of the profile window that lists one kind of an employee's history
// in a grid, with "添加", "修改" and "删除" beside it (each needs right 9).
// The set is made the first time the page is shown and loaded again only
// when the page is shown for another employee than it holds.
class THistoryPageBase : public QFrame
{
    Q_OBJECT
public:
    THistoryPageBase(const THistoryInfo &info, QWidget *parent);

    // The employee whose history the page lists (loaded when shown).
    void ShowEmployee(const REmployees &employee);
    void SetEmployee(int empId);
    int EmployeeId() const { return m_empId; }
    // Loads now when the page holds another employee's rows.
    void Refresh();
    // Forgets what was loaded: the rows are read again (now when shown,
    // else when next shown), for "刷新" of the profile window.
    void Reload();

    void AddRecord();
    void EditRecord();
    void DeleteRecord();

    TqmGridcx *Grid1;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;

protected:
    // The kind's part: the set (made on first use), its rows, its editor.
    virtual TDataSet *Rows(bool create) = 0;
    virtual void LoadRows(int empId) = 0;
    virtual void EditNew(int empId) = 0;
    virtual void EditCurrent() = 0;
    virtual bool DeleteCurrentRow() = 0;

    void Unbind();
    void showEvent(QShowEvent *event) override;

private:
    bool hasRows();

    const THistoryInfo &m_info;
    int m_empId = 0;
    int m_loadedFor = -1;
};

// The page of the kind whose record is R; edit opens its editor.
template <typename R, const THistorySpec<R> &(*Spec)(),
    bool (*Edit)(R &, const THistorySave<R> &, QWidget *)>
class THistoryPage : public THistoryPageBase
{
public:
    explicit THistoryPage(QWidget *parent = nullptr)
        : THistoryPageBase(Spec(), parent)
    { }
    // The grid lets go of the set before the set goes.
    ~THistoryPage() override { Unbind(); }

    // The page's set; null until the page was first shown.
    THistorySet<R> *Set() const { return m_set.get(); }

protected:
    TDataSet *Rows(bool create) override
    {
        if (!m_set && create)
            m_set = std::make_unique<THistorySet<R>>(Spec());
        return m_set ? m_set->Query() : nullptr;
    }
    void LoadRows(int empId) override
    {
        if (empId > 0)
            m_set->Load(empId);
        else
            m_set->Close();
    }
    void EditNew(int empId) override
    {
        R record;
        record.EmpId = empId;
        Edit(record, saver(), this);
    }
    void EditCurrent() override
    {
        R record = m_set->ReadRecord();
        Edit(record, saver(), this);
    }
    bool DeleteCurrentRow() override { return m_set->DeleteCurrent(); }

private:
    THistorySave<R> saver()
    {
        return [this](R &record) {
            return m_set->PostRecord(record);
        };
    }

    std::unique_ptr<THistorySet<R>> m_set;
};

// "社会关系", "工作经历" and "学习经历" of the profile window.
class TEmpRelationFra
    : public THistoryPage<TRelationshipData, RelationshipHistory, EditRelationship>
{
public:
    using THistoryPage::THistoryPage;
};
class TEmpWorkstoryFra : public THistoryPage<TWorkstoryData, WorkstoryHistory, EditWorkstory>
{
public:
    using THistoryPage::THistoryPage;
};
class TEmpEducationFra : public THistoryPage<TEducationData, EducationHistory, EditEducation>
{
public:
    using THistoryPage::THistoryPage;
};
