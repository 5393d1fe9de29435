/*
 * Reads .xlsx workbooks straight from the zip package with minizip's unzip API. Open finds the
 * workbook part through the package relationships, lists the sheets and loads the shared strings
 * and cell styles once; ReadSheet then unpacks one sheet part. Each sheet is first scanned byte by
 * byte by scanSheet, and only when that scan gives up, on CDATA or a missing sheetData, does
 * QXmlStreamReader read it. The Sheet and Cell form keeps format ids and codes, while the
 * TSheetCell form gets each number, date or text through sheetCell with the style kinds readStyles
 * worked out. Each unpacked part is capped by MaxPartSize and each sheet by MaxCells.
 */
#include "XlsxReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unzip.h>

namespace {

// Matched with contains against an attribute's namespace URI, so any namespace containing this
// word counts as the relationships one.
const QString relationshipsNs = QStringLiteral("relationships");

// Excel writes control characters as _xHHHH_ (and a literal "_x" as _x005F_).
QString decodeEscapes(const QString &text)
{
    // Texts without "_x" come back as they are, sparing the regular expression for most strings.
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    int last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Each escape becomes one UTF-16 unit; matching resumes after the escape, so
        // "_x005F_x0041_" reads back as "_x0041_".
        out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text of an <si> or <is> element the reader stands on: its <t> parts
// joined, phonetic runs (<rPh>) left out. Leaves the reader on the end tag.
QString readRichText(QXmlStreamReader &xml)
{
    QString text;
    int phonetic = 0;
    // depth starts at 1 for the <si> or <is> the reader stands on, so the loop ends on its
    // matching end tag.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // An <rPh> raises both depth and phonetic; any <t> read while phonetic is above zero
            // is dropped.
            if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
                ++depth;
            } else if (xml.name() == QLatin1String("t")) {
                // readElementText consumes the </t> end tag, so a <t> leaves depth unchanged.
                const QString part = xml.readElementText();
                if (!phonetic)
                    text += part;
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            --depth;
        }
    }
    return decodeEscapes(text);
}

QString attribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

// A relationship target relative to the folder of the part that names it.
QString resolveTarget(const QString &baseFolder, const QString &target)
{
    QStringList parts;
    // A target starting with "/" is taken from the package root, others from the naming part's
    // folder: base "xl/" with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
    // "../media/a.png" from "xl/drawings/" gives "xl/media/a.png".
    const QString joined
        = target.startsWith(QLatin1Char('/')) ? target.mid(1) : baseFolder + target;
    for (const QString &part : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            parts.removeLast();
        else if (part != QLatin1String("."))
            parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

// One entry of a .rels part, its target already a path from the package root.
struct Relationship
{
    QString id;
    QString type;
    QString target;
};

QVector<Relationship> readRelationships(const QByteArray &data, const QString &baseFolder)
{
    QVector<Relationship> list;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        // Only Relationship elements are read; their Target is resolved here, so callers compare
        // full part paths.
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
            list.append({attribute(xml, "Id"), attribute(xml, "Type"),
                resolveTarget(baseFolder, attribute(xml, "Target"))});
    }
    return list;
}

// The 0-based row of a reference such as "B12"; -1 when it names none.
int rowOfReference(const QString &reference)
{
    int i = 0;
    // Skips the column letters: "B12" leaves "12" and gives row 11, while "B" or "B0" give -1.
    while (i < reference.size() && reference[i].isLetter())
        ++i;
    bool ok = false;
    const int row = QStringView(reference).mid(i).toInt(&ok);
    return ok && row > 0 ? row - 1 : -1;
}

QString folderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // Keeps the trailing slash, e.g. "xl/workbook.xml" gives "xl/", so a name can be appended
    // straight on; a path without a slash gives an empty folder.
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool isDateFormatCode(QString code)
{
    // Quoted literals, backslash-escaped characters and bracketed sections are removed first, so a
    // code like 0.00 "m" is not taken for a date.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]"));
    code.remove(quoted);
    // Any remaining d, m, y, h or s in either case makes a date or time code, e.g. "yyyy-mm-dd" or
    // "h:mm"; "0.00%" has none.
    for (const QChar c : code) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')
            || l == QLatin1Char('h') || l == QLatin1Char('s'))
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- Cell, Sheet

quint8 XlsxReader::styleKind(int id, const QString &code)
{
    // A bit set, so a style can be text, date, both or neither. Id 49 or the code "@" count as
    // text; the listed built-in id ranges, or a custom code passing isDateFormatCode, count as
    // dates.
    quint8 kind = 0;
    if (id == 49 || code == QLatin1String("@"))
        kind |= TextStyle;
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58) || (!code.isEmpty() && isDateFormatCode(code)))
        kind |= DateStyle;
    return kind;
}

bool XlsxReader::Cell::IsDate() const
{
    // Only number cells can be dates; the kind is worked out again on each call, unlike the table
    // in m_styleKinds.
    return Type == CellType::Number && (styleKind(NumFmtId, FormatCode) & DateStyle);
}

int XlsxReader::Sheet::ColumnCount() const
{
    int count = 0;
    for (const auto &row : Rows)
        count = std::max(count, static_cast<int>(row.size()));
    return count;
}

XlsxReader::Cell XlsxReader::Sheet::CellAt(int row, int column) const
{
    // Returns a copy, so outside the stored area a fresh empty Cell comes back.
    if (row < 0 || row >= Rows.size() || column < 0 || column >= Rows[row].size())
        return Cell();
    return Rows[row][column];
}

// ---------------------------------------------------------------- XlsxReader

