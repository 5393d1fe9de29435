/*
 * Turns worksheet rows into new employees, each written as one employee record and one empjoin
 * record. ImportFields fixes the field order used by mappings, row values, checked values and the
 * template's columns. RowsOf reads each non-empty row below the header into one text per field
 * through a column mapping, and CheckRows checks every value against its type, its column length,
 * the operator's department rights, the identity number and the numbers that must stay unique. The
 * check keeps each accepted value in a shared UTF-8 buffer, so ImportRows can bind those bytes
 * directly when the rows are unchanged. WriteAnnotated and WriteTemplate produce workbooks from a
 * sheet with its check, or from the field list alone.
 */
#include "EmployeeImport.h"

#include "ColumnInfo.h"
#include "Database.h"
#include "DepartmentSet.h"
#include "EntitySet.h"
#include "Error.h"
#include "FieldLabels.h"
#include "IdentityNumber.h"
#include "KeyValue2.h"
#include "Operator.h"
#include "XlsxReader.h"
#include "qmProj.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <xlsxwriter.h>

namespace {

// Every literal in this file goes through here, so Chinese texts must be UTF-8 in the source.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

using K = TImportField::Kind;

// Kind defaults to Text: a Text field is only length-checked and stored as written, trimmed.
TImportField field(const char *name, const char *table, const char *column, K kind = K::Text)
{
    return TImportField{S(name), S(table), S(column), kind};
}

// Zero-based column to spreadsheet letters in bijective base 26. Column 27: c = 28 gives (27 % 26)
// = 1, so 'B'; then c = 27 / 26 = 1 gives 'A', so "AB". Column 25 gives "Z", column 0 gives "A".
QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// Space and the controls from tab through carriage return are tested by comparison; only non-ASCII
// characters reach QChar::isSpace.
bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r') || (u >= 0x80 && c.isSpace());
}

// A day as written, before it is known to be one.
struct TDay
{
    int year = 0;
    int month = 0;
    int day = 0;

    // Gregorian rules: 2000-02-29 is valid (divisible by 400), 1900-02-29 is not (divisible by 100
    // only). Year 0, month 13 or day 0 are all invalid.
    bool isValid() const
    {
        static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (year < 1 || month < 1 || month > 12 || day < 1)
            return false;
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
    }
};

// Texts that name a day, as people type them in a spreadsheet: 2024-03-01,
// 2024/3/1, 2024.3.1, 2024年3月1日 (a time of day after it is ignored) and
// 20240301. Read by hand: a regular expression per cell was most of the
// cost of checking a large sheet.
TDay parseDate(QStringView text)
{
    // The read position shared by the lambdas below; each of them consumes from it.
    qsizetype i = 0;
    // ASCII digits by comparison and any other ASCII as -1; non-ASCII characters go through
    // digitValue, so full-width digits also count.
    auto digitAt = [&text](qsizetype at) {
        const char16_t c = text[at].unicode();
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        return c < 0x80 ? -1 : text[at].digitValue();
    };
    // Reads at most maxDigits digits from i. It returns -1 when no digit was read, and i does not
    // move in that case.
    auto number = [&text, &i, &digitAt](int maxDigits) {
        int value = 0;
        int digits = 0;
        int digit = 0;
        while (i < text.size() && digits < maxDigits && (digit = digitAt(i)) >= 0) {
            value = value * 10 + digit;
            ++digits;
            ++i;
        }
        return digits ? value : -1;
    };
    auto skipSpaces = [&text, &i] {
        while (i < text.size() && isSpace(text[i]))
            ++i;
    };
    // Accepts '-', '/', '.' or the given wide separator at i, so mixed forms such as 2024/3月1 pass
    // too. The caller has already checked that i is inside the text.
    auto separator = [&text, &i](char16_t wide) {
        const char16_t c = text[i].unicode();
        return c == u'-' || c == u'/' || c == u'.' || c == wide;
    };
    // Exactly eight characters, all digits, are read as yyyyMMdd: 20240301 gives 2024, 20240301 /
    // 100 % 100 = 3 and 1. When they are not all digits (for example "2024-3-1", also eight
    // characters), i is reset and the separated form is tried.
    if (text.size() == 8) {
        const int all = number(8);
        if (all >= 0 && i == 8)
            return TDay{all / 10000, all / 100 % 100, all % 100};
        i = 0;
    }
    // The year has up to four digits. Spaces are allowed on both sides of each separator.
    const int year = number(4);
    skipSpaces();
    if (year < 0 || i >= text.size() || !separator(u'年'))
        return TDay();
    ++i;
    skipSpaces();
    // Month and day have at most two digits, so "2024-123-1" stops after "12" and then fails on
    // the separator test.
    const int month = number(2);
    skipSpaces();
    if (month < 0 || i >= text.size() || !separator(u'月'))
        return TDay();
    ++i;
    skipSpaces();
    const int day = number(2);
    if (day < 0)
        return TDay();
    // An optional 日 may follow the day, as in 2024年3月1日.
    if (i < text.size() && text[i] == u'日')
        ++i;
    // Anything after the day must be a space or 'T' followed only by digits, colons and dots.
    // "2024-03-01 08:30" passes; "2024-03-01x" gives an empty TDay.
    if (i < text.size()) {
        // A time of day may follow: digits and colons only.
        if (text[i] != u' ' && text[i] != u'T')
            return TDay();
        for (++i; i < text.size(); ++i)
            if (digitAt(i) < 0 && text[i] != u':' && text[i] != u'.')
                return TDay();
    }
    // No range check happens here: 2024-02-30 comes back as written, and isValid refuses it.
    return TDay{year, month, day};
}

bool parseNumber(const QString &text, double *value)
{
    bool ok = false;
    QString t = text;
    t.remove(QLatin1Char(','));
    *value = t.toDouble(&ok);
    return ok && std::isfinite(*value);
}

bool underVisibleDepartment(const QString &code)
{
    // The operator's employee rights decide which department codes may be used.
    const RDeptRit &rights = TheOperatorRight.EmpRight;
    // Rights for all departments, or an empty list, admit every code.
    if (rights.AllDepts || rights.Depts.isEmpty())
        return true;
    // Matching is by prefix: a listed code "01" admits "0103".
    for (const RShortDept &d : rights.Depts)
        if (code.startsWith(d.Code))
            return true;
    return false;
}

// Reads the first column of every record the query returns, trimmed and upper-cased on request.
// Empty values are dropped, so an empty cell never counts as a collision.
QSet<QString> storedValues(const QString &sql, bool upper = false)
{
    TDataSet set;
    TheDatabase->Fill(set, sql);
    QSet<QString> values;
    values.reserve(set.RecordCount());
    for (int r = 0; r < set.RecordCount(); ++r) {
        const QString v = upper ? set.ValueAt(r, 0).toString().trimmed().toUpper()
                                : set.ValueAt(r, 0).toString().trimmed();
        if (!v.isEmpty())
            values.insert(v);
    }
    return values;
}

