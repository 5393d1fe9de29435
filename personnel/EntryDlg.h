#pragma once

#include "aDlg.h"

#include <QVariantList>

class QLineEdit;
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

    // A box of a column that holds length characters takes no more; a longer
    // text stored before (SQLite keeps what PostgreSQL refuses) is shown
    // whole rather than cut, and CheckLength refuses it with a message naming
    // the box's caption, so no save ever shortens it unasked.
    static void ShowLimited(QLineEdit *box, const QString &text, int length);
    bool CheckLength(QLineEdit *box, const QString &caption, int length);

private:
    QString m_closeQuestion;
    QVariantList m_filled;
};
