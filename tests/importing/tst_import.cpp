// Importing employees from workbooks, on both engines: both file formats
// read alike, columns found by caption, every field written and read back,
// any refused value stopping the whole import with its row and column, the
// dry run's annotated copy, and the wizard from the file to the new rows.
// employees.xls was written by make-employees-xls.pl beside this file.
#include "DataImporter.h"
#include "DataSet.h"
#include "DepartmentSet.h"
#include "EmployeeImport.h"
#include "Error.h"
#include "FieldLabels.h"
#include "GridExport.h"
#include "IdentityNumber.h"
#include "Importers.h"
#include "KeyValue2.h"
#include "Operator.h"
#include "TestSupport.h"
#include "XlsxReader.h"
#include "qmDBGrids.h"
#include "qmProj.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolTip>
#include <QtTest>
#include <xlsxwriter.h>

namespace {

// Wraps a UTF-8 literal. Every Chinese caption, value and expected message below goes through it.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// A cell of a fixture workbook: text, a number, or a date.
struct FixtureCell
{
    // Blank writes an empty cell that still carries the text format, which the reader must treat
    // as holding nothing; an empty Text writes no cell at all.
    enum Kind { Text, Number, Date, Blank } kind = Text;
    QString text;
    // Only Number cells use this; a Date keeps its ISO date in text.
    double number = 0;
};
// These constructors keep the fixture rows short, and each fills only the member its kind uses.
FixtureCell T(const QString &text)
{
    return {FixtureCell::Text, text, 0};
}
FixtureCell N(double value)
{
    return {FixtureCell::Number, QString(), value};
}
FixtureCell D(const char *isoDate)
{
    return {FixtureCell::Date, QString::fromLatin1(isoDate), 0};
}
FixtureCell Blank()
{
    return {FixtureCell::Blank, QString(), 0};
}
using FixtureRows = QList<QList<FixtureCell>>;

// Row r and column c of rows go to the zero-based cell (r, c) of the named first sheet: texts with
// the text format, numbers unformatted, dates with a yyyy-mm-dd format. A second, empty sheet
// follows, so every fixture workbook lists two sheet names.
void writeXlsx(const QString &path, const FixtureRows &rows, const char *sheetName = "职员")
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName);
    lxw_format *text = workbook_add_format(book);
    format_set_num_format_index(text, 49);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const FixtureCell &cell = rows[r][c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            switch (cell.kind) {
            case FixtureCell::Text:
                // An empty text writes nothing, so that cell is absent from the file, like a cell
                // past the end of a short row.
                if (!cell.text.isEmpty())
                    worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), text);
                break;
            case FixtureCell::Number:
                worksheet_write_number(sheet, row, col, cell.number, nullptr);
                break;
            case FixtureCell::Date: {
                // Only the day is written; the time of day is midnight.
                const QDate d = QDate::fromString(cell.text, Qt::ISODate);
                lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, col, &when, date);
                break;
            }
            case FixtureCell::Blank:
                worksheet_write_blank(sheet, row, col, text);
                break;
            }
        }
    }
    // The empty second sheet lets the tests check that sheet names come back in order.
    workbook_add_worksheet(book, "备注");
    // A failed close fails the running test.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// The .xlsx twin of employees.xls.
FixtureRows twinOfXlsFixture()
{
    // Row 1 holds the captions and row 2 a full employee. Row 3 is seven formatted blanks. Row 4
    // stores the archive number as the number 456 and the 18-digit identity number as a double,
    // which cannot hold that many digits exactly. Its sex cell is unwritten and its height is left
    // off.
    return {{T(S("姓名")), T(S("性别")), T(S("身份证号")), T(S("档案号")), T(S("入职日期")),
                T(S("DutyDeptId")), T(S("身高"))},
        {T(S("李四")), T(S("女")), T(S("11010519491231002X")), T(S("000321")), D("2020-05-06"),
            T(S("01")), N(165)},
        {Blank(), Blank(), Blank(), Blank(), Blank(), Blank(), Blank()},
        {T(S("王五")), T(QString()), N(440304198506154569.0), N(456), T(S("2021/7/1")),
            T(S("01"))}};
}

// Each import field gets one value slot, empty unless values names that field. sheetRow is the row
// number the check messages quote, so a row built with 9 is reported as row 9.
TImportRow rowOf(const QHash<QString, QString> &values, int sheetRow = 0)
{
    TImportRow row;
    row.SheetRow = sheetRow;
    row.Values.resize(ImportFields().size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int f = ImportFieldIndex(it.key());
        // Every key must be the name of an import field.
        Q_ASSERT(f >= 0);
        row.Values[f] = it.value();
    }
    return row;
}

// Counts the employee table directly, so a refused import can be shown to have written nothing.
int employeeCount()
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select count(*) from employee"));
    return set.Fields(0)->AsInteger();
}

// Inserts straight into the table with bound parameters; init builds the department objects from
// these rows afterwards.
void addDepartment(const QString &code, const QString &name)
{
    TheDatabase->Execute(QStringLiteral("insert into department(Code, Name) values (:Code, :Name)"),
        {MakeParameter(QStringLiteral("Code"), code), MakeParameter(QStringLiteral("Name"), name)});
}

} // namespace