// Id is bound per row and JoutId is always null. ImportRows looks each import field's Column up
// among these parameters with ParameterIndex.
const QString employeeInsert = S(
    "insert into employee(Id, JoutId, Name, NickName, Sex, IsMry, Folk, Diploma, Degree, Party, "
    "JobTitle, Native, BirthPlace, IdCode, Birthday, Tel, Hukou, Address, Milivice, Stature, "
    "Bloodtype, Religion, School, GraduateDate, Specialty, OtherNote, S1, S2, S3, S4, S5, S6, S7, "
    "S8, S9, S10, S11, S12, F1, F2, F3, D1, D2, D3)values(:id, null, :name, :nickname, :sex, "
    ":ismry, :folk, :diploma, :degree, :party, :jobtitle, :native, :birthplace, :idcode, "
    ":birthday, :tel, :hukou, :address, :milivice, :stature, :bloodtype, :religion, :school, "
    ":graduatedate, :specialty, :othernote, :s1, :s2, :s3, :s4, :s5, :s6, :s7, :s8, :s9, :s10, "
    ":s11, :s12, :f1, :f2, :f3, :d1, :d2, :d3)");

// A new employee joins in the department and post given, which are then
// also the present ones from the joining date on, as the profile window
// saves a new employee.
const QString joinInsert
    = S("insert into empjoin(EmpId, Code, BankId, YangBaoId, YiBaoId, JoinDate, EmployType, "
        "ComeFrom, JoinDeptId, JoinDuty, DutyDate, DutyDeptId, DutyName, Gangchi, GangchiBZ, "
        "Jineng, JinengBZ)values(:empid, :code, :bankid, :yangbaoid, :yibaoid, :joindate, "
        ":employtype, :comefrom, :joindeptid, :joinduty, :dutydate, :dutydeptid, :dutyname, "
        ":gangchi, :gangchibz, :jineng, :jinengbz)");

} // namespace

// ---------------------------------------------------------------- fields

QString TImportField::Caption() const
{
    // Lookup order: the fixed captions, then FieldLabels, then the free fields S, F and D by
    // number, and finally the field's own name.
    const TFieldLabels &L = FieldLabels;
    static const QHash<QString, QString> fixed{{S("ComeFrom"), S("聘用来源")},
        {S("Sex"), S("性别")}, {S("IsMry"), S("婚否")}, {S("Folk"), S("民族")},
        {S("Diploma"), S("学历")}, {S("Degree"), S("学位")}, {S("JobTitle"), S("职称")},
        {S("Native"), S("籍贯")}, {S("BirthPlace"), S("出生地")}, {S("Birthday"), S("出生日期")},
        {S("Hukou"), S("户口地址")}, {S("Address"), S("居住地址")}, {S("Milivice"), S("兵役状况")},
        {S("Stature"), S("身高")}, {S("Bloodtype"), S("血型")}, {S("Religion"), S("宗教信仰")},
        {S("School"), S("毕业学校")}, {S("GraduateDate"), S("毕业日期")},
        {S("OtherNote"), S("备注")}, {S("DutyDeptId"), S("DutyDeptId")}, {S("Gangchi"), S("岗次")},
        {S("GangchiBZ"), S("岗次标准")}, {S("Jineng"), S("技能")}, {S("JinengBZ"), S("技能标准")}};
    // Built on each call and holding pointers, so it reads the labels' text as it is now. Its key
    // "Joindate" matches the field name, not the column name JoinDate.
    const QHash<QString, const QString *> labelled{{S("Name"), &L.Name},
        {S("NickName"), &L.NickName}, {S("Party"), &L.Party}, {S("IdCode"), &L.IdCode},
        {S("Tel"), &L.Tel}, {S("Specialty"), &L.Specialty}, {S("Code"), &L.Code},
        {S("DutyName"), &L.DutyName}, {S("Joindate"), &L.JoinDate}, {S("BankId"), &L.BankId},
        {S("YangBaoId"), &L.YangBaoId}, {S("YiBaoId"), &L.YiBaoId},
        {S("EmployType"), &L.EmployType}};
    if (fixed.contains(Name))
        return fixed.value(Name);
    if (const QString *label = labelled.value(Name))
        return *label;
    // S3 gives n = 2 and so L.S[2]. A name whose tail is not a number gives toInt 0, so n = -1,
    // and the name itself is returned.
    const QChar kind = Name.at(0);
    const int n = QStringView(Name).mid(1).toInt() - 1;
    const QString *free = nullptr;
    if (kind == u'S' && n >= 0 && n < 12)
        free = &L.S[n];
    else if (kind == u'F' && n >= 0 && n < 3)
        free = &L.F[n];
    else if (kind == u'D' && n >= 0 && n < 3)
        free = &L.D[n];
    // A free field whose label is blank shows its name, for example "F2".
    return free && !free->trimmed().isEmpty() ? *free : Name;
}

// Built once. Its order is the mapping's order, the order of TImportRow::Values, the order of
// checked spans within a row and the template's column order.
const QVector<TImportField> &ImportFields()
{
    static const QVector<TImportField> fields = [] {
        const char *e = "employee";
        const char *j = "empjoin";
        QVector<TImportField> f{field("Name", e, "Name"), field("NickName", e, "NickName"),
            field("ComeFrom", j, "ComeFrom"), field("Sex", e, "Sex"), field("IsMry", e, "IsMry"),
            field("Folk", e, "Folk"), field("Diploma", e, "Diploma"), field("Degree", e, "Degree"),
            field("Party", e, "Party"), field("JobTitle", e, "JobTitle"),
            field("Native", e, "Native"), field("BirthPlace", e, "BirthPlace"),
            field("IdCode", e, "IdCode", K::IdentityNumber),
            field("Birthday", e, "Birthday", K::Date), field("Tel", e, "Tel"),
            field("Hukou", e, "Hukou"), field("Address", e, "Address"),
            field("Milivice", e, "Milivice"), field("Stature", e, "Stature", K::Integer),
            field("Bloodtype", e, "Bloodtype"), field("Religion", e, "Religion"),
            field("School", e, "School"), field("GraduateDate", e, "GraduateDate", K::Date),
            field("Specialty", e, "Specialty"), field("OtherNote", e, "OtherNote")};
        // Free fields: S1 to S12 are text, F1 to F3 are floats and D1 to D3 are dates, all in the
        // employee table.
        for (int i = 1; i <= 12; ++i) {
            const QByteArray name = "S" + QByteArray::number(i);
            f << field(name.constData(), e, name.constData());
        }
        for (int i = 1; i <= 3; ++i) {
            const QByteArray name = "F" + QByteArray::number(i);
            f << field(name.constData(), e, name.constData(), K::Float);
        }
        for (int i = 1; i <= 3; ++i) {
            const QByteArray name = "D" + QByteArray::number(i);
            f << field(name.constData(), e, name.constData(), K::Date);
        }
        // The empjoin fields come last. DutyDeptId is the only Department field, so it is the only
        // one checked against stored departments and rights.
        f << field("Code", j, "Code") << field("DutyDeptId", j, "DutyDeptId", K::Department)
          << field("DutyName", j, "DutyName") << field("Joindate", j, "JoinDate", K::Date)
          << field("BankId", j, "BankId") << field("YangBaoId", j, "YangBaoId")
          << field("YiBaoId", j, "YiBaoId") << field("EmployType", j, "EmployType")
          << field("Gangchi", j, "Gangchi") << field("GangchiBZ", j, "GangchiBZ", K::Float)
          << field("Jineng", j, "Jineng") << field("JinengBZ", j, "JinengBZ", K::Float);
        return f;
    }();
    return fields;
}

