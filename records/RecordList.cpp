/*
 * Builds and drives the list window of a module. The window has a find panel whose controls are
 * bound to the Where() criteria data set, a grid showing Set().Query(), and a tool bar and menu
 * bar that share the same actions. Build creates the actions first, because the grid's popup menu,
 * the tool bar and the menus all refer to them. It creates the grid before the tool bar and menus,
 * which reuse the grid's export, column and sort actions. Each user-triggered handler runs through
 * RunUserAction; the handlers check rights and rows, then hand the record work to LoadRows,
 * OpenNewFor, OpenCurrent and DeleteCurrentRow.
 */
#include "RecordList.h"

#include "Buttons.h"
#include "Error.h"
#include "FieldLabels.h"
#include "ModuleGrid.h"
#include "Pub.h"
#include "Utils.h"
#include "qmDBCtrls.h"
#include "qmDBGrids.h"
#include "qmRep.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// InstantPopup opens the menu on any click of the button, with no separate arrow part.
QToolButton *dropDown(QWidget *owner, const char *name, const char *caption, QMenu *menu)
{
    auto *b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setText(S(caption));
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    return b;
}

} // namespace

// Clears the batch handler, then detaches the data set; a null grid is ignored.
void ReleaseGridData(TqmGridcx *grid)
{
    if (grid) {
        grid->SetBatchHandler({});
        grid->SetDataSet(nullptr);
    }
}

void SetGridBatchHandler(TqmGridcx *grid, TBatchHandler handler)
{
    grid->SetBatchHandler(std::move(handler));
}

// Only names, titles and sizes the window; the actions, panels and grid are made by Build.
TRecordListFrm::TRecordListFrm(const TModuleInfo &info, QWidget *parent)
    : TWinFrm(parent)
    , m_info(info)
{
    setObjectName(info.Name + QStringLiteral("ListFrm"));
    setWindowTitle(info.ListCaption);
    resize(900, 560);
}

TRecordListFrm::~TRecordListFrm() = default;

QAction *TRecordListFrm::makeAction(
    const char *name, const char *caption, void (TRecordListFrm::*handler)())
{
    auto *action = new QAction(S(caption), this);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this,
        [this, handler] { RunUserAction([this, handler] { (this->*handler)(); }); });
    return action;
}