qint64 XlsxReader::MaxPartSize = 512LL * 1024 * 1024;
// Counts every slot the rows are resized to, empty ones included, not only cells holding values.
qint64 XlsxReader::MaxCells = 6LL * 1000 * 1000;

XlsxReader::XlsxReader() = default;

XlsxReader::~XlsxReader()
{
    Close();
}

void XlsxReader::Close()
{
    // Releases the zip and every table read from the workbook, so each Open starts from nothing;
    // m_error is left alone, so a failure's reason survives the Close in Open.
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
    m_zip = nullptr;
    m_sheets.clear();
    m_sharedStrings.clear();
    m_styleFormats.clear();
    m_styleKinds.clear();
    m_formatCodes.clear();
    m_date1904 = false;
}

bool XlsxReader::Open(const QString &path)
{
    Close();
    m_error.clear();
    if (!QFile::exists(path)) {
        m_error = QStringLiteral("文件不存在: %1").arg(path);
        return false;
    }
    // unzOpen64 fails for any file that is not a zip archive.
    m_zip = unzOpen64(QFile::encodeName(path).constData());
    if (!m_zip) {
        m_error = QStringLiteral("不是有效的Excel(xlsx)文件: %1").arg(path);
        return false;
    }
    // readWorkbook sets m_error itself; Close then drops whatever tables it had filled.
    if (!readWorkbook()) {
        Close();
        return false;
    }
    return true;
}

bool XlsxReader::readEntry(const QString &path, QByteArray *data)
{
    auto zip = static_cast<unzFile>(m_zip);
    data->clear();
    // Part names in the package are case-insensitive.
    if (!zip || unzLocateFile(zip, path.toUtf8().constData(), 2) != UNZ_OK)
        return false;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // Sets the size message so callers checking m_error (readWorkbook, readSheetPart) tell a
    // refused part from a missing one.
    auto tooLarge = [this, &path] {
        m_error = QStringLiteral("工作簿中的 %1 解压后超过 %2 MB, 不予读取")
                      .arg(path)
                      .arg(MaxPartSize / (1024 * 1024));
        return false;
    };
    // The size the directory declares is checked first, so a part declaring itself too large is
    // never unpacked.
    if (static_cast<qint64>(info.uncompressed_size) > MaxPartSize)
        return tooLarge();
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    // Unpacked straight into the part's buffer, sized as the directory
    // says; the size there may lie, so the bytes really unpacked count.
    data->resize(static_cast<qsizetype>(std::min<qint64>(
        std::max<qint64>(static_cast<qint64>(info.uncompressed_size), 4096), MaxPartSize)));
    // The buffer starts at the declared size but at least 4096 bytes and at most MaxPartSize; a
    // declared 100 bytes gives 4096, cut to the bytes really unpacked at the end.
    qsizetype used = 0;
    int read = 0;
    for (;;) {
        // Buffer full: below the cap it doubles, held at MaxPartSize; at the cap one more byte is
        // tried, and if one comes the part is bigger than allowed and is refused.
        if (used == data->size()) {
            if (data->size() >= MaxPartSize) {
                char more = 0;
                read = unzReadCurrentFile(zip, &more, 1);
                if (read > 0) {
                    unzCloseCurrentFile(zip);
                    data->clear();
                    return tooLarge();
                }
                break;
            }
            data->resize(static_cast<qsizetype>(std::min<qint64>(data->size() * 2, MaxPartSize)));
        }
        // Each read asks for at most 1 GiB, since unzReadCurrentFile takes an unsigned count and
        // returns an int.
        read = unzReadCurrentFile(zip, data->data() + used,
            static_cast<unsigned>(std::min<qint64>(data->size() - used, 1 << 30)));
        if (read <= 0)
            break;
        used += read;
    }
    data->resize(used);
    // Success needs the stream to end with a read of 0 and the entry to close without error.
    const bool ok = read == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
    // On a read error the entry is still closed, the bytes read so far stay in data, and false is
    // returned.
    if (read < 0)
        unzCloseCurrentFile(zip);
    return ok;
}

bool XlsxReader::readWorkbook()
{
    QByteArray data;
    // The default location, used when the package relationships are missing or name no
    // officeDocument.
    QString workbookPath = QStringLiteral("xl/workbook.xml");
    if (readEntry(QStringLiteral("_rels/.rels"), &data)) {
        for (const Relationship &r : readRelationships(data, QString()))
            if (r.type.endsWith(QLatin1String("/officeDocument")))
                workbookPath = r.target;
    }
    QByteArray workbook;
    // m_error is already set when readEntry refused the part for its size; only otherwise is the
    // part called missing.
    if (!readEntry(workbookPath, &workbook)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("不是有效的Excel(xlsx)文件: 缺少 %1").arg(workbookPath);
        return false;
    }
    const QString base = folderOf(workbookPath);
    // The workbook's relationships lie in a _rels folder beside it, e.g. "xl/workbook.xml" gives
    // "xl/_rels/workbook.xml.rels".
    const QString relsPath
        = base + QStringLiteral("_rels/") + workbookPath.mid(base.size()) + QStringLiteral(".rels");
    QVector<Relationship> rels;
    if (readEntry(relsPath, &data))
        rels = readRelationships(data, base);

    // Default locations, replaced by the targets the workbook relationships name.
    QString sharedPath = base + QStringLiteral("sharedStrings.xml");
    QString stylesPath = base + QStringLiteral("styles.xml");
    for (const Relationship &r : rels) {
        if (r.type.endsWith(QLatin1String("/sharedStrings")))
            sharedPath = r.target;
        else if (r.type.endsWith(QLatin1String("/styles")))
            stylesPath = r.target;
    }

    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const QString v = attribute(xml, "date1904");
            // date1904 may be written "1" or "true"; anything else keeps the 1900 system.
            m_date1904 = v == QLatin1String("1")
                || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (xml.name() == QLatin1String("sheet")) {
            QString id;
            // The sheet's relationship id is matched by local name "id" in a relationships
            // namespace, whatever prefix the file gives it.
            for (const auto &a : xml.attributes())
                if (a.name() == QLatin1String("id") && a.namespaceUri().contains(relationshipsNs))
                    id = a.value().toString();
            QString path;
            for (const Relationship &r : rels)
                if (r.id == id)
                    path = r.target;
            // With no matching relationship the sheet's position gives a path, e.g.
            // "xl/worksheets/sheet2.xml" for the second sheet.
            if (path.isEmpty())
                path = base + QStringLiteral("worksheets/sheet%1.xml").arg(m_sheets.size() + 1);
            m_sheets.append({attribute(xml, "name"), path});
        }
    }
    if (xml.hasError()) {
        m_error = QStringLiteral("工作簿无法读取: %1").arg(xml.errorString());
        return false;
    }
    // Shared strings and styles are optional: a workbook without them still opens, with no strings
    // or formats to look up.
    if (readEntry(sharedPath, &data))
        readSharedStrings(data);
    if (readEntry(stylesPath, &data))
        readStyles(data);
    // A part refused for its size must not pass for a missing one.
    return m_error.isEmpty();
}