// Built once from ImportFields. The lookup is case-sensitive and gives -1 for any unknown name, so
// "JoinDate" is not found but "Joindate" is.
int ImportFieldIndex(const QString &name)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < ImportFields().size(); ++i)
            h.insert(ImportFields()[i].Name, i);
        return h;
    }();
    return index.value(name, -1);
}

// A row made only of whitespace counts as empty. The check skips such a row rather than refusing
// it.
bool TImportRow::IsEmpty() const
{
    for (const QString &v : Values)
        if (!v.trimmed().isEmpty())
            return false;
    return true;
}

// Counts every problem but lists at most maxLines of them. With 25 problems and maxLines 20 there
// are 20 lines, followed by "…… 共 25 处问题".
QString TImportCheck::Summary(const QVector<TImportRow> &rows, int maxLines) const
{
    QStringList lines;
    int total = 0;
    for (int r = 0; r < Problems.size(); ++r) {
        for (const TImportProblem &p : Problems[r]) {
            ++total;
            if (lines.size() >= maxLines)
                continue;
            // A row without a worksheet row number (SheetRow 0), or beyond rows, is named by its
            // preview position r + 1 instead.
            const int sheetRow = r < rows.size() ? rows[r].SheetRow : 0;
            const QString where
                = sheetRow > 0 ? S("第 %1 行").arg(sheetRow) : S("预览第 %1 行").arg(r + 1);
            lines << (p.Field >= 0
                    ? S("%1 “%2”: %3").arg(where, ImportFields()[p.Field].Caption(), p.Text)
                    : S("%1: %2").arg(where, p.Text));
        }
    }
    if (total > lines.size())
        lines << S("…… 共 %1 处问题").arg(total);
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- source

int TEmployeeImport::HeaderRow(const TSheet &sheet)
{
    // The first non-empty row is the header, so blank rows above the titles are allowed. An empty
    // sheet gives -1.
    for (int r = 0; r < sheet.RowCount(); ++r)
        if (!sheet.RowIsEmpty(r))
            return r;
    return -1;
}

QStringList TEmployeeImport::ColumnTitles(const TSheet &sheet)
{
    QStringList titles;
    const int header = HeaderRow(sheet);
    // One title per sheet column. A blank header cell becomes "列" plus its letters (column 2 gives
    // 列C), so every column has a title to choose in the mapping.
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
        const QString title = sheet.CellAt(header, c).Text.trimmed();
        titles << (title.isEmpty() ? S("列%1").arg(columnLetters(c)) : title);
    }
    return titles;
}

QVector<int> TEmployeeImport::BuildMapping(const QStringList &titles, const QStringList &remembered)
{
    // Every field starts unmapped (-1).
    const auto &fields = ImportFields();
    QVector<int> mapping(fields.size(), -1);
    // Remembered lines have the form "Name=title" and are applied first. A line with no '=', a '='
    // at the start, an unknown field name or a title that is not in this sheet is ignored.
    for (const QString &line : remembered) {
        const int eq = line.indexOf(QLatin1Char('='));
        const int f = eq > 0 ? ImportFieldIndex(line.left(eq)) : -1;
        const int column = f >= 0 ? titles.indexOf(line.mid(eq + 1)) : -1;
        if (column >= 0)
            mapping[f] = column;
    }
    // Fields still unmapped take the first column titled with their caption, then the first titled
    // with their internal name. The same column may end up serving two fields.
    for (int f = 0; f < fields.size(); ++f) {
        if (mapping[f] >= 0)
            continue;
        int column = titles.indexOf(fields[f].Caption());
        if (column < 0)
            column = titles.indexOf(fields[f].Name);
        mapping[f] = column;
    }
    return mapping;
}

// The inverse of BuildMapping's remembered lines: only fields mapped to an existing title, keyed
// by title rather than position, so a saved mapping still fits a sheet whose columns moved.
QStringList TEmployeeImport::MappingLines(const QVector<int> &mapping, const QStringList &titles)
{
    QStringList lines;
    for (int f = 0; f < mapping.size() && f < ImportFields().size(); ++f)
        if (mapping[f] >= 0 && mapping[f] < titles.size())
            lines << ImportFields()[f].Name + QLatin1Char('=') + titles[mapping[f]];
    return lines;
}

QString TEmployeeImport::LoadRememberedMapping()
{
    // Without settings nothing is remembered, and the mapping comes from captions alone.
    return TheSettings ? TheSettings->GetStr(ImportMappingKey) : QString();
}

void TEmployeeImport::RememberMapping(const QVector<int> &mapping, const QStringList &titles)
{
    if (TheSettings)
        TheSettings->SetStr(
            ImportMappingKey, MappingLines(mapping, titles).join(QLatin1Char('\n')));
}

QString TEmployeeImport::CellText(
    const TSheetCell &cell, const TImportField &field, bool *lostDigits)
{
    *lostDigits = false;
    // The text a field gets from a cell depends on both the cell's kind and the field's kind.
    switch (cell.Type) {
    case TSheetCell::Kind::Empty:
        return QString();
    // In a Date field, a date cell at midnight whose text already has ten characters keeps that
    // text; otherwise the day is written in ISO form and any time of day is dropped. Other fields
    // get the cell's text as displayed.
    case TSheetCell::Kind::Date:
        // The text of a date without a time of day is the day already.
        if (field.Type == K::Date && (cell.Time != QTime(0, 0) || cell.Text.size() != 10))
            return cell.Date.toString(Qt::ISODate);
        return cell.Text;
    case TSheetCell::Kind::Number:
        // A number in a Date field within this serial range is read as a workbook serial day; the
        // time part is dropped.
        if (field.Type == K::Date && cell.Number >= 1 && cell.Number < 2958466) {
            QDate day;
            QTime time;
            SheetSerialToDate(cell.Number, false, &day, &time);
            return day.toString(Qt::ISODate);
        }
        // A double holds 15 digits for sure: a longer whole number in a text
        // field (an identity number) has lost its last digits in the file.
        if ((field.Type == K::Text || field.Type == K::IdentityNumber
                || field.Type == K::Department)
            && std::fabs(cell.Number) >= 1e15)
            *lostDigits = true;
        return cell.Text;
    // Text cells are trimmed. Number and date texts are returned as they are.
    default:
        return cell.Text.trimmed();
    }
}

QVector<TImportRow> TEmployeeImport::RowsOf(const TSheet &sheet, const QVector<int> &mapping)
{
    QVector<TImportRow> rows;
    // Data rows start below the header, so a sheet without a header gives no rows.
    const int header = HeaderRow(sheet);
    if (header < 0)
        return rows;
    const auto &fields = ImportFields();
    rows.reserve(sheet.RowCount() - header - 1);
    // Blank rows are dropped, not kept as empty rows. SheetRow is 1-based (r + 1), so messages
    // name the row as the spreadsheet shows it.
    for (int r = header + 1; r < sheet.RowCount(); ++r) {
        if (sheet.RowIsEmpty(r))
            continue;
        TImportRow row;
        row.SheetRow = r + 1;
        // Values holds one entry per import field; an unmapped field keeps a null QString, which
        // every check treats as empty.
        row.Values.resize(fields.size());
        for (int f = 0; f < fields.size(); ++f) {
            // A mapping shorter than the field list leaves the remaining fields unmapped.
            if (f >= mapping.size() || mapping[f] < 0)
                continue;
            bool lost = false;
            row.Values[f] = CellText(sheet.CellAt(r, mapping[f]), fields[f], &lost);
            if (lost)
                row.LostDigits.insert(f, row.Values[f]);
        }
        rows.append(row);
    }
    return rows;
}

