// What showing an employee's personal history and attachments costs, on a
// generated company with one employee given 20 scanned attachments of about
// 3 MB: the three history lists and the attachment titles against raw
// selects of the same columns, and opening one attachment against reading
// its bytes plus one full decode. See README.md.
#include "BenchFloor.h"
#include "BenchMain.h"
#include "BenchSupport.h"
#include "EmpimgSet.h"
#include "Error.h"
#include "HistorySet.h"
#include "qmImageBox.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <libpq-fe.h>

namespace {

const int Attachments = 20;
const QString Marker = QStringLiteral("bench-3MB-");

// A scanned A4 page at 300 dpi: paper with grain, lines of text and a seal,
// about 3 MB as JPEG.
QByteArray scannedPage(int variant)
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(variant + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const bool textLine = y > 300 && (y / 40) % 2 == 0 && (y % 40) < 22;
        for (int x = 0; x < image.width(); ++x) {
            int grey = 235 + static_cast<int>(random.bounded(20));
            if (textLine && x > 200 && x < 2280 && random.bounded(3) == 0)
                grey = 40 + static_cast<int>(random.bounded(60));
            line[x] = qRgb(grey, grey, std::max(0, grey - 8));
        }
    }
    // The quality that makes the first page about 3 MB serves them all.
    static int quality = 0;
    QByteArray bytes;
    for (int q = quality ? quality : 60; q <= 98; q += 4) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", q);
        if (quality || bytes.size() >= 3 * 1024 * 1024 - 200 * 1024) {
            quality = q;
            break;
        }
    }
    return bytes;
}

// The employee with the most history rows gets the attachments (once: a
// reused database already has them).
int prepareEmployee(TDatabase &db)
{
    TDataSet set;
    const TDBParameters marked{MakeParameter(QStringLiteral("M"), Marker + QLatin1Char('%'))};
    db.Fill(set,
        QStringLiteral("select EmpId, count(*), avg(length(Photo)) from empimages where Subject "
                       "like :M group by EmpId"),
        marked);
    if (!set.IsEmpty() && set.Fields(1)->AsInteger() == Attachments
        && set.Fields(2)->AsFloat() > 2.8 * 1024 * 1024)
        return set.Fields(0)->AsInteger();
    db.Execute(QStringLiteral("delete from empimages where Subject like :M"), marked);
    db.Fill(set,
        QStringLiteral("select top 1 EmpId from relationship group by EmpId order by "
                       "count(*) desc, EmpId"));
    const int empId = set.Fields(0)->AsInteger();
    QElapsedTimer timer;
    timer.start();
    qint64 total = 0;
    for (int i = 0; i < Attachments; ++i) {
        REmpimg image;
        image.EmpId = empId;
        image.Subject = Marker + QString::number(i + 1);
        image.Picture = TPicture::FromData(scannedPage(i));
        total += image.Picture.Data().size();
        if (!TEmpimgSet::InsertImage(image))
            throw QmError(QStringLiteral("could not store an attachment"));
    }
    std::printf("stored %d attachments of %.2f MB on average for employee %d in %.1f s\n",
        Attachments, total / 1048576.0 / Attachments, empId, timer.elapsed() / 1000.0);
    return empId;
}

void run(TDatabase &db, KeyFloor &floor, int repeat)
{
    TheDatabase = &db;
    const int empId = prepareEmployee(db);
    TDataSet ids;
    db.Fill(ids, QStringLiteral("select Id from empimages where EmpId=:E order by Id"),
        {MakeParameter(QStringLiteral("E"), empId)});
    const int firstImage = ids.Fields(0)->AsInteger();

    TRelationshipSet relations;
    TWorkstorySet work;
    TEducationSet education;
    int rows = 0;
    const Times program = measure(repeat, 200, [&] {
        rows = relations.Load(empId) + work.Load(empId) + education.Load(empId);
        rows += static_cast<int>(TEmpimgSet::ReadImages(empId).size());
    });
    const QByteArray lists[]
        = {KeyedSql(db, QStringLiteral("select * from relationship where EmpId=:Key order by Id")),
            KeyedSql(db, QStringLiteral("select * from workstory where EmpId=:Key order by Id")),
            KeyedSql(db, QStringLiteral("select * from education where EmpId=:Key order by Id")),
            KeyedSql(db,
                QStringLiteral(
                    "select Id, EmpId, Subject, Ext from empimages where EmpId=:Key order by Id"))};
    qint64 sum = 0;
    const Times raw = measure(repeat, 200, [&] {
        for (const QByteArray &sql : lists)
            sum += floor.select(sql, empId);
    });
    std::printf("employee %d: %d history rows and attachment titles\n", empId, rows);
    report("history + attachment titles", program, raw, 1.2);

    const QByteArray photoSql
        = KeyedSql(db, QStringLiteral("select Photo from empimages where Id=:Key"));
    QSize size;
    const Times open
        = measure(repeat, 3, [&] { size = TEmpimgSet::ReadPictureOf(firstImage).Image().size(); });
    const Times openRaw = measure(repeat, 3, [&] {
        QImage image;
        image.loadFromData(floor.bytes(photoSql, firstImage), "JPG");
        size = image.size();
    });
    std::printf("attachment %d: %d x %d pixels\n", firstImage, size.width(), size.height());
    report("open one attachment", open, openRaw, 1.5);

    // For comparison: what reading the employee cost when every attachment
    // came with it, decoded; and the thumbnails the page decodes when shown.
    const Times everything = measure(1, 1, [&] {
        TRecordSet all;
        all.Open(QStringLiteral("select Photo from empimages where EmpId=:E"),
            {MakeParameter(QStringLiteral("E"), empId)});
        for (int r = 0; r < all.DataSet()->RecordCount(); ++r) {
            all.DataSet()->SetCurrentRow(r);
            QmPicture::Decode(all.FieldByName(QStringLiteral("Photo"))->AsBytes());
        }
    });
    const Times thumbnails = measure(1, 1, [&] {
        for (int r = 0; r < ids.RecordCount(); ++r) {
            ids.SetCurrentRow(r);
            QmPicture::DecodeScaled(
                TEmpimgSet::ReadBytesOf(ids.Fields(0)->AsInteger()), QSize(240, 200));
        }
    });
    std::printf("%-34s %9.1f ms wall %9.1f ms CPU\n", "every attachment read and decoded",
        everything.wall, everything.cpu);
    std::printf("%-34s %9.1f ms wall %9.1f ms CPU\n", "20 thumbnails (page shown)", thumbnails.wall,
        thumbnails.cpu);
    TheDatabase = nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    // QImage needs no window system, but the image plugins want an application.
    QCoreApplication app(argc, argv);
    BenchOptions defaults;
    defaults.repeat = 5;
    return RunBench(defaults,
        {QStringLiteral("--employees"), QStringLiteral("--repeat"), QStringLiteral("--db"),
            QStringLiteral("--pg")},
        [](BenchEngine &engine, const BenchOptions &options) {
            run(engine.db, *KeyFloorOf(engine), options.repeat);
        });
}
