/*
 * Implements the message box, text input and file choosers with Qt widgets, each parented to the
 * active window. message maps the MessageKind to an icon and each requested MessageButton to a
 * button with a matching role, then returns the one that was clicked. The file choosers return an
 * empty string when the user cancels.
 */
#include "WidgetPrompter.h"

#include "ColumnLimit.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    // A kind outside the four listed gets no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleFor(MessageButton button)
{
    switch (button) {
    case MessageButton::Ok:
    case MessageButton::Yes:
    case MessageButton::All:
        return QMessageBox::AcceptRole;
    case MessageButton::Cancel:
    case MessageButton::Abort:
        return QMessageBox::RejectRole;
    case MessageButton::No:
        return QMessageBox::NoRole;
    case MessageButton::Help:
        return QMessageBox::HelpRole;
    // Retry, Ignore and any other button get the action role.
    default:
        return QMessageBox::ActionRole;
    }
}

} // namespace

MessageButton WidgetPrompter::message(MessageKind kind, const QString &caption, const QString &text,
    MessageButtons buttons, MessageButton defaultButton)
{
    QMessageBox box(
        iconFor(kind), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QHash<QAbstractButton *, MessageButton> chosen;
    // Buttons are added to the box in this fixed order, whatever the order of the flags.
    static const MessageButton order[] = {MessageButton::Ok, MessageButton::Yes, MessageButton::No,
        MessageButton::All, MessageButton::Retry, MessageButton::Ignore, MessageButton::Abort,
        MessageButton::Cancel, MessageButton::Help};
    QPushButton *escapeButton = nullptr;
    for (MessageButton b : order) {
        if (!buttons.testFlag(b))
            continue;
        QPushButton *button = box.addButton(messageButtonText(b), roleFor(b));
        chosen.insert(button, b);
        if (b == defaultButton)
            box.setDefaultButton(button);
        // The escape button is the last of Cancel or No that is present, or else Ok. For example,
        // Ok|Cancel escapes to Cancel, Yes|No to No, and Ok alone to Ok.
        if (b == MessageButton::Cancel || b == MessageButton::No
            || (b == MessageButton::Ok && !escapeButton))
            escapeButton = button;
    }
    if (escapeButton)
        box.setEscapeButton(escapeButton);
    box.exec();
    // When the box closes without a button of the map, clickedButton matches none, and
    // defaultButton is returned.
    return chosen.value(box.clickedButton(), defaultButton);
}

bool WidgetPrompter::inputText(
    const QString &caption, const QString &label, QString &value, int maxLength)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextValue(value);
    // The limit never cuts the value given, only what is typed beyond it.
    if (QLineEdit *edit = dialog.findChild<QLineEdit *>())
        LimitLength(edit, maxLength);
    dialog.setOkButtonText(messageButtonText(MessageButton::Ok));
    dialog.setCancelButtonText(messageButtonText(MessageButton::Cancel));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // value changes only on OK.
    value = dialog.textValue();
    return true;
}

QString WidgetFileChooser::openFile(
    const QString &caption, const QString &filter, const QString &start)
{
    // QFileDialog returns an empty string on cancel.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, start, filter);
}

QString WidgetFileChooser::saveFile(const QString &caption, const QString &filter,
    const QString &defaultSuffix, const QString &start)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling, or accepting with no file, gives an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString path = dialog.selectedFiles().first();
    // A name without a suffix gets the default one. For example, "report" with "csv" becomes
    // "report.csv", while "a.txt" stays as it is.
    if (QFileInfo(path).suffix().isEmpty() && !defaultSuffix.isEmpty())
        path += QLatin1Char('.') + defaultSuffix;
    return path;
}

QString WidgetFileChooser::chooseFolder(const QString &caption, const QString &start)
{
    // This also gives an empty string on cancel.
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, start);
}