class tst_Import : public QObject
{
    Q_OBJECT
private slots:
    // Every test function runs once for each engine row.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void readsBothFormatsAlike_data();
    void readsBothFormatsAlike();
    void readsInlineStringsAndEntities();
    void mapsColumnsByCaptionThenAsRemembered();
    void writesEveryMappedField();
    void templateMapsEveryFieldAndImportsItsExample();
    void refusesTheWholeImportForOneBadValue_data();
    void refusesTheWholeImportForOneBadValue();
    void importAfterACheckSeesEditsAndNewlyStoredNumbers();
    void dryRunWritesTheWorkbookBackAnnotated();
    void refusesAnOversizedWorkbookPart();
    void wizardImportsFromFileToDatabase();
    void wizardKeepsItsPageForAMissingFile();

private:
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<ScriptedFileChooser> m_chooser;
    QTemporaryDir m_dir;
};

void tst_Import::init()
{
    // A skipped engine row leaves the last ones installed.
    m_chooser.reset();
    m_prompter.reset();
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_chooser = std::make_unique<ScriptedFileChooser>();
    // The prompter and chooser exist before the engine starts. Departments 01 and 0101 are stored
    // before CreateDepartments reads them, and the operator sa is loaded so rights checks have an
    // operator.
    QM_INIT_ENGINE(m_fixture);
    CreateProjectObjects();
    LoadStartupData();
    addDepartment(QStringLiteral("01"), S("总部"));
    addDepartment(QStringLiteral("0101"), S("财务部"));
    CreateDepartments();
    TheOperator->Load(QStringLiteral("sa"));
}

void tst_Import::cleanup()
{
    // Rights that a test narrowed are reset first.
    TheOperatorRight = ROperatorRight();
    // Pending deleteLater calls run now, while departments and project objects still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TheOperator->Clear();
    FreeDepartments();
    FreeProjectObjects();
    m_fixture.reset();
    m_chooser.reset();
    m_prompter.reset();
}

// The xlsx twin is written into the temporary directory while the rows are added, so both rows
// read the same content in their two formats.
void tst_Import::readsBothFormatsAlike_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << QStringLiteral(QM_IMPORT_FIXTURES "/employees.xls");
    const QString xlsx = m_dir.filePath(QStringLiteral("employees.xlsx"));
    writeXlsx(xlsx, twinOfXlsFixture());
    QTest::newRow("xlsx") << xlsx;
}

void tst_Import::readsBothFormatsAlike()
{
    QFETCH(QString, file);
    QString error;
    // The reader is chosen by file; when none fits, error says why.
    std::unique_ptr<TSheetReader> reader = TSheetReader::ForFile(file, &error);
    QVERIFY2(reader, qPrintable(error));
    QVERIFY2(reader->Open(file), qPrintable(reader->ErrorString()));
    // The empty second sheet written by writeXlsx must be listed too, after the first.
    QCOMPARE(reader->SheetNames(), (QStringList{S("职员"), S("备注")}));
    TSheet sheet;
    QVERIFY2(reader->ReadSheet(0, &sheet), qPrintable(reader->ErrorString()));

    const QStringList titles = TEmployeeImport::ColumnTitles(sheet);
    // Without remembered titles, the mapping goes by caption alone.
    const QVector<int> mapping = TEmployeeImport::BuildMapping(titles, {});
    const QVector<TImportRow> rows = TEmployeeImport::RowsOf(sheet, mapping);
    // The formatted row between the two employees holds nothing.
    QCOMPARE(rows.size(), 2);
    // Looks up a row's value by field name rather than by column.
    auto value = [&rows](int r, const char *field) {
        return rows[r].Values[ImportFieldIndex(QLatin1String(field))];
    };
    // SheetRow counts sheet rows from one: the first employee is sheet row 2, and the second is
    // row 4, after the blank row.
    QCOMPARE(rows[0].SheetRow, 2);
    QCOMPARE(value(0, "IdCode"), QStringLiteral("11010519491231002X"));
    // The archive number was written as text, so its leading zeros survive; the numeric 456 below
    // comes back as plain digits.
    QCOMPARE(value(0, "Code"), QStringLiteral("000321"));
    // A date cell comes back as an ISO date, whatever its number format.
    QCOMPARE(value(0, "Joindate"), QStringLiteral("2020-05-06"));
    QCOMPARE(value(0, "Stature"), QStringLiteral("165"));
    QCOMPARE(rows[1].SheetRow, 4);
    QCOMPARE(value(1, "Code"), QStringLiteral("456"));
    // The identity number read from a double has lost digits, and the row records which field lost
    // them so the check can refuse it.
    QVERIFY(rows[1].LostDigits.contains(ImportFieldIndex(QStringLiteral("IdCode"))));

    // Problems is indexed by row position. Row 1's only problem is the identity field, and its
    // text reports the lost digits.
    const TImportCheck check = TEmployeeImport::CheckRows(rows);
    QCOMPARE(check.Good, 1);
    QCOMPARE(check.Refused, 1);
    QCOMPARE(check.Problems[1].size(), 1);
    QCOMPARE(check.Problems[1][0].Field, ImportFieldIndex(QStringLiteral("IdCode")));
    QVERIFY(check.Problems[1][0].Text.contains(S("15位以后的数字已丢失")));

    // Typed again in the preview, the number is checked like any other.
    QVector<TImportRow> corrected = rows;
    // The 18th character must equal IdentityCheckCharacter of the first 17. Appending 2 when the
    // check character is 1, and 1 otherwise, gives a wrong one that the check refuses.
    const QString first17 = QStringLiteral("44030419850615456");
    const QChar digit = IdentityCheckCharacter(first17);
    corrected[1].Values[ImportFieldIndex(QStringLiteral("IdCode"))]
        = first17 + (digit == u'1' ? u'2' : u'1');
    QVERIFY(TEmployeeImport::CheckRows(corrected).Problems[1].value(0).Text.contains(S("校验")));
    corrected[1].Values[ImportFieldIndex(QStringLiteral("IdCode"))] = first17 + digit;
    // With the right check character both rows pass, so the text date 2021/7/1 and the empty sex
    // cell of row 4 are accepted.
    QCOMPARE(TEmployeeImport::CheckRows(corrected).Good, 2);
}

