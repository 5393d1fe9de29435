/*
 * Builds the two-panel edit window of an event module and drives its flow. The constructor stacks
 * a read-only panel under a tool bar and an edit panel with "确定" and "取消". Every action, button
 * and shortcut is routed through RunUserAction. The handlers call the pure virtual record layer
 * (StartNew, PostEdits, DropCurrent, ShowNeighbour and the rest) that TModuleEditFrm implements.
 * saveEdits, finishSave and askAboutEdits are shared by "确定", Esc and closeEvent. m_discard lets a
 * deliberate close skip the unsaved-edits question for that one close.
 */
#include "RecordEdit.h"

#include "EmpPick.h"
#include "FieldLabels.h"
#include "Pub.h"
#include "Utils.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Decodes a UTF-8 literal, so the Chinese captions in this file keep their characters.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TRecordEditFrm::TRecordEditFrm(const TModuleInfo &info, QWidget *parent)
    : TWinFrm(parent)
    , m_info(info)
{
    setObjectName(info.Name + QStringLiteral("EditFrm"));
    setWindowTitle(info.EditCaption);
    resize(460, 420);

    Panels = new QStackedWidget(this);
    pnlView1 = new QWidget(Panels);
    pnlView1->setObjectName(QStringLiteral("pnlView1"));
    pnlEdit1 = new QWidget(Panels);
    pnlEdit1->setObjectName(QStringLiteral("pnlEdit1"));
    // pnlView1 is added first, so it is the stack's current widget until BringEditToFront; Viewing
    // compares against it.
    Panels->addWidget(pnlView1);
    Panels->addWidget(pnlEdit1);

    ToolBar1 = new QToolBar(pnlView1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    NewAction1 = addTool("NewAction1", " 新建 ", &TRecordEditFrm::NewAction1Execute);
    EditAction1 = addTool("EditAction1", "修改", &TRecordEditFrm::EditAction1Execute);
    DeleteAction1 = addTool("DeleteAction1", "删除", &TRecordEditFrm::DeleteAction1Execute);
    ToolBar1->addSeparator();
    PriorAction1 = addTool("PriorAction1", "前一个", &TRecordEditFrm::PriorAction1Execute);
    NextAction1 = addTool("NextAction1", "后一个", &TRecordEditFrm::NextAction1Execute);
    RefreshAction1 = addTool("RefreshAction1", "刷新", &TRecordEditFrm::RefreshAction1Execute);
    ToolBar1->addSeparator();
    PrintAction1 = addTool("PrintAction1", "打印", &TRecordEditFrm::PrintAction1Execute);
    // Printing is offered only when the module has a positive record report group.
    PrintAction1->setEnabled(info.RecordReportGroup > 0);
    ExitAction1 = new QAction(S("退出"), this);
    ExitAction1->setObjectName(QStringLiteral("ExitAction1"));
    // "退出" goes through close(), so closeEvent still asks about unsaved edits.
    connect(ExitAction1, &QAction::triggered, this, &QWidget::close);
    ToolBar1->addAction(ExitAction1);
    PriorAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    NextAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    RefreshAction1->setShortcut(QKeySequence(Qt::Key_F5));

    auto *viewFields = new QWidget(pnlView1);
    m_viewForm = new QFormLayout(viewFields);
    auto *viewLayout = new QVBoxLayout(pnlView1);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->addWidget(ToolBar1);
    viewLayout->addWidget(viewFields, 1);

    auto *editFields = new QWidget(pnlEdit1);
    m_editForm = new QFormLayout(editFields);
    OkBtn1 = new QPushButton(S("确定"), pnlEdit1);
    OkBtn1->setObjectName(QStringLiteral("OkBtn1"));
    CancelBtn1 = new QPushButton(S("取消"), pnlEdit1);
    CancelBtn1->setObjectName(QStringLiteral("CancelBtn1"));
    // Neither button becomes an auto default, so a plain Enter in a field presses neither;
    // Ctrl+Enter below confirms.
    for (QPushButton *b : {OkBtn1, CancelBtn1})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn1);
    buttons->addWidget(CancelBtn1);
    auto *editLayout = new QVBoxLayout(pnlEdit1);
    editLayout->addWidget(editFields, 1);
    editLayout->addLayout(buttons);
    connect(
        OkBtn1, &QPushButton::clicked, this, [this] { RunUserAction([this] { OkBtn1Click(); }); });
    connect(CancelBtn1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { CancelBtn1Click(); }); });
    // Ctrl+Enter confirms and Esc cancels while editing.
    auto *confirm = new QAction(pnlEdit1);
    confirm->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // The shortcut fires only while focus is inside pnlEdit1, so it is inactive while the
    // read-only panel is in front.
    confirm->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // click() emits clicked, so Ctrl+Enter takes the same RunUserAction path as pressing the
    // button.
    connect(confirm, &QAction::triggered, OkBtn1, &QPushButton::click);
    pnlEdit1->addAction(confirm);
    auto *cancel = new QAction(pnlEdit1);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Esc goes to EscapePressed rather than CancelBtn1Click, so pending edits are asked about
    // before they are dropped.
    connect(
        cancel, &QAction::triggered, this, [this] { RunUserAction([this] { EscapePressed(); }); });
    pnlEdit1->addAction(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Panels);
}

