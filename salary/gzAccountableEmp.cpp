/*
 * Builds the salary detail window: a tab with a read-only TgzGrid for each active account set,
 * each grid over its own TgzAccountableSet. The department action leads through the department
 * picker to the month chooser, and the employee action through PickEmployee. Both store the
 * period, department code and employee id in the window and call openSheets, which reopens every
 * tab with a valid sheet table using those criteria. The recalc toggle switches all grids between
 * stored and formula values and reopens them once a sheet has been shown. The export and settings
 * menus are refilled from the front grid's actions on each tab change.
 */
#include "gzAccountableEmp.h"

#include "DeptPick.h"
#include "EmpPick.h"
#include "Operator.h"
#include "ProjRep.h"
#include "Pub.h"
#include "Utils.h"
#include "gzMonthOpen.h"
#include "qmRep.h"

#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Layout keys are offset from the account Id: a set with Id 7 saves under 30007 and, when nothing
// loads from there, reads 20007.
constexpr int LayoutKeyBase = 30000;
constexpr int OldLayoutKeyBase = 20000;
// Print reports are grouped under 50000 + account Id, so each account set keeps its own report
// layouts.
constexpr int SheetReportGroupBase = 50000;
// The right number that OpenEmployeeSalary checks before building the window.
constexpr int SalaryRight = 51;
// The department picker closes on any result but 0; this one says no month was chosen.
constexpr int PickerCancelled = 2;

} // namespace

// ---------------------------------------------------------------- grid

TgzGrid::TgzGrid(QWidget *parent, const RgzAccount &account)
    : TqmGridcx(parent)
    , m_sheet(std::make_unique<TgzAccountableSet>(account))
{
    // The object name carries the account Id, so grids of different account sets stay distinct.
    setObjectName(QStringLiteral("gzGrid%1").arg(account.Id));
    SetDataSet(m_sheet->Query());
    SetTag(account.Id + LayoutKeyBase);
    // When no layout loads under the new key, the one under the old key is tried.
    if (!LoadLayout(account.Id + LayoutKeyBase))
        LoadLayout(account.Id + OldLayoutKeyBase);
    SetReadOnly(true);
    TDataSet *q = m_sheet->Query();
    // A total of record numbers, years, months or years of service means
    // nothing and reads like an amount: only the items and other figures get one.
    static const QStringList notSummed{QStringLiteral("Id"), QStringLiteral("EmpId"),
        QStringLiteral("MonthempId"), QStringLiteral("YearX"), QStringLiteral("MonthX"),
        QStringLiteral("AgeOfWork")};
    // Only integer columns (total shown as "0") and float columns (shown as "0.##") get a footer
    // total; text and other kinds get none.
    for (int f = 0; f < q->FieldCount(); ++f) {
        TField *field = q->Fields(f);
        // The match ignores case, so "ID" or "monthx" are left untotalled too.
        if (notSummed.contains(field->FieldName(), Qt::CaseInsensitive))
            continue;
        if (field->Kind() == FieldKind::Integer)
            AddFooterSum(field, QStringLiteral("0"));
        else if (field->Kind() == FieldKind::Float)
            AddFooterSum(field, QStringLiteral("0.##"));
    }
    View()->setTabKeyNavigation(true);
    View()->setSortingEnabled(false);
}

TgzGrid::~TgzGrid()
{
    // The grid lets go of the query here, before m_sheet, a member destroyed after this body,
    // frees it.
    SetDataSet(nullptr);
}

void TgzGrid::ShowStoredColumns(bool show)
{
    for (const RgzItem &item : m_sheet->Items()) {
        // Only items with a column and a formula have the hidden stored "f<Id>" column beside
        // "f<Id>c"; the others have nothing to toggle.
        if (!item.HasColumn() || !item.HasFormula())
            continue;
        m_sheet->Query()->FieldByName(item.StoredName())->SetVisible(show);
    }
    if (show) {
        RebuildColumns();
    } else {
        RebuildColumns();
        // After hiding, the saved layout is reloaded (Tag() is 30000 + Id, else 20000 + Id) so the
        // columns return to their saved arrangement.
        if (!LoadLayout(Tag()))
            LoadLayout(Account().Id + OldLayoutKeyBase);
    }
}

