#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// A picture as the program keeps it: the encoded bytes exactly as they came
// from a file or the database, and the image decoded from them. The format is
// told by the bytes themselves, never by a stored extension, so a PNG saved
// as ".jpg" still shows. Bytes that decode to nothing give a picture without
// an image, never an error. The bytes are never re-encoded on their way
// through the program: what was loaded is what is stored and written out.
class TPicture
{
public:
    // The largest picture file the program takes.
    static constexpr qint64 MaxFileSize = 20 * 1024 * 1024;

    TPicture() = default;
    static TPicture FromData(const QByteArray &data);
    // Encodes as JPEG, or as PNG when the image has transparency.
    static TPicture FromImage(const QImage &image);
    // Reads a picture file. False with *error set (a finished Chinese
    // message) for a missing or unreadable file, one over MaxFileSize, and
    // one that is not a JPEG, PNG, BMP, GIF or icon that decodes.
    static bool FromFile(const QString &path, TPicture *picture, QString *error);

    bool IsEmpty() const { return m_data.isEmpty(); }
    bool HasImage() const { return !Image().isNull(); }
    // Decoded when first asked for: a picture that is only shown small
    // (Fitted) is never decoded whole.
    const QImage &Image() const;
    // The image scaled to fit bound, keeping its proportions; null when the
    // bytes decode to nothing.
    QImage Fitted(const QSize &bound) const;
    const QByteArray &Data() const { return m_data; }
    // The extension the bytes call for: ".jpg", ".png", ".bmp", ".gif",
    // ".ico", or empty when they are none of these.
    QString Ext() const { return FormatExt(m_data); }

    // Writes the bytes unchanged to path; false with *error set when that fails.
    bool SaveToFile(const QString &path, QString *error) const;

    static QString FormatExt(const QByteArray &data);
    // path with the extension ext (".jpg") unless it already ends in it or
    // in a spelling of the same format (".JPEG" for ".jpg"); another picture
    // extension is replaced, anything else kept and ext appended.
    static QString WithExt(const QString &path, const QString &ext);
    // The file dialog filters of the picture files the program reads.
    static QString FileFilters();
    // "3.4 MB", "820 KB": a file size as people read it.
    static QString SizeText(qint64 bytes);

private:
    QByteArray m_data;
    mutable QImage m_image;
    mutable bool m_decoded = true;
};
