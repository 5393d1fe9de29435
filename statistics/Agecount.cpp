/*
 * Dialog for editing the age brackets. A toolbar (add, delete, exit) sits over a grid that is
 * bound to the query of the TAgecountSet the dialog owns. Edits go only into the rows; when the
 * dialog closes, CanClose commits any open cell editor, then validates and saves, or asks whether
 * to discard the changes. Both done() and closeEvent() go through CanClose, so the buttons, Escape
 * and the window's close box all meet the same check.
 */
#include "Agecount.h"

#include "Error.h"
#include "Pub.h"
#include "Utils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shows a column's cells without ever opening an editor on them.
class ReadOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(
        QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Returning no editor means double-clicks and typing never start an edit in this column.
        return nullptr;
    }
};

} // namespace

TAgecountGrid::TAgecountGrid(QWidget *parent)
    : TqmDBGrid(parent)
{
    setObjectName(QStringLiteral("Grid1"));
    // The grid is editable so cells change in place; only the Id column is locked, by the delegate
    // set below.
    SetReadOnly(false);
}

TAgecountFrm::TAgecountFrm(QWidget *parent)
    : TaDlgBase(parent, TFormPosition::OwnerCenter)
    , m_set(std::make_unique<TAgecountSet>())
{
    setObjectName(QStringLiteral("AgecountFrm"));
    setWindowTitle(QStringLiteral("年龄段设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(520, 380);

    ToolBar1 = new QToolBar(ClientArea());
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [this](const char *name, const char *caption, void (TAgecountFrm::*handler)()) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        ToolBar1->addWidget(b);
        connect(b, &QToolButton::clicked, this,
            [this, handler] { RunUserAction([this, handler] { (this->*handler)(); }); });
        return b;
    };
    ToolButton2 = button("ToolButton2", "  添加  ", &TAgecountFrm::ToolButton2Click);
    ToolButton5 = button("ToolButton5", "删除", &TAgecountFrm::ToolButton5Click);
    ToolBar1->addSeparator();
    ToolButton7 = button("ToolButton7", "退出", &TAgecountFrm::ToolButton7Click);

    // The rows are loaded before the grid is bound, so ColumnOf can find "Id" and "ItemName" in
    // the following lines.
    m_set->OpenAll();
    Grid1 = new TAgecountGrid(ClientArea());
    Grid1->SetDataSet(m_set->Query());
    Grid1->SetLayoutId(10);
    // Until a layout is saved, the Id (the program's, not the user's) stays narrow.
    if (!Grid1->LoadLayout(10)) {
        Grid1->SetColumnWidth(Grid1->ColumnOf(QStringLiteral("Id")), 40);
        Grid1->SetColumnWidth(Grid1->ColumnOf(QStringLiteral("ItemName")), 180);
    }
    // The delegate is parented to Grid1, so the grid deletes it.
    Grid1->TableView()->setItemDelegateForColumn(
        Grid1->ColumnOf(QStringLiteral("Id")), new ReadOnlyDelegate(Grid1));

    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Grid1, 1);
}

TAgecountFrm::~TAgecountFrm()
{
    // The set (m_set) is destroyed before the base QWidget deletes its child widgets, so the grid
    // is detached first and never points at a freed query.
    Grid1->SetDataSet(nullptr);
}

void TAgecountFrm::ToolButton2Click()
{
    m_set->AppendBracket();
    // The new bracket's name is typed first.
    QTableView *view = Grid1->TableView();
    // The appended row is taken to be the last one, at RecordCount() - 1.
    const QModelIndex name = Grid1->GridModel()->index(
        m_set->Query()->RecordCount() - 1, Grid1->ColumnOf(QStringLiteral("ItemName")));
    view->setFocus();
    view->setCurrentIndex(name);
    view->edit(name);
}

void TAgecountFrm::ToolButton5Click()
{
    // The row only leaves the grid; a stored bracket is deleted from the table when the dialog
    // saves.
    m_set->DeleteBracket();
}

void TAgecountFrm::ToolButton7Click()
{
    // Closing goes through closeEvent, which runs CanClose.
    close();
}

bool TAgecountFrm::CanClose()
{
    // A cell still being edited belongs to the brackets being saved.
    QTableView *view = Grid1->TableView();
    QWidget *editor = QApplication::focusWidget();
    // A focus widget inside the viewport is the open cell editor. commitData writes its text into
    // the row and closeEditor closes it, so a value still being typed is saved too. The delegate
    // is looked up by column, then falls back to the view's default.
    if (editor && view->viewport()->isAncestorOf(editor)) {
        QAbstractItemDelegate *delegate
            = view->itemDelegateForColumn(view->currentIndex().column());
        if (!delegate)
            delegate = view->itemDelegate();
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor);
    }
    m_set->Query()->Cancel();
    // An unchanged set closes at once and leaves m_saved as it was.
    if (!m_set->Modified())
        return true;
    QString problem = m_set->Validate();
    if (problem.isEmpty()) {
        try {
            m_set->SaveBrackets();
            m_saved = true;
            return true;
        } catch (const QmError &e) {
            // A failure while storing arrives as QmError and is offered to the user with the same
            // question as a validation problem.
            problem = e.message();
        }
    }
    const MessageButton answer = prompter().message(MessageKind::Warning,
        messageCaption(MessageKind::Warning),
        QStringLiteral("\r\n年龄段没有保存: %1\r\n\r\n是否放弃所做的修改并退出?\t").arg(problem),
        MessageButton::Yes | MessageButton::No, MessageButton::No);
    // No is the default, so Enter keeps the dialog open; Yes closes it without saving.
    return answer == MessageButton::Yes;
}

void TAgecountFrm::done(int result)
{
    if (!CanClose())
        return;
    TaDlgBase::done(result);
}

void TAgecountFrm::closeEvent(QCloseEvent *event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // done() must not ask a second time.
    m_set->Query()->Cancel();
    // The result is Rejected even when the brackets were saved; callers read Saved() to learn
    // whether anything was stored.
    TaDlgBase::done(QDialog::Rejected);
    event->accept();
}