void TRecordListFrm::Build(bool firstQuery)
{
    NewAction1 = makeAction("NewAction1", "新建", &TRecordListFrm::NewAction1Execute);
    EditAction1 = makeAction("EditAction1", "修改", &TRecordListFrm::EditAction1Execute);
    DeleteAction1 = makeAction("DeleteAction1", "删除", &TRecordListFrm::DeleteAction1Execute);
    RefreshAction1 = makeAction("RefreshAction1", "刷新", &TRecordListFrm::RefreshAction1Execute);
    PrintAction1 = makeAction("PrintAction1", "打印", &TRecordListFrm::PrintAction1Execute);
    ExitAction1 = new QAction(S("退出"), this);
    ExitAction1->setObjectName(QStringLiteral("ExitAction1"));
    connect(ExitAction1, &QAction::triggered, this, &QWidget::close);
    NewAction1->setShortcut(QKeySequence::New);
    RefreshAction1->setShortcut(QKeySequence(Qt::Key_F5));
    PrintAction1->setShortcut(QKeySequence::Print);
    DeleteAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Added to the window as well, so these shortcuts keep working from the grid or find panel and
    // while the tool bar is hidden. EditAction1 has no shortcut and is not added.
    for (QAction *a : {NewAction1, RefreshAction1, PrintAction1, DeleteAction1})
        a->setShortcutContext(Qt::WindowShortcut);
    addActions({NewAction1, RefreshAction1, PrintAction1, DeleteAction1});

    buildFindPanel();

    Grid1 = new TqmGridcx(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->SetTag(m_info.ListTag);
    // The grid shows the module's query before its saved layout is loaded for the list tag.
    Grid1->SetDataSet(Set().Query());
    LoadModuleLayout(*Grid1, m_info.ListTag);
    connect(Grid1, &TqmGridBase::OnDblClick, this,
        [this] { RunUserAction([this] { EditAction1Execute(); }); });
    // Needs NewAction1, EditAction1 and DeleteAction1, created above.
    extendGridMenu();

    // Both need Grid1's actions, and buildMenus' view toggles work on ToolBar1 and FindPanel1, so
    // this order is required.
    buildToolBar();
    buildMenus();
    connect(&LabelNotifier::instance(), &LabelNotifier::labelsChanged, this,
        [this] { RunUserAction([this] { RefreshCaptions(); }); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setMenuBar(MenuBar1);
    layout->addWidget(ToolBar1);
    layout->addWidget(FindPanel1);
    layout->addWidget(Grid1, 1);

    // Without firstQuery the grid starts empty until "查询" or "刷新" loads rows.
    if (firstQuery)
        RunUserAction([this] { LoadRows(); });
}

void TRecordListFrm::buildFindPanel()
{
    FindPanel1 = new QWidget(this);
    FindPanel1->setObjectName(QStringLiteral("FindPanel1"));
    auto *grid = new QGridLayout(FindPanel1);
    grid->setContentsMargins(0, 4, 0, 4);
    // A module without a find panel gets no criteria controls, only the button column.
    const QVector<TFindItem> items = m_info.FindPanel ? m_info.FindPanel() : QVector<TFindItem>();
    TDataSet *criteria = Where().DataSet();
    // Each item takes a label column and a control column, so four pairs fill columns 0–7 and the
    // buttons go in column 8.
    const int pairsPerRow = 4;
    int index = 0;
    for (const TFindItem &item : items) {
        QWidget *control = nullptr;
        switch (item.Control) {
        case TFindControl::Edit: {
            auto *edit = new TqmDBEdit(FindPanel1);
            edit->Bind(criteria, item.Field);
            // Enter in a text criterion runs the query like "查询".
            connect(edit, &QLineEdit::returnPressed, this,
                [this] { RunUserAction([this] { Button1Click(); }); });
            control = edit;
            break;
        }
        case TFindControl::PickList: {
            auto *combo = new TqmDBComboBox(FindPanel1);
            combo->setEditable(true);
            FillPickCombo(combo, item.PickList);
            combo->Bind(criteria, item.Field);
            control = combo;
            break;
        }
        case TFindControl::PickLabel:
        case TFindControl::Distinct:
        case TFindControl::Fixed: {
            auto *combo = new TqmDBComboBox(FindPanel1);
            // PickLabel and Distinct accept typed text; Fixed allows only its listed items.
            combo->setEditable(item.Control != TFindControl::Fixed);
            if (item.Control == TFindControl::PickLabel)
                FillPickComboByLabel(combo, item.PickLabel);
            else
                combo->addItems(
                    item.Control == TFindControl::Fixed ? item.Items : DistinctValues(item.Sql));
            // No item is preselected, so the control shows only what the bound criteria field
            // holds.
            combo->setCurrentIndex(-1);
            combo->Bind(criteria, item.Field);
            control = combo;
            break;
        }
        case TFindControl::Date: {
            auto *date = new TqmDBDateTimeEdit(FindPanel1);
            // The check box lets a date criterion stay unset.
            date->SetShowCheckbox(true);
            date->setDisplayFormat(QmText::DateFormat);
            date->Bind(criteria, item.Field);
            control = date;
            break;
        }
        case TFindControl::Number: {
            auto *edit = new TqmDBEdit(FindPanel1);
            edit->setAlignment(Qt::AlignRight);
            edit->Bind(criteria, item.Field);
            connect(edit, &QLineEdit::returnPressed, this,
                [this] { RunUserAction([this] { Button1Click(); }); });
            control = edit;
            break;
        }
        }
        // For example, field Dept gives edtDept1 and lblDept1; RefreshCaptions finds the labels
        // again by this name.
        control->setObjectName(QStringLiteral("edt%1").arg(item.Field) + QLatin1Char('1'));
        auto *label = new QLabel(item.Caption, FindPanel1);
        label->setObjectName(QStringLiteral("lbl%1").arg(item.Field) + QLatin1Char('1'));
        label->setBuddy(control);
        // For example, index 5 lands on row 1, with the label in column 2 and the control in
        // column 3.
        const int row = index / pairsPerRow;
        const int column = (index % pairsPerRow) * 2;
        grid->addWidget(label, row, column, Qt::AlignRight);
        grid->addWidget(control, row, column + 1);
        m_findControls.insert(item.Field, control);
        ++index;
    }
    // Columns 1, 3, 5 and 7 hold the controls and take the spare width; label columns stay at
    // their natural size.
    for (int c = 1; c < pairsPerRow * 2; c += 2)
        grid->setColumnStretch(c, 1);

    Button1 = NamedButton(FindPanel1, "Button1", "查询");
    btnClear1 = NamedButton(FindPanel1, "btnClear1", "重置");
    Button2 = NamedButton(FindPanel1, "Button2", "功能▼");
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(btnClear1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    // The buttons span every criteria row. For example, 5 items give (5 + 3) / 4 = 2 rows, and no
    // items still give 1.
    const int rows = std::max(1, (index + pairsPerRow - 1) / pairsPerRow);
    grid->addLayout(buttons, 0, pairsPerRow * 2, rows, 1);
    connect(Button1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { Button1Click(); }); });
    connect(btnClear1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { btnClear1Click(); }); });
    // "功能▼" opens the grid's own popup menu under the button, without RunUserAction.
    connect(Button2, &QPushButton::clicked, this, [this] { Grid1->PopupButtonClick(Button2); });
}

