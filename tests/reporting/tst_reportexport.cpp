// What the exports and the printer get, read back from the files, and the
// preview window that offers them.
#include "GridExport.h"
#include "HelpBrowser.h"
#include "ReportExport.h"
#include "ReportFixtures.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "TestSupport.h"
#include "XlsxReader.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportFixtures;

namespace {

// Builds a text object 7 high with all four frame sides set, placed only horizontally; y keeps
// ReportObject's default, so within a band every cell built here sits on the same line.
ReportObject cell(double x, double w, const QString &text)
{
    ReportObject o;
    o.x = x;
    o.w = w;
    o.h = 7;
    o.text = text;
    o.frame = QStringLiteral("LTRB");
    return o;
}

// Takes the objects by value and moves them into the band; in this file only the Master band gets
// a data set name.
ReportBand band(
    BandType type, double height, QVector<ReportObject> objects, const QString &dataSet = QString())
{
    ReportBand b;
    b.type = type;
    b.height = height;
    b.objects = std::move(objects);
    b.dataSet = dataSet;
    return b;
}

// A landscape list: title, column captions over three of the four master
// columns (the fourth shows its field caption), rows, page numbers.
ReportTemplate listTemplate()
{
    // The header cells sit at x 0, 30 and 70, and the master cells repeat those positions plus one
    // at x 110. The master cells are listed out of x order (Name at 30 before Code at 0), so
    // exports that lay columns out "in page order" must sort by x rather than by list order.
    ReportTemplate t;
    t.name = QStringLiteral("导出测试");
    t.page.landscape = true;
    // The title and footer both span 267 across, with the [u_Company] placeholder filled from the
    // company variables added in Prepared; the frame is cleared so the title is drawn without
    // borders.
    ReportObject title = cell(0, 267, QStringLiteral("[u_Company] 职员名单"));
    title.frame.clear();
    title.align = HAlign::Center;
    title.font.size = 16;
    // Band order matters: later tests address bands by index, with 0 the title, 1 the column
    // header, 2 the master and 3 the page footer. The third caption holds a line break, which the
    // spreadsheet test expects back as a space.
    t.bands << band(BandType::ReportTitle, 12, {title})
            << band(BandType::ColumnHeader, 7,
                   {cell(0, 30, QStringLiteral("档案号")), cell(30, 40, QStringLiteral("姓名")),
                       cell(70, 40, QStringLiteral("出生\n日期"))})
            << band(BandType::Master, 7,
                   {cell(30, 40, QStringLiteral("[d0.Name]")),
                       cell(0, 30, QStringLiteral("[d0.Code]")),
                       cell(70, 40, QStringLiteral("[d0.Birthday|yyyy年M月d日]")),
                       cell(110, 60, QStringLiteral("[d0.IdCode]"))},
                   QStringLiteral("d0"))
            << band(BandType::PageFooter, 8,
                   {cell(0, 267, QStringLiteral("第 [Page] 页 共 [TotalPages] 页"))});
    return t;
}

// Members are destroyed in reverse order: renderer first, then data, then set. So the data set
// that data points to (set.get()) outlives both of the objects that use it.
struct Prepared
{
    std::unique_ptr<TDataSet> set;
    ReportData data;
    std::unique_ptr<ReportRenderer> renderer;

