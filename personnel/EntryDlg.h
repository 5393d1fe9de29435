#pragma once

#include "aDlg.h"

#include <QVariantList>

class QPushButton;

// A dialog that edits one record: "确定" (Button1) saves and closes with OK,
// "取消" (Button2) closes without saving. Closing any other way (Escape, the
// window's close button) while the entries differ from what was filled in
// asks whether to save them, so typed input is never lost unasked.
class TEntryDlg : public TaDlgBase
{
    Q_OBJECT
public:
    TEntryDlg(QWidget *parent, TFormPosition position, const QString &closeQuestion);

    QPushButton *Button1;
    QPushButton *Button2;

    // "确定": saves; closes with OK when that went through. Errors are
    // shown and keep the dialog open.
    void Button1Click();
    // Escape and the close button.
    void reject() override;

    // Whether the entries differ from what was last filled in or saved.
    bool Changed() const;

protected:
    // Collects, checks and stores the entries; false keeps the dialog open
    // (after telling the user why).
    virtual bool Save() = 0;
    // What the boxes hold, compared to tell whether anything was changed.
    virtual QVariantList Entries() const = 0;
    // Call after filling the boxes.
    void MarkUnchanged();
    // A refused entry: the message, then the focus to control; returns false.
    bool Refuse(const QString &message, QWidget *control);
    // A store that changed nothing: "\r" + text + "\t" in an error box;
    // returns false.
    static bool ShowFailure(const QString &text);

    // A text longer than table.column holds (one stored before, shown whole
    // by SetLimitedText) is refused with a message naming caption, and the
    // focus goes to box: no save ever shortens it unasked.
    bool CheckColumn(QWidget *box, const QString &text, const QString &table, const QString &column,
        const QString &caption);

private:
    QString m_closeQuestion;
    QVariantList m_filled;
};
