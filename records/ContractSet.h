#pragma once

#include "ModuleSet.h"

#include <QString>
#include <QVariant>

// A labour contract of an employee: signed on Signdate, in force from
// Validate, expiring at the start of Invalidate (null: open-ended).
struct RContract
{
    int ContractId = 0;
    int EmpId = 0;
    QString EmpCode;
    QString EmpName;
    QString ContractNo;
    QString ContractName;
    QString ContractType;
    QVariant Signdate;
    QVariant Validate;
    QVariant Invalidate;
    QString Contractmarks;
};

// The contract states of the "到期" criterion, by the shared expiry rule
// (TExpiry): "失效" expired, "有效" in force (open-ended ones too),
// "无固定期限" open-ended, "提醒" expiring within the days of settings key
// 122. Any other word, "不限" included, selects every state.
const QVector<TStateWord> &ContractStates();

// The criteria of the contract list. The type matches exactly, the other
// texts as substrings.
class TContractWhere : public TModuleWhere
{
public:
    TContractWhere();

    TField *ContractNameFld;
    TField *ContractTypeFld;
    TField *Signdate1Fld;
    TField *Signdate2Fld;
    TField *Validate1Fld;
    TField *Validate2Fld;
    TField *Invalidate1Fld;
    TField *Invalidate2Fld;
    TField *ContractmarksFld;
    TField *InvalidHintFld;
};

// The module as data: table, SQL, fields, criteria, texts.
const TModuleSpec<RContract> &ContractModule();

// The distinct contract names and types as the table holds them now.
QStringList ContractNames();
QStringList ContractTypes();

// The contracts as listed, with the employee's personal data and the
// validity period Validays: the days from taking effect to expiry, both
// counted, or empty when either date is missing. Stored row first: a save
// goes into its row of the list and is kept there only when the table took
// it.
class TContractSet : public TModuleSetOf<RContract, ContractModule>
{ };
