/*
 * Wires the contract module into the shared list window and profile page. The list subclass adds
 * the window title and, on request, the first query.
 */
#include "ContractList.h"

#include "Pub.h"

TContractList_Frm::TContractList_Frm(QWidget *parent)
    : TModuleListFrm<RContract, TContractEditFrm>(ContractModule(), parent, false)
{ }

TContractWhere &TContractList_Frm::Where() const
{
    // The cast holds because ContractModule's MakeWhere creates a TContractWhere.
    return static_cast<TContractWhere &>(Criteria());
}

TContractListFrm::TContractListFrm(QWidget *parent, bool firstQuery)
    : TContractList_Frm(parent)
{
    setWindowTitle(ContractModule().ListCaption);
    if (firstQuery)
        RunUserAction([this] { LoadRows(); });
}

TEmpContractFra::TEmpContractFra(QWidget *parent)
    : TModuleFra<RContract, TContractEditFrm, TContractListFrm>(ContractModule(), parent)
{ }