QAction *TRecordEditFrm::addTool(
    const char *name, const char *caption, void (TRecordEditFrm::*handler)())
{
    auto *action = new QAction(S(caption), this);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this,
        [this, handler] { RunUserAction([this, handler] { (this->*handler)(); }); });
    ToolBar1->addAction(action);
    return action;
}

bool TRecordEditFrm::Viewing() const
{
    return Panels->currentWidget() == pnlView1;
}

QLabel *TRecordEditFrm::captionFor(const TCaption &caption, QWidget *control)
{
    auto *label = new QLabel(caption.Text(), control->parentWidget());
    label->setBuddy(control);
    if (caption.FollowsLabels()) {
        // The labelsChanged connection is made once, with the first following caption; later
        // captions only join the list it walks.
        if (m_followingCaptions.empty())
            connect(&LabelNotifier::instance(), &LabelNotifier::labelsChanged, this, [this] {
                for (const auto &[shown, text] : m_followingCaptions)
                    if (shown)
                        shown->setText(text.Text());
            });
        m_followingCaptions.emplace_back(label, caption);
    }
    return label;
}

QLineEdit *TRecordEditFrm::AddViewLine(const QString &name, const TCaption &caption)
{
    auto *box = new QLineEdit(pnlView1);
    box->setObjectName(name);
    box->setReadOnly(true);
    m_viewForm->addRow(captionFor(caption, box), box);
    return box;
}

QPlainTextEdit *TRecordEditFrm::AddViewMemo(const QString &name, const TCaption &caption)
{
    auto *box = new QPlainTextEdit(pnlView1);
    box->setObjectName(name);
    box->setReadOnly(true);
    m_viewForm->addRow(captionFor(caption, box), box);
    return box;
}

void TRecordEditFrm::AddEditRow(const TCaption &caption, QWidget *control)
{
    // The control is reparented into the edit panel before the form lays it out with its caption.
    control->setParent(pnlEdit1);
    m_editForm->addRow(captionFor(caption, control), control);
}

void TRecordEditFrm::BringViewToFront()
{
    Panels->setCurrentWidget(pnlView1);
}

void TRecordEditFrm::BringEditToFront()
{
    Panels->setCurrentWidget(pnlEdit1);
}

bool TRecordEditFrm::Reject(const QString &message, QWidget *control)
{
    return RejectEntry(message, control);
}

void TRecordEditFrm::NewAction1Execute()
{
    CheckModuleRight(m_info.NewRight);
    if (!PicksEmployee()) {
        StartNew(REmployee());
        return;
    }
    PickEmployee(
        CurrentEmpId(),
        [this](const REmployee &employee) {
            StartNew(employee);
            return true;
        },
        this, this);
}

void TRecordEditFrm::EditAction1Execute()
{
    EditCurrent();
}

