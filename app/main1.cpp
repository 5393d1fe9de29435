/*
 * The program's main window: a tree of status, group and reminder nodes on the left, a quick
 * search bar over an employee grid on the right, and menus and a tool bar whose actions open the
 * other windows. Every way of choosing employees (a tree node, the keyword search, the advanced
 * search, the statistician, the organisation chart) fills the criteria in m_where, runs
 * BuildEmployeeQuery on m_set, and shows the result in the grid. Every change of the query's rows
 * or current row runs UpdateActions, which enables each action by its row rule and whether it has
 * a handler. Most action handlers work on the grid's current employee and return quietly when
 * there is none. The destructor deletes the central widget first, so the tree and the grid are
 * gone before the set and criteria they show.
 */
#include "main1.h"

#include "CertificateList.h"
#include "ContractList.h"
#include "DeptPick.h"
#include "DisbackEdit.h"
#include "EmpFind.h"
#include "EmpLabelOptionU.h"
#include "EmpjoutSet.h"
#include "EmployeeBatch.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "EmponEdit.h"
#include "Facade.h"
#include "Feedback.h"
#include "FieldLabels.h"
#include "HelpBrowser.h"
#include "Importers.h"
#include "Locations.h"
#include "Login.h"
#include "MainActions.h"
#include "Operator.h"
#include "OperatorList.h"
#include "OptionEditor.h"
#include "OrgChartFrm.h"
#include "OwnedWindows.h"
#include "PasswordChanger.h"
#include "PostmoveEditor.h"
#include "PostmoveList.h"
#include "Pub.h"
#include "RewardEdit.h"
#include "RewardList.h"
#include "SalaryOpener.h"
#include "SchemaUpgrade.h"
#include "Statistician.h"
#include "TestEdit.h"
#include "TestList.h"
#include "Tips.h"
#include "TrainList.h"
#include "UI.h"

#include "Utils.h"
#include "VacationEditor.h"
#include "VacationList.h"
#include "ZpjobList.h"
#include "about.h"
#include "gzAccountableEmp.h"
#include "qmProj.h"
#include "qmRep.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

// No colour (an invalid QColor) for an employee without a dismissal date. Red when the dismissal
// date is still ahead of now, blue once it has passed. For example, a date of tomorrow gives red,
// and yesterday gives blue.
QColor DismissedTextColor(const QDateTime &disDate, const QDateTime &now)
{
    if (!disDate.isValid())
        return QColor();
    return disDate > now ? QColor(Qt::red) : QColor(Qt::blue);
}

TEmployeeGrid::TEmployeeGrid(QWidget *parent)
    : TqmGridcx(parent)
{
    setObjectName(QStringLiteral("cxGrid1"));
}

// Leaves the cell alone when the set has no DisDate field, the row is out of range, or the date is
// null. Otherwise the text takes the dismissal colour, and so does the selected text, which sits
// on DismissedSelectionColor instead of the usual highlight.
void TEmployeeGrid::StyleCell(int row, QStyleOptionViewItem &option)
{
    const TDataSet *set = DataSet();
    const TField *disDate = set ? set->FindField(QStringLiteral("DisDate")) : nullptr;
    if (!disDate || row < 0 || row >= set->RecordCount() || set->IsNullAt(row, disDate->Index()))
        return;
    const QColor text = DismissedTextColor(
        set->ValueAt(row, disDate->Index()).toDateTime(), QDateTime::currentDateTime());
    option.palette.setColor(QPalette::Text, text);
    option.palette.setColor(QPalette::HighlightedText, text);
    option.palette.setColor(QPalette::Highlight, DismissedSelectionColor);
}

void TEmployeeGrid::PrepareCell(TField *field, int row, QStyleOptionViewItem &option)
{
    // The base styling runs first, so the dismissal colours set by StyleCell override it.
    TqmGridcx::PrepareCell(field, row, option);
    StyleCell(row, option);
}

// ---------------------------------------------------------------- creation

