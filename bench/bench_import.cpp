// What importing employees from a workbook costs: 10,000 new employees with
// all 55 fields in an .xlsx, into a generated company, through the path the
// wizard takes (read the sheet, turn its rows into field texts, check every
// value, write all rows in one transaction) against two floors measured in
// the same run: the same rows inserted with two statements prepared once
// through the engine's C API, the values already typed in memory; and the
// sheet's parts unpacked with minizip and their bytes scanned once. See
// README.md.
#include "BenchMain.h"
#include "EmployeeImport.h"
#include "EntitySet.h"
#include "IdentityNumber.h"
#include "RecordSet.h"
#include "SheetReader.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <libpq-fe.h>
#include <unzip.h>
#include <xlsxwriter.h>

namespace {

// The texts of one made-up employee, in ImportFields() order.
QVector<QString> employeeTexts(int i, const QStringList &departments)
{
    // The import's field list fixes both the order of the texts here and the workbook's columns.
    const auto &fields = ImportFields();
    QVector<QString> v(fields.size());
    // Birthdays cycle through 14000 days from 1960-01-01, so i = 1234 is born 1963-05-19.
    const QDate birthday = QDate(1960, 1, 1).addDays(i % 14000);
    // Seventeen characters: the fixed prefix, the birthday and a three-digit sequence; i = 1234
    // gives "33010619630519234".
    const QString first17 = QStringLiteral("330106") + birthday.toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral("%1").arg(i % 1000, 3, 10, QChar(u'0'));
    // Every field first gets a plain value for its kind; a few are overwritten after the loop.
    for (int f = 0; f < fields.size(); ++f) {
        const TImportField &field = fields[f];
        switch (field.Type) {
        case TImportField::Kind::Text:
            v[f] = QStringLiteral("文%1").arg(i % 97);
            break;
        case TImportField::Kind::Integer:
            // Integers run from 150 to 189, and the texts above repeat every 97 employees.
            v[f] = QString::number(150 + i % 40);
            break;
        case TImportField::Kind::Float:
            // Floats run from 1000.5 to 1499.5.
            v[f] = QString::number(1000 + i % 500) + QStringLiteral(".5");
            break;
        case TImportField::Kind::Date:
            // Adding the field index makes the date columns of one row differ: i = 5 puts field 3
            // at 2000-01-09.
            v[f] = QDate(2000, 1, 1).addDays((i + f) % 8000).toString(Qt::ISODate);
            break;
        case TImportField::Kind::IdentityNumber:
            // The eighteenth character is the check character computed from the first seventeen,
            // completing the number.
            v[f] = first17 + IdentityCheckCharacter(first17);
            break;
        case TImportField::Kind::Department:
            // Department codes are dealt out in turn from the list read from the database.
            v[f] = departments[i % departments.size()];
            break;
        }
    }
    // These overrides make each row unique and consistent: a distinct name, a sex and birthday
    // taken from the same identity number, and a distinct code.
    v[ImportFieldIndex(QStringLiteral("Name"))] = QStringLiteral("导入%1").arg(i);
    // The sex comes from checking the identity number built above, so the two fields agree.
    v[ImportFieldIndex(QStringLiteral("Sex"))]
        = CheckIdentityNumber(v[ImportFieldIndex(QStringLiteral("IdCode"))]).Sex;
    // The same birthday that the identity number's digits encode.
    v[ImportFieldIndex(QStringLiteral("Birthday"))] = birthday.toString(Qt::ISODate);
    // Six-digit codes: i = 42 gives "IMP000042".
    v[ImportFieldIndex(QStringLiteral("Code"))]
        = QStringLiteral("IMP%1").arg(i, 6, 10, QChar(u'0'));
    v[ImportFieldIndex(QStringLiteral("OtherNote"))] = QStringLiteral("批量导入的职员");
    return v;
}

// The workbook as a user would fill it: texts as text, dates as dates,
// numbers as numbers.
bool writeWorkbook(const QString &path, const QVector<QVector<QString>> &rows)
{
    const auto &fields = ImportFields();
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    // The only sheet, so it is the first one the reader's ReadSheet(0, …) takes.
    lxw_worksheet *sheet = workbook_add_worksheet(book, "职员");
    lxw_format *text = workbook_add_format(book);
    // Number format index 49 is the built-in text format "@", so these cells stay text when the
    // sheet is read.
    format_set_num_format_index(text, 49);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    // Row 0 holds the fields' captions, which the import maps back to fields by title.
    for (int f = 0; f < fields.size(); ++f)
        worksheet_write_string(
            sheet, 0, static_cast<lxw_col_t>(f), fields[f].Caption().toUtf8().constData(), text);
    for (int r = 0; r < rows.size(); ++r) {
        // Data starts on row 1, below the captions.
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (int f = 0; f < fields.size(); ++f) {
            const auto col = static_cast<lxw_col_t>(f);
            const QString &v = rows[r][f];
            switch (fields[f].Type) {
            case TImportField::Kind::Date: {
                // Dates are written as date values with a yyyy-mm-dd format; the ISO text parses
                // back to the same day.
                const QDate d = QDate::fromString(v, Qt::ISODate);
                lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, col, &when, date);
                break;
            }
            case TImportField::Kind::Integer:
            case TImportField::Kind::Float:
                // Integers and floats go in as plain numbers with no format.
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
                break;
            default:
                // Every other kind, identity numbers among them, is written as text; as a number,
                // an 18-digit code would lose digits beyond a double's precision.
                worksheet_write_string(sheet, row, col, v.toUtf8().constData(), text);
            }
        }
    }
    // The file is written only on close, whose result tells whether that succeeded.
    return workbook_close(book) == LXW_NO_ERROR;
}

