/*
 * Implements the page behind each history tab: a grid of one employee's rows with add, edit and
 * delete buttons. Rows load lazily. SetEmployee only remembers the id, and the select runs in
 * Refresh once the page is visible. It runs again only when the employee differs from the one last
 * loaded, or after Reload clears that marker. Each button runs through RunUserAction and first
 * checks the modify right. Editing and deleting need an active, non-empty row set. Adding needs a
 * positive employee id. The subclass supplies Rows, LoadRows, EditNew, EditCurrent and
 * DeleteCurrentRow.
 */
#include "HistoryPage.h"

#include "Operator.h"
#include "Pub.h"
#include "Utils.h"
#include "qmDBGrids.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Changing an employee's history is changing the employee.
const int ModifyRight = 9;

} // namespace

THistoryPageBase::THistoryPageBase(const THistoryInfo &info, QWidget *parent)
    : QFrame(parent)
    , m_info(info)
{
    setObjectName(QStringLiteral("pnl") + info.Name + QStringLiteral("1"));
    Grid1 = new TqmGridcx(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Button1 = new QPushButton(QStringLiteral("添加"), this);
    Button2 = new QPushButton(QStringLiteral("修改"), this);
    Button3 = new QPushButton(QStringLiteral("删除"), this);
    auto *buttons = new QVBoxLayout;
    // A table of button, object name and action, so all three buttons get identical wiring.
    const struct
    {
        QPushButton *button;
        const char *name;
        void (THistoryPageBase::*action)();
    } items[] = {{Button1, "Button1", &THistoryPageBase::AddRecord},
        {Button2, "Button2", &THistoryPageBase::EditRecord},
        {Button3, "Button3", &THistoryPageBase::DeleteRecord}};
    for (const auto &item : items) {
        item.button->setObjectName(QLatin1String(item.name));
        item.button->setAutoDefault(false);
        buttons->addWidget(item.button);
        connect(item.button, &QPushButton::clicked, this,
            [this, action = item.action] { RunUserAction([this, action] { (this->*action)(); }); });
    }
    buttons->addStretch();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Grid1, 1);
    row->addLayout(buttons);
    // Double-clicking a row acts as 修改, including its right check.
    connect(Grid1, &TqmGridBase::OnDblClick, Button2, &QPushButton::click);
}

void THistoryPageBase::Unbind()
{
    Grid1->SetDataSet(nullptr);
}

void THistoryPageBase::ShowEmployee(const REmployees &employee)
{
    SetEmployee(employee.Employee.Id);
}

void THistoryPageBase::SetEmployee(int empId)
{
    m_empId = empId;
    if (isVisible())
        Refresh();
}

void THistoryPageBase::Refresh()
{
    TDataSet *rows = Rows(true);
    // The grid is rebound, and its saved layout loaded under LayoutKey, only when Rows returns a
    // set other than the one shown. Plain refreshes therefore keep the user's column layout.
    if (Grid1->DataSet() != rows) {
        Grid1->SetDataSet(rows);
        Grid1->SetTag(m_info.LayoutKey);
        Grid1->LoadLayout(m_info.LayoutKey);
    }
    if (m_loadedFor == m_empId)
        return;
    // Remembered first: a failing select is shown once, not on every show.
    m_loadedFor = m_empId;
    LoadRows(m_empId);
}

void THistoryPageBase::Reload()
{
    // -1 differs from any positive employee id, so the next Refresh loads again even for the same
    // employee.
    m_loadedFor = -1;
    if (isVisible())
        Refresh();
}

void THistoryPageBase::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Loading on show keeps hidden tabs from running selects each time the employee changes.
    RunUserAction([this] { Refresh(); });
}

bool THistoryPageBase::hasRows()
{
    const TDataSet *rows = Rows(false);
    return rows && rows->Active() && !rows->IsEmpty();
}

void THistoryPageBase::AddRecord()
{
    TheOperator->CheckRight(ModifyRight);
    if (m_empId <= 0)
        return;
    // Refresh first makes sure the grid is bound and holds this employee's rows, even if the page
    // has never been shown.
    Refresh();
    EditNew(m_empId);
}

void THistoryPageBase::EditRecord()
{
    TheOperator->CheckRight(ModifyRight);
    if (!hasRows())
        return;
    EditCurrent();
}

void THistoryPageBase::DeleteRecord()
{
    TheOperator->CheckRight(ModifyRight);
    if (!hasRows())
        return;
    if (prompter().message(MessageKind::Confirmation, messageCaption(MessageKind::Confirmation),
            QStringLiteral("\r\n确定要删除吗?\t"), MessageButton::Ok | MessageButton::Cancel,
            MessageButton::Ok)
        != MessageButton::Ok)
        return;
    // A false DeleteCurrentRow means no row was removed, and the user gets the kind's failure
    // message.
    if (!DeleteCurrentRow())
        ShowInfo(m_info.DeleteFailed);
}
