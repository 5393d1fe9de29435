#pragma once

#include "ContractEditor.h"
#include "ContractSet.h"
#include "EmpCertificate.h"
#include "RecordList.h"

// Everything of the list window "合同库": find panel with the contract
// states ("到期"), grid, tool bar and menus. Its edit windows store through
// its set. It runs no query itself: TContractListFrm does.
class TContractList_Frm : public TModuleListFrm<RContract, TContractEditFrm>
{
    Q_OBJECT
public:
    explicit TContractList_Frm(QWidget *parent = nullptr);

    // The criteria record behind the find panel.
    TContractWhere &Where() const override;
};

// The list window "合同库" as it is opened: with every contract, or empty
// until the caller queries (without firstQuery).
class TContractListFrm : public TContractList_Frm
{
    Q_OBJECT
public:
    explicit TContractListFrm(QWidget *parent = nullptr, bool firstQuery = true);
};

// The profile window's page "合同管理": the employee's contracts.
class TEmpContractFra : public TModuleFra<RContract, TContractEditFrm, TContractListFrm>
{
    Q_OBJECT
public:
    explicit TEmpContractFra(QWidget *parent = nullptr);
};
