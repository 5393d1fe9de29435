/*
 * Implements the page base and the multi-list memo page. TPickTextsFrame keeps one text copy per
 * list in m_lists, and ShowList swaps the chosen copy into Memo1. memoChanged writes the user's
 * edits back into the current copy and marks both the copy and the page as changed.
 */
#include "OptionFrame.h"

#include "ColumnLimit.h"

#include <QPlainTextEdit>

TOptionFrame::TOptionFrame(QWidget *parent)
    : QFrame(parent)
{ }

TPickTextsFrame::TPickTextsFrame(QWidget *parent)
    : TOptionFrame(parent)
    , Memo1(new QPlainTextEdit(this))
{
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setTabChangesFocus(true);
    // Stays read-only until ShowList picks a valid list, so no typing happens without a copy to
    // receive it.
    Memo1->setReadOnly(true);
    LimitToColumn(Memo1, QStringLiteral("options"), QStringLiteral("List"));
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TPickTextsFrame::memoChanged);
}

void TPickTextsFrame::ClearLists()
{
    m_lists.clear();
    ShowList(-1);
}

void TPickTextsFrame::AddList(const QString &text)
{
    m_lists.append({text, false});
}

void TPickTextsFrame::ShowList(int i)
{
    // An out-of-range index, such as 5 with three lists, becomes -1 and empties the memo.
    m_current = (i >= 0 && i < m_lists.size()) ? i : -1;
    // m_filling makes memoChanged ignore the textChanged this fill causes, so showing a list does
    // not mark it changed.
    m_filling = true;
    SetLimitedText(Memo1, m_current >= 0 ? m_lists[m_current].Text : QString());
    m_filling = false;
    Memo1->setReadOnly(m_current < 0);
}

void TPickTextsFrame::memoChanged()
{
    if (m_filling || m_current < 0)
        return;
    TList &list = m_lists[m_current];
    list.Text = Memo1->toPlainText();
    list.Changed = true;
    SetModified(true);
}