// ---------------------------------------------------------------- checks

// What a check made of the rows: each value as it is written, UTF-8 in one
// buffer, and the rows it was made of, so that an import of the same rows
// writes these instead of checking every value again.
struct TCheckedValues
{
    // A value's bytes inside text. Start -1 binds NULL; start 0 or more with size 0 is an empty
    // string. Any span the check never set stays NULL, which is the case for empty floats, dates
    // and departments and for refused values.
    struct Span
    {
        qint32 start = -1; // -1: NULL
        qint32 size = 0;
    };

    // A copy of the checked rows, kept so that madeOf can compare them later.
    QVector<TImportRow> rows;
    // Spans hold offsets rather than pointers, so growing this buffer never invalidates them. used
    // counts the bytes written; the size beyond it is spare room.
    QByteArray text;
    qsizetype used = 0;
    // Fields() spans per row, row after row.
    QVector<Span> spans;

    // Row-major index, row * field count + field. Spans must have been sized to rows × fields
    // first.
    Span &at(int row, int field) { return spans[row * ImportFields().size() + field]; }
    const Span &at(int row, int field) const { return spans[row * ImportFields().size() + field]; }
    // Grows to twice the size, or to the need plus 4096, whichever is larger. The returned pointer
    // is valid only until the next reserve, and nothing counts as used until commit.
    char *reserve(qsizetype bytes)
    {
        if (used + bytes > text.size())
            text.resize(std::max(text.size() * 2, used + bytes + 4096));
        return text.data() + used;
    }
    Span add(const char *bytes, qsizetype size)
    {
        char *out = reserve(size);
        std::memcpy(out, bytes, static_cast<size_t>(size));
        return commit(out + size);
    }
    // Three bytes per UTF-16 unit is always enough: a character in one unit needs at most three
    // bytes, and a surrogate pair (two units) needs four.
    Span add(QStringView s)
    {
        char *out = reserve(s.size() * 3);
        const char16_t *p = s.utf16();
        const char16_t *end = p + s.size();
        for (; p < end; ++p) {
            const char32_t c = *p;
            if (c < 0x80) {
                *out++ = static_cast<char>(c);
            } else if (c < 0x800) {
                *out++ = static_cast<char>(0xC0 | (c >> 6));
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
                // A valid surrogate pair becomes one code point, written as four bytes.
                const char32_t u = QChar::surrogateToUcs4(static_cast<char16_t>(c), p[1]);
                ++p;
                *out++ = static_cast<char>(0xF0 | (u >> 18));
                *out++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
                *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (u & 0x3F));
            } else {
                // A lone surrogate is no character: the replacement one.
                const char32_t u = QChar::isSurrogate(c) ? 0xFFFD : c;
                *out++ = static_cast<char>(0xE0 | (u >> 12));
                *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        return commit(out);
    }
    // The span runs from the old used mark to end, and used then moves past it.
    Span commit(char *end)
    {
        const Span span{static_cast<qint32>(used), static_cast<qint32>(end - text.data() - used)};
        used = end - text.data();
        return span;
    }
    QString string(const Span &span) const
    {
        // A NULL span gives a null QString; any other span is decoded from its bytes.
        return span.start < 0 ? QString()
                              : QString::fromUtf8(text.constData() + span.start, span.size);
    }

    // Whether these are the rows the values were made of.
    bool madeOf(const QVector<TImportRow> &other) const
    {
        // Row counts must match before anything else is compared.
        if (other.size() != rows.size())
            return false;
        // Vectors sharing the same data are the same rows without any comparison; two empty
        // vectors also match.
        if (other.isEmpty() || other.constData() == rows.constData())
            return true;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const TImportRow &a = rows[r];
            const TImportRow &b = other[r];
            // A different row number, value count or lost-digit marks makes the rows different,
            // even when the texts agree.
            if (a.SheetRow != b.SheetRow || a.Values.size() != b.Values.size()
                || a.LostDigits != b.LostDigits)
                return false;
            // Values shared between the two rows are equal without comparing each string.
            if (a.Values.constData() == b.Values.constData())
                continue;
            for (qsizetype f = 0; f < a.Values.size(); ++f) {
                const QString &x = a.Values[f];
                const QString &y = b.Values[f];
                // Size is compared first and data identity second, so most strings are settled
                // without comparing their characters.
                if (x.size() != y.size() || (x.constData() != y.constData() && x != y))
                    return false;
            }
        }
        return true;
    }
};

namespace {

// "yyyy-MM-dd 00:00:00", the form every save binds dates in.
int writeBoundDate(const TDay &day, char *out)
{
    // Fixed width: four year digits, two month digits, two day digits. 2024-3-1 is written as
    // "2024-03-01 00:00:00", 19 bytes; the callers pass 20-byte buffers. Only the last four year
    // digits are written.
    int y = day.year;
    const int m = day.month;
    const int d = day.day;
    for (int i = 3; i >= 0; --i, y /= 10)
        out[i] = static_cast<char>('0' + y % 10);
    out[4] = '-';
    out[5] = static_cast<char>('0' + m / 10);
    out[6] = static_cast<char>('0' + m % 10);
    out[7] = '-';
    out[8] = static_cast<char>('0' + d / 10);
    out[9] = static_cast<char>('0' + d % 10);
    std::memcpy(out + 10, " 00:00:00", 9);
    return 19;
}

// A number such as people type it, "1,234.5" included; plain decimals are
// read straight from their characters.
bool readNumber(QStringView text, double *value)
{
    char digits[32];
    qsizetype n = 0;
    // Only texts shorter than the 32-byte buffer can take the fast path.
    bool plain = text.size() < qsizetype(sizeof digits);
    // Keeps digits, dots and a leading minus, and drops commas. Any other character (a space
    // inside, an exponent, a plus sign) sends the text to parseNumber.
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c >= u'0' && c <= u'9') || c == u'.' || (c == u'-' && i == 0))
            digits[n++] = static_cast<char>(c);
        else if (c != u',')
            plain = false;
    }
    if (plain) {
        // from_chars must consume every kept character. "1.2.3" stops early and falls through to
        // parseNumber, which refuses it too. Empty text also falls through.
        const auto [end, error] = std::from_chars(digits, digits + n, *value);
        if (error == std::errc() && end == digits + n)
            return std::isfinite(*value);
    }
    return parseNumber(text.toString(), value);
}

// What the database holds that a row may collide with; read once per check
// and again inside the import's transaction.
struct TStored
{
    QSet<QString> departments;
    // Identity numbers compare as normalised (a final x is an X).
    QSet<QString> ids;
    QSet<QString> codes;

    // Three queries on each call. CheckRows calls this once per check, and ImportRows calls it
    // again after the transaction has begun.
    static TStored read()
    {
        return {storedValues(S("select Code from department")),
            storedValues(S("select IdCode from employee"), true),
            storedValues(S("select Code from empjoin"))};
    }
};

