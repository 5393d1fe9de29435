#pragma once

#include "a.h"

// The base of the salary windows: an ordinary top-level window, shown
// maximized, owned by the window that opened it (it goes when its owner goes)
// and freed when closed.
class TBasicFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TBasicFrm(QWidget *owner = nullptr);

    void ShowChild();
};
