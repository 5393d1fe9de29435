/*
 * Writes a data set's export columns to an Excel workbook through libxlsxwriter, to an HTML table,
 * or to delimited text, and ties these to the save dialog, an optional progress dialog and opening
 * the result. Each writer maps the columns to field indexes by name once, then walks rows 0 to
 * RecordCount-1 of an active set, reporting progress every 500 rows. A false report cancels the
 * export and the writer returns false, while write failures throw QmError. Two process-wide
 * settings, the file opener hook and whether progress dialogs show, live in function-local
 * statics.
 */
#include "GridExport.h"

#include "DataSet.h"
#include "Error.h"
#include "Utils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <xlsxwriter.h>

namespace {

// Empty until SetFileOpener installs one; OpenFile then falls back to QDesktopServices.
GridExport::FileOpener &fileOpener()
{
    static GridExport::FileOpener opener;
    return opener;
}

bool &progressShown()
{
    // On by default; SetProgressShown(false) makes MakeProgress return null.
    static bool shown = true;
    return shown;
}

// Rows between progress reports and buffer flushes. A 1,200-row export reports at 0, 500 and 1000,
// then once more with the total at the end.
constexpr int progressStep = 500;

// The set's field index of each column; -1 for a name the set lacks, which
// then exports as empty cells.
QVector<int> fieldIndexes(const TDataSet &set, const TExportColumns &columns)
{
    QVector<int> indexes;
    for (const TExportColumn &c : columns) {
        const TField *f = set.FindField(c.FieldName);
        indexes << (f ? f->Index() : -1);
    }
    return indexes;
}

QString cellText(const TDataSet &set, int row, int field)
{
    return field < 0 ? QString() : set.DisplayTextAt(row, field);
}

bool reportProgress(TExportProgress *progress, int done, int total)
{
    // A null progress never cancels.
    return !progress || progress->Update(done, total);
}

// A cell holds at most 32767 characters; a longer text is cut there rather
// than leaving the cell empty.
QByteArray sheetText(QString text)
{
    constexpr int maxChars = 32767;
    if (text.size() > maxChars) {
        text.truncate(maxChars);
        // Cutting at 32767 can leave half of a surrogate pair. Dropping it leaves 32766 units, so
        // the last character stays whole.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text.toUtf8();
}

QString xlsxError(lxw_error error, const QString &path)
{
    return QStringLiteral("导出文件写入失败: %1\r\n%2")
        .arg(QString::fromUtf8(lxw_strerror(error)), path);
}

class DialogProgress : public TExportProgress
{
public:
    DialogProgress(QWidget *parent, int total, const QString &label)
        : m_dialog(label, QStringLiteral("取消"), 0, total, parent)
    {
        m_dialog.setWindowTitle(QStringLiteral("导出"));
        // Window-modal, so the parent cannot be used during the export. The dialog shows only when
        // the export is estimated to take longer than 400 ms.
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(400);
        // Without auto close and auto reset, reaching the maximum neither hides the dialog nor
        // clears its cancelled state.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
    }
    // The total is fixed at construction as the range's maximum, so the second argument is unused.
    bool Update(int done, int) override
    {
        m_dialog.setValue(done);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

namespace GridExport {

bool WriteXlsx(const QString &path, const TDataSet &set, const TExportColumns &columns,
    TExportProgress *progress)
{
    const int rows = set.Active() ? set.RecordCount() : 0;
    // The header takes row 0, hence rows + 1, so a set of exactly LXW_ROW_MAX records is refused.
    if (rows + 1 > LXW_ROW_MAX || columns.size() > LXW_COL_MAX)
        throw QmError(QStringLiteral("记录或列太多, 超出了Excel工作表的容量(%1 行, %2 列).")
                          .arg(LXW_ROW_MAX)
                          .arg(LXW_COL_MAX));
    // The workbook is only assembled at the end; a folder that cannot take
    // the file should fail before all the rows were written.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        throw QmError(xlsxError(LXW_ERROR_CREATING_XLSX_FILE, path));
    const QByteArray fileName = QFile::encodeName(path);
    // options keeps a pointer into tempDir, so tempDir and fileName must outlive workbook_close.
    // They do, as locals of this function.
    const QByteArray tempDir = QFile::encodeName(QDir::tempPath());
    // Rows go straight to a temporary file instead of staying in memory, so
    // 100,000 rows of 20 columns take no more memory than ten.
    lxw_workbook_options options = {};
    // In constant-memory mode, libxlsxwriter writes each row out once a later row starts, so cells
    // must go in row order. The loops below follow that order: the header first, then rows 1
    // onward in sequence.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tempDir.constData());
    lxw_workbook *workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook)
        throw QmError(xlsxError(LXW_ERROR_MEMORY_MALLOC_FAILED, path));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *text = workbook_add_format(workbook);
    format_set_num_format_index(text, 49);
    lxw_format *header = workbook_add_format(workbook);
    format_set_num_format_index(header, 49);
    format_set_bold(header);

    lxw_error failure = LXW_NO_ERROR;
    // Keeps only the first error. Later calls still run, but the row loop stops once an error is
    // set.
    auto check = [&failure](lxw_error e) {
        if (e != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = e;
    };
    const auto columnCount = static_cast<lxw_col_t>(columns.size());
    for (lxw_col_t c = 0; c < columnCount; ++c) {
        const int px = columns[static_cast<int>(c)].Width;
        // For example, a Width of 140 gives 20, 14 clamps to 4, and 1000 clamps to 100. Zero or a
        // negative width uses the library default.
        const double chars = px > 0 ? std::clamp(px / 7.0, 4.0, 100.0) : LXW_DEF_COL_WIDTH;
        check(worksheet_set_column(sheet, c, c, chars, text));
        check(worksheet_write_string(
            sheet, 0, c, sheetText(columns[static_cast<int>(c)].Caption).constData(), header));
    }

    const QVector<int> fields = fieldIndexes(set, columns);
    // A number field with a display format is a figure people calculate
    // with: it goes in as a number shown in that format. Everything else stays
    // text, so codes keep their leading zeros.
    QVector<lxw_format *> numberFormats(columns.size(), nullptr);
    for (int c = 0; c < columns.size(); ++c) {
        // Missing fields (index -1) never get a number format, so they export as empty text cells.
        const TField *f = fields[c] < 0 ? nullptr : set.Fields(fields[c]);
        if (!f || !f->IsNumeric() || f->DisplayFormat().isEmpty())
            continue;
        numberFormats[c] = workbook_add_format(workbook);
        format_set_num_format(numberFormats[c], f->DisplayFormat().toUtf8().constData());
        // Sets the column again, now with the number format as its default; the width is computed
        // as above.
        check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
            columns[c].Width > 0 ? std::clamp(columns[c].Width / 7.0, 4.0, 100.0)
                                 : LXW_DEF_COL_WIDTH,
            numberFormats[c]));
    }
    bool cancelled = false;
    for (int r = 0; r < rows && failure == LXW_NO_ERROR; ++r) {
        // Checks for cancellation at rows 0, 500, 1000 and so on. On cancel, the partly built
        // workbook is still closed below.
        if (r % progressStep == 0 && !reportProgress(progress, r, rows)) {
            cancelled = true;
            break;
        }
        const auto sheetRow = static_cast<lxw_row_t>(r + 1);
        for (lxw_col_t c = 0; c < columnCount; ++c) {
            const int field = fields[static_cast<int>(c)];
            if (lxw_format *number = numberFormats[static_cast<int>(c)]) {
                // A null number cell stays blank instead of being written as 0.
                if (!set.IsNullAt(r, field))
                    check(worksheet_write_number(
                        sheet, sheetRow, c, set.ValueAt(r, field).toDouble(), number));
                continue;
            }
            check(worksheet_write_string(
                sheet, sheetRow, c, sheetText(cellText(set, r, field)).constData(), text));
        }
    }
    // Closing also runs after a cancel or failure, before the partial file is removed.
    check(workbook_close(workbook));
    // A cancelled or failed workbook is deleted so no partial file remains. A failure then throws,
    // while a cancel returns false.
    if (cancelled || failure != LXW_NO_ERROR)
        QFile::remove(path);
    if (failure != LXW_NO_ERROR)
        throw QmError(xlsxError(failure, path));
    if (cancelled)
        return false;
    reportProgress(progress, rows, rows);
    return true;
}

// Escapes the five characters that have meaning in HTML; for example, "a<b & 'c'" becomes "a&lt;b
// &amp; &#39;c&#39;".
QString HtmlEscape(const QString &text)
{
    QString out;
    // Leaves room for about an eighth more characters to hold entities.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool WriteHtml(const QString &path, const TDataSet &set, const TExportColumns &columns,
    TExportProgress *progress)
{
    // QSaveFile writes to a temporary file and replaces path only on commit. A cancel or a thrown
    // error therefore leaves any earlier file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw QmError(QStringLiteral("导出文件写入失败: %1\r\n%2").arg(file.errorString(), path));
    QByteArray chunk;
    auto line = [&chunk](const QString &text) {
        chunk += text.toUtf8();
        chunk += "\r\n";
    };
    auto flush = [&] {
        if (file.write(chunk) != chunk.size())
            throw QmError(
                QStringLiteral("导出文件写入失败: %1\r\n%2").arg(file.errorString(), path));
        chunk.clear();
    };
    auto cell = [&](const QString &text) {
        // Each cell is nowrap and ends with a non-breaking space, so even an empty value gives a
        // cell with content.
        line(QLatin1String("<td nowrap>") + HtmlEscape(text) + QLatin1String("&nbsp;</td>"));
    };

    // The charset declaration matches the toUtf8 encoding of every line.
    for (const char *tag : {"<html>", "<head>", "<meta charset=\"utf-8\">", "<title></title>",
             "</head>", "<body>", "<table>", "<tr>"})
        line(QLatin1String(tag));
    for (const TExportColumn &c : columns)
        cell(c.Caption);
    line(QStringLiteral("</tr>"));

    const QVector<int> fields = fieldIndexes(set, columns);
    const int rows = set.Active() ? set.RecordCount() : 0;
    for (int r = 0; r < rows; ++r) {
        if (r % progressStep == 0) {
            if (!reportProgress(progress, r, rows)) {
                file.cancelWriting();
                return false;
            }
            // The first flush, at row 0, writes the header; after that, the chunk holds at most
            // 500 rows.
            flush();
        }
        line(QStringLiteral("<tr>"));
        for (int field : fields)
            cell(cellText(set, r, field));
        line(QStringLiteral("</tr>"));
    }
    for (const char *tag : {"</table>", "</body>", "</html>"})
        line(QLatin1String(tag));
    flush();
    if (!file.commit())
        throw QmError(QStringLiteral("导出文件写入失败: %1\r\n%2").arg(file.errorString(), path));
    reportProgress(progress, rows, rows);
    return true;
}

QString DelimitedField(const QString &text, QChar separator)
{
    // Quotes the text only when it holds the separator, a double quote or a line break. With ',',
    // the text say "hi", ok becomes "say ""hi"", ok". With a tab separator, a comma alone needs no
    // quotes.
    const bool quoted = text.contains(separator) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

bool WriteDelimited(const QString &path, const TDataSet &set, const TExportColumns &columns,
    QChar separator, TExportProgress *progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw QmError(QStringLiteral("导出文件写入失败: %1\r\n%2").arg(file.errorString(), path));
    // The three prefix bytes go out with the first flush, ahead of the header line.
    QByteArray chunk("\xEF\xBB\xBF");
    auto flush = [&] {
        if (file.write(chunk) != chunk.size())
            throw QmError(
                QStringLiteral("导出文件写入失败: %1\r\n%2").arg(file.errorString(), path));
        chunk.clear();
    };
    QString line;
    auto endLine = [&] {
        line += QLatin1String("\r\n");
        chunk += line.toUtf8();
        line.clear();
    };
    for (const TExportColumn &c : columns)
        line += DelimitedField(c.Caption, separator) + separator;
    endLine();

    const QVector<int> fields = fieldIndexes(set, columns);
    const int rows = set.Active() ? set.RecordCount() : 0;
    for (int r = 0; r < rows; ++r) {
        if (r % progressStep == 0) {
            if (!reportProgress(progress, r, rows)) {
                file.cancelWriting();
                return false;
            }
            flush();
        }
        for (int field : fields)
            line += DelimitedField(cellText(set, r, field), separator) + separator;
        endLine();
    }
    flush();
    if (!file.commit())
        throw QmError(QStringLiteral("导出文件写入失败: %1\r\n%2").arg(file.errorString(), path));
    reportProgress(progress, rows, rows);
    return true;
}

std::unique_ptr<TExportProgress> MakeProgress(
    QWidget *parent, int total, const QString &label, int minimumRows)
{
    // A null result means no progress dialog: either progress is switched off or the total is
    // below minimumRows.
    if (!progressShown() || total < minimumRows)
        return nullptr;
    return std::make_unique<DialogProgress>(parent, total, label);
}

QString AskSaveFileName(QWidget *parent, const QString &filter, const QString &defaultSuffix)
{
    Q_UNUSED(parent)
    QString path
        = fileChooser().saveFile(QStringLiteral("导出到文件"), filter, defaultSuffix, QString());
    // Adds the default suffix only when the name has none: "report" becomes "report.xlsx", while
    // "report.v2" keeps its suffix.
    if (!path.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + defaultSuffix;
    return path;
}

FileOpener SetFileOpener(FileOpener opener)
{
    // Returns the previous opener so a caller can put it back.
    FileOpener previous = fileOpener();
    fileOpener() = std::move(opener);
    return previous;
}

bool OpenFile(const QString &path)
{
    // An installed opener replaces the desktop call entirely, and its result is returned.
    if (fileOpener())
        return fileOpener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetProgressShown(bool shown)
{
    progressShown() = shown;
}

bool RunExport(QWidget *parent, Format format, const TDataSet &set, const TExportColumns &columns,
    const QString &openQuestion)
{
    // Only two formats are handled: Xlsx, and anything else, which writes HTML.
    const bool xlsx = format == Format::Xlsx;
    const QString path = xlsx
        ? AskSaveFileName(parent, QStringLiteral("Excel 文件 (*.xlsx)"), QStringLiteral("xlsx"))
        : AskSaveFileName(
            parent, QStringLiteral("网页文件 (*.htm *.html)"), QStringLiteral("html"));
    if (path.isEmpty())
        return false;

    std::unique_ptr<TExportProgress> progress
        = MakeProgress(parent, set.Active() ? set.RecordCount() : 0);
    const bool written = xlsx ? WriteXlsx(path, set, columns, progress.get())
                              : WriteHtml(path, set, columns, progress.get());
    // The progress dialog is destroyed before the open question, so it does not stay up behind it.
    progress.reset();
    if (!written)
        return false;

    // The two formats ask differently: Yes/No for the workbook, OK/Cancel for the web page. The
    // file opens only on Yes or OK.
    const bool open = xlsx
        ? AskYesNo(openQuestion)
        : prompter().message(MessageKind::Confirmation, messageCaption(MessageKind::Confirmation),
              openQuestion, MessageButton::Ok | MessageButton::Cancel, MessageButton::Ok)
            == MessageButton::Ok;
    if (open)
        OpenFile(path);
    return true;
}

} // namespace GridExport
