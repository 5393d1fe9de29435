/*
 * Implements the save-or-close rule of record dialogs. 确定 runs the subclass's Save inside
 * RunUserAction and accepts only when Save returned true, after making the current entries the new
 * baseline. reject compares Entries() with that baseline; when they differ and a close question
 * was given, it asks Yes/No/Cancel. Yes takes the same path as 确定, No closes, and Cancel stays
 * open. Subclasses must call MarkUnchanged after filling their boxes, or the first close asks even
 * when nothing was typed.
 */
#include "EntryDlg.h"

#include "ColumnInfo.h"
#include "Error.h"
#include "Pub.h"
#include "Utils.h"

#include <QHBoxLayout>
#include <QPushButton>

TEntryDlg::TEntryDlg(QWidget *parent, TFormPosition position, const QString &closeQuestion)
    : TaDlgBase(parent, position)
    , Button1(new QPushButton(QStringLiteral("确定"), this))
    , Button2(new QPushButton(QStringLiteral("取消"), this))
    , m_closeQuestion(closeQuestion)
{
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    // The two buttons go just before the help button, so help stays last in the row.
    const int help = ButtonRow()->indexOf(HelpBtn1);
    ButtonRow()->insertWidget(help, Button1);
    ButtonRow()->insertWidget(help + 1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TEntryDlg::Button1Click);
    // "取消" is the user's own choice to drop the entries: no question.
    connect(Button2, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

void TEntryDlg::Button1Click()
{
    bool saved = false;
    // If Save throws, saved is never set, so the dialog stays open with the entries.
    RunUserAction([&] { saved = Save(); });
    if (!saved)
        return;
    // The baseline is reset before accept, so Changed() reports no change afterwards.
    MarkUnchanged();
    accept();
}

void TEntryDlg::reject()
{
    // An empty close question turns the check off, and such dialogs close without asking.
    if (!m_closeQuestion.isEmpty() && Changed()) {
        const MessageButton answer = prompter().message(MessageKind::Confirmation,
            messageCaption(MessageKind::Confirmation), m_closeQuestion,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel);
        if (answer == MessageButton::Cancel)
            return;
        if (answer == MessageButton::Yes) {
            // Yes saves as 确定 would; a refused save leaves the dialog open.
            Button1Click();
            return;
        }
    }
    QDialog::reject();
}

bool TEntryDlg::Changed() const
{
    // QVariantList compares element by element, so a differing box, or a different box count,
    // counts as a change.
    return Entries() != m_filled;
}

void TEntryDlg::MarkUnchanged()
{
    m_filled = Entries();
}

bool TEntryDlg::Refuse(const QString &message, QWidget *control)
{
    ShowInfo(message);
    if (control)
        control->setFocus();
    return false;
}

bool TEntryDlg::CheckColumn(QWidget *box, const QString &text, const QString &table,
    const QString &column, const QString &caption)
{
    try {
        // A text too long for the column arrives as a QmError, whose message becomes the refusal.
        ColumnInfo::Check(table, column, text, caption);
    } catch (const QmError &e) {
        return Refuse(e.message(), box);
    }
    return true;
}

bool TEntryDlg::ShowFailure(const QString &text)
{
    prompter().message(MessageKind::Error, messageCaption(MessageKind::Error),
        QStringLiteral("\r") + text + QStringLiteral("\t"), MessageButton::Ok, MessageButton::Ok);
    return false;
}
