/*
 * Makes salary windows top-level, freed when closed, and shown maximized in front.
 */
#include "BasicUnit.h"

TBasicFrm::TBasicFrm(QWidget *owner)
    : TaFrm(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void TBasicFrm::ShowChild()
{
    showMaximized();
    raise();
    activateWindow();
}
