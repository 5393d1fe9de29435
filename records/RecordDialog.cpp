/*
 * Runs the one-step edit dialog of a module. The constructor titles the dialog from the module
 * info and rewires "取消". save() checks the save right and turns the subclass's PostEdits result
 * into a yes or no. reject() is the path Esc and the close button take: it asks the module's close
 * question only when EditsPending reports changed input, and a "是" answer closes the dialog only
 * after a successful save.
 */
#include "RecordDialog.h"

#include "Pub.h"
#include "Utils.h"

#include <QFormLayout>
#include <QPushButton>

TRecordDialogFrm::TRecordDialogFrm(const TModuleInfo &info, QWidget *parent)
    : TADlgFrm(parent)
    , m_info(info)
    , m_form(new QFormLayout(ClientArea()))
{
    setObjectName(info.Name + QStringLiteral("EditFrm"));
    setWindowTitle(info.EditCaption);
    // "取消" drops the input on purpose; only Esc and the close button ask.
    CancelBtn1->disconnect(this);
    connect(CancelBtn1, &QPushButton::clicked, this, &TRecordDialogFrm::CancelBtn1Click);
}

void TRecordDialogFrm::AddRow(const QString &caption, QWidget *control)
{
    control->setParent(ClientArea());
    m_form->addRow(caption, control);
}

bool TRecordDialogFrm::Reject(const QString &message, QWidget *control)
{
    return RejectEntry(message, control);
}

bool TRecordDialogFrm::save()
{
    // The right is checked before any entry is collected or validated.
    CheckModuleRight(m_info.SaveRight);
    switch (PostEdits()) {
    // Invalid means Validate has already told the user through Reject, so no second message is
    // shown.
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

void TRecordDialogFrm::OkBtn1Click()
{
    if (save())
        accept();
}

void TRecordDialogFrm::CancelBtn1Click()
{
    // Calls QDialog::reject directly, not this class's override, so no question about changed
    // input is asked.
    QDialog::reject();
}

void TRecordDialogFrm::reject()
{
    if (EditsPending()) {
        const MessageButton answer = prompter().message(MessageKind::Confirmation,
            messageCaption(MessageKind::Confirmation), m_info.CloseQuestion,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel);
        if (answer == MessageButton::Cancel)
            return;
        if (answer == MessageButton::Yes) {
            // A refused or failed save has told the user why; the input stays.
            bool saved = false;
            // The save reports back through the captured flag. Left false, it keeps the dialog
            // open.
            RunUserAction([&] { saved = save(); });
            if (saved)
                accept();
            return;
        }
    }
    // Reached with no pending edits, or after "否".
    QDialog::reject();
}