void XlsxReader::readSharedStrings(const QByteArray &data)
{
    // The byte scan gives false on CDATA or an <si> without its end tag; the table is then started
    // anew, since the scan may already have appended entries.
    if (readSharedStringsFast(data))
        return;
    m_sharedStrings.clear();
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            m_sharedStrings << readRichText(xml);
    }
}

void XlsxReader::readStyles(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Custom codes by id; built-in ids have no numFmt here, so their code stays empty and
            // styleKind judges them by id alone.
            if (xml.name() == QLatin1String("numFmt"))
                m_formatCodes.insert(
                    attribute(xml, "numFmtId").toInt(), attribute(xml, "formatCode"));
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf"))
                m_styleFormats << attribute(xml, "numFmtId").toInt();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    // What each style shows its numbers as, worked out once, not per cell.
    m_styleKinds.clear();
    m_styleKinds.reserve(m_styleFormats.size());
    // m_styleKinds runs parallel to m_styleFormats, one entry per cell style index.
    for (const int id : std::as_const(m_styleFormats))
        m_styleKinds << styleKind(id, m_formatCodes.value(id));
}

QStringList XlsxReader::SheetNames() const
{
    QStringList names;
    for (const SheetEntry &s : m_sheets)
        names << s.name;
    return names;
}

int XlsxReader::ColumnIndex(const QString &reference)
{
    // Letters are read in base 26 with A as 1: "AB12" gives 1*26+2 = 28, returned 0-based as 27;
    // no leading letter gives -1.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        column = column * 26 + (u - 'A' + 1);
        ++letters;
    }
    return letters ? column - 1 : -1;
}

bool XlsxReader::readSheetPart(int index, QString *name, QByteArray *data)
{
    m_error.clear();
    if (index < 0 || index >= m_sheets.size()) {
        m_error = QStringLiteral("工作表不存在: %1").arg(index);
        return false;
    }
    *name = m_sheets[index].name;
    // readEntry's size refusal keeps its own message; only a missing part gets the path message.
    if (!readEntry(m_sheets[index].path, data)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("工作表无法读取: %1").arg(m_sheets[index].path);
        return false;
    }
    return true;
}