// The floor's values: every parameter of both inserts, typed, per row.
struct RawRow
{
    // The values for employeeColumns in that order: the Id, then each employee field of
    // ImportFields().
    QVector<QByteArray> employee; // empty: NULL
    // The values for joinColumns in that order.
    QVector<QByteArray> join;
};

// Must list the employee table's fields in ImportFields() order after Id, since rawRows binds its
// values by position.
const char *const employeeColumns
    = "Id, Name, NickName, Sex, IsMry, Folk, Diploma, Degree, Party, JobTitle, Native, "
      "BirthPlace, IdCode, Birthday, Tel, Hukou, Address, Milivice, Stature, Bloodtype, Religion, "
      "School, GraduateDate, Specialty, OtherNote, S1, S2, S3, S4, S5, S6, S7, S8, S9, S10, S11, "
      "S12, F1, F2, F3, D1, D2, D3";
// EmpId, then empjoin's fields in ImportFields() order, then three columns bound from values that
// rawRows copies to the end of each join row.
const char *const joinColumns
    = "EmpId, ComeFrom, Code, DutyDeptId, DutyName, JoinDate, BankId, YangBaoId, YiBaoId, "
      "EmployType, Gangchi, GangchiBZ, Jineng, JinengBZ, JoinDeptId, JoinDuty, DutyDate";

QVector<RawRow> rawRows(const QVector<QVector<QString>> &rows, int firstId)
{
    const auto &fields = ImportFields();
    QVector<RawRow> raw;
    raw.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        RawRow row;
        // Both lists start with the same new Id, as the employee's Id and as the join row's EmpId.
        row.employee << QByteArray::number(firstId + r);
        row.join << QByteArray::number(firstId + r);
        QByteArray dept, duty, joined;
        for (int f = 0; f < fields.size(); ++f) {
            QByteArray value = rows[r][f].toUtf8();
            // Dates get a midnight time, so the stored text is a full date-time.
            if (fields[f].Type == TImportField::Kind::Date)
                value += " 00:00:00";
            (fields[f].Table == QLatin1String("employee") ? row.employee : row.join) << value;
            // Three join values are remembered here to be bound once more at the end of the join
            // row.
            if (fields[f].Name == QLatin1String("DutyDeptId"))
                dept = value;
            else if (fields[f].Name == QLatin1String("DutyName"))
                duty = value;
            else if (fields[f].Name == QLatin1String("Joindate"))
                joined = value;
        }
        row.join << dept << duty << joined;
        raw.append(row);
    }
    return raw;
}

// count = 3 gives "$1,$2,$3" for libpq or "?,?,?" for SQLite.
QString placeholders(int count, bool dollar)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << (dollar ? QStringLiteral("$%1").arg(i) : QStringLiteral("?"));
    return list.join(QLatin1Char(','));
}

