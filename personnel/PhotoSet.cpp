/*
 * Opens one employee's row of the photo table (EmpId, Ext and the Photo blob) and hands its bytes
 * over as a TPicture, which is empty when the set is closed or the row is missing.
 */
#include "PhotoSet.h"

TPhotoSet::TPhotoSet()
{
    AddField(FieldKind::Integer, QStringLiteral("EmpId"));
    AddField(FieldKind::WideString, QStringLiteral("Ext"), 10);
    AddField(FieldKind::Blob, QStringLiteral("Photo"));
}

int TPhotoSet::Load(int empId)
{
    return Open(QStringLiteral("select * from photo where EmpId=:EmpId"),
        {MakeParameter(QStringLiteral("EmpId"), empId)});
}

TPicture TPhotoSet::Picture() const
{
    if (!Active() || Query()->IsEmpty())
        return TPicture();
    return TPicture::FromData(FieldByName(QStringLiteral("Photo"))->AsBytes());
}
