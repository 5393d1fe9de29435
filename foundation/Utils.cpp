/*
 * Routes every message box, question and file choice of the program through one replaceable global
 * Prompter and one FileChooser. Until setPrompter or setFileChooser installs others, built-in
 * defaults write messages to standard error and cancel every choice. The caption and button texts,
 * the info box, the delete questions and the yes/no question all call prompter(), so an installed
 * prompter changes them all at once. Scramble is a separate reversible XOR transform of
 * configuration bytes.
 */
#include "Utils.h"

#include <cstdio>

namespace {

// Prints "[caption] text" and answers with the default button, so code without a window carries on
// as if the user took the default; every text request counts as cancelled.
class StderrPrompter : public Prompter
{
public:
    MessageButton message(MessageKind, const QString &caption, const QString &text, MessageButtons,
        MessageButton defaultButton) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(caption), qPrintable(text.trimmed()));
        return defaultButton;
    }
    bool inputText(const QString &, const QString &, QString &, int) override { return false; }
};

// prompter() checks installed on every call, so a newly installed prompter serves the very next
// box.
StderrPrompter defaultPrompter;
Prompter *installed = nullptr;

class CancellingChooser : public FileChooser
{
public:
    // An empty path is what callers read as a cancelled choice.
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
};

CancellingChooser defaultChooser;
FileChooser *installedChooser = nullptr;

// Ok is the default button, so the stderr prompter answers true to every delete question.
bool askDeleteWith(const QString &text)
{
    return prompter().message(MessageKind::Warning, messageCaption(MessageKind::Warning), text,
               MessageButton::Ok | MessageButton::Cancel, MessageButton::Ok)
        == MessageButton::Ok;
}

} // namespace

Prompter &prompter()
{
    return installed ? *installed : static_cast<Prompter &>(defaultPrompter);
}

Prompter *setPrompter(Prompter *p)
{
    // The previous prompter is returned so a caller, such as a test, can put it back; neither one
    // is owned.
    Prompter *previous = installed;
    installed = p;
    return previous;
}

FileChooser &fileChooser()
{
    return installedChooser ? *installedChooser : static_cast<FileChooser &>(defaultChooser);
}

FileChooser *setFileChooser(FileChooser *c)
{
    FileChooser *previous = installedChooser;
    installedChooser = c;
    return previous;
}

QString messageCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("信息");
    case MessageKind::Warning:
        return QStringLiteral("警告");
    case MessageKind::Error:
        return QStringLiteral("错误");
    case MessageKind::Confirmation:
        return QStringLiteral("确认");
    }
    // Reached only for a value outside the enum; the caption is then empty.
    return QString();
}

QString messageButtonText(MessageButton button)
{
    switch (button) {
    case MessageButton::Ok:
        return QStringLiteral("确定");
    case MessageButton::Cancel:
        return QStringLiteral("取消");
    case MessageButton::Yes:
        return QStringLiteral("是(&Y)");
    case MessageButton::No:
        return QStringLiteral("否(&N)");
    case MessageButton::Help:
        return QStringLiteral("帮助(&H)");
    case MessageButton::Abort:
        return QStringLiteral("中止(&A)");
    case MessageButton::Retry:
        return QStringLiteral("重试(&R)");
    case MessageButton::Ignore:
        return QStringLiteral("忽略(&I)");
    case MessageButton::All:
        return QStringLiteral("全部(&A)");
    case MessageButton::None:
        // None, and any combination of flags, has no text and gets an empty string.
        break;
    }
    return QString();
}

void ShowInfo(const QString &text)
{
    prompter().message(MessageKind::Information, messageCaption(MessageKind::Information),
        QStringLiteral("\r\n") + text + QStringLiteral("\t"), MessageButton::Ok, MessageButton::Ok);
}

bool ConfirmDelete(const QString &name)
{
    // An empty name is replaced by a fixed phrase for the current record.
    const QString what = name.isEmpty() ? QStringLiteral("当前记录") : name;
    return askDeleteWith(QStringLiteral("\r您确定要删除 %1 吗?\t\t").arg(what));
}

bool AskDelete(const QString &name)
{
    return askDeleteWith(QStringLiteral("\r您确定要删除 %1 吗?\t").arg(name));
}

bool AskYesNo(const QString &text)
{
    // No is the default, so without an installed prompter the answer is false.
    return prompter().message(MessageKind::Confirmation, messageCaption(MessageKind::Confirmation),
               text, MessageButton::Yes | MessageButton::No, MessageButton::No)
        == MessageButton::Yes;
}

QByteArray Scramble(const QByteArray &text)
{
    static const char key[] = "quorvistab";
    QByteArray result = text;
    // Position i counts from 1, and i % 10 stays within the ten key characters; for example byte
    // 10 uses key[0]. Each byte is XORed with its key character mod 10, so applying Scramble twice
    // restores the input.
    for (int i = 1; i <= result.size(); ++i) {
        const auto keyChar = static_cast<unsigned char>(key[i % 10]);
        result[i - 1]
            = static_cast<char>(static_cast<unsigned char>(result[i - 1]) ^ (keyChar % 10));
    }
    return result;
}
