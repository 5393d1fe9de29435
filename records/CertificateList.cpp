/*
 * Wires the certificate module into the shared list window and profile page. Where() may downcast
 * because the module's MakeWhere creates a TCertificateWhere. TCertificateListFrm sets the title
 * and runs the first query when asked.
 */
#include "CertificateList.h"

#include "Pub.h"

TCertificateList_Frm::TCertificateList_Frm(QWidget *parent)
    : TModuleListFrm<RCertificate, TCertificateEditFrm>(CertificateModule(), parent, false)
{ }

TCertificateWhere &TCertificateList_Frm::Where() const
{
    return static_cast<TCertificateWhere &>(Criteria());
}

TCertificateListFrm::TCertificateListFrm(QWidget *parent, bool firstQuery)
    : TCertificateList_Frm(parent)
{
    setWindowTitle(CertificateModule().ListCaption);
    if (firstQuery)
        RunUserAction([this] { LoadRows(); });
}

TEmpCertificateFra::TEmpCertificateFra(QWidget *parent)
    : TModuleFra<RCertificate, TCertificateEditFrm, TCertificateListFrm>(
        CertificateModule(), parent)
{ }