bool XlsxReader::ReadSheet(int index, Sheet *sheet)
{
    *sheet = Sheet();
    QByteArray data;
    if (!readSheetPart(index, &sheet->Name, &data))
        return false;
    qint64 cells = 0;
    // The cell count is checked after the scan too, since a sink stopping at MaxCells still lets
    // the scan return true.
    if (readSheetFast(data, sheet, &cells)) {
        if (cells <= MaxCells)
            return true;
        *sheet = Sheet();
        m_error = QStringLiteral("工作表 %1 太大(超过 %2 个单元格), 不予读取")
                      .arg(m_sheets[index].name)
                      .arg(MaxCells);
        return false;
    }

    // The XML reader's path, for sheets the byte scan cannot take.
    QXmlStreamReader xml(data);
    int rowIndex = -1;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = attribute(xml, "r").toInt();
            // A row without a usable r follows the previous one, e.g. rows 1, 5 and an unnumbered
            // one land at indices 0, 4 and 5.
            rowIndex = r > 0 ? r - 1 : rowIndex + 1;
            nextColumn = 0;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        // A cell before any <row> goes to the first row.
        if (rowIndex < 0)
            rowIndex = 0;
        const QString reference = attribute(xml, "r");
        // A cell without column letters follows the previous cell of its row; a row number in its
        // reference overrides the <row> position.
        int column = ColumnIndex(reference);
        if (column < 0)
            column = nextColumn;
        nextColumn = column + 1;
        const int referencedRow = rowOfReference(reference);
        if (referencedRow >= 0)
            rowIndex = referencedRow;
        const QString type = attribute(xml, "t");
        const QString style = attribute(xml, "s");

        Cell cell;
        if (!style.isEmpty()) {
            const int s = style.toInt();
            if (s >= 0 && s < m_styleFormats.size()) {
                cell.NumFmtId = m_styleFormats[s];
                cell.FormatCode = m_formatCodes.value(cell.NumFmtId);
            }
        }
        QString value;
        bool hasValue = false;
        // Reads the cell's children up to its </c>: <v> or <is> give the value, and anything else,
        // such as a formula <f>, is skipped.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                value = readRichText(xml);
                hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (hasValue) {
            if (type == QLatin1String("s")) {
                cell.Type = CellType::String;
                cell.Text = m_sharedStrings.value(value.toInt());
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")
                || type == QLatin1String("d")) {
                cell.Type = CellType::String;
                // An inline string was already decoded by readRichText; str and d values are
                // decoded here.
                cell.Text = type == QLatin1String("inlineStr") ? value : decodeEscapes(value);
            } else if (type == QLatin1String("b")) {
                cell.Type = CellType::Boolean;
                // Booleans become the texts TRUE and FALSE; any value but "1" is FALSE.
                cell.Text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                  : QStringLiteral("FALSE");
            } else if (type == QLatin1String("e")) {
                cell.Type = CellType::Error;
                cell.Text = value;
            } else {
                // Any other or absent t is a number, its text kept as the file wrote it, trimmed.
                cell.Type = CellType::Number;
                cell.Text = value.trimmed();
            }
        }
        // Every slot a resize adds is counted: a lone cell in row 1000000 counts 1000000 for the
        // rows up to it before its own column.
        if (rowIndex >= sheet->Rows.size()) {
            cells += rowIndex + 1 - sheet->Rows.size();
            if (cells > MaxCells)
                break;
            sheet->Rows.resize(rowIndex + 1);
        }
        auto &row = sheet->Rows[rowIndex];
        if (column >= row.size()) {
            cells += column + 1 - row.size();
            if (cells > MaxCells)
                break;
            row.resize(column + 1);
        }
        row[column] = cell;
    }
    // Stopping partway would leave half a sheet, so it is dropped whole.
    if (cells > MaxCells) {
        *sheet = Sheet();
        m_error = QStringLiteral("工作表 %1 太大(超过 %2 个单元格), 不予读取")
                      .arg(m_sheets[index].name)
                      .arg(MaxCells);
        return false;
    }
    if (xml.hasError()) {
        m_error = QStringLiteral("工作表无法读取: %1").arg(xml.errorString());
        return false;
    }
    return true;
}

namespace {

// Only the four XML whitespace characters.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The value of attribute name in the tag text [begin, end); empty when absent.
QByteArrayView tagAttribute(const char *begin, const char *end, const char *name)
{
    const qsizetype length = static_cast<qsizetype>(std::strlen(name));
    // A name counts only after whitespace, so "r" is not found inside "spans"; the loop stops when
    // too few bytes remain for the name, '=' and a quote.
    for (const char *p = begin; p + length + 2 < end; ++p) {
        if (!isSpace(*p) || std::memcmp(p + 1, name, static_cast<size_t>(length)) != 0)
            continue;
        const char *q = p + 1 + length;
        while (q < end && isSpace(*q))
            ++q;
        if (q >= end || *q != '=')
            continue;
        ++q;
        while (q < end && isSpace(*q))
            ++q;
        if (q >= end || (*q != '"' && *q != '\''))
            continue;
        const char quote = *q++;
        const char *close = static_cast<const char *>(std::memchr(q, quote, end - q));
        // The text between the quotes, entities not decoded; an unclosed quote gives an empty
        // view.
        return close ? QByteArrayView(q, close - q) : QByteArrayView();
    }
    return {};
}

int toInt(QByteArrayView digits)
{
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        // Values above 100000000 give -1, so the sum never overflows an int; a non-digit or an
        // empty view also give -1.
        if (value > 100000000)
            return -1;
    }
    return digits.isEmpty() ? -1 : value;
}

// XML character data with its entities replaced.
QString xmlText(QByteArrayView raw)
{
    // Without '&' no entity can occur, so the UTF-8 bytes convert as they are.
    if (!raw.contains('&'))
        return QString::fromUtf8(raw);
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        // An '&' with no later ';' is copied as it is.
        const qsizetype semi = raw.indexOf(';', i);
        if (semi < 0) {
            out += raw[i];
            continue;
        }
        const QByteArrayView entity = raw.sliced(i + 1, semi - i - 1);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.startsWith('#')) {
            bool ok = false;
            // Numeric references, hex with "#x" or decimal, become their UTF-8 bytes; one that
            // does not parse is dropped.
            const char32_t code = entity.startsWith("#x")
                ? entity.sliced(2).toByteArray().toUInt(&ok, 16)
                : entity.sliced(1).toByteArray().toUInt(&ok, 10);
            if (ok)
                out += QString::fromUcs4(&code, 1).toUtf8();
        } else {
            // Unknown named entities are kept with their '&' and ';'.
            out += raw.sliced(i, semi - i + 1);
        }
        // The loop's ++i then steps past the ';'.
        i = semi;
    }
    return QString::fromUtf8(out);
}

const char *find(const char *from, const char *end, const char *what)
{
    const size_t length = std::strlen(what);
    for (const char *p = from; p && p + length <= end;) {
        // memchr finds candidates by the first byte and memcmp checks the whole pattern; nullptr
        // when it is absent from [from, end).
        p = static_cast<const char *>(std::memchr(p, what[0], end - p));
        if (!p || p + length > end)
            return nullptr;
        if (std::memcmp(p, what, length) == 0)
            return p;
        ++p;
    }
    return nullptr;
}

bool isTag(const char *p, const char *end, const char *name)
{
    const size_t length = std::strlen(name);
    // The name must be whole: "t" matches "t>", "t/" or "t " but not "tr".
    return p + length < end && std::memcmp(p, name, length) == 0
        && (isSpace(p[length]) || p[length] == '>' || p[length] == '/');
}