Tmain1Frm::Tmain1Frm(QWidget *parent)
    : QMainWindow(parent)
    , m_where(std::make_unique<TEmployeeWhere>())
    , m_set(std::make_unique<TEmployeeSet>())
    , m_helper(this, TFormPosition::ScreenCenter)
{
    setObjectName(QStringLiteral("main1Frm"));
    setWindowTitle(QStringLiteral("%1 - %2").arg(ProductTitle, ProductVersion));
    setWindowState(windowState() | Qt::WindowMaximized);
    // The tool bar is switched from the view menu only.
    setContextMenuPolicy(Qt::NoContextMenu);
    TFormHelper::SetMainForm(this);
    SetSalaryOpener(
        [](QWidget *owner, const REmployee &employee) { OpenEmployeeSalary(owner, employee); });
    // One handler per group, stored at the group's enum value. Each lambda captures its own group
    // by value and passes it to ShowGroupValue.
    for (const TGroupInfo &info : Groups()) {
        const TGroup group = info.Group;
        m_events[static_cast<size_t>(group)] = [this, group](const QString &value) {
            ShowGroupValue(group, value);
        };
    }

    // createList must come first: it makes m_grid, which createLayout later moves into the list
    // panel.
    createList();
    createActions();
    createMenus();
    extendGridMenu();
    createToolBar();
    createLayout();

    // The tree, lblNode1 and the search widgets exist only once createLayout has run. So the nodes
    // are added, and the nodeChosen connection below is made, after it.
    addStatusNodes();
    ReadGroupSwitches();
    RebuildGroups();
    m_statusNodes[0]->setExpanded(true);
    addReminderNodes();
    // The organisation chart lists a department's people here.
    SetDepartmentLister(
        [this](const QString &code, const QString &caption) { ShowDepartment(code, caption); });

    // Any reset, insertion, removal or move of the current row can change which row rules hold, so
    // each of them recomputes the actions and the record label.
    TDataSet *rows = m_set->Query();
    connect(rows, &TDataSet::dataReset, this, &Tmain1Frm::UpdateActions);
    connect(rows, &TDataSet::rowRemoved, this, &Tmain1Frm::UpdateActions);
    connect(rows, &TDataSet::rowInserted, this, &Tmain1Frm::UpdateActions);
    connect(rows, &TDataSet::currentRowChanged, this, &Tmain1Frm::UpdateActions);
    // A dismissal saved into the row changes what "离职" may do.
    connect(rows, &TDataSet::rowChanged, this, &Tmain1Frm::UpdateActions);
    // A double click follows the same rule as the menu: it opens nothing while OpenAction1 is
    // disabled.
    connect(m_grid, &TqmGridBase::OnDblClick, this, [this] {
        if (OpenAction1->isEnabled())
            OpenAction1->trigger();
    });
    // Enter on a row opens it, as a double click does.
    m_gridView = m_grid->View();
    // Kept only for the address comparison in eventFilter.
    m_gridView->installEventFilter(this);
    connect(TreeView1, &TqmTreeView::nodeChosen, this,
        [this] { lblNode1->setText(TreeView1->Text()); });

    connect(&LabelNotifier::instance(), &LabelNotifier::labelsChanged, this,
        [this] { RunUserAction([this] { RefreshCaptions(); }); });
    // Contracts and certificates saved or deleted anywhere change the counts:
    // counted once the action is over, so a batch of saves counts once, and
    // after its transaction ended.
    connect(&TModuleNotifier::instance(), &TModuleNotifier::changed, this,
        [this](const QString &module) {
            // The first notification schedules one zero-delay timer. Later ones are dropped until
            // it fires, so three contract saves in one action recount the reminders once. Modules
            // other than contracts and certificates are ignored.
            if (m_remindersPending
                || (module != ContractModule().Name && module != CertificateModule().Name))
                return;
            m_remindersPending = true;
            QTimer::singleShot(0, this, [this] {
                m_remindersPending = false;
                RunUserAction([this] { RefreshReminders(); });
            });
        });
    connect(&LabelNotifier::instance(), &LabelNotifier::pickListsChanged, this,
        [this] { RunUserAction([this] { ReloadGroups(); }); });
    // Without a department store there is nothing to listen to. When there is one, the groups are
    // reloaded only while the department group has a node.
    if (TheDepartments)
        connect(TheDepartments->Notifier(), &TDepartmentNotifier::reloaded, this, [this] {
            RunUserAction([this] {
                if (m_groupNodes[static_cast<size_t>(TGroup::Dept)])
                    ReloadGroups();
            });
        });
    // Sets the actions for the empty list the window starts with.
    UpdateActions();
}

