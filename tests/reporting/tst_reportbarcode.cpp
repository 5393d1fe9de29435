// Barcodes read back the way a scanner reads them: exported pictures and PDF
// pages decoded with zbarimg, the PDF checked to hold them as drawings, and
// the formats without drawings checked to carry them sensibly.
#include "ReportExport.h"
#include "ReportFixtures.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "XlsxReader.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportFixtures;

namespace {

ReportObject barcode(BarcodeKind kind, double x, double w, double h)
{
    // The text is a field reference, so each master row encodes its own d0.Code. The 8-point font
    // sizes the code printed with the symbol. y is left at its default.
    ReportObject o;
    o.type = ObjectType::Barcode;
    o.barcode = kind;
    o.text = QStringLiteral("[d0.Code]");
    o.x = x;
    o.w = w;
    o.h = h;
    o.font.size = 8;
    return o;
}

// One master row per value of d0.Code; each prints its code beside the
// objects given.
ReportTemplate codesTemplate(const QVector<ReportObject> &objects, double height)
{
    // Bands are added header first, then master. The caption is a copy of the code object, so it
    // shares x = 0 and w = 30 with the code column.
    ReportTemplate t;
    t.name = QStringLiteral("条码测试");
    ReportBand master;
    master.dataSet = QStringLiteral("d0");
    master.height = height;
    ReportObject code;
    code.x = 0;
    code.w = 30;
    code.text = QStringLiteral("[d0.Code]");
    master.objects << code << objects;
    ReportBand header;
    header.type = BandType::ColumnHeader;
    header.height = 7;
    ReportObject caption = code;
    caption.text = QStringLiteral("档案号");
    header.objects << caption;
    t.bands << header << master;
    return t;
}

struct Prepared
{
    // Members are destroyed in reverse order: renderer, then data, then set. data holds the raw
    // set.get() pointer, so the set must outlive both, and this declaration order must be kept.
    std::unique_ptr<TDataSet> set;
    ReportData data;
    std::unique_ptr<ReportRenderer> renderer;

    Prepared(const ReportTemplate &t, const QStringList &codes)
    {
        // Each code becomes a one-value row for the single Code column, so d0 has exactly one row
        // per code given.
        QList<QVariantList> rows;
        for (const QString &code : codes)
            rows << QVariantList{code};
        set = makeSet(
            {{QStringLiteral("Code"), FieldKind::WideString, QStringLiteral("档案号")}}, rows);
        data.addDataSet(QStringLiteral("d0"), set.get());
        renderer = std::make_unique<ReportRenderer>(t, data);
    }
};

} // namespace

// Registers BarcodeKind with the meta-type system so it can be a QTest data column and be fetched
// by QFETCH.
Q_DECLARE_METATYPE(BarcodeKind)