// The text of an <is> element between [begin, end): its <t> parts joined,
// phonetic runs left out.
QString inlineText(const char *begin, const char *end)
{
    QString text;
    const char *p = begin;
    // Steps from one '<' to the next; tags other than <rPh> and <t>, such as <r> or <rPr>, are
    // passed over, and a missing end tag ends the walk with the text so far.
    while ((p = find(p, end, "<"))) {
        ++p;
        // A phonetic run is skipped to its </rPh>, together with the <t> inside it.
        if (isTag(p, end, "rPh")) {
            const char *close = find(p, end, "</rPh>");
            if (!close)
                break;
            p = close + 6;
        } else if (isTag(p, end, "t")) {
            const char *gt = find(p, end, ">");
            if (!gt)
                break;
            // An empty <t/> adds nothing.
            if (gt[-1] == '/') {
                p = gt + 1;
                continue;
            }
            const char *close = find(gt + 1, end, "</t>");
            if (!close)
                break;
            text += xmlText(QByteArrayView(gt + 1, close - gt - 1));
            p = close + 4;
        }
    }
    return text;
}

} // namespace

namespace {

// The value of each of the attributes r, t and s of a tag's text
// [begin, end), in one pass.
struct CellAttributes
{
    QByteArrayView reference;
    QByteArrayView type;
    QByteArrayView style;

    // Walks the name="value" pairs once: a name without '=' is stepped past by one byte, and a
    // missing or unclosed quote ends the walk, leaving later attributes unset. Values are views
    // into the sheet's bytes and live only as long as they do.
    CellAttributes(const char *p, const char *end)
    {
        while (p < end) {
            while (p < end && isSpace(*p))
                ++p;
            const char *name = p;
            while (p < end && *p != '=' && !isSpace(*p) && *p != '>' && *p != '/')
                ++p;
            const QByteArrayView n(name, p - name);
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end || *p != '=') {
                ++p;
                continue;
            }
            ++p;
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end || (*p != '"' && *p != '\''))
                break;
            const char quote = *p++;
            const char *close = static_cast<const char *>(std::memchr(p, quote, end - p));
            if (!close)
                break;
            const QByteArrayView value(p, close - p);
            // Names are compared whole, so a prefixed name such as x:r is not taken.
            if (n == "r")
                reference = value;
            else if (n == "t")
                type = value;
            else if (n == "s")
                style = value;
            p = close + 1;
        }
    }
};

// The slot of a cell in rows, grown as needed; nullptr once the sheet holds
// more than MaxCells cells.
template <typename Cell>
Cell *place(QVector<QVector<Cell>> &rows, int row, int column, qint64 *cells, qint64 maxCells)
{
    // New rows count one each; the new last row reserves the width of the previous last row,
    // saving regrowth when rows are alike.
    if (row >= rows.size()) {
        *cells += row + 1 - rows.size();
        if (*cells > maxCells)
            return nullptr;
        const qsizetype width = rows.isEmpty() ? 0 : rows.last().size();
        rows.resize(row + 1);
        rows[row].reserve(width);
    }
    auto &cellsOfRow = rows[row];
    // Columns up to the new one count one each, so a lone cell at 0-based column 999 costs 1000
    // slots.
    if (column >= cellsOfRow.size()) {
        *cells += column + 1 - cellsOfRow.size();
        if (*cells > maxCells)
            return nullptr;
        cellsOfRow.resize(column + 1);
    }
    // The pointer is into rows and stays valid only until a later call resizes them.
    return &cellsOfRow[column];
}

// "yyyy-MM-dd", as QDate::toString(Qt::ISODate) writes a day of years 1 to 9999.
QString isoDate(const QDate &day)
{
    // Years outside 1 to 9999 take QDate's own formatting; inside, the ten characters are written
    // directly, e.g. year 987 as "0987".
    if (day.year() < 1 || day.year() > 9999)
        return day.toString(Qt::ISODate);
    char16_t text[10];
    int y = day.year();
    for (int i = 3; i >= 0; --i, y /= 10)
        text[i] = static_cast<char16_t>(u'0' + y % 10);
    text[4] = text[7] = u'-';
    text[5] = static_cast<char16_t>(u'0' + day.month() / 10);
    text[6] = static_cast<char16_t>(u'0' + day.month() % 10);
    text[8] = static_cast<char16_t>(u'0' + day.day() / 10);
    text[9] = static_cast<char16_t>(u'0' + day.day() % 10);
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

// Whether a number's text in the file is what SheetNumberText() makes of
// it: plain notation, at most 15 significant digits, no needless zeros.
bool shownAsStored(QByteArrayView raw)
{
    // Accepts e.g. "12", "-3.5" and "0.0001"; refuses "012", "1.50", "-0", "1e5", "5." and
    // "0.00001".
    qsizetype i = raw.startsWith('-') ? 1 : 0;
    const qsizetype intStart = i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9')
        ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && raw[intStart] == '0'))
        return false;
    const bool zeroInt = intDigits == 1 && raw[intStart] == '0';
    if (i == raw.size())
        return intDigits <= 15 && !(zeroInt && intStart == 1);
    if (raw[i] != '.')
        return false;
    const qsizetype fracStart = ++i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9')
        ++i;
    if (i != raw.size() || i == fracStart || raw[i - 1] == '0')
        return false;
    // Digits before and after the point together may not pass 15, e.g. "123456789.1234567" has 16
    // and is refused.
    if (!zeroInt)
        return intDigits + (i - fracStart) <= 15;
    qsizetype zeros = 0;
    // Stops before the last fraction digit, which was checked not to be '0'.
    while (raw[fracStart + zeros] == '0')
        ++zeros;
    // Below 0.0001 a General cell shows an exponent.
    return zeros <= 3 && i - fracStart - zeros <= 15;
}

} // namespace