struct TFieldIndexes
{
    // All of these names are in ImportFields, so no index here is -1, and the loops may index
    // spans with them directly.
    int name = ImportFieldIndex(S("Name"));
    int sex = ImportFieldIndex(S("Sex"));
    int birthday = ImportFieldIndex(S("Birthday"));
    int id = ImportFieldIndex(S("IdCode"));
    int code = ImportFieldIndex(S("Code"));
    int department = ImportFieldIndex(S("DutyDeptId"));
    int duty = ImportFieldIndex(S("DutyName"));
    int joined = ImportFieldIndex(S("Joindate"));
};

QString storedProblem(const TImportField &field, const QString &value)
{
    // The message for a value already stored in the database: the value, then the field's caption.
    return S("%1 已是另一位职员的%2").arg(value, field.Caption());
}

// Every value of every row checked against its column and the database;
// the values as they are written go into *out.
TImportCheck checkAll(const QVector<TImportRow> &rows, TCheckedValues *out)
{
    // The checks run in field order. A field's first refusal ends its type check; the row-level
    // checks come after the field loop.
    const auto &fields = ImportFields();
    const int fieldCount = static_cast<int>(fields.size());
    const TFieldIndexes at;

    // A limit of zero or less means the column's length is not checked.
    const TColumnLengths &lengths = TheDatabase->ColumnLengths();
    QVector<int> limits(fieldCount);
    for (int f = 0; f < fieldCount; ++f)
        limits[f] = lengths.Of(fields[f].Table, fields[f].Column);

    // The database is read once for the whole check, not once per row.
    const TStored stored = TStored::read();
    // A department's verdict once per code: empty when it may be used.
    QHash<QString, QString> departmentProblems;
    // Value to the sheet row where it first appeared, for the "repeated" message.
    QHash<QString, int> idsInFile;
    QHash<QString, int> codesInFile;
    idsInFile.reserve(rows.size());
    codesInFile.reserve(rows.size());

    // Every span starts NULL. The buffer is sized at about 12 bytes per value, so most checks
    // never need to grow it.
    out->rows = rows;
    out->spans = QVector<TCheckedValues::Span>(rows.size() * fieldCount);
    out->text.resize(std::max<qsizetype>(4096, rows.size() * fieldCount * 12));
    out->used = 0;

    TImportCheck check;
    check.Problems.resize(rows.size());
    check.Skipped.resize(rows.size());
    // One "0" span shared by every empty Integer field: an empty stature is stored as 0, not NULL.
    const TCheckedValues::Span zero = out->add("0", 1);
    for (int r = 0; r < rows.size(); ++r) {
        const TImportRow &row = rows[r];
        // An empty row counts as neither Good nor Refused; its spans stay NULL and the import
        // skips it.
        if (row.IsEmpty()) {
            check.Skipped[r] = true;
            ++check.SkippedCount;
            continue;
        }
        auto &problems = check.Problems[r];
        auto refuse = [&problems](int f, const QString &text) {
            problems.append({f, text});
        };
        // Points into out->spans, which keeps its size from here on; add only grows text, so this
        // pointer stays valid.
        TCheckedValues::Span *spans = &out->at(r, 0);
        TDay birthday;
        QString idText;
        QString codeText;
        for (int f = 0; f < fieldCount; ++f) {
            const TImportField &field = fields[f];
            static const QString none;
            // A row with fewer values than fields reads the missing ones as empty.
            const QString &raw = f < row.Values.size() ? row.Values[f] : none;
            // Most values need no trimming; the check for it is cheaper.
            const QStringView text
                = raw.isEmpty() || (!isSpace(raw.front()) && !isSpace(raw.back()))
                ? QStringView(raw)
                : QStringView(raw).trimmed();
            // The lost-digit refusal applies only while the value equals the one marked when the
            // row was read.
            if (!row.LostDigits.isEmpty() && row.LostDigits.contains(f)
                && row.LostDigits.value(f) == raw) {
                refuse(f,
                    S("工作簿把它存成了数字, 15位以后的数字已丢失; "
                      "请把该列设为文本格式后重新填写"));
                continue;
            }
            // The plain UTF-16 length is tested first. ColumnInfo::TextLength is computed only
            // when that length passes the limit, and only its result decides the refusal.
            if (limits[f] > 0 && text.size() > limits[f]) {
                const int length = ColumnInfo::TextLength(text.toString());
                if (length > limits[f]) {
                    refuse(f, ColumnInfo::TooLongMessage(field.Caption(), limits[f], length));
                    continue;
                }
            }
            switch (field.Type) {
            // Text and identity numbers are stored trimmed. An empty value becomes an empty
            // string, not NULL.
            case K::Text:
            case K::IdentityNumber:
                spans[f] = out->add(text);
                // The numbers that must be unique, kept as text for their sets.
                if (f == at.id || f == at.code)
                    (f == at.id ? idText : codeText)
                        = text.size() == raw.size() ? raw : text.toString();
                break;
            // Whole numbers from 0 to 1,000,000. "175" and "175.0" are both stored as "175"; "-1"
            // and "1.5" are refused; "1e3" takes the slow path and becomes 1000.
            case K::Integer: {
                if (text.isEmpty()) {
                    spans[f] = zero;
                    break;
                }
                double v = 0;
                if (!readNumber(text, &v) || v != std::floor(v) || v < 0 || v > 1e6) {
                    refuse(f, S("“%1”不是有效的整数").arg(text));
                    break;
                }
                char digits[16];
                const auto written
                    = std::to_chars(digits, digits + sizeof digits, static_cast<int>(v));
                spans[f] = out->add(digits, written.ptr - digits);
                break;
            }
            // An empty float stays NULL. Any finite number is accepted and written in its shortest
            // round-trip form.
            case K::Float: {
                if (text.isEmpty())
                    break;
                double v = 0;
                if (!readNumber(text, &v)) {
                    refuse(f, S("“%1”不是有效的数字").arg(text));
                    break;
                }
                // The shortest text that reads back as the same double.
                char digits[32];
                const auto written = std::to_chars(digits, digits + sizeof digits, v);
                spans[f] = out->add(digits, written.ptr - digits);
                break;
            }
            // The date must exist on the calendar and fall between the years 1900 and 2200. The
            // birthday is kept here for the comparison with the identity number.
            case K::Date: {
                if (text.isEmpty())
                    break;
                const TDay d = parseDate(text);
                if (!d.isValid() || d.year < 1900 || d.year > 2200) {
                    refuse(f, S("“%1”不是有效的日期(应写作 2024-03-01)").arg(text));
                    break;
                }
                if (f == at.birthday)
                    birthday = d;
                char bound[20];
                spans[f] = out->add(bound, writeBoundDate(d, bound));
                break;
            }
            // The code must exist in the department table and lie under the operator's rights. The
            // span is set even when the code is refused; a refused row is never written.
            case K::Department: {
                // Empty codes are stored as NULL, as every save does.
                if (text.isEmpty())
                    break;
                const QString code = text.size() == raw.size() ? raw : text.toString();
                auto known = departmentProblems.constFind(code);
                if (known == departmentProblems.constEnd()) {
                    QString problem;
                    if (!stored.departments.contains(code))
                        problem = S("部门编码 %1 不存在").arg(code);
                    else if (!underVisibleDepartment(code))
                        problem = S("您无权管理部门 %1 的职员").arg(code);
                    known = departmentProblems.insert(code, problem);
                }
                if (!known->isEmpty())
                    refuse(f, *known);
                spans[f] = out->add(text);
                break;
            }
            }
        }
        // Size 0 covers an empty name as well as one refused above, whose span stays NULL.
        if (spans[at.name].size == 0)
            refuse(at.name, S("姓名必须填写"));

        // An identity number whose digits were lost has already been refused and is not checked
        // again.
        const bool idLost = row.LostDigits.contains(at.id)
            && row.LostDigits.value(at.id) == row.Values.value(at.id);
        QString idValue;
        // Only a non-empty number that passed the length check is examined.
        if (!idLost && spans[at.id].size > 0) {
            const TIdentityNumber id = CheckIdentityNumber(idText);
            if (!id.IsValid()) {
                refuse(at.id, id.Problem());
            } else {
                // The normalised number replaces the span written above; the old bytes stay unused
                // in the buffer.
                idValue = id.Normalized;
                spans[at.id] = out->add(idValue);
                // What the number tells fills what was left empty; what
                // contradicts it is refused, as the profile window asks.
                TDay fromId;
                id.Birthday.getDate(&fromId.year, &fromId.month, &fromId.day);
                char bound[20];
                // An empty or unreadable birthday is filled from the identity number. A valid
                // birthday that differs from it is refused, with the expected day in the message.
                if (!birthday.isValid())
                    spans[at.birthday] = out->add(bound, writeBoundDate(fromId, bound));
                else if (birthday.year != fromId.year || birthday.month != fromId.month
                    || birthday.day != fromId.day)
                    refuse(at.birthday,
                        S("与身份证号不符, 按身份证号应为 %1")
                            .arg(id.Birthday.toString(QStringLiteral("yyyy-MM-dd"))));
                // Sex is compared as decoded text. An empty sex is filled from the number, and a
                // different one is refused.
                const TCheckedValues::Span sex = spans[at.sex];
                if (sex.size == 0)
                    spans[at.sex] = out->add(id.Sex);
                else if (out->string(sex) != id.Sex)
                    refuse(at.sex, S("与身份证号不符, 按身份证号应为 %1").arg(id.Sex));
            }
        }
        // The identity number and the archive code each go through the same test: first against
        // what is stored, then against earlier rows of the same file.
        const struct
        {
            int field;
            const QSet<QString> &stored;
            QHash<QString, int> &seen;
        } uniques[] = {{at.id, stored.ids, idsInFile}, {at.code, stored.codes, codesInFile}};
        for (const auto &u : uniques) {
            if (spans[u.field].size == 0)
                continue;
            // A valid identity number is compared in its normalised form, because the stored set
            // is upper-cased. An invalid one is compared as written, and the code as trimmed.
            const QString v = u.field == at.id ? (idValue.isEmpty() ? idText : idValue) : codeText;
            if (v.isEmpty())
                continue;
            // Only a value's first occurrence is recorded. If rows 3 and 7 share code 000123, row
            // 7 is refused with "000123 与第 3 行重复". A value already stored is never recorded.
            if (u.stored.contains(v))
                refuse(u.field, storedProblem(fields[u.field], v));
            else if (const auto seen = u.seen.constFind(v); seen != u.seen.constEnd())
                refuse(u.field, S("%1 与第 %2 行重复").arg(v).arg(*seen));
            else
                u.seen.insert(v, row.SheetRow > 0 ? row.SheetRow : r + 1);
        }
        // Each row that is not empty counts exactly once, as Good or as Refused.
        if (problems.isEmpty())
            ++check.Good;
        else
            ++check.Refused;
    }
    return check;
}

