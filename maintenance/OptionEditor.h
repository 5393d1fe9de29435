#pragma once

#include "OptionFrame.h"
#include "OptionOpener.h"
#include "aDlg.h"

class QPushButton;
class QTabWidget;

// The option editor "选项": one tab per option page, the pages a caller asked
// for in a fixed order. "确定" saves every changed page in tab order; a page
// that fails is named, brought to the front and the window stays open with
// every page's edits (pages saved before it stay saved). "取消" closes
// without saving; closing the window any other way with changes asks first.
class TOptionEditorFrm : public TaDlgBase
{
    Q_OBJECT
public:
    explicit TOptionEditorFrm(QWidget *parent = nullptr);

    // Puts page behind the pages added before, under a tab captioned
    // caption, and fills it (LoadOptions). The editor owns the page.
    void AddPage(const QString &caption, TOptionFrame *page);
    // Adds the pages whose flag bits (OptionPages) are set.
    void AddPages(int flags);
    int PageCount() const;
    TOptionFrame *Page(int index) const;
    QString PageCaption(int index) const;

    // Saves and closes with OK, or names the failing page and stays open.
    void Button1Click();

    // Checks right 6, then shows the editor with the pages of flags modally;
    // true when it closed with its changes saved.
    static bool EditOptions(int flags, QWidget *parent = nullptr);
    // Makes EditOptions of the shell open this editor.
    static void Install();

    QTabWidget *TabControl1;
    QPushButton *Button1;
    QPushButton *Button2;

public slots:
    void reject() override;

private:
    bool anyModified() const;
    bool m_cancelling = false;
};