// What a cell holds, in the form every workbook reader hands on.
TSheetCell XlsxReader::sheetCell(
    CellType type, const QString &text, QByteArrayView number, quint8 style) const
{
    TSheetCell out;
    // The text-format flag is set for every kind, so even a number cell tells the importer it was
    // formatted as text.
    out.TextFormat = style & TextStyle;
    switch (type) {
    case CellType::Empty:
        break;
    case CellType::String:
        out.Type = TSheetCell::Kind::Text;
        out.Text = text;
        break;
    case CellType::Boolean:
        out.Type = TSheetCell::Kind::Boolean;
        out.Text = text;
        break;
    case CellType::Error:
        out.Type = TSheetCell::Kind::Error;
        out.Text = text;
        break;
    case CellType::Number: {
        // A null number view means the text holds the number (the XML path); the byte scan passes
        // a non-null view, empty if need be, so its raw bytes are used.
        const QByteArray fromText = number.isNull() ? text.toLatin1() : QByteArray();
        const QByteArrayView raw = number.isNull() ? QByteArrayView(fromText) : number;
        const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), out.Number);
        // Anything from_chars cannot read whole, such as "1,5" or an empty value, stays text as
        // stored.
        if (error != std::errc() || end != raw.data() + raw.size() || raw.isEmpty()) {
            out.Type = TSheetCell::Kind::Text;
            out.Text = number.isNull() ? text : QString::fromLatin1(raw);
            break;
        }
        if (style & DateStyle) {
            out.Type = TSheetCell::Kind::Date;
            // A date-styled number becomes a Date with text "yyyy-MM-dd", plus " hh:mm:ss" unless
            // it is midnight; a serial ending in .5 gets " 12:00:00".
            SheetSerialToDate(out.Number, m_date1904, &out.Date, &out.Time);
            out.Text = out.Time == QTime(0, 0)
                ? isoDate(out.Date)
                : isoDate(out.Date) + QLatin1Char(' ') + out.Time.toString(Qt::ISODate);
        } else {
            out.Type = TSheetCell::Kind::Number;
            // The stored digits are kept when a General cell would show them so; otherwise they
            // are rewritten, e.g. "1E3" becomes "1000" and "2.50" becomes "2.5".
            out.Text = shownAsStored(raw) ? QString::fromLatin1(raw) : SheetNumberText(out.Number);
        }
        break;
    }
    }
    return out;
}

bool XlsxReader::readSharedStringsFast(const QByteArray &xml)
{
    const char *p = xml.constData();
    const char *end = p + xml.size();
    // CDATA needs the XML reader; false makes readSharedStrings parse the whole part that way.
    if (find(p, end, "<![CDATA["))
        return false;
    if (const char *sst = find(p, end, "<sst")) {
        const char *gt = static_cast<const char *>(std::memchr(sst, '>', end - sst));
        // A readable uniqueCount reserves room in advance, at most ten million entries whatever
        // the file claims.
        const int unique = gt ? toInt(tagAttribute(sst, gt, "uniqueCount")) : -1;
        if (unique > 0)
            m_sharedStrings.reserve(std::min(unique, 10 * 1000 * 1000));
    }
    while ((p = find(p, end, "<si"))) {
        p += 3;
        // A match such as "<sitemap" is no <si> tag and is passed over.
        if (p >= end || !(isSpace(*p) || *p == '>' || *p == '/'))
            continue;
        const char *gt = static_cast<const char *>(std::memchr(p, '>', end - p));
        if (!gt)
            break;
        // An empty <si/> still takes its index, so later indices stay aligned with the cells
        // referring to them.
        if (gt[-1] == '/') {
            m_sharedStrings << QString();
            p = gt + 1;
            continue;
        }
        const char *close = find(gt + 1, end, "</si>");
        // An unclosed <si> gives false so the XML reader takes over; the entries appended so far
        // are cleared there.
        if (!close)
            return false;
        const char *body = gt + 1;
        // Most strings are one <t> run: its text straight.
        QString text;
        // The shortcut needs a body of exactly one run, e.g. "<t>abc</t>"; rich runs, phonetic
        // parts or <t/> go through inlineText.
        if (close - body >= 7 && std::memcmp(body, "<t", 2) == 0
            && (body[2] == '>' || isSpace(body[2]))) {
            const char *tgt = static_cast<const char *>(std::memchr(body, '>', close - body));
            const char *tend = tgt
                ? static_cast<const char *>(std::memchr(tgt + 1, '<', close - tgt - 1))
                : nullptr;
            if (tgt && tgt[-1] != '/' && tend && close - tend == 4
                && std::memcmp(tend, "</t>", 4) == 0)
                text = xmlText(QByteArrayView(tgt + 1, tend - tgt - 1));
            else
                text = inlineText(body, close);
        } else {
            text = inlineText(body, close);
        }
        m_sharedStrings << decodeEscapes(text);
        p = close + 5;
    }
    return true;
}