QStringList TRecordListFrm::DistinctValues(const QString &sql)
{
    // Values are cached per SQL text for the window's life. Only the first use of a text runs the
    // query; later find panels reuse that list even if the data has changed.
    auto it = m_distinct.constFind(sql);
    if (it == m_distinct.constEnd())
        it = m_distinct.insert(sql, Conventions::DistinctValues(sql));
    return *it;
}

void TRecordListFrm::extendGridMenu()
{
    TqmPopupMenu *menu = Grid1->PopupMenuQm();
    // Every insert at 0 goes above the previous one. So separator, 修改, 添加 end up as 添加, 修改,
    // separator at the top, and 删除... is appended after a closing separator.
    if (m_info.FrameStyleMenu) {
        // 添加, 修改 and a separator at the top; a separator and 删除... at the bottom.
        menu->AddSeparator(0);
        auto *edit = new QAction(S("修改"), menu);
        connect(edit, &QAction::triggered, EditAction1, &QAction::trigger);
        menu->AddActionItem(edit, 0);
        auto *add = new QAction(S("添加"), menu);
        connect(add, &QAction::triggered, NewAction1, &QAction::trigger);
        menu->AddActionItem(add, 0);
        menu->AddSeparator();
        auto *remove = new QAction(S("删除..."), menu);
        connect(remove, &QAction::triggered, DeleteAction1, &QAction::trigger);
        menu->AddActionItem(remove);
        return;
    }
    // Each goes in at the top, so they end up as 添加, 修改, 删除..., separator.
    menu->AddSeparator(0);
    auto *remove = new QAction(S("删除..."), menu);
    connect(remove, &QAction::triggered, DeleteAction1, &QAction::trigger);
    menu->AddActionItem(remove, 0);
    auto *edit = new QAction(S("修改"), menu);
    connect(edit, &QAction::triggered, EditAction1, &QAction::trigger);
    menu->AddActionItem(edit, 0);
    auto *add = new QAction(S("添加"), menu);
    connect(add, &QAction::triggered, NewAction1, &QAction::trigger);
    menu->AddActionItem(add, 0);
}