Tmain1Frm::~Tmain1Frm()
{
    // The tree and the grid go before the set and criteria they show, and
    // the tree chooses no node on its way out.
    TreeView1->blockSignals(true);
    // Deletes the splitter with the tree and the grid in it. This happens here, before m_set and
    // m_where are destroyed after the destructor body.
    delete takeCentralWidget();
    // Keeps the organisation chart from calling into this window once it is gone.
    SetDepartmentLister(nullptr);
}

// Builds a layout of the columns in the table below, in its order, skipping fields the set lacks.
// Each column is as wide as the wider of its sample and its display label, plus 16 pixels. For
// example, a sample 24 pixels wide and a label 28 pixels wide give a column of 44.
QString DefaultListLayout(const TDataSet &set, const QFontMetrics &metrics)
{
    // Each column as wide as a long value of its kind (or its caption).
    static const struct
    {
        const char *field;
        const char *sample;
    } shown[] = {{"Code", "A0000001"}, {"Name", "欧阳明月"}, {"Sex", "男"},
        {"Birthday", "0000-00-00"}, {"Age", "000"}, {"Folk", "维吾尔族"}, {"Diploma", "硕士研究生"},
        {"Party", "中共党员"}, {"DutyDeptName", "人力资源部门"}, {"DutyName", "部门副经理"},
        {"JobTitle", "高级工程师"}, {"Joindate", "0000-00-00"}, {"AgeOfWork", "000"},
        {"EmployType", "劳务派遣"}, {"Tel", "00000000000"}, {"IdCode", "000000000000000000"},
        {"DisDate", "0000-00-00"}};
    TGridColumnStates columns;
    for (const auto &column : shown) {
        const TField *field = set.FindField(QLatin1String(column.field));
        if (!field)
            continue;
        const int width = std::max(metrics.horizontalAdvance(QString::fromUtf8(column.sample)),
                              metrics.horizontalAdvance(field->DisplayLabel()))
            + 16;
        // The column is visible, with the computed width.
        columns.append({field->FieldName(), true, width});
    }
    return GridLayout::LayoutText(columns);
}

void Tmain1Frm::createList()
{
    m_grid = new TEmployeeGrid(this);
    m_grid->SetDataSet(m_set->Query());
    // 13 is both the grid's tag and the key under which LoadLayout looks for a saved layout.
    m_grid->SetTag(13);
    m_grid->SetBatchHandler(EmployeeBatchHandler(*m_set));
    // Until the user saves a layout of their own, the list opens on the
    // columns people look for first rather than on all 80, ids first.
    if (!m_grid->LoadLayout(13))
        m_grid->SetLayout(DefaultListLayout(*m_set->Query(), m_grid->TableView()->fontMetrics()));
}

void Tmain1Frm::createLayout()
{
    // Only the list stretches when the window is resized; the tree keeps its width, starting at
    // 220 pixels. Neither side can be collapsed to nothing.
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    TreeView1 = new TqmTreeView(splitter);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));

    auto *list = new QWidget(splitter);
    list->setObjectName(QStringLiteral("pnlList1"));
    SearchBar1 = new QWidget(list);
    SearchBar1->setObjectName(QStringLiteral("SearchBar1"));
    auto *title = new QLabel(QStringLiteral("快速搜索"), SearchBar1);
    title->setObjectName(QStringLiteral("lblSearch1"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *keyword = new QLabel(QStringLiteral("关键字"), SearchBar1);
    keyword->setObjectName(QStringLiteral("lblKeyword1"));
    Edit1 = new QLineEdit(SearchBar1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(220);
    Edit1->setToolTip(
        QStringLiteral("档案号、姓名、曾用名、性别、电话、民族、籍贯、毕业学校或身份证号"));
    keyword->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("查找"), SearchBar1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("高级"), SearchBar1);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *bar = new QHBoxLayout(SearchBar1);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(title);
    bar->addSpacing(12);
    bar->addWidget(keyword);
    bar->addWidget(Edit1);
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addStretch();

    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(SearchBar1);
    // The grid was made in createList with the window as its parent. Here it moves into the list
    // panel below the search bar and takes all spare height.
    m_grid->setParent(list);
    column->addWidget(m_grid, 1);

    splitter->addWidget(TreeView1);
    splitter->addWidget(list);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 1060});
    setCentralWidget(splitter);

    lblNode1 = new QLabel(this);
    lblNode1->setObjectName(QStringLiteral("lblNode1"));
    lblRec1 = new QLabel(this);
    lblRec1->setObjectName(QStringLiteral("lblRec1"));
    lblRec1->setMinimumWidth(120);
    lblRec1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(lblNode1, 1);
    statusBar()->addPermanentWidget(lblRec1);

    // The button and Enter in the keyword box run the same search. Both go through RunUserAction,
    // so a failed query is shown to the user.
    connect(Button1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { Button1Click(); }); });
    connect(Edit1, &QLineEdit::returnPressed, this,
        [this] { RunUserAction([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { Button2Click(); }); });
}

