#pragma once

#include "Utils.h"

// The prompter of the running program: real modal message boxes with the
// program's Chinese captions and buttons, parented to the active window.
class WidgetPrompter : public Prompter
{
public:
    MessageButton message(MessageKind kind, const QString &caption, const QString &text,
        MessageButtons buttons, MessageButton defaultButton) override;
    bool inputText(
        const QString &caption, const QString &label, QString &value, int maxLength) override;
};

// The file chooser of the running program: Qt's file dialogs, parented to the
// active window.
class WidgetFileChooser : public FileChooser
{
public:
    QString openFile(const QString &caption, const QString &filter, const QString &start) override;
    QString saveFile(const QString &caption, const QString &filter, const QString &defaultSuffix,
        const QString &start) override;
    QString chooseFolder(const QString &caption, const QString &start) override;
};