void sqliteFloor(sqlite3 *db, const QVector<RawRow> &rows)
{
    auto prepare = [db](const char *table, const char *columns, int count) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = QByteArray("insert into ") + table + "(" + columns + ")values("
            + placeholders(count, false).toLatin1() + ")";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw QmError(QString::fromUtf8(sqlite3_errmsg(db)));
        return stmt;
    };
    // One transaction around all rows; without it SQLite would commit every insert on its own.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    // Each statement is prepared once, with its parameter count taken from the first row; every
    // row of rawRows has the same counts.
    sqlite3_stmt *employee = prepare("employee", employeeColumns, rows[0].employee.size());
    sqlite3_stmt *join = prepare("empjoin", joinColumns, rows[0].join.size());
    for (const RawRow &row : rows) {
        // For each row the employee is inserted before its join row.
        for (auto [stmt, values] : {std::pair{employee, &row.employee}, {join, &row.join}}) {
            // Reset before rebinding, so the once-prepared statement can run again.
            sqlite3_reset(stmt);
            for (int i = 0; i < values->size(); ++i) {
                const QByteArray &v = values->at(i);
                // An empty value binds NULL; SQLITE_STATIC works here because the row's bytes
                // outlive the step.
                if (v.isEmpty())
                    sqlite3_bind_null(stmt, i + 1);
                else
                    sqlite3_bind_text(
                        stmt, i + 1, v.constData(), static_cast<int>(v.size()), SQLITE_STATIC);
            }
            if (sqlite3_step(stmt) != SQLITE_DONE)
                throw QmError(QString::fromUtf8(sqlite3_errmsg(db)));
        }
    }
    sqlite3_finalize(employee);
    sqlite3_finalize(join);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
}

void postgresFloor(PGconn *conn, const QVector<RawRow> &rows)
{
    auto prepare = [conn](const char *name, const char *table, const char *columns, int count) {
        const QByteArray sql = QByteArray("insert into ") + table + "(" + columns + ")values("
            + placeholders(count, true).toLatin1() + ")";
        // Named server-side statements prepared once per run; since no types are given, the server
        // infers them.
        PGresult *r = PQprepare(conn, name, sql.constData(), count, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            throw QmError(QString::fromUtf8(PQerrorMessage(conn)));
    };
    // One transaction around all rows, as in the SQLite floor.
    PQclear(PQexec(conn, "begin"));
    prepare("floor_employee", "employee", employeeColumns, rows[0].employee.size());
    prepare("floor_join", "empjoin", joinColumns, rows[0].join.size());
    QVector<const char *> values;
    for (const RawRow &row : rows) {
        for (auto [name, list] :
            {std::pair{"floor_employee", &row.employee}, {"floor_join", &row.join}}) {
            values.clear();
            for (const QByteArray &v : *list)
                values << (v.isEmpty() ? nullptr : v.constData());
            PGresult *r = PQexecPrepared(conn, name, static_cast<int>(values.size()),
                values.constData(), nullptr, nullptr, 0);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (!ok)
                throw QmError(QString::fromUtf8(PQerrorMessage(conn)));
        }
    }
    PQclear(PQexec(conn, "commit"));
    // Drops the two prepared names, because preparing them again on the next run would fail while
    // they exist.
    PQclear(PQexec(conn, "deallocate all"));
}

// The parse floor: the sheet and its shared strings unpacked with minizip
// and their bytes scanned once for cells and strings; what reading a sheet
// cannot do without.
qint64 parseFloor(const QString &workbook)
{
    unzFile zip = unzOpen64(QFile::encodeName(workbook).constData());
    if (!zip)
        throw QmError(QStringLiteral("cannot open %1").arg(workbook));
    QByteArray data;
    auto inflate = [&](const char *part) {
        unz_file_info64 info{};
        // The value 2 makes minizip match the part name without regard to case; a missing part or
        // a failed open throws.
        if (unzLocateFile(zip, part, 2) != UNZ_OK
            || unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK)
            throw QmError(QStringLiteral("no %1").arg(QLatin1String(part)));
        // data is sized to the part's uncompressed length and reused for the second part.
        data.resize(static_cast<qsizetype>(info.uncompressed_size));
        // The whole part is read in one call; getting fewer bytes than expected throws.
        const int read = unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size()));
        unzCloseCurrentFile(zip);
        if (read != data.size())
            throw QmError(QStringLiteral("%1 unpacked short").arg(QLatin1String(part)));
    };
    // Counts '<' followed by the tag letter and then a space, '>' or 'i': for 's', "<si>" counts
    // once while "<sst ...>" and "</si>" do not; for 'c', "<c r=..." counts.
    auto count = [&data](char tag) {
        qint64 n = 0;
        const char *p = data.constData();
        const char *end = p + data.size();
        // The check p + 2 < end keeps p[1] inside the data once p has moved past '<'.
        while ((p = static_cast<const char *>(std::memchr(p, '<', end - p))) && p + 2 < end) {
            ++p;
            if (*p == tag && (p[1] == ' ' || p[1] == '>' || p[1] == 'i'))
                ++n;
        }
        return n;
    };
    // The shared strings are counted as 's' items and the sheet's cells as 'c'; the sum is printed
    // as the cells and strings found.
    inflate("xl/sharedStrings.xml");
    qint64 found = count('s');
    inflate("xl/worksheets/sheet1.xml");
    found += count('c');
    unzClose(zip);
    return found;
}