    // The default template is built anew on each construction, so tests that pass an edited copy
    // never affect the others.
    explicit Prepared(int rows, const ReportTemplate &t = listTemplate())
        : set(employees(rows))
    {
        // Archive numbers with leading zeros must survive every export.
        for (int r = 0; r < qMin(rows, 2); ++r) {
            // Each change is made inside an Edit/Post pair on the row made current just before.
            set->SetCurrentRow(r);
            set->Edit();
            set->FieldByName(QStringLiteral("Code"))
                ->SetAsString(QStringLiteral("00%1").arg(r + 7));
            set->Post();
        }
        // The loop left the cursor on row 1 or later, so it is put back on the first row before
        // the data set is handed to the report.
        set->First();
        data.addDataSet(QStringLiteral("d0"), set.get());
        addCompanyVariables(data);
        // The renderer is created last, once the data set, its edits and the company variables are
        // all in place.
        renderer = std::make_unique<ReportRenderer>(t, data);
    }
};

// Runs the external pdfinfo tool and returns its standard output after at most 30 s. If the tool
// cannot be started, the output is empty and the callers' contains() checks fail, with the empty
// text printed.
QString pdfInfo(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class tst_ReportExport : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the application font to the template's default before any widget or page is drawn.
    // m_dir must be usable because most tests write their output files into it.
    void initTestCase()
    {
        QApplication::setFont(QFont(ReportTemplate::DefaultFontFamily));
        QVERIFY(m_dir.isValid());
    }

    // Runs after every test. printsTheChosenPages installs a runner that captures locals by
    // reference, and this clears it before those locals go out of scope.
    void cleanup() { ReportExport::SetPrintDialogRunner(nullptr); }

    // 45 rows give two pages. pdfinfo reports landscape A4 as 842 x 595 points, and the template
    // name is expected in its output. The footer template itself has spaces around [Page] and
    // [TotalPages], so spaces are stripped before looking for "共2页".
    void pdfKeepsPaperAndText()
    {
        Prepared p(45);
        QCOMPARE(p.renderer->pageCount(), 2);
        const QString path = m_dir.filePath(QStringLiteral("名单.pdf"));
        QString error;
        QVERIFY2(ReportExport::WritePdf(*p.renderer, path, &error), qPrintable(error));
        const QString info = pdfInfo(path);
        QVERIFY2(info.contains(QStringLiteral("842 x 595 pts (A4)")), qPrintable(info));
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("导出测试")), qPrintable(info));
        const QString text = pdfText(path, &error);
        QVERIFY2(text.contains(QStringLiteral("0007")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("1980年1月1日")));
        QVERIFY(text.contains(QStringLiteral("A0045")));
        QVERIFY(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("共2页")));
    }

    // Expected file names show the rule: a one-page report keeps the chosen name, while a
    // multi-page one gets "-N" before the suffix, so "list.png" becomes "list-1.png" and
    // "list-2.png". Non-ASCII names follow the same rule.
    void picturesOnePerPage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("one page png")
            << 3 << int(ReportExport::Format::Png) << "list.png" << QStringList{"list.png"};
        QTest::newRow("two pages png") << 45 << int(ReportExport::Format::Png) << "list.png"
                                       << QStringList{"list-1.png", "list-2.png"};
        QTest::newRow("two pages jpeg") << 45 << int(ReportExport::Format::Jpeg) << "名单.jpg"
                                        << QStringList{"名单-1.jpg", "名单-2.jpg"};
    }

    // The format travels as an int in the data table and is cast back to ReportExport::Format when
    // used.
    void picturesOnePerPage()
    {
        QFETCH(int, rows);
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        Prepared p(rows);
        QStringList written;
        QString error;
        QVERIFY2(ReportExport::WriteImages(*p.renderer, dir.filePath(name),
                     ReportExport::Format(format), 100, &written, &error),
            qPrintable(error));
        QStringList expected;
        for (const QString &f : files)
            expected << dir.filePath(f);
        QCOMPARE(written, expected);
        for (const QString &f : written) {
            // QImageReader detects the format from the file content, so a JPEG written under the
            // wrong suffix would still fail the comparison.
            QImageReader reader(f);
            QCOMPARE(reader.format(),
                format == int(ReportExport::Format::Png) ? QByteArray("png") : QByteArray("jpeg"));
            // A4 landscape at 100 dpi.
            QCOMPARE(reader.size(), QSize(1169, 827));
            const QImage image = reader.read();
            // Pixel (5,5) lies in the page margin and must be plain white, not transparent or
            // grey.
            QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
            // The title is drawn: some dark pixels in its line.
            bool ink = false;
            for (int x = 300; x < 900 && !ink; ++x)
                for (int y = 50; y < 90 && !ink; ++y)
                    ink = qGray(image.pixel(x, y)) < 100;
            // Only the first file must show ink in the scanned strip, because the title band
            // appears only on the first page.
            QVERIFY(ink || f != written.first());
        }
    }

    // 30 master rows plus one caption row give 31 sheet rows. The four columns match the four
    // master cells, not the three header captions.
    void spreadsheetHoldsTheMasterRows()
    {
        Prepared p(30);
        const QString path = m_dir.filePath(QStringLiteral("名单.xlsx"));
        QString error;
        QVERIFY2(ReportExport::WriteXlsx(*p.renderer, path, &error), qPrintable(error));
        XlsxReader reader;
        QVERIFY2(reader.Open(path), qPrintable(reader.ErrorString()));
        XlsxReader::Sheet sheet;
        QVERIFY2(reader.ReadSheet(0, &sheet), qPrintable(reader.ErrorString()));
        QCOMPARE(sheet.RowCount(), 31);
        QCOMPARE(sheet.ColumnCount(), 4);
        // Columns in page order; captions from the column header above each,
        // the uncaptioned one by its field's caption.
        QCOMPARE(sheet.Text(0, 0), QStringLiteral("档案号"));
        QCOMPARE(sheet.Text(0, 1), QStringLiteral("姓名"));
        QCOMPARE(sheet.Text(0, 2), QStringLiteral("出生 日期"));
        QCOMPARE(sheet.Text(0, 3), QStringLiteral("身份证号"));
        // "007" survives only because every cell is checked below to be a string in text format; a
        // numeric cell would have lost the leading zeros.
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("007"));
        QCOMPARE(sheet.Text(1, 1), QStringLiteral("王晓明"));
        QCOMPARE(sheet.Text(1, 2), QStringLiteral("1980年1月1日"));
        // Row 30 is the last data row, so this also checks that rows from the second page are
        // included.
        QCOMPARE(sheet.Text(30, 3), QStringLiteral("110108198001010029"));
        for (int r = 0; r < sheet.RowCount(); ++r)
            for (int c = 0; c < sheet.ColumnCount(); ++c)
                QVERIFY2(sheet.CellAt(r, c).Type == XlsxReader::CellType::String
                        && sheet.CellAt(r, c).IsTextFormat(),
                    qPrintable(QStringLiteral("cell %1,%2").arg(r).arg(c)));
    }

    void spreadsheetOfATemplateWithoutRows()
    {
        ReportTemplate t = listTemplate();
        // Index 2 is the Master band. Without it the sheet has no rows at all, not even a caption
        // row, although the column header band is still present.
        t.bands.removeAt(2);
        Prepared p(3, t);
        const QString path = m_dir.filePath(QStringLiteral("empty.xlsx"));
        QString error;
        QVERIFY2(ReportExport::WriteXlsx(*p.renderer, path, &error), qPrintable(error));
        XlsxReader reader;
        QVERIFY(reader.Open(path));
        XlsxReader::Sheet sheet;
        QVERIFY(reader.ReadSheet(0, &sheet));
        QCOMPARE(sheet.RowCount(), 0);
    }

    void wordProcessorDocument()
    {
        ReportTemplate t = listTemplate();
        ReportObject photo;
        photo.type = ObjectType::Image;
        photo.data = pngBytes(20, 20, Qt::green);
        photo.x = 200;
        photo.y = 8;
        photo.w = 20;
        photo.h = 20;
        // The title band is raised to 30 so the photo at y 8 with height 20 ends at 28 and fits
        // inside it.
        t.bands[0].height = 30;
        t.bands[0].objects << photo;
        // A fourth caption at x 110 gives the header as many cells as the master band, so header
        // and rows can form one table.
        t.bands[1].objects << cell(110, 60, QStringLiteral("身份证号"));
        Prepared p(4, t);
        const QString path = m_dir.filePath(QStringLiteral("名单.odt"));
        QString error;
        QVERIFY2(ReportExport::WriteOdt(*p.renderer, path, &error), qPrintable(error));
        // The mimetype zip entry must hold exactly the OpenDocument text type for the file to be
        // recognised as a text document.
        QCOMPARE(zipEntry(path, QStringLiteral("mimetype")),
            QByteArray("application/vnd.oasis.opendocument.text"));
        const QString content = QString::fromUtf8(zipEntry(path, QStringLiteral("content.xml")));
        QVERIFY2(content.contains(QStringLiteral("澄岚测试有限公司 职员名单")),
            qPrintable(content.left(500)));
        // The column header and the rows make one table of 1 + 4 rows.
        QCOMPARE(content.count(QStringLiteral("<table:table ")), 1);
        QCOMPARE(content.count(QStringLiteral("<table:table-row")), 5);
        QVERIFY(content.indexOf(QStringLiteral("档案号")) < content.indexOf(QStringLiteral("007")));
        QVERIFY(content.contains(QStringLiteral("110108198001010003")));
        // The page footer, with its page numbers, is not carried into the word processor document.
        QVERIFY(!content.contains(QStringLiteral("第 1 页")));
        QVERIFY(content.contains(QStringLiteral("draw:image")));
    }

    // Jpeg has no row here; the test's switch still handles it and shares the Png branch.
    void unwritablePlaceIsReported_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("pdf") << int(ReportExport::Format::Pdf);
        QTest::newRow("png") << int(ReportExport::Format::Png);
        QTest::newRow("xlsx") << int(ReportExport::Format::Xlsx);
        QTest::newRow("odt") << int(ReportExport::Format::Odt);
    }

    void unwritablePlaceIsReported()
    {
        QFETCH(int, format);
        Prepared p(2);
        // The folder does not exist, and DefaultSuffix gives each format its own extension. With 2
        // rows the report fits one page, so a picture export would use this path unchanged, which
        // the final check relies on.
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/out.")
            + ReportExport::DefaultSuffix(ReportExport::Format(format)));
        QString error;
        QStringList written;
        // ok starts true, so a format that reached no branch would fail the !ok check.
        bool ok = true;
        switch (ReportExport::Format(format)) {
        case ReportExport::Format::Pdf:
            ok = ReportExport::WritePdf(*p.renderer, path, &error);
            break;
        case ReportExport::Format::Png:
        case ReportExport::Format::Jpeg:
            ok = ReportExport::WriteImages(
                *p.renderer, path, ReportExport::Format(format), 50, &written, &error);
            break;
        case ReportExport::Format::Xlsx:
            ok = ReportExport::WriteXlsx(*p.renderer, path, &error);
            break;
        case ReportExport::Format::Odt:
            ok = ReportExport::WriteOdt(*p.renderer, path, &error);
            break;
        }
        QVERIFY(!ok);
        QVERIFY2(error.contains(QStringLiteral("无法写入文件")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(path));
    }

    void printsTheChosenPages()
    {
        Prepared p(45);
        const QString path = m_dir.filePath(QStringLiteral("printed.pdf"));
        int asked = 0;
        // The runner stands in for the print dialog: it sends output to a PDF file and asks for
        // page 2 only, then returns true as an accepted dialog would.
        ReportExport::SetPrintDialogRunner([&](QPrinter &printer, QWidget *) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 2);
            return true;
        });
        QVERIFY(ReportExport::Print(*p.renderer, nullptr));
        QCOMPARE(asked, 1);
        QString error;
        const QString text = pdfText(path, &error);
        QCOMPARE(pdfPageCount(text), 1);
        QVERIFY2(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("第2页共2页")),
            qPrintable(text));
        // The title appears only on page 1, so its absence shows that page 1 was skipped.
        QVERIFY(!text.contains(QStringLiteral("职员名单")));
    }

    void cancelledPrintDialogPrintsNothing()
    {
        Prepared p(3);
        // A runner returning false acts as a cancelled dialog, and Print must then report failure.
        ReportExport::SetPrintDialogRunner([](QPrinter &, QWidget *) { return false; });
        QVERIFY(!ReportExport::Print(*p.renderer, nullptr));
    }

    // CurrentPage is 0-based while PageEdit1 shows 1-based numbers. After Next, the page is 1 and
    // the editor shows 2.
    void previewPagesThrough()
    {
        Prepared p(45);
        ReportPreview preview(listTemplate(), p.data);
        preview.show();
        QCOMPARE(preview.PageCount(), 2);
        QCOMPARE(preview.PageInfo1->text(), QStringLiteral(" / 2 页 "));
        QVERIFY(!preview.PriorAction1->isEnabled());
        QVERIFY(preview.NextAction1->isEnabled());
        preview.NextAction1->trigger();
        QCOMPARE(preview.CurrentPage(), 1);
        QCOMPARE(preview.PageEdit1->value(), 2);
        QVERIFY(!preview.NextAction1->isEnabled());
        // There are only two pages, so asking for page 7 leaves the view on page 1.
        preview.SetPage(7);
        QCOMPARE(preview.CurrentPage(), 1);
        preview.PageEdit1->setValue(1);
        QCOMPARE(preview.CurrentPage(), 0);
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.CurrentPage(), 1);

        preview.SetZoom(1.0);
        const int width = preview.PageView1->pixmap().width();
        preview.SetZoom(2.0);
        // Doubling the zoom should double the rendered width. Up to 2 pixels of rounding are
        // allowed.
        QVERIFY(qAbs(preview.PageView1->pixmap().width() - 2 * width) <= 2);
    }

    void previewExportsWhereTheUserChose()
    {
        Prepared p(45);
        ReportPreview preview(listTemplate(), p.data);
        const QString path = m_dir.filePath(QStringLiteral("from-preview.xlsx"));
        // The chooser returns the queued path for the next file question. The prompter records
        // each message the preview shows instead of opening a box.
        ScriptedFileChooser chooser;
        chooser.answer(path);
        ScriptedPrompter prompter;
        preview.ExportXlsxAction1->trigger();
        QCOMPARE(chooser.asked().size(), 1);
        QCOMPARE(chooser.asked()[0].filter, QStringLiteral("Excel 工作簿 (*.xlsx)"));
        XlsxReader reader;
        QVERIFY(reader.Open(path));
        QCOMPARE(prompter.shown().size(), 1);
        // The message names the file in the platform's native separators.
        QVERIFY2(prompter.lastText().contains(QDir::toNativeSeparators(path)),
            qPrintable(prompter.lastText()));

        // Pictures are one file a page: the message names them all.
        const QString png = m_dir.filePath(QStringLiteral("pages.png"));
        chooser.answer(png);
        preview.ExportPngAction1->trigger();
        QCOMPARE(prompter.shown().size(), 2);
        QVERIFY(prompter.lastText().contains(QStringLiteral("2 个图片文件")));
        for (const char *name : {"pages-1.png", "pages-2.png"}) {
            const QString file = m_dir.filePath(QLatin1String(name));
            QVERIFY(QFileInfo::exists(file));
            QVERIFY(prompter.lastText().contains(QDir::toNativeSeparators(file)));
        }

        chooser.answer(m_dir.filePath(QStringLiteral("missing/x.pdf")));
        preview.ExportPdfAction1->trigger();
        QCOMPARE(prompter.shown().size(), 3);
        QVERIFY(prompter.lastText().contains(QStringLiteral("无法写入文件")));

        preview.ExportOdtAction1->trigger(); // cancelled: nothing is said
        // By now the chooser has been asked four times, one per action, but the message count
        // stayed at three.
        QCOMPARE(chooser.asked().size(), 4);
        QCOMPARE(prompter.shown().size(), 3);
    }

    // "页宽" and "整页" use the room the window gives the page from the
    // moment it shows, and follow its resizing.
    void previewFitsItsWindow()
    {
        Prepared p(45);
        ReportPreview preview(listTemplate(), p.data);
        preview.resize(900, 640);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const auto shown = [&] {
            return preview.PageView1->pixmap().deviceIndependentSize();
        };
        const auto room = [&] {
            return preview.PageScroll1->viewport()->size();
        };
        // A newly shown preview starts in fit-width mode. The page then fills the viewport width
        // with less than 40 pixels to spare.
        QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::FitWidth);
        QVERIFY2(shown().width() > room().width() - 40 && shown().width() <= room().width(),
            qPrintable(QStringLiteral("%1 in %2").arg(shown().width()).arg(room().width())));

        preview.resize(1200, 640);
        // QTRY_VERIFY waits for the resize to reach the viewport, then for the page to be redrawn
        // at the new width.
        QTRY_VERIFY(room().width() > 900);
        QTRY_VERIFY(shown().width() > room().width() - 40 && shown().width() <= room().width());

        preview.ZoomBox1->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
        // preview's response, here the second mode, which fits the page height.
        emit preview.ZoomBox1->activated(1);
        QVERIFY(shown().height() <= room().height() && shown().height() > room().height() - 40);
        QVERIFY(shown().width() <= room().width());
    }

    void f1OpensThePreviewPage()
    {
        Prepared p(3);
        ReportPreview preview(listTemplate(), p.data);
        preview.show();
        QString asked;
        // The previous observer is restored right after the key press, before any check, so a
        // failing comparison cannot leave the global observer holding a reference to the local
        // asked.
        const HelpObserver previous = SetHelpObserver([&](const QString &topic) { asked = topic; });
        QTest::keyClick(&preview, Qt::Key_F1);
        SetHelpObserver(previous);
        THelpBrowser::Release();
        QCOMPARE(asked, QStringLiteral("ReportPreview"));
        QVERIFY(THelpBrowser::PagePath(asked).endsWith(QStringLiteral("/ReportPreview.html")));
    }

    void previewShowsThumbnailsOfEveryPage()
    {
        Prepared p(45);
        ReportPreview preview(listTemplate(), p.data);
        preview.show();
        QCOMPARE(preview.ThumbList1->count(), 2);
        QCOMPARE(preview.ThumbList1->currentRow(), 0);
        // QTRY_VERIFY polls ThumbnailReady until both thumbnails are ready or the timeout expires.
        QTRY_VERIFY(preview.ThumbnailReady(0) && preview.ThumbnailReady(1));
        const QImage thumb
            = preview.ThumbList1->item(1)->icon().pixmap(preview.ThumbList1->iconSize()).toImage();
        QVERIFY(thumb.width() > 50);
        int ink = 0;
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x)
                ink += qGray(thumb.pixel(x, y)) < 200;
        // More than 50 pixels darker than grey 200 show that the second page's content was
        // actually drawn into its thumbnail.
        QVERIFY2(ink > 50, qPrintable(QString::number(ink)));

        // Selection works both ways: choosing a thumbnail changes the page, and page actions move
        // the thumbnail selection.
        preview.ThumbList1->setCurrentRow(1);
        QCOMPARE(preview.CurrentPage(), 1);
        preview.FirstAction1->trigger();
        QCOMPARE(preview.ThumbList1->currentRow(), 0);
    }

    void previewFindsTextOnEveryPage()
    {
        Prepared p(45);
        ReportPreview preview(listTemplate(), p.data);
        preview.show();
        // Zoom 2 gives the page enough pixels for the highlight test below.
        preview.SetZoom(2.0);
        // 吴芳 heads rows 10, 20, 30 and 40; the first page holds rows 1 to 22.
        preview.FindEdit1->setText(QStringLiteral("吴芳"));
        QVERIFY(preview.FindNext());
        QCOMPARE(preview.FindHits().size(), 4);
        QCOMPARE(preview.CurrentPage(), 0);
        QCOMPARE(preview.FindInfo1->text().trimmed(), QStringLiteral("第 1 处, 共 4 处"));

        // The place found is marked on the page.
        const QRectF mm = preview.FindHits().at(0).rect;
        const QImage page = preview.PageView1->pixmap().toImage();
        // dots is pixels per page unit, the image width divided by the page width. With 8 dots,
        // for example, a hit whose left edge is at 30 is sampled at x = round(30.3 * 8) = 242,
        // just inside the mark, at its vertical middle.
        const double dots = page.width() / preview.Renderer().pageSize().width();
        const QColor mark = page.pixelColor(
            qRound((mm.left() + 0.3) * dots), qRound((mm.top() + mm.height() / 2) * dots));
        // The mark must be reddish: strong red, blue below 200.
        QVERIFY2(mark.red() > 200 && mark.blue() < 200, qPrintable(mark.name()));

        // Hits 0 and 1 are on page 0, and hits 2 and 3 on page 1. Two steps from hit 0 reach hit
        // 2, which moves the view to page 1.
        preview.FindNextAction1->trigger();
        preview.FindNextAction1->trigger();
        QCOMPARE(preview.CurrentPage(), 1);
        QCOMPARE(preview.CurrentHit(), 2);
        preview.FindNextAction1->trigger();
        preview.FindNextAction1->trigger();
        // After the last hit the search wraps to hit 0 and page 0. Going back from 0 wraps to hit
        // 3.
        QCOMPARE(preview.CurrentHit(), 0);
        QCOMPARE(preview.CurrentPage(), 0);
        preview.FindPriorAction1->trigger();
        QCOMPARE(preview.CurrentHit(), 3);

        // A new search starts from the page shown, backwards too.
        preview.SetPage(1);
        preview.FindEdit1->setText(QStringLiteral("a00"));
        // The lower-case "a00" still finds the archive numbers. Searching backwards from page 1
        // finds a hit on that page first, so the view stays there.
        QVERIFY(preview.FindNext(true));
        QCOMPARE(preview.CurrentPage(), 1);
        // Two of the 45 archive numbers were made "007" and "008".
        QCOMPARE(preview.Renderer().findText(QStringLiteral("A00")).size(), 43);

        preview.FindEdit1->setText(QStringLiteral("没有这个人"));
        QVERIFY(!preview.FindNext());
        QVERIFY(preview.FindInfo1->text().contains(QStringLiteral("找不到")));
        // When nothing is found, the page shown does not change.
        QCOMPARE(preview.CurrentPage(), 1);
    }

private:
    // One temporary directory is shared by every test that writes files, each with its own file
    // name. QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_dir;
};

// QTEST_MAIN builds the application object the widget tests need and runs every private slot in
// declaration order.
QTEST_MAIN(tst_ReportExport)
#include "tst_reportexport.moc"
