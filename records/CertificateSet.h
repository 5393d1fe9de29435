#pragma once

#include "ModuleSet.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// A certificate or licence an employee holds, valid from ValidateFrom until
// the start of ValidateTo (null: without limit), with the scanned document
// as the bytes of its picture file (empty: none).
struct RCertificate
{
    int Id = 0;
    int EmpId = 0;
    QString EmpCode;
    QString EmpName;
    QString CertCode;
    QString CertName;
    QString CertOrgan;
    QVariant ValidateFrom;
    QVariant ValidateTo;
    QString Notes;
    QByteArray CertImage;
};

// The certificate states of the "有效期" criterion, by the shared expiry rule
// (TExpiry): "有效" valid (those without limit too), "永久有效" without limit,
// "失效" expired, "提醒" expiring within the days of settings key 123. Any
// other word, "不限" included, selects every state.
const QVector<TStateWord> &CertificateStates();

// The criteria of the certificate list. The record and employee ids count
// whenever they are set, so EmpId 0 selects nothing; texts match as
// substrings.
class TCertificateWhere : public TModuleWhere
{
public:
    TCertificateWhere();

    TField *CertCodeFld;
    TField *CertNameFld;
    TField *CertOrganFld;
    TField *ValidateFrom1Fld;
    TField *ValidateForm2Fld;
    TField *ValidateTo1Fld;
    TField *ValidateTo2Fld;
    TField *NotesFld;
    TField *ValidHintFld;
};

// The module as data: table, SQL, fields, criteria, texts.
const TModuleSpec<RCertificate> &CertificateModule();

// The distinct certificate names as the table holds them now.
QStringList CertNames();
// The stored picture of certificate id (empty for none).
QByteArray ReadCertImage(int id);

// The certificates as listed, with the employee's code and name, and
// without their pictures: a picture is read when its certificate is opened
// (ReadCertImage), and stored as it was given, never re-encoded. Stored row
// first.
class TCertificateSet : public TModuleSetOf<RCertificate, CertificateModule>
{ };