// ---------------------------------------------------------------- the list

void Tmain1Frm::OperatorChanged()
{
    // After a login, the reminders are recounted and the first status node is chosen. ChooseNode
    // runs the node's handler even when that node was already current, so the list is always
    // rebuilt.
    RunUserAction([this] { RefreshReminders(); });
    m_statusNodes[0]->setExpanded(true);
    TreeView1->ChooseNode(m_statusNodes[0]);
}

// Tells the user when nothing matched and returns whether any row did, which is what TEmpFindFrm's
// OnFind receives. The tree choice and the caption change even when nothing matched.
bool Tmain1Frm::ShowResult(TEmployeeWhere &where)
{
    const int rows = BuildEmployeeQuery(*m_set, where);
    if (rows == 0)
        ShowInfo(QStringLiteral("没有找到相关记录.\t"));
    TreeView1->ClearChoice();
    lblNode1->setText(QStringLiteral("查找结果"));
    return rows > 0;
}

void Tmain1Frm::ShowEmployees(const QString &caption, const QVector<int> &employeeIds)
{
    // The criteria are reset first, so only the given ids select the list.
    m_where->Reset();
    m_where->SetEmpIds(employeeIds);
    BuildEmployeeQuery(*m_set, *m_where);
    TreeView1->ClearChoice();
    lblNode1->setText(caption);
}

void Tmain1Frm::ShowDepartment(const QString &code, const QString &caption)
{
    m_where->Reset();
    // Only employees still on duty are listed. An empty code leaves the department open, which
    // lists them all.
    m_where->DisyesFld->SetValue(false);
    if (!code.isEmpty())
        m_where->DeptIdFld->SetValue(code);
    BuildEmployeeQuery(*m_set, *m_where);
    TreeView1->ClearChoice();
    lblNode1->setText(caption);
    // Called from the organisation chart window, so this window is restored and brought forward.
    if (isMinimized())
        showNormal();
    raise();
}

void Tmain1Frm::Button1Click()
{
    // Resetting first drops whatever criteria the previous node or search set.
    m_where->Reset();
    m_where->KeywordFld->SetValue(Edit1->text().trimmed());
    BuildEmployeeQuery(*m_set, *m_where);
    // The list no longer shows what the tree's node selects.
    TreeView1->ClearChoice();
    lblNode1->setText(QStringLiteral("查找结果"));
}

void Tmain1Frm::Button2Click()
{
    TEmpFindFrm frm(this);
    frm.OnFind = [this](TEmployeeWhere &criteria) {
        return ShowResult(criteria);
    };
    RunModal(frm);
}

// Renames the configurable columns after the field labels change. The index i maps to the field
// named i + 1, so labels.S[0] goes to "S1" and labels.D[2] to "D3". Fields the set lacks are
// skipped. The grid headers and the group node captions then follow.
void Tmain1Frm::RefreshCaptions()
{
    const TFieldLabels &labels = FieldLabels;
    auto relabel = [this](const QString &name, const QString &label) {
        if (TField *field = m_set->FindField(name))
            field->SetDisplayLabel(label);
    };
    relabel(QStringLiteral("Code"), labels.Code);
    relabel(QStringLiteral("DutyName"), labels.DutyName);
    relabel(QStringLiteral("Party"), labels.Party);
    relabel(QStringLiteral("EmployType"), labels.EmployType);
    for (int i = 0; i < 12; ++i)
        relabel(QStringLiteral("S%1").arg(i + 1), labels.S[i]);
    for (int i = 0; i < 3; ++i) {
        relabel(QStringLiteral("F%1").arg(i + 1), labels.F[i]);
        relabel(QStringLiteral("D%1").arg(i + 1), labels.D[i]);
    }
    m_grid->RefreshCaptions();
    for (const TGroupInfo &info : Groups())
        if (QTreeWidgetItem *node = GroupNode(info.Group))
            node->setText(0, GroupCaption(info.Group));
}

