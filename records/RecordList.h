#pragma once

#include "BatchUpdate.h"
#include "EmpPick.h"
#include "ModuleSet.h"
#include "RecordDialog.h"
#include "RecordEdit.h"
#include "Win.h"

#include <QHash>
#include <memory>

class QAction;
class QGridLayout;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;
class QToolButton;
class TqmGridcx;

// The list window of an event module: a find panel bound to the module's
// criteria record, the grid over its set, a tool bar and the menus. This
// part is the same for every module; TModuleListFrm adds the typed set and
// the module's edit window.
class TRecordListFrm : public TWinFrm
{
    Q_OBJECT
public:
    TRecordListFrm(const TModuleInfo &info, QWidget *parent);
    ~TRecordListFrm() override;

    const TModuleInfo &Info() const { return m_info; }

    QWidget *FindPanel1;
    QPushButton *Button1;
    QPushButton *btnClear1;
    QPushButton *Button2;
    TqmGridcx *Grid1;
    QToolBar *ToolBar1;
    QMenuBar *MenuBar1;
    QMenu *EditMenu1;
    QMenu *ViewMenu1;
    QToolButton *ExportButton1;
    QToolButton *SetupButton1;
    QAction *ExportWizardAction1;
    QAction *NewAction1;
    QAction *EditAction1;
    QAction *DeleteAction1;
    QAction *RefreshAction1;
    QAction *PrintAction1;
    QAction *ExitAction1;
    QAction *ToolBarAction1;
    QAction *FindBarAction1;

    // The find panel's control bound to a criteria field (null if none).
    QWidget *FindControl(const QString &field) const { return m_findControls.value(field); }

    // "查询", "重置" and the actions; each may raise (callers run them as user actions).
    void Button1Click();
    void btnClear1Click();
    void NewAction1Execute();
    void EditAction1Execute();
    void DeleteAction1Execute();
    void RefreshAction1Execute();
    void PrintAction1Execute();
    // Lists the records of every employee whose code contains code.
    void FilterByCode(const QString &code);
    // Gives the columns and the find panel the captions of the custom field
    // labels in force; runs whenever they are saved.
    void RefreshCaptions();

protected:
    // What the typed layer provides.
    virtual TModuleWhere &Where() const = 0;
    virtual TQuerySet &Set() const = 0;
    virtual QString KeyField() const = 0;
    virtual int LoadRows() = 0;
    virtual bool DeleteCurrentRow() = 0;
    // An empty employee for a catalogue, whose records have none.
    virtual void OpenNewFor(const REmployee &employee) = 0;
    virtual void OpenCurrent() = 0;
    // Whether 新建 asks for the employee first (not for a catalogue).
    virtual bool PicksEmployee() const = 0;
    virtual void RefreshSetLabels() = 0;

    // The values of a one-column select, run once per window.
    QStringList DistinctValues(const QString &sql);

    // Builds the find panel, grid, tool bar and menus, then runs the first
    // query (unless the module's window does it later). Called by the
    // typed layer once its criteria and set exist.
    void Build(bool firstQuery = true);

private:
    QAction *makeAction(const char *name, const char *caption, void (TRecordListFrm::*handler)());
    void buildFindPanel();
    void buildToolBar();
    void buildMenus();
    void extendGridMenu();

    const TModuleInfo &m_info;
    QHash<QString, QWidget *> m_findControls;
    QHash<QString, QStringList> m_distinct;
};

// Gives the grid its batch handler (an empty one: no batch updates).
void SetGridBatchHandler(TqmGridcx *grid, TBatchHandler handler);

// The module's one-row checks, as its edit window makes them before a save,
// for rows saved without the window (batch updates). Never shown.
template <typename R, typename Edit> class TRecordChecker : public Edit
{
public:
    TRecordChecker()
        : Edit(nullptr)
    { }
    bool Check(const R &record) { return this->Validate(record); }
};