// Calls sink for each <c> in <sheetData> with its row, column, whether it has a value, its t, its
// raw <v> bytes or decoded inline text, and its style index (-1 when absent). A sink returning
// false stops the scan, which still returns true; false means the sheet must go through the XML
// reader.
template <typename Sink> bool XlsxReader::scanSheet(const QByteArray &xml, Sink &&sink) const
{
    const char *p = xml.constData();
    const char *end = p + xml.size();
    p = find(p, end, "<sheetData");
    // CDATA would need the full reader; so would elements with a prefix.
    if (!p || find(p, end, "<![CDATA["))
        return false;
    int rowIndex = -1;
    int nextColumn = 0;
    auto ends = [end](const char *at) {
        return at < end && (isSpace(*at) || *at == '>' || *at == '/');
    };
    while ((p = static_cast<const char *>(std::memchr(p, '<', end - p)))) {
        ++p;
        if (p >= end)
            break;
        // A closing tag ends the scan only when it is </sheetData>; whatever follows is never
        // read.
        if (*p == '/') {
            if (p + 1 < end && p[1] == 's' && isTag(p + 1, end, "sheetData"))
                break;
            continue;
        }
        // A <row> sets the row from its r, or follows the previous row when r is missing, and
        // restarts the column count.
        if (*p == 'r' && p + 3 < end && p[1] == 'o' && p[2] == 'w' && ends(p + 3)) {
            const char *gt = static_cast<const char *>(std::memchr(p, '>', end - p));
            if (!gt)
                break;
            const int r = toInt(tagAttribute(p, gt, "r"));
            rowIndex = r > 0 ? r - 1 : rowIndex + 1;
            nextColumn = 0;
            p = gt + 1;
            continue;
        }
        // Only <c> tags go on; "<col" or "<cfRule" are not cells, and <v> or <is> are found from
        // inside each cell.
        if (*p != 'c' || !ends(p + 1))
            continue;
        const char *gt = static_cast<const char *>(std::memchr(p, '>', end - p));
        if (!gt)
            break;
        if (rowIndex < 0)
            rowIndex = 0;
        const CellAttributes attributes(p + 1, gt);
        int column = -1;
        int letters = 0;
        int value = 0;
        // The reference's letters give the column as in ColumnIndex and its digits the row, so
        // "c3" reads as C3: column 2, row 2.
        for (const char c : attributes.reference) {
            const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            if (u < 'A' || u > 'Z')
                break;
            value = value * 26 + (u - 'A' + 1);
            ++letters;
        }
        if (letters) {
            column = value - 1;
            const int referencedRow = toInt(attributes.reference.sliced(letters));
            if (referencedRow > 0)
                rowIndex = referencedRow - 1;
        }
        if (column < 0)
            column = nextColumn;
        nextColumn = column + 1;
        const bool selfClosing = gt[-1] == '/';
        p = gt + 1;
        QByteArrayView raw;
        QString inlineValue;
        bool hasValue = false;
        // Most cells are <c ...><v>value</v></c>: read so without a search.
        if (!selfClosing && end - p > 3 && std::memcmp(p, "<v>", 3) == 0) {
            // The shortcut takes only <v>...</v></c> with nothing between; a formula cell with <f>
            // first falls to the search below.
            const char *vend = static_cast<const char *>(std::memchr(p + 3, '<', end - p - 3));
            if (vend && end - vend >= 8 && std::memcmp(vend, "</v></c>", 8) == 0) {
                raw = QByteArrayView(p + 3, vend - p - 3);
                p = vend + 8;
                const int styleIndex = attributes.style.isEmpty() ? -1 : toInt(attributes.style);
                if (!sink(rowIndex, column, true, attributes.type, raw, inlineValue, styleIndex))
                    return true;
                continue;
            }
        }
        // A self-closing <c/> has no body and no value; otherwise the body runs to the next </c>.
        const char *close = selfClosing ? p : find(p, end, "</c>");
        if (!close)
            break;
        const char *body = p;
        if (!selfClosing)
            p = close + 4;

        // The first <v> or <is> in the body gives the value; an empty <v/> or an unclosed <v>
        // leaves the cell without one.
        for (const char *q = body;
             q < close && (q = static_cast<const char *>(std::memchr(q, '<', close - q)));) {
            ++q;
            if (isTag(q, close, "v")) {
                const char *vgt = static_cast<const char *>(std::memchr(q, '>', close - q));
                if (!vgt || vgt[-1] == '/')
                    break;
                const char *vend = find(vgt + 1, close, "</v>");
                if (!vend)
                    break;
                raw = QByteArrayView(vgt + 1, vend - vgt - 1);
                hasValue = true;
                break;
            }
            if (isTag(q, close, "is")) {
                const char *isEnd = find(q, close, "</is>");
                // An <is> without its </is> is read to the cell's end.
                inlineValue = decodeEscapes(inlineText(q, isEnd ? isEnd : close));
                hasValue = true;
                break;
            }
        }
        const int styleIndex = attributes.style.isEmpty() ? -1 : toInt(attributes.style);
        if (!sink(rowIndex, column, hasValue, attributes.type, raw, inlineValue, styleIndex))
            return true;
    }
    return true;
}