class tst_ReportBarcode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Applies the templates' default font family to the whole application.
        QApplication::setFont(QFont(ReportTemplate::DefaultFontFamily));
        // Every file the tests write goes into this temporary directory, which is removed together
        // with its contents when the test object is destroyed.
        QVERIFY(m_dir.isValid());
    }

    void exportedPicturesScan_data()
    {
        QTest::addColumn<BarcodeKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("scanned");
        const BarcodeKind code128 = BarcodeKind::Code128;
        const BarcodeKind qr = BarcodeKind::Qr;
        QTest::newRow("code 128 archive number")
            << code128 << "A0001" << QStringList{QStringLiteral("CODE-128:A0001")};
        QTest::newRow("code 128 all digits, packed in pairs")
            << code128 << "20240131000123"
            << QStringList{QStringLiteral("CODE-128:20240131000123")};
        QTest::newRow("code 128 odd digit run before letters")
            << code128 << "12345AB" << QStringList{QStringLiteral("CODE-128:12345AB")};
        QTest::newRow("code 128 digits inside letters, lower case")
            << code128 << "hr-2024/000123x"
            << QStringList{QStringLiteral("CODE-128:hr-2024/000123x")};
        QTest::newRow("code 128 control character")
            << code128 << QStringLiteral("AB\tcd")
            << QStringList{QStringLiteral("CODE-128:AB\tcd")};
        QTest::newRow("qr archive number")
            << qr << "A0001" << QStringList{QStringLiteral("QR-Code:A0001")};
        QTest::newRow("qr chinese text")
            << qr << QStringLiteral("澄岚测试有限公司 王晓明 A0001")
            << QStringList{QStringLiteral("QR-Code:澄岚测试有限公司 王晓明 A0001")};
        // An empty expected list means zbarimg finds nothing and exits with 4. runTool accepts
        // that code, so the test also checks that *error stays empty.
        QTest::newRow("code 128 cannot hold chinese: text only")
            << code128 << QStringLiteral("王晓明") << QStringList{};
        QTest::newRow("empty value prints nothing") << code128 << QString() << QStringList{};
    }

    void exportedPicturesScan()
    {
        QFETCH(BarcodeKind, kind);
        QFETCH(QString, value);
        QFETCH(QStringList, scanned);
        // QR symbols get a 30 x 30 square and Code 128 a 60 x 15 strip. The master band height of
        // 34 fits the taller QR symbol.
        const bool square = kind == BarcodeKind::Qr;
        Prepared p(
            codesTemplate({barcode(kind, 40, square ? 30 : 60, square ? 30 : 15)}, 34), {value});
        // Each data tag becomes a file name by replacing runs of non-word characters with '_'. For
        // example, "code 128 archive number" becomes "code_128_archive_number.png".
        const QString path = m_dir.filePath(
            QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_")
            + ".png");
        QStringList written;
        QString error;
        QVERIFY2(ReportExport::WriteImages(
                     *p.renderer, path, ReportExport::Format::Png, 200, &written, &error),
            qPrintable(error));
        const QStringList found = barcodesIn(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(found, scanned);
    }

    void pdfHoldsBarcodesAsDrawings()
    {
        // A picture beside them shows what an embedded image looks like to
        // the check: exactly that one is found.
        ReportObject logo;
        logo.type = ObjectType::Image;
        logo.data = pngBytes(10, 10, Qt::red);
        logo.x = 140;
        logo.w = 10;
        logo.h = 10;
        ReportObject code128 = barcode(BarcodeKind::Code128, 35, 55, 16);
        ReportObject qr = barcode(BarcodeKind::Qr, 100, 25, 25);
        // The QR symbol prints no text, so only the code column and the Code 128 symbol put
        // "A0007" into the PDF text, which is the count of 2 checked below.
        qr.showText = false;
        Prepared p(codesTemplate({code128, qr, logo}, 30), {QStringLiteral("A0007")});
        const QString pdf = m_dir.filePath(QStringLiteral("条码.pdf"));
        QString error;
        QVERIFY2(ReportExport::WritePdf(*p.renderer, pdf, &error), qPrintable(error));

        // Exactly 1 embedded image means only the logo is stored as a picture. Both barcodes must
        // therefore be vector drawings.
        QCOMPARE(pdfImageCount(pdf, &error), 1);
        const QString text = pdfText(pdf, &error);
        // The code itself, and once more under the Code 128 symbol only.
        QCOMPARE(text.count(QStringLiteral("A0007")), 2);
        // The page is rasterised at 300 dpi so zbarimg can decode the drawn symbols.
        const QString page = pdfPagePicture(pdf, 1, 300, m_dir.path(), &error);
        QVERIFY2(!page.isEmpty(), qPrintable(error));
        QStringList found = barcodesIn(page, &error);
        // Sorting removes any dependence on the order zbarimg reports symbols in. "CODE-128" sorts
        // before "QR-Code".
        found.sort();
        QCOMPARE(found,
            (QStringList{QStringLiteral("CODE-128:A0007"), QStringLiteral("QR-Code:A0007")}));
    }

    void formatsWithoutDrawingsCarryTheCode()
    {
        Prepared p(codesTemplate({barcode(BarcodeKind::Code128, 40, 60, 15)}, 20),
            {QStringLiteral("007"), QStringLiteral("A0002")});
        QString error;

        // A sheet holds what the barcode encodes, as text.
        const QString xlsx = m_dir.filePath(QStringLiteral("条码.xlsx"));
        QVERIFY2(ReportExport::WriteXlsx(*p.renderer, xlsx, &error), qPrintable(error));
        XlsxReader reader;
        QVERIFY2(reader.Open(xlsx), qPrintable(reader.ErrorString()));
        XlsxReader::Sheet sheet;
        QVERIFY(reader.ReadSheet(0, &sheet));
        // Three rows are the header plus the two data rows. "007" must come back as text with its
        // leading zeros, not as the number 7.
        QCOMPARE(sheet.RowCount(), 3);
        QCOMPARE(sheet.ColumnCount(), 2);
        QCOMPARE(sheet.Text(0, 1), QStringLiteral("档案号"));
        QCOMPARE(sheet.Text(1, 1), QStringLiteral("007"));
        QCOMPARE(sheet.Text(2, 1), QStringLiteral("A0002"));

        // A word-processor document gets the symbol as a picture that scans.
        const QString odt = m_dir.filePath(QStringLiteral("条码.odt"));
        QVERIFY2(ReportExport::WriteOdt(*p.renderer, odt, &error), qPrintable(error));
        const QString content = QString::fromUtf8(zipEntry(odt, QStringLiteral("content.xml")));
        QStringList pictures;
        QRegularExpressionMatchIterator it
            = QRegularExpression(QStringLiteral("xlink:href=\"(Pictures/[^\"]+)\""))
                  .globalMatch(content);
        // Collects every Pictures/ reference in the document body, in order of appearance.
        while (it.hasNext())
            pictures << it.next().captured(1);
        // There is one picture per data row, so the last reference belongs to the second row,
        // "A0002".
        QCOMPARE(pictures.size(), 2);
        const QString picture = m_dir.filePath(QStringLiteral("odt-barcode.png"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The member is copied to a file because zbarimg reads from a path, not from memory.
        file.write(zipEntry(odt, pictures.last()));
        file.close();
        QCOMPARE(barcodesIn(picture, &error), QStringList{QStringLiteral("CODE-128:A0002")});
    }

private:
    QTemporaryDir m_dir;
};

// Supplies main(), which creates the application object and runs each private slot as a test, with
// the data functions feeding their matching tests.
QTEST_MAIN(tst_ReportBarcode)
#include "tst_reportbarcode.moc"
