// Photos and scanned attachments for part of the people. The pictures are
// drawn pixel by pixel (no fonts, no painter, so they come out the same on
// every machine) from a small pool of variants made once per run; which
// variant a person gets comes from the table's stream.
#include "DataGeneratorPrivate.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

using namespace DataGen;

namespace {

QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        // Without the JPEG plugin the pictures are PNGs: still pictures.
        bytes.clear();
        buffer.seek(0);
        QImageWriter png(&buffer, "png");
        png.write(image);
    }
    return bytes;
}

bool inEllipse(int x, int y, double cx, double cy, double rx, double ry)
{
    const double dx = (x - cx) / rx;
    const double dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

QRgb mix(QRgb a, QRgb b, int percent)
{
    auto channel = [&](int shift) {
        const int ca = (a >> shift) & 0xff;
        const int cb = (b >> shift) & 0xff;
        return ((ca * (100 - percent) + cb * percent) / 100) << shift;
    };
    return 0xff000000u | channel(16) | channel(8) | channel(0);
}

// A head-and-shoulders ID photo on the blue, white or red background such
// photos have.
QImage drawPhoto(int variant, bool male)
{
    static const QRgb backgrounds[] = {0xff438edb, 0xffffffff, 0xffd8262c};
    static const QRgb skins[] = {0xfff1c9a5, 0xffe0ac83, 0xffc68b63, 0xfff5d5b8};
    static const QRgb hairs[] = {0xff1d1a17, 0xff2e2520, 0xff3b2f28, 0xff151515};
    static const QRgb clothes[] = {0xff202a44, 0xff2b2b2b, 0xff4a4f57, 0xff1e3b2e, 0xff5a2630};
    const QRgb background = backgrounds[variant % 3];
    const QRgb skin = skins[(variant / 3) % 4];
    const QRgb hair = hairs[(variant / 2) % 4];
    const QRgb cloth = clothes[variant % 5];
    const int w = 72;
    const int h = 96;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgb c = mix(background, 0xffffffff, y * 15 / h);
            if (inEllipse(x, y, w / 2.0, h + 10.0, w * 0.62, 34))
                c = cloth;
            else if (inEllipse(x, y, w / 2.0, 66, 8, 14))
                c = mix(skin, 0xff000000, 8);
            const bool longHair = !male && y > 30 && y < 78 && inEllipse(x, y, w / 2.0, 46, 22, 32);
            if (longHair)
                c = hair;
            if (inEllipse(x, y, w / 2.0, 40, 15.5, 20))
                c = skin;
            if (inEllipse(x, y, w / 2.0, 30, 17, male ? 12 : 14) && y < (male ? 30 : 33))
                c = hair;
            if ((inEllipse(x, y, w / 2.0 - 6, 40, 1.8, 1.4)
                    || inEllipse(x, y, w / 2.0 + 6, 40, 1.8, 1.4)))
                c = 0xff202020;
            if (y == 51 && x > w / 2 - 4 && x < w / 2 + 4)
                c = mix(skin, 0xffa03030, 40);
            line[x] = c;
        }
    }
    return image;
}

// A scanned page: paper, a frame, a title bar, lines of "text" and a red
// seal. Even variants are PNG (a clean scan), odd ones JPEG (a photographed one).
QImage drawDocument(int variant)
{
    const int w = 220 + (variant % 3) * 20;
    const int h = 150 + (variant % 2) * 30;
    const QRgb paper = variant % 2 ? 0xfffaf6ea : 0xffffffff;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(paper);
    auto set = [&](int x, int y, QRgb c) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = c;
    };
    for (int x = 6; x < w - 6; ++x) {
        set(x, 6, 0xff8a6d3b);
        set(x, h - 7, 0xff8a6d3b);
    }
    for (int y = 6; y < h - 6; ++y) {
        set(6, y, 0xff8a6d3b);
        set(w - 7, y, 0xff8a6d3b);
    }
    for (int y = 16; y < 24; ++y)
        for (int x = w / 2 - 40; x < w / 2 + 40; ++x)
            set(x, y, 0xff303030);
    // Text lines of lengths that differ per line and variant.
    for (int line = 0; line < (h - 50) / 12; ++line) {
        const int length = (w - 40) * (55 + (line * 37 + variant * 11) % 45) / 100;
        for (int y = 34 + line * 12; y < 38 + line * 12; ++y)
            for (int x = 20; x < 20 + length; ++x)
                set(x, y, 0xff9a9a9a);
    }
    const double cx = w - 50;
    const double cy = h - 42;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inEllipse(x, y, cx, cy, 24, 24) && !inEllipse(x, y, cx, cy, 21, 21))
                set(x, y, 0xffd02020);
    return image;
}

// Bytes name their own format; the extension stored beside them follows.
QString extOf(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG") ? QStringLiteral(".png") : QStringLiteral(".jpg");
}

} // namespace

const QByteArray &DataGenerator::Private::pooledPicture(bool photo, int variant, bool male)
{
    const int key = photo ? variant * 2 + (male ? 1 : 0) : -1 - variant;
    auto it = picturePool.find(key);
    if (it == picturePool.end()) {
        const QByteArray bytes = photo ? encode(drawPhoto(variant, male), "jpg", 85)
            : variant % 2              ? encode(drawDocument(variant), "jpg", 80)
                                       : encode(drawDocument(variant), "png", -1);
        it = picturePool.insert(key, bytes);
    }
    return *it;
}

void DataGenerator::Private::writePhoto(const Person &p)
{
    Random &r = stream(QStringLiteral("photo"));
    // Most of those who joined in recent years handed in a photo.
    const bool recent = p.joined().date.daysTo(today()) < 5 * 365;
    if (!r.chance(recent ? 0.6 : 0.25))
        return;
    const QByteArray &bytes = pooledPicture(true, r.below(PhotoVariants), p.male);
    RowWriter &w = writer(QStringLiteral("photo"));
    w << p.id << extOf(bytes) << bytes;
    w.write();
}

void DataGenerator::Private::writeAttachments(const Person &p)
{
    Random &r = stream(QStringLiteral("empimages"));
    if (!r.chance(0.06))
        return;
    static const char *const subjects[] = {"身份证复印件", "毕业证书", "学位证书", "体检报告",
        "职称证书", "户口本复印件", "劳动合同扫描件", "离职证明"};
    const int count = r.between(1, 3);
    const int first = r.below(8);
    RowWriter &w = writer(QStringLiteral("empimages"));
    for (int i = 0; i < count; ++i) {
        const QByteArray &bytes = pooledPicture(false, r.below(DocumentVariants), false);
        w << nextId(QStringLiteral("empimages"), QStringLiteral("Id")) << p.id
          << u(subjects[(first + i) % 8]) << extOf(bytes) << bytes;
        w.write();
    }
}
