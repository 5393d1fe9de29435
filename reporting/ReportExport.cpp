/*
 * Turns a laid-out report into files or printer pages. PDF, printing and images paint each
 * rendered page through the renderer's paintPage or pageImage. The spreadsheet and word-processor
 * formats instead rebuild the content from the renderer's band flow: MasterTable gathers one
 * caption row and one row per master band instance, and OdtBuilder turns each band instance into
 * paragraphs or table rows. Every writer reports failure through the error string, and removes a
 * partly written file where it detects one. Print runs the hook set by SetPrintDialogRunner, or
 * else a standard print dialog, and then PrintTo.
 */
#include "ReportExport.h"

#include "Error.h"
#include "ReportRenderer.h"
#include "a.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <xlsxwriter.h>

namespace ReportExport {

namespace {

// Empty until SetPrintDialogRunner installs one. When set, Print calls it instead of showing a
// QPrintDialog, and its result alone decides whether printing goes ahead.
PrintDialogRunner printDialogRunner;

// The size is always given in portrait and the orientation carries landscape. A 297×210 mm page
// becomes a 210×297 size marked Landscape. FuzzyMatch lets a size within tolerance map to a
// standard page size. Margins are zero because the renderer paints the whole sheet itself.
QPageLayout layoutFor(const ReportRenderer &report)
{
    const QSizeF mm = report.pageSize();
    const QSizeF portrait(qMin(mm.width(), mm.height()), qMax(mm.width(), mm.height()));
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size,
        mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The text objects of a band sorted left to right. A barcode is a column
// too: a sheet holds what it encodes.
QVector<int> textColumns(const ReportBand &band)
{
    QVector<int> columns;
    for (int i = 0; i < band.objects.size(); ++i)
        if (band.objects[i].type == ObjectType::Text || band.objects[i].type == ObjectType::Barcode)
            columns << i;
    // Stable, so objects with equal x keep their order within the band.
    std::stable_sort(columns.begin(), columns.end(),
        [&](int a, int b) { return band.objects[a].x < band.objects[b].x; });
    return columns;
}

// Shared horizontal width of two objects, negative when they don't meet. With a at x 10 w 30 and b
// at x 35 w 20, the result is min(40, 55) − max(10, 35) = 5.
double overlap(const ReportObject &a, const ReportObject &b)
{
    return qMin(a.x + a.w, b.x + b.w) - qMax(a.x, b.x);
}

} // namespace

// The save-dialog filter for a format. The trailing empty string is reached only for a value
// outside the listed cases.
QString FileFilter(Format format)
{
    switch (format) {
    case Format::Pdf:
        return QStringLiteral("PDF 文件 (*.pdf)");
    case Format::Png:
        return QStringLiteral("PNG 图片 (*.png)");
    case Format::Jpeg:
        return QStringLiteral("JPEG 图片 (*.jpg *.jpeg)");
    case Format::Xlsx:
        return QStringLiteral("Excel 工作簿 (*.xlsx)");
    case Format::Odt:
        return QStringLiteral("OpenDocument 文本 (*.odt)");
    }
    return QString();
}

// Suffix without a dot, which WriteImages uses when the chosen path has none.
QString DefaultSuffix(Format format)
{
    switch (format) {
    case Format::Pdf:
        return QStringLiteral("pdf");
    case Format::Png:
        return QStringLiteral("png");
    case Format::Jpeg:
        return QStringLiteral("jpg");
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    case Format::Odt:
        return QStringLiteral("odt");
    }
    return QString();
}

bool WritePdf(const ReportRenderer &report, const QString &path, QString *error)
{
    // Painting scale is Resolution/25.4 dots per millimetre, so 600 dpi gives about 23.6 dots per
    // mm.
    constexpr int Resolution = 600;
    {
        QPdfWriter writer(path);
        writer.setResolution(Resolution);
        writer.setPageLayout(layoutFor(report));
        writer.setTitle(report.report().name);
        writer.setCreator(QStringLiteral("qmrs26"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            *error = QStringLiteral("无法写入文件 %1.").arg(path);
            return false;
        }
        for (int i = 0; i < report.pageCount(); ++i) {
            // The writer starts with one page, so a new page is added only before the second and
            // later pages.
            if (i > 0)
                writer.newPage();
            report.paintPage(painter, i, Resolution / 25.4);
        }
        painter.end();
    }
    // An empty file means nothing reached the disk even though painting started. The file is
    // removed and the call counts as a failure.
    if (QFileInfo(path).size() == 0) {
        QFile::remove(path);
        *error = QStringLiteral("无法写入文件 %1.").arg(path);
        return false;
    }
    return true;
}

// One image per page. A single-page report goes to the path as given. More pages get numbered
// names next to it, so out.png with 3 pages gives out-1.png, out-2.png and out-3.png. The first
// failed save removes the files already written and empties written, so no partial set remains.
bool WriteImages(const ReportRenderer &report, const QString &path, Format format, int dpi,
    QStringList *written, QString *error)
{
    const QFileInfo info(path);
    // completeBaseName keeps inner dots, so a.b.png gives base a.b and suffix png.
    const QString suffix = info.suffix().isEmpty() ? DefaultSuffix(format) : info.suffix();
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    written->clear();
    for (int i = 0; i < report.pageCount(); ++i) {
        const QString file = report.pageCount() == 1
            ? path
            : QStringLiteral("%1-%2.%3").arg(base).arg(i + 1).arg(suffix);
        const QImage image = report.pageImage(i, dpi);
        if (!image.save(
                file, format == Format::Jpeg ? "JPG" : "PNG", format == Format::Jpeg ? 90 : -1)) {
            for (const QString &done : *written)
                QFile::remove(done);
            written->clear();
            *error = QStringLiteral("无法写入文件 %1.").arg(file);
            return false;
        }
        written->append(file);
    }
    return true;
}

// Cell texts for sheet export: a caption row, then one row per master band instance in flow order.
// There is one column per text or barcode object of the first master band, left to right. The
// table is empty when the template has no master band.
QList<QStringList> MasterTable(const ReportRenderer &report)
{
    QList<QStringList> table;
    const ReportTemplate &t = report.report();
    const int master = t.firstBandOf(BandType::Master);
    if (master < 0)
        return table;
    const ReportBand &band = t.bands[master];
    const QVector<int> columns = textColumns(band);

    // Captions come from the first column header instance in the flow, if there is one.
    const ReportBandInstance *headerInstance = nullptr;
    for (const ReportBandInstance &instance : report.flow()) {
        if (t.bands[instance.band].type == BandType::ColumnHeader) {
            headerInstance = &instance;
            break;
        }
    }
    QStringList captions;
    for (int column : columns) {
        const ReportObject &object = band.objects[column];
        QString caption;
        if (headerInstance) {
            const ReportBand &header = t.bands[headerInstance->band];
            double best = 0;
            // A data column takes the text of the header object that overlaps it most. A candidate
            // must beat the best so far by more than 0.001, and best starts at 0. So a header
            // object that doesn't overlap never counts, and among equal overlaps the leftmost
            // wins.
            for (int h : textColumns(header)) {
                const double shared = overlap(header.objects[h], object);
                if (shared > best + 0.001) {
                    best = shared;
                    caption = report.objectText(*headerInstance, h, 0).simplified();
                }
            }
        }
        // Without an overlapping header text, the renderer's field caption for that column is
        // used.
        if (caption.isEmpty())
            caption = report.fieldCaption(master, column);
        captions << caption;
    }
    table << captions;
    for (const ReportBandInstance &instance : report.flow()) {
        if (instance.band != master)
            continue;
        QStringList row;
        for (int column : columns)
            row << report.objectText(instance, column, 0);
        table << row;
    }
    return table;
}

// Writes MasterTable into one worksheet with every cell as a string. Row 0 gets the bold header
// format.
bool WriteXlsx(const ReportRenderer &report, const QString &path, QString *error)
{
    const QList<QStringList> table = MasterTable(report);
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook) {
        *error = QStringLiteral("无法写入文件 %1.").arg(path);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *text = workbook_add_format(workbook);
    // Both formats share the same number format; the header format only adds bold.
    format_set_num_format_index(text, 49);
    lxw_format *header = workbook_add_format(workbook);
    format_set_num_format_index(header, 49);
    format_set_bold(header);

    const int master = report.report().firstBandOf(BandType::Master);
    if (master >= 0) {
        const ReportBand &band = report.report().bands[master];
        const QVector<int> columns = textColumns(band);
        // Column c here matches column c of MasterTable, because both come from textColumns of the
        // same band. The width is half the object's width with a floor of 6, so a 40-wide object
        // gives 20 and an 8-wide one gives 6.
        for (int c = 0; c < columns.size(); ++c)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                qMax(6.0, band.objects[columns[c]].w / 2.0), nullptr);
    }
    for (int r = 0; r < table.size(); ++r) {
        const QStringList &row = table[r];
        for (int c = 0; c < row.size(); ++c)
            worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                row[c].toUtf8().constData(), r == 0 ? header : text);
    }
    // The workbook is written to disk at close, so its result decides success. A failed file is
    // removed and the library's error text is appended to the message.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        QFile::remove(path);
        *error = QStringLiteral("无法写入文件 %1: %2")
                     .arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

namespace {

// Builds the word-processor document band by band: objects that share a
// line become the cells of a table row, and consecutive rows with the same
// columns continue one table, so a list reads as one table.
class OdtBuilder
{
public:
    // Sets the document's default font family and size from the template. insertContent still sets
    // a point size on every text it inserts.
    OdtBuilder(const ReportRenderer &report, QTextDocument &doc)
        : m_report(report)
        , m_doc(doc)
        , m_cursor(&doc)
    {
        QFont font(report.report().fontFamily);
        font.setPointSizeF(report.report().fontSize);
        doc.setDefaultFont(font);
    }