void tst_Import::readsInlineStringsAndEntities()
{
    // Written in constant-memory mode, cells hold their strings inline;
    // otherwise they are shared, a rich one in runs. The texts carry the
    // characters XML escapes.
    for (const bool inlineStrings : {true, false}) {
        const QString file = m_dir.filePath(QStringLiteral("inline%1.xlsx").arg(inlineStrings));
        lxw_workbook_options options = {};
        options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
        lxw_workbook *book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        // The ampersand in the sheet name must come back unescaped.
        lxw_worksheet *sheet = workbook_add_worksheet(book, "A&B");
        // Columns 0 and 2 are written and column 1 is skipped, so the reader must fill the gap
        // with an empty cell.
        worksheet_write_string(sheet, 0, 0, "姓名", nullptr);
        worksheet_write_string(sheet, 0, 2, "备注", nullptr);
        worksheet_write_string(sheet, 1, 0, "张 & \"李\"", nullptr);
        worksheet_write_string(sheet, 1, 2, "<1> 'x'\n第二行", nullptr);
        worksheet_write_number(sheet, 2, 1, 0.1, nullptr);
        worksheet_write_number(sheet, 2, 2, 1e-5, nullptr);
        worksheet_write_number(sheet, 2, 3, -1234567.25, nullptr);
        lxw_format *bold = workbook_add_format(book);
        format_set_bold(bold);
        lxw_rich_string_tuple plain = {nullptr, const_cast<char *>("王")};
        lxw_rich_string_tuple strong = {bold, const_cast<char *>("<五>")};
        lxw_rich_string_tuple *runs[] = {&plain, &strong, nullptr};
        // Rich strings are written only in the shared-string mode, so that workbook has four rows
        // and the inline one three.
        if (!inlineStrings)
            worksheet_write_rich_string(sheet, 3, 0, runs, nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        QString error;
        auto reader = TSheetReader::ForFile(file, &error);
        QVERIFY(reader && reader->Open(file));
        QCOMPARE(reader->SheetNames(), QStringList{S("A&B")});
        TSheet read;
        QVERIFY2(reader->ReadSheet(0, &read), qPrintable(reader->ErrorString()));
        QCOMPARE(read.RowCount(), inlineStrings ? 3 : 4);
        QCOMPARE(read.CellAt(1, 0).Text, S("张 & \"李\""));
        // The skipped cell reads as Empty rather than as an empty string.
        QCOMPARE(read.CellAt(1, 1).Type, TSheetCell::Kind::Empty);
        QCOMPARE(read.CellAt(1, 2).Text, S("<1> 'x'\n第二行"));
        QCOMPARE(read.CellAt(2, 1).Type, TSheetCell::Kind::Number);
        // Numbers as a General cell shows them.
        QCOMPARE(read.CellAt(2, 1).Text, QStringLiteral("0.1"));
        // Small numbers take the exponent form with two exponent digits.
        QCOMPARE(read.CellAt(2, 2).Text, QStringLiteral("1e-05"));
        QCOMPARE(read.CellAt(2, 3).Text, QStringLiteral("-1234567.25"));
        // The runs are joined without their formatting.
        if (!inlineStrings)
            QCOMPARE(read.CellAt(3, 0).Text, S("王<五>"));
    }
}

void tst_Import::mapsColumnsByCaptionThenAsRemembered()
{
    const QStringList titles{S("姓名"), S("性别"), S("入职日期"), S("部门"), S("工号")};
    // -1 marks a field that no column fills.
    QVector<int> expected(ImportFields().size(), -1);
    expected[ImportFieldIndex(QStringLiteral("Name"))] = 0;
    expected[ImportFieldIndex(QStringLiteral("Sex"))] = 1;
    expected[ImportFieldIndex(QStringLiteral("Joindate"))] = 2;
    // "部门" is no caption of the department code, and "工号" is none of
    // the archive number until the label says so.
    QCOMPARE(TEmployeeImport::BuildMapping(titles, {}), expected);

    // FieldLabels is global and BuildMapping reads it, so the label is swapped for this one check
    // and put back afterwards.
    const QString code = FieldLabels.Code;
    FieldLabels.Code = S("工号");
    expected[ImportFieldIndex(QStringLiteral("Code"))] = 4;
    QCOMPARE(TEmployeeImport::BuildMapping(titles, {}), expected);
    FieldLabels.Code = code;

    // What the last import chose wins over a caption and comes back from the
    // settings; a remembered title this sheet lacks maps nothing.
    QVector<int> chosen = expected;
    // Two fields may take the same column: NickName takes the name column too.
    chosen[ImportFieldIndex(QStringLiteral("DutyDeptId"))] = 3;
    chosen[ImportFieldIndex(QStringLiteral("NickName"))] = 0;
    // Choices are stored by column title, not by position. In the other sheet 部门 sits at index 1,
    // so DutyDeptId maps to 1 there, not 3.
    TEmployeeImport::RememberMapping(chosen, titles);
    // The stored text holds one field=title pair per line. Tel=电话 is appended for a title the
    // other sheet lacks, and it must map to -1.
    const QStringList remembered = TEmployeeImport::LoadRememberedMapping().split(u'\n')
        << S("Tel=电话");
    const QStringList other{S("姓名"), S("部门"), S("性别")};
    const QVector<int> mapping = TEmployeeImport::BuildMapping(other, remembered);
    QCOMPARE(mapping[ImportFieldIndex(QStringLiteral("DutyDeptId"))], 1);
    QCOMPARE(mapping[ImportFieldIndex(QStringLiteral("NickName"))], 0);
    QCOMPARE(mapping[ImportFieldIndex(QStringLiteral("Name"))], 0);
    QCOMPARE(mapping[ImportFieldIndex(QStringLiteral("Sex"))], 2);
    QCOMPARE(mapping[ImportFieldIndex(QStringLiteral("Tel"))], -1);
    // The other sheet has no 入职日期 column, so the caption match it had before finds nothing.
    QCOMPARE(mapping[ImportFieldIndex(QStringLiteral("Joindate"))], -1);
}

void tst_Import::writesEveryMappedField()
{
    // Every field a distinct value its column holds.
    QHash<QString, QString> values;
    for (const TImportField &f : ImportFields()) {
        // Every value depends on the field's index, so two fields swapped in storage would fail
        // the comparison.
        switch (f.Type) {
        case TImportField::Kind::Text:
            // Short enough for the narrowest column (婚否, 4 characters).
            values.insert(f.Name, S("值%1").arg(ImportFieldIndex(f.Name)));
            break;
        case TImportField::Kind::Integer:
            // One integer value fits every integer column.
            values.insert(f.Name, QStringLiteral("172"));
            break;
        case TImportField::Kind::Float:
            // Halves are exact in binary, so field 7 stores 7.5, and QString::number gives back
            // exactly "7.5".
            values.insert(f.Name, QString::number(ImportFieldIndex(f.Name)) + QStringLiteral(".5"));
            break;
        case TImportField::Kind::Date:
            // Field 3, for example, gets 2000-01-04.
            values.insert(
                f.Name, QDate(2000, 1, 1).addDays(ImportFieldIndex(f.Name)).toString(Qt::ISODate));
            break;
        case TImportField::Kind::IdentityNumber:
            // The lowercase x must be stored in upper case; the comparison below raises the
            // expected value to match.
            values.insert(f.Name, QStringLiteral("11010519491231002x"));
            break;
        case TImportField::Kind::Department:
            values.insert(f.Name, QStringLiteral("0101"));
            break;
        }
    }
    // Birthday is set to the digits 19491231 inside the identity number.
    values.insert(QStringLiteral("Birthday"), QStringLiteral("1949-12-31"));
    values.insert(QStringLiteral("Sex"), S("女"));
    // A note of 304 characters must be stored whole.
    values.insert(QStringLiteral("OtherNote"), S("备注很长") + QString(300, u'长'));
    // Leading zeros stay.
    values.insert(QStringLiteral("Code"), QStringLiteral("007"));
    // With Id 41 taken, the imported employee is expected to get Id 42, which the query below
    // reads.
    TheDatabase->Execute(QStringLiteral("insert into employee(Id, Name) values (41, 'x')"));

    // The callback gets the count of rows done; one row gives the single entry 1.
    QList<int> progress;
    const int written = TEmployeeImport::ImportRows(
        {rowOf(values, 2)}, [&progress](int done, int) { progress << done; });
    QCOMPARE(written, 1);
    QCOMPARE(progress, QList<int>{1});

    TDataSet row;
    // An employee's fields are split between employee and its empjoin row, so both are joined.
    TheDatabase->Fill(row,
        QStringLiteral("select e.*, j.* from employee e join empjoin j on j.EmpId=e.Id "
                       "where e.Id=42"));
    QCOMPARE(row.RecordCount(), 1);
    for (const TImportField &f : ImportFields()) {
        const TField *stored = row.FieldByName(f.Column);
        QVERIFY2(stored, qPrintable(f.Column));
        QString expected = values.value(f.Name);
        QString actual = stored->AsString();
        // Dates are compared by day and floats by their shortest text; identity numbers are
        // compared in upper case.
        if (f.Type == TImportField::Kind::Date)
            actual = stored->AsDateTime().date().toString(Qt::ISODate);
        else if (f.Type == TImportField::Kind::Float)
            actual = QString::number(stored->AsFloat());
        else if (f.Type == TImportField::Kind::IdentityNumber)
            expected = expected.toUpper();
        // The field name is added to both sides so a failing compare shows which field differs.
        QCOMPARE(actual + QLatin1Char(' ') + f.Name, expected + QLatin1Char(' ') + f.Name);
    }
    // A new employee joins where the row puts them, from the joining date.
    QCOMPARE(row.FieldByName(QStringLiteral("JoinDeptId"))->AsString(), QStringLiteral("0101"));
    QCOMPARE(row.FieldByName(QStringLiteral("JoinDuty"))->AsString(), values.value("DutyName"));
    QCOMPARE(row.FieldByName(QStringLiteral("DutyDate"))->AsDateTime(),
        row.FieldByName(QStringLiteral("JoinDate"))->AsDateTime());
    // A fresh employee has not left, so JoutId stays null.
    QVERIFY(row.FieldByName(QStringLiteral("JoutId"))->IsNull());
}

void tst_Import::templateMapsEveryFieldAndImportsItsExample()
{
    const QString file = m_dir.filePath(QStringLiteral("employee.xlsx"));
    QString error;
    // The written template must map every field by caption.
    QVERIFY2(TEmployeeImport::WriteTemplate(file, &error), qPrintable(error));
    auto reader = TSheetReader::ForFile(file, &error);
    QVERIFY(reader && reader->Open(file));
    TSheet sheet;
    QVERIFY(reader->ReadSheet(0, &sheet));
    const QVector<int> mapping
        = TEmployeeImport::BuildMapping(TEmployeeImport::ColumnTitles(sheet), {});
    // The template's captions give field f the column f, in field order, for every field.
    for (int f = 0; f < mapping.size(); ++f)
        QCOMPARE(mapping[f], f);
    const QVector<TImportRow> rows = TEmployeeImport::RowsOf(sheet, mapping);
    QCOMPARE(rows.size(), 1);
    // The template's single example row must pass the check and import.
    QCOMPARE(TEmployeeImport::ImportRows(rows), 1);
    TDataSet stored;
    TheDatabase->Fill(stored,
        QStringLiteral("select j.Code, e.IdCode, e.Birthday from employee e "
                       "join empjoin j on j.EmpId=e.Id"));
    // The example values keep their leading zeros and all 18 digits.
    QCOMPARE(stored.ValueAt(0, 0).toString(), QStringLiteral("000123"));
    QCOMPARE(stored.ValueAt(0, 1).toString(), QStringLiteral("330106199003071236"));
}

void tst_Import::refusesTheWholeImportForOneBadValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("visible");
    // Each row puts a value on row index 7, sheet row 9, and names a fragment the error must
    // contain. visible, when set, is the only department the operator may manage.
    QTest::newRow("name too long for its column")
        << "Name" << QString(31, u'名') << S("最多只能填写 30 个字") << QString();
    QTest::newRow("no name") << "Name" << QString() << S("姓名必须填写") << QString();
    QTest::newRow("not a number") << "F1" << S("三百") << S("不是有效的数字") << QString();
    QTest::newRow("not a date") << "Joindate" << S("2020-02-30") << S("不是有效的日期")
                                << QString();
    QTest::newRow("identity check digit")
        << "IdCode" << S("110105194912310021") << S("校验") << QString();
    QTest::newRow("department not in the tree")
        << "DutyDeptId" << S("99") << S("部门编码 99 不存在") << QString();
    // Row index 1 (sheet row 3) already holds A001, so giving it to row 7 makes a duplicate within
    // the file.
    QTest::newRow("archive number in the file twice")
        << "Code" << S("A001") << S("与第 3 行重复") << QString();
    // B9 and the next identity number belong to employee 1, which the test stores first.
    QTest::newRow("archive number stored already")
        << "Code" << S("B9") << S("已是另一位职员的档案号") << QString();
    QTest::newRow("identity number stored already")
        << "IdCode" << S("330106199003071236") << S("已是另一位职员的身份证号") << QString();
    // Employee 2 is stored with a small x, so an upper-case X must still count as a match.
    QTest::newRow("identity number stored with a small x")
        << "IdCode" << S("11010519491231002X") << S("已是另一位职员的身份证号") << QString();
    // The other nine rows move to the visible department 0101, so only row 7 is refused, for 01.
    QTest::newRow("department the operator may not see")
        << "DutyDeptId" << S("01") << S("您无权管理部门 01 的职员") << S("0101");
}