void Tmain1Frm::UpdateActions()
{
    const TDataSet *rows = m_set->Query();
    // A current row needs an active, non-empty query with a row index of 0 or more. An employee is
    // on duty when that row's DisDate is null.
    const bool current = rows->Active() && !rows->IsEmpty() && rows->CurrentRow() >= 0;
    const bool onDuty = current && rows->FieldByName(QStringLiteral("DisDate"))->IsNull();
    for (auto it = m_specs.cbegin(); it != m_specs.cend(); ++it) {
        bool allowed = true;
        switch (it.value()->Rule) {
        case TRowRule::Always:
            break;
        case TRowRule::RowCurrent:
            allowed = current;
            break;
        case TRowRule::RowNotDismissed:
            allowed = onDuty;
            break;
        }
        // An action needs both its rule to hold and a handler registered in m_handlers. For a
        // dismissed employee, RowCurrent actions are enabled and RowNotDismissed ones are not.
        it.key()->setEnabled(allowed && m_handlers.contains(it.key()));
    }
    updateRecordLabel();
}

void Tmain1Frm::updateRecordLabel()
{
    const TDataSet *rows = m_set->Query();
    // Shows the record number and the record count, for example "3 / 120".
    lblRec1->setText(QStringLiteral("%1 / %2").arg(rows->RecNo()).arg(rows->RecordCount()));
}