// Fills the Sheet and Cell form from the byte scan; false only when the scan gives up, while a
// stop at MaxCells shows in *cells.
bool XlsxReader::readSheetFast(const QByteArray &xml, Sheet *sheet, qint64 *cells) const
{
    return scanSheet(xml,
        [&](int row, int column, bool hasValue, QByteArrayView type, QByteArrayView raw,
            const QString &inlineValue, int style) {
            Cell cell;
            if (style >= 0 && style < m_styleFormats.size()) {
                cell.NumFmtId = m_styleFormats[style];
                cell.FormatCode = m_formatCodes.value(cell.NumFmtId);
            }
            if (!hasValue) {
                // A cell with a format only: kept, so its format can be asked.
            } else if (type == "s") {
                cell.Type = CellType::String;
                // An index that is no number or lies out of range gives an empty text.
                cell.Text = m_sharedStrings.value(toInt(raw));
            } else if (type == "inlineStr") {
                cell.Type = CellType::String;
                // Without an <is>, an inlineStr value in <v> is read as escaped text.
                cell.Text = inlineValue.isNull() ? decodeEscapes(xmlText(raw)) : inlineValue;
            } else if (type == "str" || type == "d") {
                cell.Type = CellType::String;
                cell.Text = decodeEscapes(xmlText(raw));
            } else if (type == "b") {
                cell.Type = CellType::Boolean;
                cell.Text = raw.trimmed() == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == "e") {
                cell.Type = CellType::Error;
                cell.Text = xmlText(raw);
            } else {
                cell.Type = CellType::Number;
                cell.Text = QString::fromLatin1(raw.trimmed());
            }
            // place gives nullptr once MaxCells is passed, and the false stops the scan.
            Cell *slot = place(sheet->Rows, row, column, cells, MaxCells);
            if (!slot)
                return false;
            *slot = std::move(cell);
            return true;
        });
}

// Fills TSheetCells for the importer: the byte scan with the precomputed style kinds first, else
// the XML reader's Sheet converted cell by cell; empty cells and rows at the end are then cut.
bool XlsxReader::ReadSheet(int index, TSheet *sheet)
{
    *sheet = TSheet();
    QByteArray data;
    if (!readSheetPart(index, &sheet->Name, &data))
        return false;
    qint64 cells = 0;
    static const QString none;
    const bool scanned = scanSheet(data,
        [&](int row, int column, bool hasValue, QByteArrayView type, QByteArrayView raw,
            const QString &inlineValue, int style) {
            // A missing or unknown style index means neither text nor date.
            const quint8 flags
                = style >= 0 && style < m_styleKinds.size() ? m_styleKinds[style] : 0;
            // The slot is placed before the value is looked at, so cells with only a format also
            // take room and count toward MaxCells.
            TSheetCell *slot = place(sheet->Rows, row, column, &cells, MaxCells);
            if (!slot)
                return false;
            if (!hasValue) {
                // A format-only cell keeps no value but remembers a text format.
                slot->TextFormat = flags & TextStyle;
            } else if (type == "s") {
                // An index outside the table gives the empty text none.
                const int i = toInt(raw);
                *slot = sheetCell(CellType::String,
                    i >= 0 && i < m_sharedStrings.size() ? m_sharedStrings.at(i) : none, {}, flags);
            } else if (type == "inlineStr") {
                *slot = sheetCell(CellType::String,
                    inlineValue.isNull() ? decodeEscapes(xmlText(raw)) : inlineValue, {}, flags);
            } else if (type == "str" || type == "d") {
                *slot = sheetCell(CellType::String, decodeEscapes(xmlText(raw)), {}, flags);
            } else if (type == "b") {
                *slot = sheetCell(CellType::Boolean,
                    raw.trimmed() == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), {},
                    flags);
            } else if (type == "e") {
                *slot = sheetCell(CellType::Error, xmlText(raw), {}, flags);
            } else {
                // An absent or empty value goes on as a non-null empty view, so sheetCell reads
                // the raw bytes, finds nothing and makes an empty text cell.
                const QByteArrayView number = raw.trimmed();
                *slot = sheetCell(CellType::Number, none,
                    number.isNull() ? QByteArrayView("", 0) : number, flags);
            }
            return true;
        });
    // The scan stopped at MaxCells; the partly filled rows are dropped.
    if (cells > MaxCells) {
        *sheet = TSheet();
        m_error = QStringLiteral("工作表 %1 太大(超过 %2 个单元格), 不予读取")
                      .arg(m_sheets[index].name)
                      .arg(MaxCells);
        return false;
    }
    if (!scanned) {
        // A sheet the byte scan cannot take: the XML reader's cells.
        Sheet read;
        // The XML path makes its own MaxCells check and message.
        if (!ReadSheet(index, &read))
            return false;
        sheet->Rows.resize(read.RowCount());
        for (int r = 0; r < read.RowCount(); ++r) {
            sheet->Rows[r].reserve(read.Rows[r].size());
            for (const Cell &c : std::as_const(read.Rows[r]))
                sheet->Rows[r].append(
                    sheetCell(c.Type, c.Text, {}, styleKind(c.NumFmtId, c.FormatCode)));
        }
    }
    // Cells and rows that hold nothing at the end are no part of the sheet.
    for (auto &row : sheet->Rows)
        while (!row.isEmpty() && row.last().IsEmpty())
            row.removeLast();
    // Only rows left empty at the end go; empty rows between others keep row numbers aligned with
    // the sheet.
    while (!sheet->Rows.isEmpty() && sheet->Rows.last().isEmpty())
        sheet->Rows.removeLast();
    return true;
}

QDateTime XlsxReader::SerialToDateTime(double serial, bool date1904)
{
    // The 1900 system counts 1900-02-29, which never was; from 1900-03-01 on
    // counting from 1899-12-30 gives the right day.
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    if (!date1904 && serial < 61)
        base = QDate(1899, 12, 31);
    const auto days = static_cast<qint64>(std::floor(serial));
    const qint64 ms = std::llround((serial - static_cast<double>(days)) * 86400000.0);
    // The time is added in milliseconds to midnight of the day, so a fraction rounding to a whole
    // day rolls into the next day, unlike SheetSerialToDate.
    return QDateTime(base.addDays(days), QTime(0, 0)).addMSecs(ms);
}