// What the database gained since the rows were checked: departments gone,
// archive or identity numbers now stored. The problems per row, as a check
// gives them.
QVector<QVector<TImportProblem>> storedConflicts(
    const TCheckedValues &values, const TImportCheck &check)
{
    // Only what the database can have gained is tested again: departments removed, and identity or
    // archive numbers stored. Rights and repeats within the file are left as the check found them.
    const auto &fields = ImportFields();
    const TFieldIndexes at;
    // Called inside the import's transaction, so it sees the database as the inserts will find it.
    const TStored stored = TStored::read();
    QVector<QVector<TImportProblem>> problems(values.rows.size());
    for (int r = 0; r < values.rows.size(); ++r) {
        if (check.Skipped.value(r))
            continue;
        // The department's span is NULL when it was empty, which gives a null string and no test.
        const QString department = values.string(values.at(r, at.department));
        if (!department.isEmpty() && !stored.departments.contains(department))
            problems[r].append({at.department, S("部门编码 %1 不存在").arg(department)});
        for (const int f : {at.id, at.code}) {
            const QString v = values.string(values.at(r, f));
            if (!v.isEmpty() && (f == at.id ? stored.ids : stored.codes).contains(v))
                problems[r].append({f, storedProblem(fields[f], v)});
        }
    }
    return problems;
}

} // namespace

// The values are shared, so copies of this check refer to the same buffer; ImportRows compares
// those pointers to tell a reused check from a fresh one.
TImportCheck TEmployeeImport::CheckRows(const QVector<TImportRow> &rows)
{
    auto values = std::make_shared<TCheckedValues>();
    TImportCheck check = checkAll(rows, values.get());
    check.Values = std::move(values);
    return check;
}

int TEmployeeImport::ImportRows(const QVector<TImportRow> &rows, const Progress &progress)
{
    // An empty check carries no values, so the rows are always checked in full.
    return ImportRows(rows, TImportCheck(), progress);
}

