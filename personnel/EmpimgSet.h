#pragma once

#include "Picture.h"
#include "RecordSet.h"

#include <QList>
#include <QString>

// One picture attached to an employee: a scanned document or other picture
// with a title. Ext is the extension of the picture's real format (".jpg").
// An employee's list of attachments carries their titles only: Picture stays
// empty until the attachment is opened (TEmpimgSet::ReadPictureOf), so showing
// an employee never reads megabytes of scans.
struct REmpimg
{
    int Id = 0;
    int EmpId = 0;
    QString Ext;
    QString Subject;
    TPicture Picture;
};
using REmpimgs = QList<REmpimg>;

// The attachments of employees (table empimages). Stored pictures are the
// bytes of the file they came from, never re-encoded: a rename changes only
// the title, and an update stores the bytes exactly as given.
class TEmpimgSet : public TQuerySet
{
public:
    // What a picture that cannot be decoded shows in its place.
    static const QString UnknownFormatText;
    // The longest title the connected database's column takes (0: any).
    static int SubjectLength();

    TEmpimgSet();

    // Every column of the employee's attachments, bytes included (reports).
    int Load(int empId);
    // The current row's picture; one that cannot be decoded has no image.
    TPicture ReadPicture() const;

    // The employee's attachments in the order they were added: ids, titles
    // and formats, without the pictures.
    static REmpimgs ReadImages(int empId);
    // The picture of one attachment, decoded, or only its bytes (empty
    // when the row has gone).
    static TPicture ReadPictureOf(int id);
    static QByteArray ReadBytesOf(int id);

    // Why a title cannot be stored; empty when it can.
    static QString CheckSubject(const QString &subject);

    // Store the attachment under a new id (set on success) or replace its
    // title and picture; Ext becomes the picture's real format. A record
    // without an employee, with a title CheckSubject refuses, or with bytes
    // that are not a picture is refused with a QmError. False when the row
    // was not changed (an update of a row that has gone).
    static bool InsertImage(REmpimg &image);
    static bool UpdateImage(REmpimg &image);
    // Only the title; the stored picture is not touched.
    static bool RenameImage(const REmpimg &image);
    static bool DeleteImage(const REmpimg &image);
};
