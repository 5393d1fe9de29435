#pragma once

#include "AgecountSet.h"
#include "aDlg.h"
#include "qmDBGrids.h"

#include <memory>

class QToolBar;
class QToolButton;

// The grid of the age brackets: cells are edited in place; the Id, which
// ties a row to its stored bracket, is shown but never edited.
class TAgecountGrid : public TqmDBGrid
{
    Q_OBJECT
public:
    explicit TAgecountGrid(QWidget *parent = nullptr);
};

// "年龄段设置": the age brackets of table agecount, edited in a grid and
// saved all at once, in one transaction, when the window closes. Invalid
// brackets are refused with the row named; the user may then correct them
// or leave without saving, so the window can always be closed. It owns its
// bracket set. Opened modally from the statistics window (right 6, as it
// changes the brackets for everyone).
class TAgecountFrm : public TaDlgBase
{
    Q_OBJECT
public:
    explicit TAgecountFrm(QWidget *parent = nullptr);
    ~TAgecountFrm() override;

    TAgecountSet &Brackets() const { return *m_set; }
    // Whether the last close stored changes.
    bool Saved() const { return m_saved; }

    QToolBar *ToolBar1;
    QToolButton *ToolButton2;
    QToolButton *ToolButton5;
    QToolButton *ToolButton7;
    TAgecountGrid *Grid1;

    // "  添加  ", "删除", "退出".
    void ToolButton2Click();
    void ToolButton5Click();
    void ToolButton7Click();

    // Saves what changed; true when the window may close.
    bool CanClose();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<TAgecountSet> m_set;
    bool m_saved = false;
};
