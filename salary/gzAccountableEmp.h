#pragma once

#include "BasicUnit.h"
#include "DepartmentSet.h"
#include "EmployeeSet.h"
#include "GzDbs.h"
#include "qmDBGrids.h"

#include <QList>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

// The read-only grid of one account set's sheet. It owns its sheet set; its
// layout is stored under 30000 + the account's Id (read from 20000 + Id when
// none is stored yet) and every number column has a footer total.
class TgzGrid : public TqmGridcx
{
    Q_OBJECT
public:
    TgzGrid(QWidget *parent, const RgzAccount &account);
    ~TgzGrid() override;

    TgzAccountableSet &Sheet() const { return *m_sheet; }
    const RgzAccount &Account() const { return m_sheet->Account(); }
    // Shows or hides the stored values of the formula items beside the
    // calculated ones.
    void ShowStoredColumns(bool show);

private:
    std::unique_ptr<TgzAccountableSet> m_sheet;
};

// "工资记录明细表": one tab per active account set, showing the sheets of one
// employee or of one department and month. It only reads; every choice
// reopens the sheets of all tabs. "按公式重算" shows, beside the stored values,
// the values the formulas give, so a clerk can check a sheet.
class TgzAccountableEmpFrm : public TBasicFrm
{
    Q_OBJECT
public:
    explicit TgzAccountableEmpFrm(QWidget *owner = nullptr);
    ~TgzAccountableEmpFrm() override;

    // Selects the tab of the employee's account set, then shows the employee.
    void ShowForEmployee(const REmployee &employee);
    bool ShowEmployeeSheets(const REmployee &employee);
    // The department picker's callback: asks for a month and shows it.
    int DepartmentChosen(const RDepartment &department);
    bool ShowDepartmentMonth(const TYearMonth &period);

    void DeptAction1Execute();
    void EmpAction1Execute();
    void PrintAction1Execute();
    void Button4Click();
    void TabControl1Change();
    void RecalcAction1Execute();

    QList<TgzGrid *> Grids() const { return m_grids; }
    TgzGrid *CurrentGrid() const;
    const RDepartment &Department() const { return m_department; }

    QAction *DeptAction1;
    QAction *EmpAction1;
    QToolButton *ToolButton8;
    QMenu *PopupMenu1;
    QAction *PrintAction1;
    QToolButton *ToolButton17;
    QMenu *PopupMenu2;
    QAction *ExitAction1;
    QAction *OptionAction1;
    QAction *RecalcAction1;
    QLabel *lblSubject1;
    QPushButton *Button4;
    QMenu *pmOpen1;
    QTabWidget *TabControl1;

private:
    void setSubject(const QString &text);
    void openSheets();

    QList<TgzGrid *> m_grids;
    REmployee m_employee;
    RDepartment m_department;
    // What the sheets show now: the period, the department code and the employee.
    TYearMonth m_period;
    QString m_deptCode;
    int m_empId = 0;
    bool m_opened = false;
};

// Opens the salary window of an employee for owner (the profile window's
// "工资记录明细表"): only an operator with right 51 gets it.
TgzAccountableEmpFrm *OpenEmployeeSalary(QWidget *owner, const REmployee &employee);
