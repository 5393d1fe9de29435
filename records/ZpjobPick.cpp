/*
 * A modal picker of recruitment positions, built on the Zpjob module spec.
 */
#include "ZpjobPick.h"

TZpjobPickFrm::TZpjobPickFrm(QWidget *parent)
    : TModulePickFrm<RZpjob, TZpjobSet>(ZpjobModule(), QStringLiteral("ZpjobPickFrm"),
        QStringLiteral("招聘项目"), ZpjobModule().ListTag, parent)
{ }

bool PickZpjob(RZpjob *picked, QWidget *parent)
{
    TZpjobPickFrm picker(parent);
    // The hook copies the position out and returns true to close; on cancel *picked is left as it
    // was.
    picker.SetPickHook([picked](const RZpjob &position) {
        *picked = position;
        return true;
    });
    return RunModal(picker) == QDialog::Accepted;
}
