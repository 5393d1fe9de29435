#pragma once

#include "CertificateEdit.h"
#include "CertificateSet.h"
#include "EmpCertificate.h"
#include "RecordList.h"

// Everything of the list window "证照库": find panel with the certificate
// states ("有效期"), grid, tool bar and menus; 新建 and 修改 open the dialog
// "证照" on its set. It runs no query itself: TCertificateListFrm does.
class TCertificateList_Frm : public TModuleListFrm<RCertificate, TCertificateEditFrm>
{
    Q_OBJECT
public:
    explicit TCertificateList_Frm(QWidget *parent = nullptr);

    // The criteria record behind the find panel.
    TCertificateWhere &Where() const override;
};

// The list window "证照库" as it is opened: with every certificate, or empty
// until the caller queries (without firstQuery).
class TCertificateListFrm : public TCertificateList_Frm
{
    Q_OBJECT
public:
    explicit TCertificateListFrm(QWidget *parent = nullptr, bool firstQuery = true);
};

// The profile window's page "证照资料": the employee's certificates.
class TEmpCertificateFra : public TModuleFra<RCertificate, TCertificateEditFrm, TCertificateListFrm>
{
    Q_OBJECT
public:
    explicit TEmpCertificateFra(QWidget *parent = nullptr);
};