bool Tmain1Frm::eventFilter(QObject *watched, QEvent *event)
{
    // The view is compared as an address only: while the grid is being
    // destroyed it still sends events but is no grid any more.
    if (event->type() == QEvent::KeyPress && watched == m_gridView) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Plain Return or Enter is consumed whether or not the open action is enabled, so the view
        // never acts on the key itself. With any modifier, the key passes on unchanged.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            if (OpenAction1->isEnabled())
                OpenAction1->trigger();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tmain1Frm::keyPressEvent(QKeyEvent *event)
{
    // The help key opens the topic the form helper gives for an empty name, and the key goes no
    // further.
    if (TFormHelper::IsHelpKey(event)) {
        event->accept();
        ShowHelpTopic(m_helper.HelpTopic(QString()));
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Tmain1Frm::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program: every other window goes
    // first, and one that keeps unsaved input open keeps the program open.
    if (!CloseOtherWindows(this)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // Emitted only when the close went through; main quits the application on this signal.
    if (event->isAccepted())
        emit closed();
}

// ---------------------------------------------------------------- action handlers

void Tmain1Frm::DeleteAction1Execute()
{
    // Nothing is asked when no employee is current.
    if (!m_set->Active() || m_set->Query()->IsEmpty())
        return;
    const REmployee employee = m_set->ReadEmployee();
    // Cancel is the default button, so only an explicit OK deletes.
    const MessageButton answer
        = prompter().message(MessageKind::Warning, messageCaption(MessageKind::Warning),
            QStringLiteral("\r\n您确定要删除%1的所有信息吗?").arg(employee.Name),
            MessageButton::Ok | MessageButton::Cancel, MessageButton::Cancel);
    if (answer != MessageButton::Ok)
        return;
    m_set->DeleteAndSync(employee);
}

namespace {

// Opens the editor of a new record of the module for the employee; the
// record is stored by its set, then afterStore runs before the saved message.
template <class Editor, class Set, class Record>
void openNewRecord(
    QWidget *owner, const REmployee &employee, std::function<void(const Record &)> afterStore = {})
{
    // The editor is a non-modal window parented to owner, and show returns at once. The
    // stored-record work all happens in the post hook.
    auto *editor = new Editor(owner);
    editor->ViewVisible = false;
    TRecordHooks<Record> hooks;
    // afterStore is captured by value because the hook runs long after this function returned.
    // When StoreRecord fails, the hook returns false, afterStore is skipped and no saved message
    // appears.
    hooks.OnPost = [afterStore](Record &record) {
        if (!Set::StoreRecord(record))
            return false;
        if (afterStore)
            afterStore(record);
        ShowInfo(QStringLiteral("数据已成功保存.\t"));
        return true;
    };
    editor->SetHooks(hooks, owner);
    editor->NewFor(employee);
    editor->show();
}

} // namespace

void Tmain1Frm::PostmoveAction1Execute()
{
    if (!m_set->Active() || m_set->Query()->IsEmpty())
        return;
    // After a post move is stored, the employee's row is refreshed with the present post.
    openNewRecord<TPostmoveEditFrm, TPostmoveSet, RPostmove>(this, m_set->ReadEmployee(),
        [this](const RPostmove &move) { showPresentPost(move.EmpId); });
}

void Tmain1Frm::VocationAction1Execute()
{
    if (!m_set->Active() || m_set->Query()->IsEmpty())
        return;
    openNewRecord<TVacationEditFrm, TVacationSet, RVacation>(this, m_set->ReadEmployee());
}

void Tmain1Frm::TrainAction1Execute()
{
    if (!m_set->Active() || m_set->Query()->IsEmpty())
        return;
    openNewRecord<TTrainEditFrm, TTrainSet, RTrain>(this, m_set->ReadEmployee());
}

namespace {

// An event module's edit window on a new record of the current employee,
// without hooks: "确定" stores through the module and closes the window.
template <typename Editor> void openNewForCurrent(Tmain1Frm *main, TEmployeeSet &set)
{
    if (!set.Active() || set.Query()->IsEmpty())
        return;
    auto *editor = new Editor(main);
    editor->ViewVisible = false;
    editor->NewFor(set.ReadEmployee());
    editor->show();
}

} // namespace

void Tmain1Frm::RewardAction1Execute()
{
    openNewForCurrent<TRewardEditFrm>(this, *m_set);
}

void Tmain1Frm::TestAction1Execute()
{
    openNewForCurrent<TTestEditFrm>(this, *m_set);
}

namespace {

// The list of an event module for the current employee's code (every record
// when no employee is current).
template <typename List> void openListForCurrent(Tmain1Frm *main, TEmployeeSet &set)
{
    // The list opens even without a current employee, and then lists every record. The query runs
    // after the window is shown; through RunUserAction, a failed query is shown while the list
    // stays open.
    const bool current = set.Active() && !set.Query()->IsEmpty();
    auto *list = new List(main, false);
    list->show();
    if (current)
        RunUserAction([&] { list->FilterByCode(set.ReadEmployee().Code); });
    else
        RunUserAction([&] { list->Button1Click(); });
}

} // namespace

void Tmain1Frm::PostmoveListAction1Execute()
{
    openListForCurrent<TPostmoveListFrm>(this, *m_set);
}

void Tmain1Frm::VocationListAction1Execute()
{
    openListForCurrent<TVacationListFrm>(this, *m_set);
}

void Tmain1Frm::TrainListAction1Execute()
{
    openListForCurrent<TTrainListFrm>(this, *m_set);
}

void Tmain1Frm::RewardListAction1Execute()
{
    openListForCurrent<TRewardListFrm>(this, *m_set);
}

void Tmain1Frm::TestListAction1Execute()
{
    openListForCurrent<TTestListFrm>(this, *m_set);
}

void Tmain1Frm::ZpjobListAction1Execute()
{
    (new TZpjobListFrm(this))->show();
}

void Tmain1Frm::NewAction1Execute()
{
    TEmponEditFrm::OpenNew(GuardedAllEmployeeHooks(m_set.get(), this), this);
}

void Tmain1Frm::OpenAction1Execute()
{
    if (!m_set->Active() || m_set->Query()->IsEmpty())
        return;
    TEmponEditFrm::OpenOn(m_set->ReadEmployees(), GuardedAllEmployeeHooks(m_set.get(), this), this);
}

void Tmain1Frm::JoutAction1Execute()
{
    if (!m_set->Active() || m_set->Query()->IsEmpty())
        return;
    const REmployee employee = m_set->ReadEmployee();
    // An employee who already has a dismissal record gets nothing from this action.
    if (employee.JoutId > 0)
        return;
    // Told before anything is typed, not after.
    TheOperator->CheckRight(22);
    // The save goes through m_set so the grid row is synced. The reminders are recounted only when
    // a dismissal was actually stored.
    const bool stored = EditNewDismissal(
        employee,
        [this](REmpjout &dismissal) {
            return m_set->SaveDismissalAndSync(dismissal, TEmpjoutSet::SaveDismissal);
        },
        this);
    if (stored)
        RefreshReminders();
}

void Tmain1Frm::ContractListAction1Execute()
{
    (new TContractListFrm(this))->show();
}

void Tmain1Frm::CertificateListAction1Execute()
{
    (new TCertificateListFrm(this))->show();
}

void Tmain1Frm::UpgradeAction1Execute()
{
    Schema::UpgradeReport report;
    // The wait cursor is restored on both paths; an exception from the upgrade is rethrown only
    // after restoring it.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        report = Schema::UpgradeDatabase(*TheDatabase);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    // An empty list of steps means nothing was changed; only the current version is reported.
    if (report.Done.isEmpty()) {
        ShowInfo(QStringLiteral("数据库的结构已是最新的(版本 %1), 不需要升级.").arg(report.To));
        return;
    }
    // The settings hold the version: read them afresh.
    TheSettings->Close();
    ShowInfo(QStringLiteral("数据升级完成, 数据库从版本 %1 升级到了版本 %2:\r\n%3")
                 .arg(report.From)
                 .arg(report.To)
                 .arg(report.Done.join(QStringLiteral("\r\n"))));
}

// Copies the employee's present post into the same-named fields of their grid row. Nothing happens
// when there is no post, the query is closed, or the employee is not in the list.
void Tmain1Frm::showPresentPost(int empId)
{
    TDataSet post;
    ModuleRows::ReadPresentPost(empId, post);
    TDataSet *rows = m_set->Query();
    if (post.IsEmpty() || !rows->Active())
        return;
    const int current = rows->CurrentRow();
    if (!rows->Locate(QStringLiteral("Id"), empId))
        return;
    rows->Edit();
    for (int i = 0; i < post.FieldCount(); ++i)
        if (TField *field = rows->FindField(post.Fields(i)->FieldName()))
            field->SetValue(post.Fields(i)->Value());
    rows->Post();
    // Locate moved the current row to the employee, so the user's row is put back.
    rows->SetCurrentRow(current);
}

void Tmain1Frm::RefreshAction1Execute()
{
    if (m_set->Active())
        m_set->Reopen(QStringLiteral("Id"));
}

void Tmain1Frm::LoadAction1Execute()
{
    // The list is reopened only when the import reports that it ran and the set is open.
    if (TEmployeeImporterFrm::Execute(this) && m_set->Active())
        m_set->Reopen(QStringLiteral("Id"));
}

void Tmain1Frm::PrintAction1Execute()
{
    // The roster prints the list as it stands, with the criteria that made it.
    const std::unique_ptr<TDataSet> criteria = m_where->Snapshot();
    PrintReports({m_set->Query(), criteria.get()}, 1);
}

void Tmain1Frm::OrgChartAction1Execute()
{
    ShowOrgChart(this);
}

void Tmain1Frm::CountAction1Execute()
{
    // A non-modal window: choosing employees in it replaces the list through ShowEmployees. It
    // starts from the rows shown and the current node caption.
    auto *frm = new TStatisticianFrm(this);
    connect(frm, &TStatisticianFrm::employeesChosen, this,
        [this](const QString &caption, const QVector<int> &ids) {
            RunUserAction([&] { ShowEmployees(caption, ids); });
        });
    frm->ShowFor(*m_set->Query(), lblNode1->text());
    frm->show();
}

void Tmain1Frm::ExitAction1Execute()
{
    close();
}

void Tmain1Frm::OptionAction1Execute()
{
    TEmpListOptionFrm frm(this);
    QStringList captions;
    QVector<bool> shown;
    // The dialog's entries are in group order, so the answers are read back by the group's enum
    // value. A missing answer reads as false and hides that group.
    for (const TGroupInfo &info : Groups()) {
        captions << GroupCaption(info.Group);
        shown << GroupVisible(info.Group);
    }
    frm.SetGroups(captions, shown);
    if (RunModal(frm) != QDialog::Accepted)
        return;
    const QVector<bool> chosen = frm.Shown();
    for (const TGroupInfo &info : Groups())
        SetGroupVisible(info.Group, chosen.value(static_cast<int>(info.Group)));
    RebuildGroups();
    WriteGroupSwitches();
}

void Tmain1Frm::SortAction1Execute()
{
    m_grid->SortClick();
}

namespace {

// Runs a maintenance operation on the program's facade; where none was
// created (a window opened on its own) on one made for this action alone.
void runOnFacade(void (TmallX::*operation)())
{
    // The temporary facade lives only for this one call and is destroyed when the function
    // returns.
    if (TheFacade) {
        (TheFacade->*operation)();
        return;
    }
    TmallX facade;
    (facade.*operation)();
}

} // namespace

void Tmain1Frm::CompanyInfoAction1Execute()
{
    runOnFacade(&TmallX::EditCompanyInfo);
}

void Tmain1Frm::ClearDataAction1Execute()
{
    runOnFacade(&TmallX::ClearData);
}

void Tmain1Frm::BackupAction1Execute()
{
    runOnFacade(&TmallX::BackupRestore);
}

void Tmain1Frm::OperatorsAction1Execute()
{
    EditOperators(this);
}

void Tmain1Frm::DeptAction1Execute()
{
    EditDepartments(this);
}

void Tmain1Frm::OptionEditAction1Execute()
{
    // The reminder days may have changed, and with women's retirement base
    // the listed retirement dates; labels and lists announce themselves.
    if (TOptionEditorFrm::EditOptions(OptionPages::All, this)) {
        RefreshReminders();
        RefreshAction1Execute();
    }
}

void Tmain1Frm::PasswordAction1Execute()
{
    ChangePassword(this);
}

void Tmain1Frm::ReloginAction1Execute()
{
    // The window follows the new operator only when the login succeeded.
    if (Login(this))
        OperatorChanged();
}

void Tmain1Frm::ToolBarAction1Execute()
{
    ToolBar1->setVisible(ToolBarAction1->isChecked());
}

void Tmain1Frm::SearchBarAction1Execute()
{
    SearchBar1->setVisible(SearchBarAction1->isChecked());
}

void Tmain1Frm::NotepadAction1Execute()
{
    // The message names only the program's file name, not its full path.
    if (!StartProgram(m_notepad))
        ShowInfo(QStringLiteral("无法启动%1.").arg(QFileInfo(m_notepad).fileName()));
}

void Tmain1Frm::CalcAction1Execute()
{
    if (!StartProgram(m_calculator))
        ShowInfo(QStringLiteral("无法启动%1.").arg(QFileInfo(m_calculator).fileName()));
}

void Tmain1Frm::HelpFileAction1Execute()
{
    ShowHelpTopic(QStringLiteral("index"));
}

void Tmain1Frm::TipsAction1Execute()
{
    TTipsFrm::Execute(this);
}

void Tmain1Frm::ReadmeAction1Execute()
{
    openShippedFile(QStringLiteral("readme.txt"));
}

void Tmain1Frm::WhatsNewAction1Execute()
{
    openShippedFile(QStringLiteral("whatsnew.txt"));
}

void Tmain1Frm::openShippedFile(const QString &name)
{
    // A missing file and a file that could not be opened give two different messages, both with
    // the full native path.
    const QString path = Locations::SharedFile(name);
    if (!QFileInfo::exists(path)) {
        ShowInfo(QStringLiteral("找不到文件%1.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!OpenUrl(QUrl::fromLocalFile(path)))
        ShowInfo(QStringLiteral("无法打开文件%1.").arg(QDir::toNativeSeparators(path)));
}

void Tmain1Frm::WebSiteAction1Execute()
{
    OpenUrl(QUrl::fromUserInput(m_webSite));
}

void Tmain1Frm::MailAction1Execute()
{
    OpenUrl(SalesMailUrl(m_salesMail));
}

void Tmain1Frm::FeedbackAction1Execute()
{
    ShowFeedback(this);
}

void Tmain1Frm::AboutAction1Execute()
{
    TaboutFrm frm(this);
    RunModal(frm);
}