int TEmployeeImport::ImportRows(
    const QVector<TImportRow> &rows, const TImportCheck &checked, const Progress &progress)
{
    // The check the rows had is theirs while they are unchanged; otherwise
    // (edited since, or none) every value is checked now.
    TImportCheck check;
    // A reused check must have been made of exactly these rows, compared by madeOf.
    if (checked.Values && checked.Values->madeOf(rows))
        check = checked;
    else
        check = CheckRows(rows);
    // A single refused row stops the whole import before anything is written; the message lists
    // the problems through Summary.
    if (!check.AllGood())
        throw QmError(
            S("有 %1 行不能导入, 没有导入任何数据:\n").arg(check.Refused) + check.Summary(rows));
    const TCheckedValues &values = *check.Values;
    const auto &fields = ImportFields();
    const int fieldCount = static_cast<int>(fields.size());
    const TFieldIndexes at;

    TDatabase &db = *TheDatabase;
    // Only good rows are written, so Good is the progress total.
    const int total = check.Good;
    int done = 0;
    // Stays 0 until a row is being written, so an error raised before that is passed on unchanged.
    int currentRow = 0;
    db.BeginTrans();
    try {
        // A check made earlier is as old as the wizard's preview: what
        // other users stored since counts, too.
        if (checked.Values == check.Values) {
            TImportCheck again = check;
            again.Problems = storedConflicts(values, check);
            // The counts are rebuilt from the new problems, skipping empty rows, so AllGood and
            // Summary describe only the stored conflicts.
            again.Good = again.Refused = 0;
            for (int r = 0; r < again.Problems.size(); ++r)
                if (!again.Skipped.value(r))
                    ++(again.Problems[r].isEmpty() ? again.Good : again.Refused);
            if (!again.AllGood())
                throw QmError(S("有 %1 行不能导入, 没有导入任何数据:\n").arg(again.Refused)
                    + again.Summary(rows));
        }
        // Ids are taken once; the transaction keeps them ours until commit.
        int id = Conventions::NextId(S("employee"), S("Id"), &db);
        TDatabase::Batch employees(db, employeeInsert);
        TDatabase::Batch joins(db, joinInsert);
        struct Target
        {
            TDatabase::Batch *batch;
            int index;
        };
        // Each field is bound to the parameter of its own table's insert.
        QVector<Target> targets(fieldCount);
        for (int f = 0; f < fieldCount; ++f) {
            TDatabase::Batch *batch
                = fields[f].Table == QLatin1String("employee") ? &employees : &joins;
            targets[f] = {batch, batch->ParameterIndex(fields[f].Column)};
        }
        // The join's department, join duty and duty date repeat DutyDeptId, DutyName and Joindate,
        // so the person starts in the same post from the joining day.
        const int employeeId = employees.ParameterIndex(S("id"));
        const int joinId = joins.ParameterIndex(S("empid"));
        const int joinDept = joins.ParameterIndex(S("joindeptid"));
        const int joinDuty = joins.ParameterIndex(S("joinduty"));
        const int dutyDate = joins.ParameterIndex(S("dutydate"));
        // The buffer does not change during the import, so offsets into it stay valid for every
        // bind.
        const char *text = values.text.constData();
        // A NULL span binds a null pointer with size 0.
        auto bind = [text](TDatabase::Batch &batch, int index, const TCheckedValues::Span &v) {
            batch.BindText(index, v.start < 0 ? nullptr : text + v.start, v.size);
        };
        for (int r = 0; r < rows.size(); ++r) {
            if (check.Skipped[r])
                continue;
            // The row named in a failure message: its worksheet row, or its preview position when
            // it has none.
            currentRow = rows[r].SheetRow > 0 ? rows[r].SheetRow : r + 1;
            char idText[16];
            // The same id, as decimal text, goes into both inserts.
            const auto idEnd = std::to_chars(idText, idText + sizeof idText, id).ptr;
            employees.BindText(employeeId, idText, idEnd - idText);
            joins.BindText(joinId, idText, idEnd - idText);
            const TCheckedValues::Span *v = &values.at(r, 0);
            for (int f = 0; f < fieldCount; ++f)
                bind(*targets[f].batch, targets[f].index, v[f]);
            bind(joins, joinDept, v[at.department]);
            bind(joins, joinDuty, v[at.duty]);
            bind(joins, dutyDate, v[at.joined]);
            // Each insert must affect exactly one record, otherwise the whole import is rolled
            // back.
            if (employees.exec() != 1 || joins.exec() != 1)
                throw QmError(S("没有返回有效标志"));
            ++id;
            ++done;
            // Called after each written row with the count done so far and the total.
            if (progress)
                progress(done, total);
        }
        db.CommitTrans();
    } catch (const QmError &e) {
        db.RollbackTrans();
        // The rollback comes first. An error tied to a row is raised again with that row's number
        // in front of its message.
        if (currentRow == 0)
            throw;
        throw QmError(
            S("第 %1 行导入失败, 没有导入任何数据:\n%2").arg(currentRow).arg(e.message()));
    } catch (...) {
        db.RollbackTrans();
        throw;
    }
    return done;
}

// ---------------------------------------------------------------- workbooks

namespace {

// Collects libxlsxwriter's first error while a workbook is written.
struct TXlsxWriter
{
    lxw_workbook *book = nullptr;
    lxw_error failure = LXW_NO_ERROR;
    // The encoded path kept as a member for as long as the workbook.
    QByteArray file;

    explicit TXlsxWriter(const QString &path)
        : file(QFile::encodeName(path))
    {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_FALSE;
        book = workbook_new_opt(file.constData(), &options);
    }
    // Closes a workbook that close() did not reach, for example after an early return.
    ~TXlsxWriter()
    {
        if (book)
            workbook_close(book);
    }
    // Only the first error is kept; later ones do not replace it.
    void check(lxw_error e)
    {
        if (failure == LXW_NO_ERROR)
            failure = e;
    }
    // book is cleared so the destructor does not close it again. An error from closing counts like
    // any other.
    bool close(const QString &path, QString *error)
    {
        const lxw_error closed = workbook_close(book);
        book = nullptr;
        check(closed);
        if (failure == LXW_NO_ERROR)
            return true;
        *error = S("无法写入文件 %1: %2").arg(path, QString::fromUtf8(lxw_strerror(failure)));
        return false;
    }
};

// Writes one source cell again with the format it is given.
void writeCell(TXlsxWriter &w, lxw_worksheet *sheet, int row, int column, const TSheetCell &cell,
    lxw_format *text, lxw_format *date)
{
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    switch (cell.Type) {
    // An empty cell is written only when it has a format, so a marked empty cell still shows as
    // refused.
    case TSheetCell::Kind::Empty:
        if (text)
            w.check(worksheet_write_blank(sheet, r, c, text));
        return;
    case TSheetCell::Kind::Number:
        // A number keeps the text format only when its source cell had one.
        w.check(worksheet_write_number(sheet, r, c, cell.Number, cell.TextFormat ? text : nullptr));
        return;
    case TSheetCell::Kind::Date: {
        // Whole seconds are written; any fraction of a second is dropped.
        lxw_datetime when = {cell.Date.year(), cell.Date.month(), cell.Date.day(), cell.Time.hour(),
            cell.Time.minute(), static_cast<double>(cell.Time.second())};
        w.check(worksheet_write_datetime(sheet, r, c, &when, date));
        return;
    }
    default:
        w.check(worksheet_write_string(sheet, r, c, cell.Text.toUtf8().constData(), text));
    }
}

} // namespace