void tst_Import::refusesTheWholeImportForOneBadValue()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    QFETCH(QString, visible);
    // Two stored employees; after a refused import the count must still be 2.
    TheDatabase->Execute(S("insert into employee(Id, Name, IdCode) values (1, '甲', "
                           "'330106199003071236')"));
    TheDatabase->Execute(S("insert into empjoin(EmpId, Code) values (1, 'B9')"));
    TheDatabase->Execute(S("insert into employee(Id, Name, IdCode) values (2, '乙', "
                           "'11010519491231002x')"));

    // Ten rows whose eighth (sheet row 9) is refused.
    QVector<TImportRow> rows;
    // Codes are padded to three digits: row 0 gets A000 and row 9 gets A009.
    for (int i = 0; i < 10; ++i)
        rows << rowOf(
            {{S("Name"), S("员工%1").arg(i)}, {S("Code"), S("A%1").arg(i, 3, 10, QChar(u'0'))},
                {S("DutyDeptId"), S("01")}},
            i + 2);
    rows[7].Values[ImportFieldIndex(field)] = value;
    if (!visible.isEmpty()) {
        TheOperatorRight.EmpRight.Depts = {RShortDept{visible}};
        for (TImportRow &row : rows)
            if (&row != &rows[7])
                row.Values[ImportFieldIndex(QStringLiteral("DutyDeptId"))] = visible;
    }

    // A refused row leaves the other rows' counts alone: nine good, one refused.
    const TImportCheck check = TEmployeeImport::CheckRows(rows);
    QCOMPARE(check.Good, 9);
    QCOMPARE(check.Refused, 1);
    // Nothing is written: ImportRows throws, and the message names sheet row 9, the field's
    // caption in quotes and the reason.
    try {
        TEmployeeImport::ImportRows(rows);
        QFAIL("the import went through");
    } catch (const QmError &e) {
        QVERIFY2(e.message().contains(
                     S("第 9 行 “%1”").arg(ImportFields()[ImportFieldIndex(field)].Caption())),
            qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
    // None of the nine good rows was stored either.
    QCOMPARE(employeeCount(), 2);
}

void tst_Import::importAfterACheckSeesEditsAndNewlyStoredNumbers()
{
    QVector<TImportRow> rows;
    for (int i = 0; i < 3; ++i)
        rows << rowOf({{S("Name"), S("员工%1").arg(i)}, {S("Code"), S("C%1").arg(i)},
                          {S("DutyDeptId"), S("0101")}},
            i + 2);
    const TImportCheck check = TEmployeeImport::CheckRows(rows);
    QVERIFY(check.AllGood());
    // The check keeps values that ImportRows can be handed again.
    QVERIFY(check.Values);

    // A row edited after the check is checked again.
    QVector<TImportRow> edited = rows;
    edited[1].Values[ImportFieldIndex(QStringLiteral("Name"))].clear();
    // The emptied name is found again, the import throws, and nothing is stored.
    QVERIFY_THROWS_EXCEPTION(QmError, TEmployeeImport::ImportRows(edited, check));
    QCOMPARE(employeeCount(), 0);

    // Numbers and departments stored or removed by someone else since count.
    TheDatabase->Execute(S("insert into employee(Id, Name) values (7, '他人')"));
    TheDatabase->Execute(S("insert into empjoin(EmpId, Code) values (7, 'C2')"));
    TheDatabase->Execute(S("delete from department where Code='0101'"));
    // The earlier check is passed again, yet stored numbers and departments are looked up afresh.
    try {
        TEmployeeImport::ImportRows(rows, check);
        QFAIL("the import went through");
    } catch (const QmError &e) {
        // One error lists every problem: C2 on sheet row 4 is now taken, and department 0101 is
        // gone for sheet row 2.
        QVERIFY2(e.message().contains(S("第 4 行 “档案号”: C2 已是另一位职员的档案号")),
            qPrintable(e.message()));
        QVERIFY2(e.message().contains(S("第 2 行 “DutyDeptId”: 部门编码 0101 不存在")),
            qPrintable(e.message()));
    }
    // The single employee is the one inserted above.
    QCOMPARE(employeeCount(), 1);

    // Once C2 is free and 0101 is back, the same rows and the same check import all three.
    TheDatabase->Execute(S("delete from empjoin where EmpId=7"));
    addDepartment(QStringLiteral("0101"), S("财务部"));
    QCOMPARE(TEmployeeImport::ImportRows(rows, check), 3);
    TDataSet stored;
    TheDatabase->Fill(stored,
        S("select e.Name, j.Code, j.DutyDeptId, j.JoinDeptId from employee e join empjoin j "
          "on j.EmpId=e.Id order by e.Id"));
    QCOMPARE(stored.RecordCount(), 3);
    QCOMPARE(stored.ValueAt(2, 0).toString(), S("员工2"));
    QCOMPARE(stored.ValueAt(2, 1).toString(), S("C2"));
    // The joining department follows the duty department 0101.
    QCOMPARE(stored.ValueAt(2, 3).toString(), S("0101"));
}

void tst_Import::dryRunWritesTheWorkbookBackAnnotated()
{
    const QString source = m_dir.filePath(QStringLiteral("dry.xlsx"));
    // 甲 is valid. 乙 repeats 001 and has a text that is not a date. The last row has no name and no
    // third cell. That makes one good row and two refused.
    writeXlsx(source,
        {{T(S("姓名")), T(S("档案号")), T(S("入职日期"))},
            {T(S("甲")), T(S("001")), D("2021-04-01")}, {T(S("乙")), T(S("001")), T(S("明天"))},
            {T(QString()), T(S("003"))}});
    QString error;
    auto reader = TSheetReader::ForFile(source, &error);
    QVERIFY(reader && reader->Open(source));
    TSheet sheet;
    QVERIFY(reader->ReadSheet(0, &sheet));
    const QVector<int> mapping
        = TEmployeeImport::BuildMapping(TEmployeeImport::ColumnTitles(sheet), {});
    const QVector<TImportRow> rows = TEmployeeImport::RowsOf(sheet, mapping);
    const TImportCheck check = TEmployeeImport::CheckRows(rows);
    QCOMPARE(check.Good, 1);
    QCOMPARE(check.Refused, 2);

    const QString annotated = m_dir.filePath(QStringLiteral("dry-checked.xlsx"));
    // WriteAnnotated saves a copy with a result column after the three data columns and leaves the
    // database alone.
    QVERIFY2(TEmployeeImport::WriteAnnotated(annotated, sheet, rows, check, mapping, &error),
        qPrintable(error));
    QCOMPARE(employeeCount(), 0);

    XlsxReader back;
    QVERIFY2(back.Open(annotated), qPrintable(back.ErrorString()));
    XlsxReader::Sheet written;
    QVERIFY(back.ReadSheet(0, &written));
    // Column 3 gets a heading and a verdict on each row.
    QCOMPARE(written.Text(0, 3), S("检查结果"));
    QCOMPARE(written.Text(1, 3), S("可以导入"));
    // A row with two problems lists both in its one cell.
    QVERIFY(written.Text(2, 3).contains(S("与第 2 行重复")));
    QVERIFY(written.Text(2, 3).contains(S("不是有效的日期")));
    QVERIFY(written.Text(3, 3).contains(S("姓名必须填写")));
    // The values stay as they were: text as text, the date as a date.
    QCOMPARE(written.Text(2, 1), QStringLiteral("001"));
    // The copy keeps 001 as a string, not a number, so its zeros survive.
    QCOMPARE(written.CellAt(2, 1).Type, XlsxReader::CellType::String);
    QVERIFY(written.CellAt(1, 2).IsDate());
    // Each refused cell carries its reason in a comment.
    QByteArray comments;
    {
        // An xlsx file is a zip archive, which stores entry names uncompressed, so the comments
        // part's name shows in the raw bytes.
        QFile zip(annotated);
        QVERIFY(zip.open(QIODevice::ReadOnly));
        comments = zip.readAll();
    }
    QVERIFY(comments.contains("xl/comments1.xml"));
}

void tst_Import::refusesAnOversizedWorkbookPart()
{
    const QString file = m_dir.filePath(QStringLiteral("big.xlsx"));
    // 2000 rows make a sheet part well over the 16 KiB limit set below.
    FixtureRows rows{{T(S("姓名"))}};
    for (int i = 0; i < 2000; ++i)
        rows << QList<FixtureCell>{T(S("员工%1").arg(i))};
    writeXlsx(file, rows);
    const qint64 limit = XlsxReader::MaxPartSize;
    // The limit is restored before any check, so a failing check cannot leave it lowered for later
    // tests.
    XlsxReader::MaxPartSize = 16 * 1024;
    XlsxReader reader;
    XlsxReader::Sheet sheet;
    // Either Open or ReadSheet may fail; the && skips ReadSheet when Open fails.
    const bool read = reader.Open(file) && reader.ReadSheet(0, &sheet);
    XlsxReader::MaxPartSize = limit;
    QVERIFY(!read);
    QVERIFY2(reader.ErrorString().contains(S("解压后超过")), qPrintable(reader.ErrorString()));
}

void tst_Import::wizardImportsFromFileToDatabase()
{
    const QString file = m_dir.filePath(QStringLiteral("wizard.xlsx"));
    // 部门 is no caption of DutyDeptId, so the test maps it by hand. 丙's department 99 does not
    // exist, so one of the four rows is refused.
    writeXlsx(file,
        {{T(S("姓名")), T(S("学历")), T(S("档案号")), T(S("部门"))},
            {T(S("甲")), T(S("大专")), T(S("W1")), T(S("01"))},
            {T(S("乙")), T(S("大专")), T(S("W2")), T(S("01"))},
            {T(S("丙")), T(S("大专")), T(S("W3")), T(S("99"))},
            {T(S("丁")), T(S("高中")), T(S("W4")), T(S("01"))}});
    TEmployeeImporterFrm wizard;
    // The example file offered on the first page ends with employee.xlsx.
    QVERIFY(wizard.edtExample1->text().endsWith(QStringLiteral("employee.xlsx")));
    // The browse button takes its path from the scripted chooser.
    m_chooser->answer(file);
    wizard.Button1->click();
    QCOMPARE(QDir::fromNativeSeparators(wizard.edtExcelFile1->text()), file);
    // Page 1 lists both sheets of the workbook and previews its four data rows.
    wizard.NxtBtn1->click();
    QCOMPARE(wizard.PageIndex(), 1);
    QCOMPARE(wizard.cmbTables1->count(), 2);
    QCOMPARE(wizard.SourceDBGrid1->RowCount(), 4);

    wizard.NxtBtn1->click();
    // The mapping page has 55 rows, and DutyDeptId starts unmapped.
    QCOMPARE(wizard.ValueListEditor1->rowCount(), 55);
    const int deptField = ImportFieldIndex(QStringLiteral("DutyDeptId"));
    QCOMPARE(wizard.Mapping()[deptField], -1);
    wizard.SetMappingColumn(deptField, 3);

    wizard.NxtBtn1->click();
    // The last page is index 3, and its next button becomes the finish button.
    QCOMPARE(wizard.PageIndex(), 3);
    QCOMPARE(wizard.NxtBtn1->text(), S("完成(&N)"));
    QCOMPARE(wizard.DBGrid1->RowCount(), 4);
    // The check runs on entering the page: 丙 is refused and the other three pass.
    QVERIFY2(wizard.lblCheck1->text().contains(S("可以导入 3 行, 有问题 1 行")),
        qPrintable(wizard.lblCheck1->text()));

    // The refused cell is marked red in the preview, its reason the tooltip,
    // while it holds the refused value.
    TImportPreviewGrid *grid = wizard.DBGrid1;
    QTableView *view = grid->TableView();
    const int deptColumn = grid->ColumnOf(QStringLiteral("DutyDeptId"));
    // RefusalAt takes a preview row and a field index, not a view column.
    QCOMPARE(grid->RefusalAt(2, deptField), S("部门编码 99 不存在"));
    QCOMPARE(grid->RefusalAt(1, deptField), QString());
    QStyleOptionViewItem option;
    // PrepareCell gives a refused cell its marking background.
    grid->PrepareCell(grid->ColumnField(deptColumn), 2, option);
    QCOMPARE(option.backgroundBrush.color(), QColor(0xFF, 0xC7, 0xCE));
    // The dialog is shown so the view is laid out and the cell has a real rectangle for the
    // tooltip.
    wizard.show();
    const QModelIndex refused = view->model()->index(2, deptColumn);
    view->scrollTo(refused);
    const QPoint at = view->visualRect(refused).center();
    // A tooltip event at the cell's centre must show that cell's refusal.
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    QCOMPARE(QToolTip::text(), S("部门编码 99 不存在"));
    QToolTip::hideText();
    // Editing the cell rechecks it at once: 01 clears the refusal and 99 brings it back.
    QVERIFY(view->model()->setData(refused, QStringLiteral("01")));
    QCOMPARE(grid->RefusalAt(2, deptField), QString());
    QVERIFY(view->model()->setData(refused, QStringLiteral("99")));
    QCOMPARE(grid->RefusalAt(2, deptField), S("部门编码 99 不存在"));

    // 批量修改 on 学历 of the first two rows; then 删除 the refused third.
    const int diplomaColumn = wizard.DBGrid1->ColumnOf(QStringLiteral("Diploma"));
    // The current index sets the column, 学历; rows 1 and 0 are selected, and the scripted input 本科
    // goes to both.
    view->setCurrentIndex(view->model()->index(0, diplomaColumn));
    view->selectionModel()->select(view->model()->index(1, diplomaColumn),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(view->model()->index(0, diplomaColumn),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_prompter->answerInput(S("本科"));
    wizard.N1->trigger();
    QCOMPARE(
        wizard.PreviewRows()[0].Values[ImportFieldIndex(QStringLiteral("Diploma"))], S("本科"));
    QCOMPARE(
        wizard.PreviewRows()[1].Values[ImportFieldIndex(QStringLiteral("Diploma"))], S("本科"));
    // The unselected row 3 keeps 高中.
    QCOMPARE(
        wizard.PreviewRows()[3].Values[ImportFieldIndex(QStringLiteral("Diploma"))], S("高中"));

    // Leaving with the preview filled asks first.
    m_prompter->answer(MessageButton::No);
    wizard.Button5->click();
    // The whole prompt text, control characters included, must match.
    QCOMPARE(m_prompter->lastText(), S("\r预览中的数据还没有导入, 确定要放弃吗?\t"));
    QCOMPARE(wizard.cmbTables1->count(), 2);

    // Importing now refuses everything and names the refused row.
    wizard.NxtBtn1->click();
    // The refused import writes nothing; its message names sheet row 4, 丙's row, and the unmapped
    // caption DutyDeptId.
    QCOMPARE(employeeCount(), 0);
    QVERIFY2(m_prompter->lastText().contains(S("第 4 行 “DutyDeptId”")),
        qPrintable(m_prompter->lastText()));
    // The dialog's result stays Rejected.
    QCOMPARE(wizard.result(), int(QDialog::Rejected));

    // 检查 writes the annotated copy where the user says.
    const QString checked = m_dir.filePath(QStringLiteral("wizard-checked.xlsx"));
    // The check button asks the chooser where to save the annotated copy.
    m_chooser->answer(checked);
    wizard.CheckBtn1->click();
    QVERIFY(QFile::exists(checked));

    // Only row 2, 丙, is selected; the Ok answer confirms its deletion.
    view->clearSelection();
    view->selectionModel()->select(
        view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_prompter->answer(MessageButton::Ok);
    wizard.N2->trigger();
    // 丁 moves up to row 2, and its department 01 is valid.
    QCOMPARE(wizard.DBGrid1->RowCount(), 3);
    // Marks stay with their rows.
    QCOMPARE(grid->RefusalAt(2, deptField), QString());

    // Finishing imports the three remaining rows and accepts the dialog.
    wizard.NxtBtn1->click();
    QCOMPARE(m_prompter->lastText(), S("\r导入成功,建议打开该资料表查阅!\t\t"));
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    TDataSet stored;
    TheDatabase->Fill(stored,
        QStringLiteral("select e.Name, e.Diploma, j.Code, j.DutyDeptId from employee e "
                       "join empjoin j on j.EmpId=e.Id order by e.Id"));
    QCOMPARE(stored.RecordCount(), 3);
    // Ordered by Id the rows are 甲, 乙, 丁, so row 1 has the edited 本科, and row 2 has 丁's 高中 and W4.
    QCOMPARE(stored.ValueAt(1, 1).toString(), S("本科"));
    QCOMPARE(stored.ValueAt(2, 1).toString(), S("高中"));
    // The hand-made mapping is saved as DutyDeptId=部门 under ImportMappingKey.
    QCOMPARE(stored.ValueAt(2, 2).toString(), S("W4"));
    // The chosen department column is offered again next time.
    QVERIFY(TheSettings->GetStr(ImportMappingKey).contains(S("DutyDeptId=部门")));
}

void tst_Import::wizardKeepsItsPageForAMissingFile()
{
    TEmployeeImporterFrm wizard;
    // A path that does not exist is refused with an exact message, and the first page stays.
    wizard.edtExcelFile1->setText(m_dir.filePath(QStringLiteral("none.xlsx")));
    wizard.NxtBtn1->click();
    QCOMPARE(wizard.PageIndex(), 0);
    QCOMPARE(m_prompter->lastText(),
        S("\r\n源文件%1不存在,请检查.").arg(m_dir.filePath(QStringLiteral("none.xlsx"))));

    // Not a workbook at all: told so, still on the first page.
    const QString text = m_dir.filePath(QStringLiteral("notes.xlsx"));
    // A plain text file with an .xlsx name is refused by its content, not its extension.
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    wizard.edtExcelFile1->setText(text);
    wizard.NxtBtn1->click();
    QCOMPARE(wizard.PageIndex(), 0);
    QVERIFY2(m_prompter->lastText().contains(S("不是有效的Excel工作簿")),
        qPrintable(m_prompter->lastText()));
}

QTEST_MAIN(tst_Import)
#include "tst_import.moc"