// The list window of the module whose record is R and whose edit window is
// Edit (a TModuleEditFrm<R> with a constructor taking the parent). The edit
// windows it opens are its children, bound to its set: they close with it.
// Edit may instead be a modal dialog (a TModuleDialogFrm<R>), which stores
// through the list's set.
template <typename R, typename Edit> class TModuleListFrm : public TRecordListFrm
{
    static constexpr bool EditsInDialog = std::is_base_of_v<TRecordDialogFrm, Edit>;

public:
    TModuleListFrm(const TModuleSpec<R> &spec, QWidget *parent, bool firstQuery = true)
        : TRecordListFrm(spec, parent)
        , m_where(spec.MakeWhere())
        , m_set(std::make_unique<TModuleSet<R>>(spec))
    {
        Build(firstQuery);
        SetGridBatchHandler(Grid1, BatchHandler());
    }
    ~TModuleListFrm() override { ReleaseGrid(); }

    TModuleSet<R> &ModuleSet() const { return *m_set; }
    TModuleWhere &Criteria() const { return *m_where; }

    // An edit window bound to the list's set.
    Edit *CreateEditor()
    {
        auto *editor = new Edit(this);
        editor->SetHooks(m_set->Hooks(), this);
        editor->ViewVisible = true;
        return editor;
    }

protected:
    TModuleWhere &Where() const override { return *m_where; }
    TQuerySet &Set() const override { return *m_set; }
    QString KeyField() const override { return m_set->Spec().KeyField(); }
    int LoadRows() override { return m_set->Load(*m_where); }
    bool DeleteCurrentRow() override { return m_set->DeleteCurrent(); }
    bool PicksEmployee() const override { return m_set->Spec().HasEmployee(); }
    void RefreshSetLabels() override { m_set->RefreshLabels(); }

    void OpenNewFor(const REmployee &employee) override
    {
        if constexpr (EditsInDialog) {
            Edit dialog(this);
            dialog.OnPost = [this](R &r) {
                return m_set->PostRecord(r);
            };
            dialog.NewFor(employee);
            RunModal(dialog);
        } else {
            Edit *editor = CreateEditor();
            editor->NewFor(employee);
            editor->show();
        }
    }

    void OpenCurrent() override
    {
        R record;
        m_set->ReadRecord(record);
        if (m_set->Spec().LoadDetails)
            m_set->Spec().LoadDetails(record);
        if constexpr (EditsInDialog) {
            Edit dialog(this);
            dialog.OnPost = [this](R &r) {
                return m_set->PostRecord(r);
            };
            dialog.ShowRecord(record);
            RunModal(dialog);
        } else {
            Edit *editor = CreateEditor();
            editor->ShowView(record);
            editor->show();
        }
    }

private:
    // Unbinds the grid before the set goes.
    void ReleaseGrid();

    // A batch update stores each changed row as the edit window would: the
    // module's save right, its checks, then PostRecord (one row changed, or
    // the whole batch is rolled back).
    TBatchHandler BatchHandler()
    {
        const TModuleSpec<R> &spec = m_set->Spec();
        if (spec.BatchFields.isEmpty())
            return {};
        TBatchHandler handler;
        handler.CheckRight = [&spec] {
            CheckModuleRight(spec.SaveRight);
        };
        handler.CanModify = [&spec](const TField &field) {
            return spec.BatchFields.contains(field.FieldName(), Qt::CaseInsensitive);
        };
        handler.BatchProc = [this, &spec](const TField &) {
            R record;
            m_set->ReadRecord(record);
            // What the list leaves out (a picture) is stored as it is.
            if (spec.LoadDetails)
                spec.LoadDetails(record);
            if (!m_checker)
                m_checker = std::make_unique<TRecordChecker<R, Edit>>();
            if (!m_checker->Check(record))
                return false;
            if (!m_set->PostRecord(record))
                throw QmError(spec.SaveFailed.trimmed());
            return true;
        };
        return handler;
    }

    std::unique_ptr<TModuleWhere> m_where;
    std::unique_ptr<TModuleSet<R>> m_set;
    std::unique_ptr<TRecordChecker<R, Edit>> m_checker;
};

// Lets a grid forget its data set (the grid is a child widget and outlives
// the set's owner members).
void ReleaseGridData(TqmGridcx *grid);

template <typename R, typename Edit> void TModuleListFrm<R, Edit>::ReleaseGrid()
{
    ReleaseGridData(Grid1);
}
