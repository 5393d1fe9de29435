#pragma once

#include "aDlg.h"

// The base of information windows: a Close button (also Escape) and Help.
// Like every dialog they open centred on the window that opened them.
class TAInfoDlgFrm : public TaDlgBase
{
    Q_OBJECT
public:
    explicit TAInfoDlgFrm(QWidget *parent = nullptr);

    QPushButton *CloseBtn1;
};