void TRecordListFrm::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({NewAction1, EditAction1, DeleteAction1});
    ToolBar1->addSeparator();
    ToolBar1->addActions({RefreshAction1, PrintAction1});

    auto *exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("ExportMenu1"));
    // The grid's own export actions are reused, so the tool bar and grid menu export the same way.
    exportMenu->addActions({Grid1->ActionExport2Excel, Grid1->ActionExport2Html});
    ExportWizardAction1 = exportMenu->addAction(S("导出..."));
    ExportWizardAction1->setObjectName(QStringLiteral("ExportWizardAction1"));
    // "导出..." just triggers the grid's export action.
    connect(ExportWizardAction1, &QAction::triggered, Grid1->ActionExport, &QAction::trigger);
    ExportButton1 = dropDown(ToolBar1, "ExportButton1", "导出", exportMenu);
    ToolBar1->addWidget(ExportButton1);

    auto *setupMenu = new QMenu(this);
    setupMenu->setObjectName(QStringLiteral("SetupMenu1"));
    setupMenu->addActions({Grid1->ActionColVisible, Grid1->ActionTableStyleSave});
    // The separator appears only when the module adds entries of its own.
    if (!m_info.SetupEntries.isEmpty())
        setupMenu->addSeparator();
    for (const TModuleInfo::TEntry &entry : m_info.SetupEntries) {
        QAction *action = setupMenu->addAction(entry.Caption);
        action->setObjectName(entry.Name);
        connect(action, &QAction::triggered, this,
            [this, run = entry.Run] { RunUserAction([this, run] { run(this); }); });
    }
    SetupButton1 = dropDown(ToolBar1, "SetupButton1", "设置", setupMenu);
    ToolBar1->addWidget(SetupButton1);

    ToolBar1->addSeparator();
    ToolBar1->addAction(ExitAction1);
}

void TRecordListFrm::buildMenus()
{
    MenuBar1 = new QMenuBar(this);
    MenuBar1->setObjectName(QStringLiteral("MenuBar1"));
    QMenu *file = MenuBar1->addMenu(S("文件(&F)"));
    file->setObjectName(QStringLiteral("FileMenu1"));
    file->addAction(PrintAction1);
    file->addSeparator();
    file->addAction(ExitAction1);

    EditMenu1 = MenuBar1->addMenu(S("编辑(&E)"));
    EditMenu1->setObjectName(QStringLiteral("EditMenu1"));
    EditMenu1->addActions({NewAction1, EditAction1, DeleteAction1});

    ToolBarAction1 = new QAction(S("工具栏"), this);
    ToolBarAction1->setObjectName(QStringLiteral("ToolBarAction1"));
    ToolBarAction1->setCheckable(true);
    connect(ToolBarAction1, &QAction::triggered, this,
        [this] { ToolBar1->setVisible(!ToolBar1->isVisible()); });
    FindBarAction1 = new QAction(S("查找栏"), this);
    FindBarAction1->setObjectName(QStringLiteral("FindBarAction1"));
    FindBarAction1->setCheckable(true);
    connect(FindBarAction1, &QAction::triggered, this,
        [this] { FindPanel1->setVisible(!FindPanel1->isVisible()); });

    ViewMenu1 = MenuBar1->addMenu(S("视图(&V)"));
    ViewMenu1->setObjectName(QStringLiteral("ViewMenu1"));
    ViewMenu1->addActions({ToolBarAction1, FindBarAction1});
    ViewMenu1->addSeparator();
    ViewMenu1->addAction(RefreshAction1);
    ViewMenu1->addSeparator();
    ViewMenu1->addActions(
        {Grid1->ActionSort, Grid1->ActionColVisible, Grid1->ActionTableStyleSave});
    // isHidden, not isVisible: the marks must be right before the window is shown too.
    connect(ViewMenu1, &QMenu::aboutToShow, this, [this] {
        ToolBarAction1->setChecked(!ToolBar1->isHidden());
        FindBarAction1->setChecked(!FindPanel1->isHidden());
    });
}