void TRecordEditFrm::DeleteAction1Execute()
{
    CheckModuleRight(m_info.DeleteRight);
    // Only Ok goes on; Cancel is the default answer.
    if (prompter().message(MessageKind::Confirmation, messageCaption(MessageKind::Confirmation),
            m_info.DeleteQuestion, MessageButton::Ok | MessageButton::Cancel, MessageButton::Cancel)
        != MessageButton::Ok)
        return;
    if (!DropCurrent()) {
        ShowInfo(m_info.DeleteFailed);
        return;
    }
    // Set before the neighbour is shown or the window closes, so close() below skips the
    // unsaved-edits question. It is cleared again when a neighbour stays on screen.
    m_discard = true;
    // ShowNeighbour(1) is tried first and ShowNeighbour(-1) only when it finds none. The window
    // closes when both fail or the module does not ask for a neighbour.
    if (m_info.NeighbourAfterDelete && (ShowNeighbour(1) || ShowNeighbour(-1))) {
        m_discard = false;
        return;
    }
    close();
}

void TRecordEditFrm::PriorAction1Execute()
{
    ShowNeighbour(-1);
}

void TRecordEditFrm::NextAction1Execute()
{
    ShowNeighbour(1);
}

void TRecordEditFrm::RefreshAction1Execute()
{
    RefreshCurrent();
}

void TRecordEditFrm::PrintAction1Execute()
{
    PrintCurrent();
}

bool TRecordEditFrm::saveEdits()
{
    CheckModuleRight(m_info.SaveRight);
    switch (PostEdits()) {
    // Validate has already told the user why, through Reject.
    case TPostResult::Invalid:
        return false;
    case TPostResult::Failed:
        ShowErrorBox(m_info.SaveFailed);
        return false;
    case TPostResult::Saved:
        break;
    }
    return true;
}

void TRecordEditFrm::OkBtn1Click()
{
    if (saveEdits())
        finishSave();
}

void TRecordEditFrm::finishSave()
{
    // With ViewVisible the saved record is shown read-only; otherwise the window closes without
    // asking, since nothing is pending.
    if (ViewVisible) {
        ViewCurrent();
    } else {
        m_discard = true;
        close();
    }
}

void TRecordEditFrm::CancelBtn1Click()
{
    // Only a stored record (id above zero) can return to the read-only panel. ViewCurrent shows
    // m_record, so the edit panel's values are ignored, and EditsPending is false once the view is
    // in front. A new record, or ViewVisible false, closes the window.
    if (CurrentId() > 0 && ViewVisible) {
        ViewCurrent();
        return;
    }
    // Marks this close as deliberate so closeEvent does not ask about the dropped edits.
    m_discard = true;
    close();
}

void TRecordEditFrm::EscapePressed()
{
    if (EditsPending()) {
        switch (askAboutEdits()) {
        case TEditsAnswer::Keep:
            return;
        case TEditsAnswer::Saved:
            // A save made from the question ends like "确定".
            finishSave();
            return;
        case TEditsAnswer::Drop:
            break;
        }
    }
    // With no pending edits, or after "否", Esc acts exactly like "取消".
    CancelBtn1Click();
}

TRecordEditFrm::TEditsAnswer TRecordEditFrm::askAboutEdits()
{
    const MessageButton answer = prompter().message(MessageKind::Confirmation,
        messageCaption(MessageKind::Confirmation), m_info.CloseQuestion,
        MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel);
    // "否" drops the edits; "取消", the default, or any other answer keeps them.
    if (answer == MessageButton::No)
        return TEditsAnswer::Drop;
    if (answer != MessageButton::Yes)
        return TEditsAnswer::Keep;
    // A refused or failed save has told the user why; the edits stay.
    bool saved = false;
    RunUserAction([&] { saved = saveEdits(); });
    // A refused or failed save maps to Keep, so the caller leaves the edits in place.
    return saved ? TEditsAnswer::Saved : TEditsAnswer::Keep;
}

void TRecordEditFrm::closeEvent(QCloseEvent *event)
{
    // Unsaved edits are not dropped without asking, however the window
    // goes (its owner closing or the program quitting included); "取消" and
    // a finished save or delete close without the question.
    if (!m_discard && EditsPending() && askAboutEdits() == TEditsAnswer::Keep) {
        // Ignoring the event keeps the window open with its edits.
        event->ignore();
        return;
    }
    // Reset on every close that goes ahead, so one deliberate close never exempts a later one.
    m_discard = false;
    TWinFrm::closeEvent(event);
}
