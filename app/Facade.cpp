/*
 * The constructor registers the instance as TheFacade; every operation except BackupOnExit checks
 * the operator's right before opening its window.
 */
#include "Facade.h"

#include "BackupFrm.h"
#include "ClearData.h"
#include "Operator.h"
#include "qmProj.h"

TmallX *TheFacade = nullptr;

TmallX::TmallX(QObject *parent)
    : QObject(parent)
{
    TheFacade = this;
}

TmallX::~TmallX()
{
    // Cleared only while it still points here, so a newer instance stays registered.
    if (TheFacade == this)
        TheFacade = nullptr;
}

void TmallX::BackupOnExit()
{
    AutoBackupAtExit();
}

void TmallX::BackupRestore()
{
    TheOperator->CheckRight(10005);
    EditBackupSettings();
}

void TmallX::ClearData()
{
    TheOperator->CheckRight(0);
    ::ClearData();
}

void TmallX::EditCompanyInfo()
{
    TheOperator->CheckRight(10000);
    TheCompany->Edit(false);
}