    // Groups the band's text, image and barcode objects into lines; other object types are left
    // out. Objects are sorted by top, and the next one joins the current line while its top lies
    // more than 0.5 above the lowest bottom so far. Objects at y 0 h 5 and y 4 h 5 share a line,
    // since 4 < 4.5. A lone second object at y 4.6 would start a new line. Each line is then
    // ordered by x.
    void add(const ReportBandInstance &instance)
    {
        const ReportBand &band = m_report.report().bands[instance.band];
        QVector<int> objects;
        for (int i = 0; i < band.objects.size(); ++i) {
            const ObjectType type = band.objects[i].type;
            if (type == ObjectType::Text || type == ObjectType::Image
                || type == ObjectType::Barcode)
                objects << i;
        }
        std::stable_sort(objects.begin(), objects.end(),
            [&](int a, int b) { return band.objects[a].y < band.objects[b].y; });
        int i = 0;
        while (i < objects.size()) {
            QVector<int> line{objects[i]};
            double bottom = band.objects[objects[i]].y + band.objects[objects[i]].h;
            int j = i + 1;
            while (j < objects.size() && band.objects[objects[j]].y < bottom - 0.5) {
                bottom = qMax(bottom, band.objects[objects[j]].y + band.objects[objects[j]].h);
                line << objects[j++];
            }
            std::stable_sort(line.begin(), line.end(),
                [&](int a, int b) { return band.objects[a].x < band.objects[b].x; });
            addLine(instance, band, line);
            i = j;
        }
    }

private:
    void addLine(
        const ReportBandInstance &instance, const ReportBand &band, const QVector<int> &line)
    {
        // A single object becomes its own aligned paragraph and ends any running table. Text that
        // is blank, with no image, adds nothing and leaves the table running.
        if (line.size() == 1) {
            const ReportObject &o = band.objects[line.first()];
            const QString text = o.type == ObjectType::Text
                ? m_report.objectText(instance, line.first(), 0)
                : QString();
            const QImage image = m_report.objectImage(instance, line.first());
            if (text.trimmed().isEmpty() && image.isNull())
                return;
            m_table = nullptr;
            m_cursor.movePosition(QTextCursor::End);
            // No block is inserted before the first content, so the document doesn't start with an
            // empty paragraph.
            if (!m_doc.isEmpty())
                m_cursor.insertBlock();
            QTextBlockFormat block;
            block.setAlignment(alignment(o));
            m_cursor.setBlockFormat(block);
            insertContent(m_cursor, instance, line.first());
            return;
        }

        // The key is the rounded x of each object, for example "10,60,120,". A row continues the
        // current table only with the same key, so rows of a list with the same column positions
        // form one table.
        QString key;
        bool framed = false;
        for (int index : line) {
            key += QString::number(qRound(band.objects[index].x)) + QLatin1Char(',');
            // If any object in the line has a frame, the new table gets a 0.5 border.
            framed = framed || !band.objects[index].frame.isEmpty();
        }
        if (!m_table || key != m_tableKey) {
            m_cursor.movePosition(QTextCursor::End);
            QTextTableFormat format;
            format.setBorder(framed ? 0.5 : 0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setCellPadding(2);
            format.setCellSpacing(0);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            QVector<QTextLength> widths;
            // Each column is the object's width as a percentage of the printable width. A 45-wide
            // object on a 180-wide printable area gets 25%.
            const double total = m_report.report().page.printableWidth();
            for (int index : line)
                widths << QTextLength(
                    QTextLength::PercentageLength, 100.0 * band.objects[index].w / total);
            format.setColumnWidthConstraints(widths);
            m_table = m_cursor.insertTable(1, static_cast<int>(line.size()), format);
            m_tableKey = key;
        } else {
            // Same columns as the previous line: add a row to the running table.
            m_table->appendRows(1);
        }
        const int row = m_table->rows() - 1;
        for (int c = 0; c < line.size(); ++c) {
            QTextCursor cell = m_table->cellAt(row, c).firstCursorPosition();
            QTextBlockFormat block;
            block.setAlignment(alignment(band.objects[line[c]]));
            cell.setBlockFormat(block);
            insertContent(cell, instance, line[c]);
        }
        // Moves back to the end, so the next paragraph or table goes after this table.
        m_cursor.movePosition(QTextCursor::End);
    }

    // Images and barcodes become document resources named image1.png, image2.png and so on. Each
    // is scaled up or down to fit the object's box, converted from millimetres to 96 dpi pixels,
    // keeping its aspect ratio. A 50.8×25.4 mm box is 192×96 px, so a 400×100 image becomes
    // 192×48. A null image inserts nothing.
    void insertContent(QTextCursor &cursor, const ReportBandInstance &instance, int index)
    {
        const ReportObject &o = m_report.report().bands[instance.band].objects[index];
        if (o.type == ObjectType::Image || o.type == ObjectType::Barcode) {
            const QImage image = m_report.objectImage(instance, index);
            if (image.isNull())
                return;
            const QUrl name(QStringLiteral("image%1.png").arg(++m_images));
            m_doc.addResource(QTextDocument::ImageResource, name, image);
            QTextImageFormat format;
            format.setName(name.toString());
            QSizeF size = image.size();
            size.scale(QSizeF(o.w, o.h) / 25.4 * 96, Qt::KeepAspectRatio);
            format.setWidth(size.width());
            format.setHeight(size.height());
            cursor.insertImage(format);
            return;
        }
        QTextCharFormat format;
        // A font size of 0 or less falls back to the template's size.
        const double points = o.font.size > 0 ? o.font.size : m_report.report().fontSize;
        format.setFontPointSize(points);
        if (o.font.bold)
            format.setFontWeight(QFont::Bold);
        format.setFontItalic(o.font.italic);
        format.setFontUnderline(o.font.underline);
        // Only colours other than black are set explicitly.
        if (o.color != Qt::black)
            format.setForeground(o.color);
        cursor.insertText(m_report.objectText(instance, index, 0), format);
    }

    // Any alignment other than Center or Right maps to left.
    static Qt::Alignment alignment(const ReportObject &o)
    {
        return o.align == HAlign::Center ? Qt::AlignHCenter
            : o.align == HAlign::Right   ? Qt::AlignRight
                                         : Qt::AlignLeft;
    }

    const ReportRenderer &m_report;
    QTextDocument &m_doc;
    QTextCursor m_cursor;
    // The table that rows are appended to. It is set to null after a single-object paragraph, so
    // the next multi-object line starts a new table.
    QTextTable *m_table = nullptr;
    // Column key of m_table, as built in addLine.
    QString m_tableKey;
    // Counter that keeps image resource names unique within the document.
    int m_images = 0;
};

} // namespace

// Feeds each band instance of the flow, in order, to OdtBuilder, then writes the document in
// OpenDocument format.
bool WriteOdt(const ReportRenderer &report, const QString &path, QString *error)
{
    QTextDocument doc;
    OdtBuilder builder(report, doc);
    for (const ReportBandInstance &instance : report.flow())
        builder.add(instance);
    QTextDocumentWriter writer(path, "odf");
    if (!writer.write(&doc)) {
        QFile::remove(path);
        *error = QStringLiteral("无法写入文件 %1.").arg(path);
        return false;
    }
    return true;
}

// Returns the previous runner so the caller can put it back.
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner)
{
    PrintDialogRunner previous = printDialogRunner;
    printDialogRunner = std::move(runner);
    return previous;
}

bool PrintTo(const ReportRenderer &report, QPrinter &printer, QString *error)
{
    // Full-page mode puts the origin at the paper corner, which matches the zero-margin layout the
    // renderer paints on.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("无法开始打印.");
        return false;
    }
    // Page numbers here are 1-based. A range from the dialog is clamped to the report: 2–99 on a
    // 5-page report prints pages 2 to 5, and a toPage of 0 means to the end.
    int first = 1, last = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qMax(1, printer.fromPage());
        last = qMin(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        // paintPage takes a 0-based page index.
        report.paintPage(painter, page - 1, dotsPerMm);
    }
    painter.end();
    return true;
}

// Uses a HighResolution printer with the report's layout and the whole range preselected. It
// returns false when the dialog is declined. A painting failure throws QmError instead of
// returning false.
bool Print(const ReportRenderer &report, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layoutFor(report));
    printer.setDocName(report.report().name);
    printer.setFromTo(1, report.pageCount());
    bool accepted;
    if (printDialogRunner) {
        accepted = printDialogRunner(printer, parent);
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, report.pageCount());
        accepted = RunModal(dialog) == QDialog::Accepted;
    }
    if (!accepted)
        return false;
    QString error;
    if (!PrintTo(report, printer, &error))
        throw QmError(error);
    return true;
}

} // namespace ReportExport