void TRecordListFrm::Button1Click()
{
    // Loads rows with whatever the bound criteria controls hold.
    LoadRows();
}

void TRecordListFrm::btnClear1Click()
{
    // Clears the criteria and their controls without reloading, so the grid keeps its last rows
    // until "查询".
    Where().Reset();
    RefreshDataControls(Where().DataSet());
}

void TRecordListFrm::FilterByCode(const QString &code)
{
    // Every other criterion is cleared, so the list is filtered by the employee code alone.
    Where().Reset();
    Where().EmpCodeFld->SetValue(code);
    RefreshDataControls(Where().DataSet());
    LoadRows();
}

// Relabels the set, the grid columns and the find panel after the field labels change.
void TRecordListFrm::RefreshCaptions()
{
    RefreshSetLabels();
    Grid1->RefreshCaptions();
    if (!m_info.FindPanel)
        return;
    // FindPanel() is called again for the current captions; a label not found by name is skipped.
    for (const TFindItem &item : m_info.FindPanel()) {
        const QString name = QStringLiteral("lbl%1").arg(item.Field) + QLatin1Char('1');
        if (auto *label = FindPanel1->findChild<QLabel *>(name))
            label->setText(item.Caption);
    }
}

void TRecordListFrm::NewAction1Execute()
{
    CheckModuleRight(m_info.NewRight);
    if (!PicksEmployee()) {
        // A module without an employee starts from an empty REmployee.
        OpenNewFor(REmployee());
        return;
    }
    PickEmployee(
        0,
        [this](const REmployee &employee) {
            OpenNewFor(employee);
            return true;
        },
        this, this);
}

void TRecordListFrm::EditAction1Execute()
{
    TDataSet *rows = Set().Query();
    // An inactive or empty query does nothing, so double-clicking an empty grid opens nothing.
    if (!rows->Active() || rows->IsEmpty())
        return;
    OpenCurrent();
}

void TRecordListFrm::DeleteAction1Execute()
{
    TDataSet *rows = Set().Query();
    // Checked before the right, so an empty list raises no rights message.
    if (!rows->Active() || rows->IsEmpty())
        return;
    CheckModuleRight(m_info.DeleteRight);
    // An empty ListDeleteQuestion leaves the question to AskDelete. Otherwise %1 is filled with
    // the current row's name field, or an empty string when the field is absent.
    if (m_info.ListDeleteQuestion.isEmpty()) {
        if (!AskDelete(QString()))
            return;
    } else {
        const TField *name = rows->FindField(m_info.EmpNameField);
        if (prompter().message(MessageKind::Confirmation, messageCaption(MessageKind::Confirmation),
                m_info.ListDeleteQuestion.arg(name ? name->AsString() : QString()),
                MessageButton::Ok | MessageButton::Cancel, MessageButton::Cancel)
            != MessageButton::Ok)
            return;
    }
    if (!DeleteCurrentRow())
        ShowInfo(m_info.DeleteFailed);
}

void TRecordListFrm::RefreshAction1Execute()
{
    // An active set is reopened with the key field passed to Reopen; before the first query, rows
    // are loaded instead.
    if (Set().Active())
        Set().Reopen(KeyField());
    else
        LoadRows();
}

void TRecordListFrm::PrintAction1Execute()
{
    // The criteria snapshot lives until PrintReports returns and is deleted with this scope.
    const std::unique_ptr<TDataSet> criteria = Where().Snapshot();
    PrintReports({Set().Query(), criteria.get()}, m_info.ListReportGroup);
}