bool TEmployeeImport::WriteAnnotated(const QString &path, const TSheet &sheet,
    const QVector<TImportRow> &rows, const TImportCheck &check, const QVector<int> &mapping,
    QString *error)
{
    // The sheet is copied again cell by cell, refused cells are coloured and commented, and a
    // result column is added after the last column.
    TXlsxWriter w(path);
    if (!w.book) {
        *error = S("无法创建文件 %1").arg(path);
        return false;
    }
    // Worksheet names are limited to 31 characters. When the name is still refused, the library's
    // default name is used.
    lxw_worksheet *ws = workbook_add_worksheet(w.book, sheet.Name.left(31).toUtf8().constData());
    if (!ws) {
        ws = workbook_add_worksheet(w.book, nullptr);
    }
    lxw_format *text = workbook_add_format(w.book);
    format_set_num_format_index(text, 49);
    lxw_format *date = workbook_add_format(w.book);
    format_set_num_format(date, "yyyy-mm-dd");
    // The bad formats are the plain ones with a fill colour and a font colour added.
    lxw_format *badText = workbook_add_format(w.book);
    format_set_num_format_index(badText, 49);
    format_set_bg_color(badText, 0xFFC7CE);
    format_set_font_color(badText, 0x9C0006);
    lxw_format *badDate = workbook_add_format(w.book);
    format_set_num_format(badDate, "yyyy-mm-dd");
    format_set_bg_color(badDate, 0xFFC7CE);
    format_set_font_color(badDate, 0x9C0006);
    lxw_format *header = workbook_add_format(w.book);
    format_set_bold(header);
    lxw_format *result = workbook_add_format(w.book);
    format_set_font_color(result, 0x9C0006);

    // Problems by sheet row and column; those of a field without a column
    // only in the last column.
    QHash<int, QHash<int, QStringList>> marks;
    // Every problem of a row, prefixed with its caption, for the result column.
    QHash<int, QStringList> reasons;
    // Whether a checked, non-empty row had no problem at all.
    QHash<int, bool> good;
    for (int i = 0; i < rows.size() && i < check.Problems.size(); ++i) {
        // SheetRow is 1-based; rows without one (0) cannot be placed and are left out.
        const int sheetRow = rows[i].SheetRow - 1;
        if (sheetRow < 0 || check.Skipped.value(i))
            continue;
        good[sheetRow] = check.Problems[i].isEmpty();
        for (const TImportProblem &p : check.Problems[i]) {
            const QString caption = p.Field >= 0 ? ImportFields()[p.Field].Caption() : QString();
            reasons[sheetRow] << (caption.isEmpty() ? p.Text : S("%1: %2").arg(caption, p.Text));
            // A problem of an unmapped field, or one with no field, appears only in the result
            // column.
            const int column = p.Field >= 0 && p.Field < mapping.size() ? mapping[p.Field] : -1;
            if (column >= 0)
                marks[sheetRow][column] << p.Text;
        }
    }

    const int columns = sheet.ColumnCount();
    const int headerRow = HeaderRow(sheet);
    // Every row is written again, so the copy keeps the header, the blank rows and the rows that
    // were not checked.
    for (int r = 0; r < sheet.RowCount(); ++r) {
        const auto rowMarks = marks.value(r);
        for (int c = 0; c < columns; ++c) {
            const TSheetCell cell = sheet.CellAt(r, c);
            const bool bad = rowMarks.contains(c);
            // The header is bold, which overrides everything. Otherwise a refused cell is red, and
            // a text cell or a text-formatted cell keeps the text format.
            lxw_format *textFormat = r == headerRow                      ? header
                : bad                                                    ? badText
                : cell.TextFormat || cell.Type == TSheetCell::Kind::Text ? text
                                                                         : nullptr;
            if (cell.Type == TSheetCell::Kind::Empty && !bad)
                continue;
            // A refused date cell gets the bad date format; every other date cell gets the plain
            // one.
            writeCell(w, ws, r, c, cell, textFormat, bad ? badDate : date);
            if (bad) {
                // All the texts refused in one cell share one comment, one per line.
                w.check(worksheet_write_comment(ws, static_cast<lxw_row_t>(r),
                    static_cast<lxw_col_t>(c),
                    rowMarks.value(c).join(QLatin1Char('\n')).toUtf8().constData()));
            }
        }
        // The result column is the one just past the source's last column.
        const auto last = static_cast<lxw_col_t>(columns);
        // The header row gets the result column's title, rows with problems get their reasons, and
        // good rows get "可以导入". Empty or unchecked rows get nothing.
        if (r == headerRow)
            w.check(
                worksheet_write_string(ws, static_cast<lxw_row_t>(r), last, "检查结果", header));
        else if (reasons.contains(r))
            w.check(worksheet_write_string(ws, static_cast<lxw_row_t>(r), last,
                reasons.value(r).join(S("; ")).toUtf8().constData(), result));
        else if (good.value(r))
            w.check(
                worksheet_write_string(ws, static_cast<lxw_row_t>(r), last, "可以导入", nullptr));
    }
    // Source columns 12 wide, the result column 60 wide so the reasons can be read.
    w.check(worksheet_set_column(
        ws, 0, static_cast<lxw_col_t>(columns ? columns - 1 : 0), 12, nullptr));
    w.check(worksheet_set_column(
        ws, static_cast<lxw_col_t>(columns), static_cast<lxw_col_t>(columns), 60, nullptr));
    return w.close(path, error);
}

bool TEmployeeImport::WriteTemplate(const QString &path, QString *error)
{
    // One column per import field in ImportFields order, headed by captions, so that BuildMapping
    // matches a filled template by caption.
    TXlsxWriter w(path);
    if (!w.book) {
        *error = S("无法创建文件 %1").arg(path);
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(w.book, "employee");
    lxw_format *text = workbook_add_format(w.book);
    format_set_num_format_index(text, 49);
    lxw_format *date = workbook_add_format(w.book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *header = workbook_add_format(w.book);
    format_set_bold(header);
    // The header row is also text-formatted.
    format_set_num_format_index(header, 49);

    // One made-up employee whose values pass every check of an empty
    // database but the department, which must be one of the company's.
    const QHash<QString, QString> example{{S("Name"), S("张三")}, {S("Sex"), S("男")},
        {S("IsMry"), S("已婚")}, {S("Folk"), S("汉族")}, {S("Diploma"), S("本科")},
        {S("Degree"), S("学士")}, {S("Party"), S("群众")}, {S("JobTitle"), S("工程师")},
        {S("Native"), S("浙江杭州")}, {S("BirthPlace"), S("杭州")},
        {S("IdCode"), S("330106199003071236")}, {S("Birthday"), S("1990-03-07")},
        {S("Tel"), S("0571-88000000")}, {S("Stature"), S("175")}, {S("School"), S("浙江大学")},
        {S("GraduateDate"), S("2012-07-01")}, {S("Specialty"), S("计算机科学")},
        {S("Code"), S("000123")}, {S("DutyDeptId"), S("01")}, {S("DutyName"), S("职员")},
        {S("Joindate"), S("2024-03-01")}, {S("BankId"), S("6222000000000000000")},
        {S("EmployType"), S("合同制")}, {S("ComeFrom"), S("社会招聘")}};
    const auto &fields = ImportFields();
    // Text columns default to the text format, so values typed later (identity numbers, for
    // example) stay text instead of numbers that could lose digits.
    for (int f = 0; f < fields.size(); ++f) {
        const auto c = static_cast<lxw_col_t>(f);
        const TImportField &field = fields[f];
        w.check(worksheet_write_string(ws, 0, c, field.Caption().toUtf8().constData(), header));
        const bool isDate = field.Type == K::Date;
        const bool isNumber = field.Type == K::Integer || field.Type == K::Float;
        w.check(worksheet_set_column(
            ws, c, c, isDate ? 12 : 14, isDate ? date : (isNumber ? nullptr : text)));
        const QString value = example.value(field.Name);
        if (value.isEmpty())
            continue;
        if (isDate) {
            // Example dates are parsed from ISO form and written as real dates in row 1.
            const QDate d = QDate::fromString(value, Qt::ISODate);
            lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
            w.check(worksheet_write_datetime(ws, 1, c, &when, date));
        } else if (isNumber) {
            // Integer and float examples are written as numbers.
            w.check(worksheet_write_number(ws, 1, c, value.toDouble(), nullptr));
        } else {
            w.check(worksheet_write_string(ws, 1, c, value.toUtf8().constData(), text));
        }
    }
    // The header row stays visible while scrolling.
    worksheet_freeze_panes(ws, 1, 0);
    return w.close(path, error);
}
