/*
 * Reads and writes employees' attachment rows in empimages. Each write goes through prepare, which
 * checks the record and derives Ext from the picture bytes, and then through
 * Conventions::TryStoreRow with the bytes as a separate Photo parameter. imageWrites lists every
 * writable column, while subjectWrites lists only the title and serves renames. Reads either list
 * the rows without Photo or fetch the bytes of one row by its id. Inserts and updates work on a
 * copy, so a refused or failed store leaves the caller's record as it was.
 */
#include "EmpimgSet.h"

#include "ColumnInfo.h"
#include "EntitySet.h"
#include "Error.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Built on first use and shared by inserts, updates and deletes.
const TTableWrites &imageWrites()
{
    static const TTableWrites writes{S("empimages"), S("Id"),
        {S("EmpId"), S("Subject"), S("Ext"), S("Photo")}, S("保存失败, 记录不存在或被删除")};
    return writes;
}

const TTableWrites &subjectWrites()
{
    static const TTableWrites writes{
        S("empimages"), S("Id"), {S("Subject")}, S("保存失败, 记录不存在或被删除")};
    return writes;
}

// Refuses what must never reach the table, and sets Ext from the bytes.
void prepare(REmpimg &image)
{
    if (image.EmpId <= 0)
        throw QmError(S("没有指定图片所属的职员."));
    const QString why = TEmpimgSet::CheckSubject(image.Subject);
    if (!why.isEmpty())
        throw QmError(why);
    const QString ext = image.Picture.Ext();
    if (ext.isEmpty())
        throw QmError(TEmpimgSet::UnknownFormatText);
    if (image.Picture.Data().size() > TPicture::MaxFileSize)
        throw QmError(S("图片有 %1, 不能超过 %2.")
                          .arg(TPicture::SizeText(image.Picture.Data().size()),
                              TPicture::SizeText(TPicture::MaxFileSize)));
    image.Ext = ext;
}

bool store(REmpimg &image)
{
    prepare(image);
    int id = image.Id;
    // The id goes in by reference; InsertImage passes 0, and a new id is written back into the
    // record only when the row was stored.
    const bool stored = Conventions::TryStoreRow(imageWrites(), id,
        {MakeParameter(S("EmpId"), image.EmpId), MakeParameter(S("Subject"), image.Subject),
            MakeParameter(S("Ext"), image.Ext)},
        {TxDBParameter{S("Photo"), image.Picture.Data()}});
    if (stored)
        image.Id = id;
    return stored;
}

} // namespace

int TEmpimgSet::SubjectLength()
{
    return ColumnInfo::Length(S("empimages"), S("Subject"));
}

const QString TEmpimgSet::UnknownFormatText = S("未知的图片格式!");

TEmpimgSet::TEmpimgSet()
{
    AddField(FieldKind::Integer, S("Id"), -1, true, S("Id"));
    AddField(FieldKind::Integer, S("EmpId"), -1, true, S("EmpId"));
    AddField(FieldKind::WideString, S("Ext"), -1, true, S("Ext"));
    AddField(FieldKind::WideString, S("Subject"), -1, true, S("Subject"));
    AddField(FieldKind::Blob, S("Photo"), -1, true, S("Photo"));
}

int TEmpimgSet::Load(int empId)
{
    // Unlike ReadImages, this query includes Photo, so it reads every blob of the employee.
    return Open(S("select * from empimages where EmpId=:EmpId order by Id"),
        {MakeParameter(S("EmpId"), empId)});
}

TPicture TEmpimgSet::ReadPicture() const
{
    // An inactive set or an empty result gives an empty TPicture.
    if (!Active() || Query()->IsEmpty())
        return TPicture();
    return TPicture::FromData(FieldByName(S("Photo"))->AsBytes());
}

REmpimgs TEmpimgSet::ReadImages(int empId)
{
    TRecordSet set;
    // Photo is left out, so listing the attachments reads no picture bytes, and each REmpimg keeps
    // a default Picture.
    set.Open(S("select Id, EmpId, Subject, Ext from empimages where EmpId=:EmpId order by Id"),
        {MakeParameter(S("EmpId"), empId)});
    const TDataSet &rows = *set.DataSet();
    // The field positions are looked up once, before the loop, and the loop reads each row by
    // index.
    const TField *id = rows.FieldByName(S("Id"));
    const TField *emp = rows.FieldByName(S("EmpId"));
    const TField *subject = rows.FieldByName(S("Subject"));
    const TField *ext = rows.FieldByName(S("Ext"));
    REmpimgs images;
    images.reserve(rows.RecordCount());
    for (int row = 0; row < rows.RecordCount(); ++row) {
        REmpimg image;
        image.Id = rows.ValueAt(row, id->Index()).toInt();
        image.EmpId = rows.ValueAt(row, emp->Index()).toInt();
        image.Subject = rows.ValueAt(row, subject->Index()).toString();
        image.Ext = rows.ValueAt(row, ext->Index()).toString();
        images.append(image);
    }
    return images;
}

QByteArray TEmpimgSet::ReadBytesOf(int id)
{
    // Without a connection this throws rather than returning empty bytes.
    if (!TheDatabase)
        throw QmError(S("没有数据库连接"));
    return TheDatabase->ReadBytes(
        S("select Photo from empimages where Id=:Id"), {MakeParameter(S("Id"), id)});
}

TPicture TEmpimgSet::ReadPictureOf(int id)
{
    return TPicture::FromData(ReadBytesOf(id));
}

QString TEmpimgSet::CheckSubject(const QString &subject)
{
    // A blank or whitespace-only title is refused before the column check, and the QmError from
    // ColumnInfo::Check becomes the returned text.
    if (subject.trimmed().isEmpty())
        return S("图片名称不能为空.");
    try {
        ColumnInfo::Check(S("empimages"), S("Subject"), subject);
    } catch (const QmError &e) {
        return e.message();
    }
    return QString();
}

bool TEmpimgSet::InsertImage(REmpimg &image)
{
    REmpimg fresh = image;
    // The Id is forced to 0, so the copy is inserted even when the caller's record already has an
    // id.
    fresh.Id = 0;
    if (!store(fresh))
        return false;
    image = fresh;
    return true;
}

bool TEmpimgSet::UpdateImage(REmpimg &image)
{
    // A record without an id is refused with false, before any check or query.
    if (image.Id <= 0)
        return false;
    REmpimg work = image;
    if (!store(work))
        return false;
    image = work;
    return true;
}

bool TEmpimgSet::RenameImage(const REmpimg &image)
{
    // The title is checked first, so a bad title throws even for a record without an id.
    const QString why = CheckSubject(image.Subject);
    if (!why.isEmpty())
        throw QmError(why);
    if (image.Id <= 0)
        return false;
    int id = image.Id;
    return Conventions::TryStoreRow(
        subjectWrites(), id, {MakeParameter(S("Subject"), image.Subject)});
}

bool TEmpimgSet::DeleteImage(const REmpimg &image)
{
    // A record without an id gives false without touching the table.
    return image.Id > 0 && Conventions::DeleteRowById(imageWrites(), image.Id);
}
