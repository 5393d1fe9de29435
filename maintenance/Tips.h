#pragma once

#include "aInfoDlg.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The tips of the day "每日一贴": one tip at a time from the list the window
// is given, starting at a random one; "前一贴" and "后一贴" step through
// the list in order, round the ends. CheckBox1 is the setting that shows
// the window after the login (key 1 of the settings), stored as soon as it
// is clicked. With no tips the buttons are disabled and the memo says so.
class TTipsFrm : public TAInfoDlgFrm
{
    Q_OBJECT
public:
    // The tips shipped beside the program.
    explicit TTipsFrm(QWidget *parent = nullptr);
    TTipsFrm(const QStringList &tips, QWidget *parent = nullptr);

    const QStringList &Tips() const { return m_tips; }
    // The index of the tip shown; -1 with no tips.
    int CurrentTip() const { return m_current; }

    void ShowRandomTip();
    void ShowTip(int index);
    // "前一贴" and "后一贴".
    void Button1Click();
    void Button2Click();

    // The tips file beside the executable.
    static QString TipsFile();
    // The tips of a UTF-8 file, one a line; blank lines and lines starting
    // with "#" are skipped. A missing file gives none.
    static QStringList LoadTips(const QString &path);
    // Shows the window modally.
    static void Execute(QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Image1;
    QPlainTextEdit *Memo1;
    QCheckBox *CheckBox1;
    QPushButton *Button1;
    QPushButton *Button2;

private:
    void checkBox1Click(bool checked);

    QStringList m_tips;
    int m_current = -1;
};

// After the login: the tips window, when the setting asks for it.
void ShowTipsAtStartup(QWidget *parent);