// Deletes the join rows first, then the employees; every Id from firstId up counts as imported.
void removeImported(TDatabase &db, int firstId)
{
    const TDBParameters p{MakeParameter(QStringLiteral("Id"), firstId)};
    db.Execute(QStringLiteral("delete from empjoin where EmpId>=:Id"), p);
    db.Execute(QStringLiteral("delete from employee where Id>=:Id"), p);
}

void run(TDatabase &db, const QString &workbook, const QVector<QVector<QString>> &texts,
    const std::function<void(const QVector<RawRow> &)> &floor, int repeat)
{
    // The global database pointer is set before any import code runs.
    TheDatabase = &db;
    // The next free Id before any import; the floor's rows take Ids from here on, and
    // removeImported clears from the same point.
    const int firstId = Conventions::NextId(QStringLiteral("employee"), QStringLiteral("Id"), &db);
    // The floor's values are built once, outside every timing.
    const QVector<RawRow> raw = rawRows(texts, firstId);

    TSheet sheet;
    QVector<int> mapping;
    QVector<TImportRow> rows;
    TImportCheck checked;
    // Reads the first sheet into sheet; the reader is chosen for the file, and either its own
    // error or the factory's stops the benchmark.
    auto parse = [&] {
        QString error;
        auto reader = TSheetReader::ForFile(workbook, &error);
        if (!reader || !reader->Open(workbook) || !reader->ReadSheet(0, &sheet))
            throw QmError(reader ? reader->ErrorString() : error);
    };
    // Maps the header row's titles to fields, passing an empty second argument, then turns each
    // data row into field texts; needs the sheet from parse.
    auto toRows = [&] {
        mapping = TEmployeeImport::BuildMapping(TEmployeeImport::ColumnTitles(sheet), {});
        rows = TEmployeeImport::RowsOf(sheet, mapping);
    };
    // Every generated row must pass; a failure throws with the check's summary.
    auto check = [&] {
        checked = TEmployeeImport::CheckRows(rows);
        if (!checked.AllGood())
            throw QmError(checked.Summary(rows));
    };
    // As the wizard imports: the preview's rows, checked when it was filled.
    auto import = [&] {
        // Writes the rows with the results of check, so its time covers only the writing.
        if (TEmployeeImport::ImportRows(rows, checked) != rows.size())
            throw QmError(QStringLiteral("not every row was imported"));
    };
    // Without a check before: every value checked, then written.
    auto importAlone = [&] {
        // Reuses the rows that toRows made in the same run.
        if (TEmployeeImport::ImportRows(rows) != rows.size())
            throw QmError(QStringLiteral("not every row was imported"));
    };
    qint64 scanned = 0;

    QVector<double> parseMs, rowsMs, checkMs, importMs, aloneMs, floorMs, parseFloorMs;
    QVector<double> parseCpu, rowsCpu, checkCpu, importCpu, aloneCpu, floorCpu, parseFloorCpu;
    // Times one piece of work: wall time in ms from the elapsed nanoseconds, and CPU time as the
    // difference in the process's CPU ms.
    auto timed
        = [](const std::function<void()> &work, QVector<double> &wall, QVector<double> &cpu) {
              QElapsedTimer t;
              const double cpu0 = processCpuMs();
              t.start();
              work();
              wall << t.nsecsElapsed() / 1e6;
              cpu << processCpuMs() - cpu0;
          };
    // Program and floors in turns, so that a busy moment of the machine
    // falls on both alike.
    for (int i = 0; i < repeat; ++i) {
        // The stages run in the order their data needs: parse fills sheet, toRows reads it, check
        // reads rows, and import uses checked.
        timed([&] { scanned = parseFloor(workbook); }, parseFloorMs, parseFloorCpu);
        timed(parse, parseMs, parseCpu);
        timed(toRows, rowsMs, rowsCpu);
        timed(check, checkMs, checkCpu);
        timed(import, importMs, importCpu);
        // Each write is followed by deleting its rows, so the next write finds the same tables and
        // the same free Ids.
        removeImported(db, firstId);
        timed([&] { floor(raw); }, floorMs, floorCpu);
        removeImported(db, firstId);
        timed(importAlone, aloneMs, aloneCpu);
        removeImported(db, firstId);
    }
    // Sorts a copy and takes the middle element, the upper one for an even count: of 2, 5, 7, 9 it
    // returns 7.
    auto median = [](QVector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto times = [&median](const QVector<double> &wall, const QVector<double> &cpu) {
        return Times{median(wall), median(cpu)};
    };
    // Wall and CPU medians are taken separately, so they may come from different runs.
    const Times insertFloor = times(floorMs, floorCpu);
    const Times readFloor = times(parseFloorMs, parseFloorCpu);
    const Times parseTimes = times(parseMs, parseCpu);
    const Times rowsTimes = times(rowsMs, rowsCpu);
    const Times checkTimes = times(checkMs, checkCpu);
    const Times importTimes = times(importMs, importCpu);
    const Times aloneTimes = times(aloneMs, aloneCpu);
    std::printf("%d employees, %d fields each; the parse floor found %lld cells and strings\n",
        static_cast<int>(rows.size()), static_cast<int>(ImportFields().size()),
        static_cast<long long>(scanned));
    std::printf("floors: insert %.1f ms wall (%.1f CPU), parse %.1f ms wall (%.1f CPU)\n",
        insertFloor.wall, insertFloor.cpu, readFloor.wall, readFloor.cpu);
    // Reading the sheet is compared with the parse floor; each later stage is compared with the
    // insert floor.
    report("read the sheet (vs parse floor)", parseTimes, readFloor, 3);
    report("rows and their field texts", rowsTimes, insertFloor, 3);
    report("check (the dialog's count)", checkTimes, insertFloor, 3);
    report("import (checked rows: write)", importTimes, insertFloor, 3);
    report("import alone (check and write)", aloneTimes, insertFloor, 3);
    // The path sums the stages' medians, not the median of whole runs.
    const Times path{parseTimes.wall + rowsTimes.wall + checkTimes.wall + importTimes.wall,
        parseTimes.cpu + rowsTimes.cpu + checkTimes.cpu + importTimes.cpu};
    report("read + rows + check + import", path, insertFloor, 3);
    // Compared against both floors summed, since the path both reads a sheet and writes rows.
    report("  the same vs parse + insert floor", path,
        Times{readFloor.wall + insertFloor.wall, readFloor.cpu + insertFloor.cpu}, 3);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BenchOptions defaults;
    // By default, 10,000 employees are imported into a generated company of 2,000.
    defaults.employees = 10000;
    defaults.company = 2000;
    // The workbook lives in a temporary directory that is removed when main returns.
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("employees.xlsx"));
    // Lives outside the callback, so the second engine reuses the texts and the workbook made for
    // the first.
    QVector<QVector<QString>> texts;
    return RunBench(defaults,
        {QStringLiteral("--employees"), QStringLiteral("--repeat"), QStringLiteral("--db"),
            QStringLiteral("--pg")},
        [&](BenchEngine &engine, const BenchOptions &options) {
            TRecordSet shared;
            // SharedRecordSet points at this set only while this engine's run lasts.
            SharedRecordSet = &shared;
            // Clears the global on leaving the callback, by return or by exception, before shared
            // itself is destroyed.
            const struct Unshare
            {
                ~Unshare() { SharedRecordSet = nullptr; }
            } unshare;
            // One workbook for both engines, whose companies are the same.
            if (texts.isEmpty()) {
                TDataSet departments;
                // The codes come from the first engine; the second engine reuses the same texts.
                engine.db.Fill(
                    departments, QStringLiteral("select Code from department order by Code"));
                QStringList codes;
                for (int r = 0; r < departments.RecordCount(); ++r)
                    codes << departments.ValueAt(r, 0).toString();
                for (int i = 0; i < options.employees; ++i)
                    texts << employeeTexts(i, codes);
                if (!writeWorkbook(workbook, texts))
                    throw QmError(QStringLiteral("cannot write ") + workbook);
                std::printf("workbook %.1f MB\n", QFileInfo(workbook).size() / 1048576.0);
            }
            if (engine.pg) {
                run(
                    engine.db, workbook, texts,
                    [&engine](const QVector<RawRow> &rows) { postgresFloor(engine.pg, rows); },
                    options.repeat);
            } else {
                // The floor writes: a connection of its own beside the read-only one.
                sqlite3 *raw = nullptr;
                // A second connection, opened read-write on the same file, for the floor's
                // inserts.
                if (sqlite3_open_v2(
                        engine.file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr)
                    != SQLITE_OK) {
                    // Closed on failure as well, since SQLite can return a handle even when
                    // opening fails.
                    sqlite3_close(raw);
                    throw QmError(QStringLiteral("cannot open ") + engine.file);
                }
                run(
                    engine.db, workbook, texts,
                    [raw](const QVector<RawRow> &rows) { sqliteFloor(raw, rows); }, options.repeat);
                sqlite3_close(raw);
            }
        });
}
