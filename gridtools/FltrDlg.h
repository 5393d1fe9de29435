#pragma once

#include "aDlg.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TDataSet;

// The filter dialog of a grid's rows: first the text column, then the
// keyword. "确定" filters the data set (in memory, TDataSet::SetFilter) to
// the rows whose column contains the keyword, taken literally; an empty
// keyword shows every row again. Opened modally for one data set, which it
// does not own.
class TFltrDlgFrm : public TaDlgBase
{
    Q_OBJECT
public:
    TFltrDlgFrm(QWidget *parent, TDataSet *set);

    // Page 1: the visible text fields of the set, by caption.
    QStackedWidget *Pages1;
    QListWidget *ListBox1;
    QPushButton *Button1;
    QPushButton *Button2;
    // Page 2: the keyword.
    QLineEdit *Edit1;
    QPushButton *Button3;
    QPushButton *Button4;

    // The field of the chosen item; empty while none is chosen.
    QString ChosenField() const;
    // "下一步": on to the keyword while an item is chosen.
    void Button1Click();
    // "确定": filters the set by the chosen field and the keyword, closes with OK.
    void Button3Click();

private:
    void updateButtons();

    TDataSet *m_set;
};

// The strip a grid shows while its rows are filtered: what the filter is,
// how many rows it shows of how many, and "显示全部" to end it.
class TFilterBar : public QWidget
{
    Q_OBJECT
public:
    explicit TFilterBar(QWidget *parent = nullptr);

    void SetDataSet(TDataSet *set);

    QLabel *lblFilter1;
    QToolButton *btnShowAll1;

private:
    void refresh();

    QPointer<TDataSet> m_set;
};