// ---------------------------------------------------------------- window

TgzAccountableEmpFrm::TgzAccountableEmpFrm(QWidget *owner)
    : TBasicFrm(owner)
{
    setObjectName(QStringLiteral("gzAccountableEmpFrm"));
    setWindowTitle(S("工资记录明细表"));
    resize(1000, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolBar);

    // Actions are parented to the window, so they live as long as it does.
    auto makeAction = [this](const char *name, const QString &text) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    DeptAction1 = makeAction("DeptAction1", S("部门"));
    EmpAction1 = makeAction("EmpAction1", S("职员"));
    PrintAction1 = makeAction("PrintAction1", S("打印"));
    PrintAction1->setShortcut(QKeySequence::Print);
    ExitAction1 = makeAction("ExitAction1", S(" 退出 "));
    OptionAction1 = makeAction("OptionAction1", S("选项"));
    RecalcAction1 = makeAction("RecalcAction1", S("按公式重算"));
    RecalcAction1->setCheckable(true);
    RecalcAction1->setToolTip(S("按各项目的公式重新计算,并把存储的数值列在旁边以便核对"));

    toolBar->addAction(DeptAction1);
    toolBar->addAction(EmpAction1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ToolButton8 = new QToolButton(this);
    ToolButton8->setObjectName(QStringLiteral("ToolButton8"));
    ToolButton8->setText(S("导出"));
    ToolButton8->setMenu(PopupMenu1);
    ToolButton8->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(ToolButton8);
    toolBar->addAction(PrintAction1);
    toolBar->addAction(RecalcAction1);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    ToolButton17 = new QToolButton(this);
    ToolButton17->setObjectName(QStringLiteral("ToolButton17"));
    ToolButton17->setText(S("设置"));
    ToolButton17->setMenu(PopupMenu2);
    ToolButton17->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(ToolButton17);
    toolBar->addAction(ExitAction1);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QHBoxLayout(panel);
    lblSubject1 = new QLabel(S("工资记录明细表"), panel);
    lblSubject1->setObjectName(QStringLiteral("lblSubject1"));
    QFont font = lblSubject1->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    lblSubject1->setFont(font);
    Button4 = new QPushButton(S("查询"), panel);
    Button4->setObjectName(QStringLiteral("Button4"));
    panelLayout->addWidget(lblSubject1, 1);
    panelLayout->addWidget(Button4);
    layout->addWidget(panel);

    pmOpen1 = new QMenu(this);
    pmOpen1->setObjectName(QStringLiteral("pmOpen1"));
    QAction *openEmp = pmOpen1->addAction(S("打开某员工记录表"));
    QAction *openDept = pmOpen1->addAction(S("打开某部门的工资记录表"));

    TabControl1 = new QTabWidget(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setDocumentMode(true);
    layout->addWidget(TabControl1, 1);

    // Wraps a member handler so that each user-triggered handler runs inside RunUserAction.
    auto run = [this](void (TgzAccountableEmpFrm::*handler)()) {
        return [this, handler] {
            RunUserAction([this, handler] { (this->*handler)(); });
        };
    };
    connect(DeptAction1, &QAction::triggered, this, run(&TgzAccountableEmpFrm::DeptAction1Execute));
    connect(EmpAction1, &QAction::triggered, this, run(&TgzAccountableEmpFrm::EmpAction1Execute));
    connect(openEmp, &QAction::triggered, this, run(&TgzAccountableEmpFrm::EmpAction1Execute));
    connect(openDept, &QAction::triggered, this, run(&TgzAccountableEmpFrm::DeptAction1Execute));
    connect(
        PrintAction1, &QAction::triggered, this, run(&TgzAccountableEmpFrm::PrintAction1Execute));
    connect(
        RecalcAction1, &QAction::triggered, this, run(&TgzAccountableEmpFrm::RecalcAction1Execute));
    // Exit closes the window directly, without going through RunUserAction.
    connect(ExitAction1, &QAction::triggered, this, &QWidget::close);
    connect(Button4, &QPushButton::clicked, this, run(&TgzAccountableEmpFrm::Button4Click));

    TgzAccountSet accounts;
    accounts.OpenAll();
    QStringList missing;
    // Inactive account sets get no tab, so m_grids[i] is always the grid on tab i; ShowForEmployee
    // relies on this.
    for (int row = 0; row < accounts.Query()->RecordCount(); ++row) {
        accounts.Query()->SetCurrentRow(row);
        RgzAccount account;
        accounts.ReadAccount(account);
        if (!account.Active)
            continue;
        auto *grid = new TgzGrid(TabControl1, account);
        m_grids << grid;
        TabControl1->addTab(grid, account.AcountName);
        // The tab is still added for a missing sheet table; it stays empty and openSheets skips
        // it.
        if (!grid->Sheet().SheetTableValid())
            missing << S("%1(%2)").arg(account.AcountName, account.Acountable);
    }
    // The menus belong to the grid in front from the start.
    connect(TabControl1, &QTabWidget::currentChanged, this,
        run(&TgzAccountableEmpFrm::TabControl1Change));
    // The currentChanged signal from the first addTab came before this connection, so the menus
    // are filled once here.
    TabControl1Change();
    if (!missing.isEmpty())
        ShowInfo(
            S("以下账套的工资表不存在,它们的页面将是空的:\r\n%1").arg(missing.join(S("\r\n"))));
}

TgzAccountableEmpFrm::~TgzAccountableEmpFrm() = default;

TgzGrid *TgzAccountableEmpFrm::CurrentGrid() const
{
    // Null when there are no tabs; callers then do nothing.
    return qobject_cast<TgzGrid *>(TabControl1->currentWidget());
}

void TgzAccountableEmpFrm::setSubject(const QString &text)
{
    setWindowTitle(text);
    lblSubject1->setText(text);
}

void TgzAccountableEmpFrm::openSheets()
{
    // Marks that sheets have been shown, so toggling recalc afterwards reopens them.
    m_opened = true;
    const bool stored = !RecalcAction1->isChecked();
    for (TgzGrid *grid : std::as_const(m_grids)) {
        // A missing sheet table was named once when the window opened.
        if (!grid->Sheet().SheetTableValid())
            continue;
        // Employment form and duty are always empty. For an employee the period is 0/0 and the
        // department code is empty, so neither limits the rows. For a department the employee id
        // is -1, which puts no employee condition on it.
        grid->Sheet().OpenSheet(m_period, m_deptCode, QString(), QString(), m_empId, stored);
    }
}

void TgzAccountableEmpFrm::ShowForEmployee(const REmployee &employee)
{
    int accountId = 0;
    // When the employee has no account set, or its set has no tab, the tab in front stays.
    if (TgzAccountempSet::FindAccountOf(employee.Id, accountId)) {
        for (int i = 0; i < m_grids.size(); ++i) {
            if (m_grids[i]->Account().Id == accountId) {
                TabControl1->setCurrentIndex(i);
                break;
            }
        }
    }
    // Called explicitly because setCurrentIndex emits nothing when the tab is already in front or
    // when no tab was chosen.
    TabControl1Change();
    ShowEmployeeSheets(employee);
}

bool TgzAccountableEmpFrm::ShowEmployeeSheets(const REmployee &employee)
{
    m_employee = employee;
    setSubject(S("%1的工资表").arg(employee.Name));
    // An employee's sheets are all of them, whatever department was looked at before.
    m_period = TYearMonth();
    m_deptCode.clear();
    m_empId = employee.Id;
    openSheets();
    return true;
}

void TgzAccountableEmpFrm::DeptAction1Execute()
{
    TDeptPickFrm picker(
        [this](const RDepartment &department) { return DepartmentChosen(department); }, this);
    // The picker opens on the department chosen last.
    picker.SelectCode(m_department.Code);
    RunModal(picker);
}

int TgzAccountableEmpFrm::DepartmentChosen(const RDepartment &department)
{
    m_department = department;
    const QDate today = QDate::currentDate();
    // The chooser starts on the current month, or on the newest stored month when that one has no
    // row.
    TYearMonth ym = MakeYearMonth(today.year(), today.month());
    const bool chosen = TgzMonthOpenFrm::ChooseMonth(
        ym, [this](const TYearMonth &period) { return ShowDepartmentMonth(period); }, this);
    // Accepted when a month was shown; otherwise PickerCancelled (2).
    return chosen ? int(QDialog::Accepted) : PickerCancelled;
}

bool TgzAccountableEmpFrm::ShowDepartmentMonth(const TYearMonth &period)
{
    setSubject(S("%1年%2月%3工资表").arg(period.Year).arg(period.Month).arg(m_department.Name));
    m_period = period;
    m_deptCode = m_department.Code;
    // -1 is below 0, so no single employee is picked: the whole department is shown.
    m_empId = -1;
    openSheets();
    return true;
}

void TgzAccountableEmpFrm::EmpAction1Execute()
{
    PickEmployee(
        0, [this](const REmployee &employee) { return ShowEmployeeSheets(employee); }, this, this);
}

void TgzAccountableEmpFrm::Button4Click()
{
    // The menu pops up at the button's bottom-left corner, mapped to screen coordinates.
    pmOpen1->popup(Button4->mapToGlobal(QPoint(0, Button4->height())));
}

void TgzAccountableEmpFrm::TabControl1Change()
{
    // Both menus are emptied first so no action of the previous grid remains; with no grid they
    // stay empty.
    PopupMenu1->clear();
    PopupMenu2->clear();
    TgzGrid *grid = CurrentGrid();
    if (!grid)
        return;
    PopupMenu1->addAction(grid->ActionExport2Excel);
    PopupMenu1->addAction(grid->ActionExport2Html);
    PopupMenu2->addAction(grid->ActionColVisible);
    PopupMenu2->addAction(grid->ActionTableStyleSave);
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(OptionAction1);
    grid->raise();
}

void TgzAccountableEmpFrm::PrintAction1Execute()
{
    TgzGrid *grid = CurrentGrid();
    if (!grid)
        return;
    // The query is inactive until an employee or department has been opened, and it stays inactive
    // for a missing sheet table.
    if (!grid->Sheet().Query()->Active()) {
        ShowInfo(S("请先打开某员工或某部门的工资表."));
        return;
    }
    PrintReports({grid->Sheet().Query()}, grid->Account().Id + SheetReportGroupBase);
}

void TgzAccountableEmpFrm::RecalcAction1Execute()
{
    // Checked means computed mode: each grid shows its stored columns beside the calculated ones.
    const bool recalc = RecalcAction1->isChecked();
    for (TgzGrid *grid : std::as_const(m_grids))
        grid->ShowStoredColumns(recalc);
    // Before the first showing there is nothing open to reopen.
    if (m_opened)
        openSheets();
}

TgzAccountableEmpFrm *OpenEmployeeSalary(QWidget *owner, const REmployee &employee)
{
    // The right is checked before the window is built.
    TheOperator->CheckRight(SalaryRight, true);
    auto *frm = new TgzAccountableEmpFrm(owner);
    // The sheets are opened before the window is shown.
    frm->ShowForEmployee(employee);
    frm->ShowChild();
    return frm;
}
