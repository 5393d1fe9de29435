/*
 * Keeps a picture as the bytes of its file and decodes them into a QImage lazily, on the first
 * call to Image, caching the result. The file side checks size and format before a picture is
 * accepted, writes the bytes back unchanged, and names files after the format the bytes really
 * have, using the extension spellings table.
 */
#include "Picture.h"

#include "qmImageBox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The extensions by which people name each format, the first the usual one.
const QStringList &spellings(const QString &ext)
{
    // WithExt uses these groups, so ".jpeg" is kept as-is when the format's extension is ".jpg".
    static const QList<QStringList> formats
        = {{".jpg", ".jpeg", ".jpe", ".jfif"}, {".png"}, {".bmp", ".dib"}, {".gif"}, {".ico"}};
    static const QStringList none;
    for (const QStringList &names : formats)
        if (names.contains(ext, Qt::CaseInsensitive))
            return names;
    return none;
}

} // namespace

TPicture TPicture::FromData(const QByteArray &data)
{
    TPicture picture;
    picture.m_data = data;
    // Empty data counts as decoded already, so Image returns a null image without calling the
    // decoder.
    picture.m_decoded = data.isEmpty();
    return picture;
}

const QImage &TPicture::Image() const
{
    if (!m_decoded) {
        m_image = QmPicture::Decode(m_data);
        m_decoded = true;
    }
    return m_image;
}

QImage TPicture::Fitted(const QSize &bound) const
{
    // The decoder scales a large picture down while it reads, much cheaper
    // than reading it whole and scaling that.
    QImage image = m_decoded ? m_image : QmPicture::DecodeScaled(m_data, bound);
    if (image.isNull() || !bound.isValid())
        return image;
    // A 1000x500 image in a 200x200 bound becomes 200x100.
    const QSize fitted = image.size().scaled(bound, Qt::KeepAspectRatio);
    return fitted == image.size()
        ? image
        : image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TPicture TPicture::FromImage(const QImage &image)
{
    TPicture picture;
    if (image.isNull())
        return picture;
    QBuffer buffer(&picture.m_data);
    buffer.open(QIODevice::WriteOnly);
    // Pictures with an alpha channel go to PNG, the rest to JPG at quality 90.
    image.save(&buffer, image.hasAlphaChannel() ? "PNG" : "JPG", 90);
    picture.m_image = image;
    return picture;
}

bool TPicture::FromFile(const QString &path, TPicture *picture, QString *error)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.isFile()) {
        *error = QStringLiteral("文件 %1 不存在.").arg(name);
        return false;
    }
    // Checked before reading, so a huge file is never loaded only to be refused.
    if (info.size() > MaxFileSize) {
        *error = QStringLiteral("文件 %1 有 %2, 图片不能超过 %3.")
                     .arg(name, SizeText(info.size()), SizeText(MaxFileSize));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件 %1:\r\n%2").arg(name, file.errorString());
        return false;
    }
    TPicture loaded = FromData(file.readAll());
    if (!loaded.HasImage()) {
        *error = QStringLiteral("文件 %1 不是可以识别的图片.\r\n可以载入的图片格式有 JPEG, PNG, "
                                "BMP, GIF 和 ICO.")
                     .arg(name);
        return false;
    }
    *picture = loaded;
    return true;
}

bool TPicture::SaveToFile(const QString &path, QString *error) const
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was.
    if (file.open(QIODevice::WriteOnly) && file.write(m_data) == m_data.size() && file.commit())
        return true;
    *error = QStringLiteral("无法写入文件 %1:\r\n%2").arg(path, file.errorString());
    return false;
}

QString TPicture::FormatExt(const QByteArray &data)
{
    const QString format = QmPicture::Format(data);
    return format.isEmpty() ? QString() : QLatin1Char('.') + format;
}

QString TPicture::WithExt(const QString &path, const QString &ext)
{
    if (ext.isEmpty())
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QStringList &same = spellings(ext);
    // With ext ".jpg", "a.JPEG" stays as it is, "a.png" becomes "a.jpg" because its suffix names
    // another known format, and "a.txt" becomes "a.txt.jpg".
    if (same.contains(suffix, Qt::CaseInsensitive) || suffix.compare(ext, Qt::CaseInsensitive) == 0)
        return path;
    if (!suffix.isEmpty() && !spellings(suffix).isEmpty())
        return path.left(path.size() - suffix.size()) + ext;
    return path + ext;
}

QString TPicture::FileFilters()
{
    // Both letter cases: the file dialogs match names case-sensitively here,
    // and scanners often write "SCAN0001.JPG".
    return QStringLiteral(
        "图片文件 (*.jpg *.jpeg *.png *.bmp *.gif *.ico *.JPG *.JPEG *.PNG "
        "*.BMP *.GIF *.ICO);;JPEG 图片 (*.jpg *.jpeg *.JPG *.JPEG);;所有文件 (*)");
}

QString TPicture::SizeText(qint64 bytes)
{
    // 1572864 bytes gives "1.5 MB"; kilobytes round up, so 1536 gives "2 KB"; 1000 gives "1000
    // 字节".
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(QString::number(bytes / (1024.0 * 1024.0), 'f', 1));
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 字节").arg(bytes);
}
