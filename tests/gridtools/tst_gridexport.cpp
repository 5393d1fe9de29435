/*
 * Checks the grids' spreadsheet and HTML exports and the workbook reader that reads them back.
 * Each export test binds the staff record set to one of the two grid kinds and scripts the save
 * dialog and file opener through FileScript and the message boxes through ScriptedPrompter. It
 * then triggers an export action and compares the written file with the grid's shown table as
 * collected by gridTable. The cancel tests call GridExport::WriteXlsx and WriteHtml directly with
 * a CancelAt progress object, and the last tests feed XlsxReader a zip built by writeZip and check
 * its date and column arithmetic. init must run before each test, because it creates the prompter,
 * the temporary folder, the sample rows and the login.
 */
#include "Error.h"
#include "GridExport.h"
#include "GridFixture.h"
#include "Operator.h"
#include "TestSupport.h"
#include "XlsxReader.h"
#include "qmDBGrids.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <minizip/zip.h>

namespace {

// The save dialog and the desktop opener of one test: answers with a fixed
// path and records what was asked and opened.
class FileScript
{
public:
    // Every save question gets the same answer; the tests pass an empty string where the user is
    // to cancel the save. The replacement opener launches nothing: it records each path and
    // reports success, and the opener it replaces is kept for the destructor.
    explicit FileScript(QString answer)
    {
        m_chooser.answerEvery(answer);
        m_opener = GridExport::SetFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    // Putting the earlier opener back limits the scripting to this object's scope, so each test
    // installs its own.
    ~FileScript() { GridExport::SetFileOpener(m_opener); }
    // Each save question as "filter|default suffix".
    QStringList filters() const
    {
        // Tests check the list's size to prove exactly one save question was asked, and the part
        // after the bar to see which default suffix was offered.
        QStringList list;
        for (const ScriptedFileChooser::Asked &a : m_chooser.asked())
            list << a.filter + QLatin1Char('|') + a.defaultSuffix;
        return list;
    }
    QStringList opened;

private:
    ScriptedFileChooser m_chooser;
    GridExport::FileOpener m_opener;
};

// A missing or unreadable file yields an empty string, which fails any comparison with expected
// HTML instead of stopping the test.
QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// What the grid shows: captions of the shown columns, then each row's texts.
QList<QStringList> gridTable(const TqmGridBase &grid)
{
    QList<QStringList> rows;
    QStringList header;
    QVector<int> fields;
    // Hidden columns are skipped and the rest are taken in the grid's current order, so a moved
    // column appears where the user sees it. Each column is turned into its field's index so rows
    // can be read by position, without moving the data set's cursor.
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        if (!grid.ColumnVisible(i))
            continue;
        header << grid.ColumnCaption(i);
        fields << grid.ColumnField(i)->Index();
    }
    rows << header;
    const TDataSet *set = grid.DataSet();
    // One row per record in the set's current order, after the header row; an empty set gives the
    // header alone.
    for (int r = 0; r < set->RecordCount(); ++r) {
        QStringList row;
        for (int f : fields)
            row << set->DisplayTextAt(r, f);
        rows << row;
    }
    return rows;
}

// The width comes from the expected header, so each sheet row is read to the same number of cells
// as the grid's rows; the sheet's own column count is compared separately.
QList<QStringList> sheetTable(const XlsxReader::Sheet &sheet, int columns)
{
    QList<QStringList> rows;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << sheet.Text(r, c);
        rows << row;
    }
    return rows;
}

// A stored part of a hand-made workbook.
struct Part
{
    // Path of the entry inside the archive, such as xl/workbook.xml.
    const char *name;
    QByteArray content;
};

// Builds a zip archive with minizip, each part deflated at the default level under its own name.
// Returns false if the archive or an entry cannot be opened, or if closing the archive fails.
bool writeZip(const QString &path, const QList<Part> &parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    for (const Part &part : parts) {
        if (zipOpenNewFileInZip64(zip, part.name, nullptr, nullptr, 0, nullptr, 0, nullptr,
                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0)
            != ZIP_OK)
            return false;
        zipWriteInFileInZip(
            zip, part.content.constData(), static_cast<unsigned>(part.content.size()));
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

// Progress receiver that lets an export continue while the reported done count is below the given
// row and asks it to stop by returning false from then on. calls counts every report, so a test
// can tell how many arrived before the stop.
class CancelAt : public TExportProgress
{
public:
    explicit CancelAt(int row)
        : m_row(row)
    { }
    bool Update(int done, int) override
    {
        ++calls;
        // With a row of 500, a report of 0 done continues, and a report of 500 or more stops the
        // export.
        return done < m_row;
    }
    int calls = 0;

private:
    int m_row;
};

} // namespace

class tst_GridExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void xlsxHoldsShownColumnsAsText();
    void xlsxOfEmptySetHasHeaderOnly();
    void openQuestionPerGridKind_data();
    void openQuestionPerGridKind();
    void cancelledSaveWritesNothing_data();
    void cancelledSaveWritesNothing();
    void unwritableFileIsReported_data();
    void unwritableFileIsReported();
    void cancelledExportLeavesNoFile_data();
    void cancelledExportLeavesNoFile();
    void longExportWithProgress();
    void htmlOfEmptySet();
    void htmlEscapesTexts();
    void htmlGetsDefaultSuffix();

    void readerReadsHandMadeWorkbook();
    void readerRejectsNonWorkbook();
    void serialDates_data();
    void serialDates();
    void columnReferences_data();
    void columnReferences();

private:
    // Owns the folder the exports write into; resetting it in cleanup removes the folder together
    // with the exported files.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<TStaffSet> m_set;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_GridExport::init()
{
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_set = std::make_unique<TStaffSet>();
    // The sample rows plus this sixth record give the count of 6 in the success question. Its
    // texts carry angle brackets, ampersands and both kinds of quote for the HTML escaping test,
    // and its code keeps leading zeros.
    m_set->fillSample();
    m_set->add(6, QStringLiteral("000"), QStringLiteral("李<四>"), QStringLiteral("R&D \"一部\""),
        1.5, 33, QDate(2020, 2, 29), QStringLiteral("<b>粗体</b> & 'x'"));
    TheOperator->Clear();
    // Each test starts logged in as sa, with nothing left from an earlier test's operator, and the
    // exports here are expected to run under this login.
    TheOperator->LoginId = QStringLiteral("sa");
    // Progress display is off so exports run without it; longExportWithProgress switches it on for
    // itself.
    GridExport::SetProgressShown(false);
}

void tst_GridExport::cleanup()
{
    m_set.reset();
    m_prompter.reset();
    m_dir.reset();
    // The operator is cleared after each test as well, so a login set here does not carry over.
    TheOperator->Clear();
}

void tst_GridExport::xlsxHoldsShownColumnsAsText()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    // Hiding Age and moving Dept to the front check that the export follows the grid's shown
    // columns and their order, not the data set's fields.
    grid.SetColumnVisible(grid.ColumnOf(QStringLiteral("Age")), false);
    grid.MoveColumn(grid.ColumnOf(QStringLiteral("Dept")), 0);
    // The cursor is put on row 2 so the check below can prove the export left it there.
    m_set->DataSet()->SetCurrentRow(2);

    // A non-ASCII file name.
    const QString path = m_dir->filePath(QStringLiteral("名单.xlsx"));
    FileScript files(path);
    // Answering No to the open question means the file must not be opened.
    m_prompter->answer(MessageButton::No);
    grid.ActionExport2Excel->trigger();
    QCOMPARE(m_prompter->texts(),
        QStringList{QStringLiteral("\r\n导出成功, 共 6 条记录,是否现在就打开?    ")});
    QCOMPARE(m_prompter->shown().first().buttons, MessageButton::Yes | MessageButton::No);
    QVERIFY(files.opened.isEmpty());
    // The export reads rows by position: the cursor has not moved.
    QCOMPARE(m_set->DataSet()->CurrentRow(), 2);

    XlsxReader reader;
    QVERIFY2(reader.Open(path), qPrintable(reader.ErrorString()));
    XlsxReader::Sheet sheet;
    QVERIFY(reader.ReadSheet(0, &sheet));
    // The expected table is derived from the grid itself, so it already lacks Age and starts with
    // Dept.
    const QList<QStringList> expected = gridTable(grid);
    const int columns = static_cast<int>(expected.first().size());
    QCOMPARE(expected.first().first(), QStringLiteral("部门"));
    QVERIFY(!expected.first().contains(QStringLiteral("年龄")));
    QCOMPARE(sheetTable(sheet, columns), expected);
    QCOMPARE(sheet.ColumnCount(), columns);

    // Every cell, empty ones and the header included, is text-formatted.
    for (int r = 0; r < sheet.RowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            QVERIFY2(sheet.CellAt(r, c).IsTextFormat(),
                qPrintable(QStringLiteral("cell %1,%2").arg(r).arg(c)));
    // The code 007 must come back with its leading zeros and as a string cell, not as the number
    // 7.
    const int code = static_cast<int>(expected.first().indexOf(QStringLiteral("编号")));
    QCOMPARE(sheet.CellAt(1, code).Text, QStringLiteral("007"));
    QCOMPARE(sheet.CellAt(1, code).Type, XlsxReader::CellType::String);
    // Salaries are stored as strings too. Sheet row 4 is data row 3 after the header, the sample
    // record whose salary is empty, and it is written as an empty cell.
    const int salary = static_cast<int>(expected.first().indexOf(QStringLiteral("工资")));
    QCOMPARE(sheet.CellAt(1, salary).Type, XlsxReader::CellType::String);
    QCOMPARE(sheet.CellAt(4, salary).Type, XlsxReader::CellType::Empty);
}

void tst_GridExport::xlsxOfEmptySetHasHeaderOnly()
{
    TStaffSet empty;
    TqmDBGrid grid;
    grid.SetDataSet(empty.DataSet());
    const QString path = m_dir->filePath(QStringLiteral("empty.xlsx"));
    FileScript files(path);
    grid.ActionExport2Excel->trigger();
    XlsxReader reader;
    QVERIFY(reader.Open(path));
    XlsxReader::Sheet sheet;
    QVERIFY(reader.ReadSheet(0, &sheet));
    // A set with no rows still exports its header: one row of 7 cells, with Name in the second
    // cell.
    QCOMPARE(sheet.RowCount(), 1);
    QCOMPARE(sheet.Rows.first().size(), 7);
    QCOMPARE(sheet.Text(0, 1), QStringLiteral("姓名"));
}

void tst_GridExport::openQuestionPerGridKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("yes");
    // The cx grid's question names the record count and the db grid's does not. Spreadsheet
    // exports ask Yes/No and HTML exports Ok/Cancel, and yes holds the button that counts as
    // consent for that pair.
    const int yesNo = int(MessageButton::Yes | MessageButton::No);
    const int okCancel = int(MessageButton::Ok | MessageButton::Cancel);
    const QString cx = QStringLiteral("\r\n导出成功, 共 6 条记录,是否现在就打开?    ");
    const QString db = QStringLiteral("\r\n导出成功,是否现在就打开?    ");
    QTest::newRow("cx xlsx") << "cx"
                             << "xlsx" << cx << yesNo << int(MessageButton::Yes);
    QTest::newRow("db xlsx") << "db"
                             << "xlsx" << db << yesNo << int(MessageButton::Yes);
    QTest::newRow("cx html") << "cx"
                             << "html" << cx << okCancel << int(MessageButton::Ok);
    QTest::newRow("db html") << "db"
                             << "html" << db << okCancel << int(MessageButton::Ok);
}

void tst_GridExport::openQuestionPerGridKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, format);
    QFETCH(QString, question);
    QFETCH(int, buttons);
    QFETCH(int, yes);
    std::unique_ptr<TqmGridBase> grid;
    if (kind == QLatin1String("cx"))
        grid = std::make_unique<TqmGridcx>();
    else
        grid = std::make_unique<TqmDBGrid>();
    grid->SetDataSet(m_set->DataSet());
    const QString path = m_dir->filePath(QStringLiteral("list.") + format);
    FileScript files(path);
    m_prompter->answer(static_cast<MessageButton>(yes));
    (format == QLatin1String("xlsx") ? grid->ActionExport2Excel : grid->ActionExport2Html)
        ->trigger();
    // Answering with the consenting button must open exactly the saved path, after a single save
    // question whose default suffix is the chosen format.
    QCOMPARE(m_prompter->texts(), QStringList{question});
    QCOMPARE(int(m_prompter->shown().first().buttons), buttons);
    QCOMPARE(files.opened, QStringList{path});
    QCOMPARE(files.filters().size(), 1);
    QVERIFY(files.filters().first().endsWith(QLatin1Char('|') + format));
}

void tst_GridExport::cancelledSaveWritesNothing_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("xlsx") << true;
    QTest::newRow("html") << false;
}

void tst_GridExport::cancelledSaveWritesNothing()
{
    QFETCH(bool, xlsx);
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    // An empty answer is the scripted cancel: the save question is asked once, then no message is
    // shown and the folder stays empty.
    FileScript files{QString()};
    (xlsx ? grid.ActionExport2Excel : grid.ActionExport2Html)->trigger();
    QCOMPARE(files.filters().size(), 1);
    QVERIFY(m_prompter->shown().isEmpty());
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void tst_GridExport::unwritableFileIsReported_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("xlsx") << true;
    QTest::newRow("html") << false;
}

void tst_GridExport::unwritableFileIsReported()
{
    QFETCH(bool, xlsx);
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    // The path sits in a folder that does not exist, so writing fails in either format.
    const QString path
        = m_dir->filePath(QStringLiteral("no-such-folder/list.") + (xlsx ? "xlsx" : "html"));
    FileScript files(path);
    (xlsx ? grid.ActionExport2Excel : grid.ActionExport2Html)->trigger();
    // One message naming the file, and no "导出成功" question.
    QCOMPARE(m_prompter->shown().size(), 1);
    QCOMPARE(m_prompter->shown().first().kind, MessageKind::Information);
    QVERIFY(m_prompter->lastText().contains(path));
    QVERIFY(!m_prompter->lastText().contains(QStringLiteral("成功")));
    QVERIFY(files.opened.isEmpty());
}

void tst_GridExport::cancelledExportLeavesNoFile_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("xlsx") << true;
    QTest::newRow("html") << false;
}

void tst_GridExport::cancelledExportLeavesNoFile()
{
    QFETCH(bool, xlsx);
    TStaffSet big;
    for (int i = 0; i < 1200; ++i)
        big.add(i, QString::number(i), QStringLiteral("员工%1").arg(i), QString(), i, i, QDate());
    // The writers are called directly here, without a grid or dialogs: 1200 rows are exported as a
    // single Code column.
    const TExportColumns columns{{QStringLiteral("编号"), QStringLiteral("Code")}};
    const QString path
        = m_dir->filePath(xlsx ? QStringLiteral("big.xlsx") : QStringLiteral("big.html"));
    CancelAt cancel(500);
    const bool written = xlsx ? GridExport::WriteXlsx(path, *big.DataSet(), columns, &cancel)
                              : GridExport::WriteHtml(path, *big.DataSet(), columns, &cancel);
    // With the stop at 500, the writer must report failure, exactly two progress reports must have
    // reached CancelAt, and no partial file may remain.
    QVERIFY(!written);
    QCOMPARE(cancel.calls, 2);
    QVERIFY(!QFile::exists(path));
}

void tst_GridExport::longExportWithProgress()
{
    TStaffSet big;
    // Codes are zero-padded to six digits, so record 2499 gets 002499. Joined dates start at
    // 2000-01-01 for record 0.
    for (int i = 0; i < 2500; ++i)
        big.add(i, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("员工%1").arg(i), QStringLiteral("部门%1").arg(i % 7), i * 1.5, i % 60,
            QDate(2000, 1, 1).addDays(i));
    TqmGridcx grid;
    grid.SetDataSet(big.DataSet());
    // The grid is shown and exposed and progress display is turned on, so this export runs with
    // its progress shown.
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    GridExport::SetProgressShown(true);
    const QString path = m_dir->filePath(QStringLiteral("long.xlsx"));
    FileScript files(path);
    grid.ActionExport2Excel->trigger();
    QCOMPARE(m_prompter->texts(),
        QStringList{QStringLiteral("\r\n导出成功, 共 2500 条记录,是否现在就打开?    ")});
    XlsxReader reader;
    QVERIFY(reader.Open(path));
    XlsxReader::Sheet sheet;
    QVERIFY(reader.ReadSheet(0, &sheet));
    // The header takes row 0, so 2500 records give 2501 rows and record 2499 lands in row 2500.
    // Record 0's joined date is read back as text from column 5.
    QCOMPARE(sheet.RowCount(), 2501);
    QCOMPARE(sheet.Text(2500, 0), QStringLiteral("002499"));
    QCOMPARE(sheet.Text(1, 5), QStringLiteral("2000-01-01"));
}

void tst_GridExport::htmlOfEmptySet()
{
    TStaffSet empty;
    TqmGridcx grid;
    grid.SetDataSet(empty.DataSet());
    // The layout string keeps only Name and then Code, in that order.
    grid.SetLayout(QStringLiteral("Name=True90\r\nCode=True60"));
    const QString path = m_dir->filePath(QStringLiteral("empty.html"));
    FileScript files(path);
    grid.ActionExport2Html->trigger();
    // The expected text is exact: CRLF line ends, a UTF-8 meta tag, an empty title, and each cell
    // nowrap with a trailing &nbsp;. With no rows only the header row appears.
    QCOMPARE(readUtf8(path),
        QStringLiteral("<html>\r\n<head>\r\n<meta "
                       "charset=\"utf-8\">\r\n<title></title>\r\n</head>\r\n<body>\r\n"
                       "<table>\r\n<tr>\r\n<td nowrap>姓名&nbsp;</td>\r\n<td "
                       "nowrap>编号&nbsp;</td>\r\n</tr>\r\n"
                       "</table>\r\n</body>\r\n</html>\r\n"));
}

void tst_GridExport::htmlEscapesTexts()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    const QString path = m_dir->filePath(QStringLiteral("list.html"));
    FileScript files(path);
    grid.ActionExport2Html->trigger();
    const QString html = readUtf8(path);
    // The sixth record's <, >, &, double and single quotes come out as entities, and no literal
    // bold tag survives.
    QVERIFY(html.contains(QStringLiteral("\r\n<td nowrap>李&lt;四&gt;&nbsp;</td>\r\n")));
    QVERIFY(html.contains(QStringLiteral("<td nowrap>R&amp;D &quot;一部&quot;&nbsp;</td>")));
    QVERIFY(html.contains(
        QStringLiteral("<td nowrap>&lt;b&gt;粗体&lt;/b&gt; &amp; &#39;x&#39;&nbsp;</td>")));
    QVERIFY(!html.contains(QStringLiteral("<b>")));
    // Read back as a browser would, every cell holds exactly the grid's text.
    QCOMPARE(htmlTable(html), gridTable(grid));
}

void tst_GridExport::htmlGetsDefaultSuffix()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    // The answer has no suffix, so the writer must add .html, the default suffix offered by the
    // HTML filter.
    FileScript files(m_dir->filePath(QStringLiteral("list")));
    // Answering Cancel to the open question leaves the file unopened.
    m_prompter->answer(MessageButton::Cancel);
    grid.ActionExport2Html->trigger();
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("list.html"))));
    QCOMPARE(files.filters(), QStringList{QStringLiteral("网页文件 (*.htm *.html)|html")});
    QVERIFY(files.opened.isEmpty());
}

void tst_GridExport::readerReadsHandMadeWorkbook()
{
    // The root relationships point to xl/workbook.xml. The workbook's own relationships are listed
    // out of order, and their targets include one absolute path, one plain relative path and one
    // starting with ./, which the reader must resolve against xl/.
    const QByteArray rels = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";
    // Sheet order comes from this list, not from the order of the relationships.
    const QByteArray workbook = R"(<?xml version="1.0"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<workbookPr date1904="false"/>
<sheets><sheet name="名单" sheetId="1" rel:id="rId7"/><sheet name="第二页" sheetId="2" rel:id="rId8"/></sheets>
</workbook>)";
    const QByteArray workbookRels = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/sheets/two.xml"/>
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/list.xml"/>
<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>
<Relationship Id="rId10" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="./styles.xml"/>
</Relationships>)";
    // Shared strings: a plain entry, one split into runs with a phonetic guide, one with preserved
    // spaces and one with an escaped carriage return.
    const QByteArray strings = R"(<?xml version="1.0"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>工号</t></si>
<si><r><t>张</t></r><r><rPr><b/></rPr><t>三</t></r><rPh sb="0" eb="1"><t>ZHANG</t></rPh></si>
<si><t xml:space="preserve"> 007 </t></si>
<si><t>line_x000D_break</t></si>
</sst>)";
    // In cellXfs, index 1 uses the built-in text format 49, index 2 a custom date format, index 3
    // the built-in date format 14 and index 4 the built-in number format 4. A cell's s attribute
    // picks one of these indexes.
    const QByteArray styles = R"(<?xml version="1.0"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="3"/></cellStyleXfs>
<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="49"/><xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="4"/></cellXfs>
</styleSheet>)";
    // Row 3 is missing, and the last row has no r attribute, so it follows row 4. The cells of row
    // 4 carry no reference and take consecutive columns.
    const QByteArray list = R"(<?xml version="1.0"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s" s="1"><v>0</v></c><c r="C1" t="inlineStr"><is><t>内联</t></is></c></row>
<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="2"><v>40909</v></c><c r="C2" t="b"><v>1</v></c></row>
<row r="4"><c t="s" s="1"><v>2</v></c><c t="str"><f>A1</f><v>公式</v></c><c s="3"><v>12.5</v></c><c t="e"><v>#DIV/0!</v></c><c s="4"><v>1234.5</v></c></row>
<row><c r="AA5" t="s"><v>3</v></c></row>
</sheetData></worksheet>)";
    const QByteArray two = R"(<?xml version="1.0"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="B1"><v>3</v></c></row></sheetData></worksheet>)";
    const QString path = m_dir->filePath(QStringLiteral("hand.xlsx"));
    QVERIFY(writeZip(path,
        {{"_rels/.rels", rels}, {"xl/workbook.xml", workbook},
            {"xl/_rels/workbook.xml.rels", workbookRels}, {"xl/strings.xml", strings},
            {"xl/styles.xml", styles}, {"xl/sheets/list.xml", list}, {"xl/sheets/two.xml", two}}));

    XlsxReader reader;
    QVERIFY2(reader.Open(path), qPrintable(reader.ErrorString()));
    QCOMPARE(reader.SheetNames(), (QStringList{"名单", "第二页"}));
    QVERIFY(!reader.Date1904());
    XlsxReader::Sheet sheet;
    QVERIFY2(reader.ReadSheet(0, &sheet), qPrintable(reader.ErrorString()));
    QCOMPARE(sheet.Name, QStringLiteral("名单"));
    // Five rows: the missing row 3 is kept as an empty row so later rows keep their positions.
    QCOMPARE(sheet.RowCount(), 5);

    QCOMPARE(sheet.Text(0, 0), QStringLiteral("工号"));
    QVERIFY(sheet.CellAt(0, 0).IsTextFormat());
    QVERIFY(sheet.CellAt(0, 1).IsEmpty());
    QCOMPARE(sheet.Text(0, 2), QStringLiteral("内联"));
    // Runs are joined; the phonetic guide is not part of the text.
    QCOMPARE(sheet.Text(1, 0), QStringLiteral("张三"));
    // A2 has no style, so its string is not text-formatted.
    QVERIFY(!sheet.CellAt(1, 0).IsTextFormat());
    const XlsxReader::Cell date = sheet.CellAt(1, 1);
    QCOMPARE(date.Type, XlsxReader::CellType::Number);
    QVERIFY(date.IsDate());
    // Serial 40909 in the 1900 system is 2012-01-01.
    QCOMPARE(XlsxReader::SerialToDateTime(date.Text.toDouble()).date(), QDate(2012, 1, 1));
    QCOMPARE(sheet.CellAt(1, 2).Type, XlsxReader::CellType::Boolean);
    QCOMPARE(sheet.Text(1, 2), QStringLiteral("TRUE"));
    QVERIFY(sheet.Rows[2].isEmpty());
    // The spaces marked for preservation are kept.
    QCOMPARE(sheet.Text(3, 0), QStringLiteral(" 007 "));
    QVERIFY(sheet.CellAt(3, 0).IsTextFormat());
    // A formula cell yields its cached value.
    QCOMPARE(sheet.Text(3, 1), QStringLiteral("公式"));
    QCOMPARE(sheet.CellAt(3, 1).Type, XlsxReader::CellType::String);
    // Style 3 is a built-in date format and style 4 a number format, so 12.5 reads as a date and
    // 1234.5 does not.
    QVERIFY(sheet.CellAt(3, 2).IsDate());
    QCOMPARE(sheet.CellAt(3, 3).Type, XlsxReader::CellType::Error);
    QCOMPARE(sheet.Text(3, 3), QStringLiteral("#DIV/0!"));
    QCOMPARE(sheet.Text(3, 4), QStringLiteral("1234.5"));
    QVERIFY(!sheet.CellAt(3, 4).IsDate());
    // AA is column 26, and _x000D_ decodes to a carriage return.
    QCOMPARE(sheet.Text(4, 26), QStringLiteral("line\rbreak"));

    QVERIFY(reader.ReadSheet(1, &sheet));
    QCOMPARE(sheet.Text(0, 1), QStringLiteral("3"));
    // Only two sheets exist, so index 2 fails.
    QVERIFY(!reader.ReadSheet(2, &sheet));
}

void tst_GridExport::readerRejectsNonWorkbook()
{
    XlsxReader reader;
    // A missing file must fail and set an error text.
    QVERIFY(!reader.Open(m_dir->filePath(QStringLiteral("missing.xlsx"))));
    QVERIFY(!reader.ErrorString().isEmpty());

    const QString text = m_dir->filePath(QStringLiteral("text.xlsx"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a zip");
    file.close();
    QVERIFY(!reader.Open(text));

    const QString noWorkbook = m_dir->filePath(QStringLiteral("other.zip"));
    QVERIFY(writeZip(noWorkbook, {{"readme.txt", "hello"}}));
    // A zip without the workbook parts fails, and no sheets are listed afterwards.
    QVERIFY(!reader.Open(noWorkbook));
    QCOMPARE(reader.SheetCount(), 0);
}

void tst_GridExport::serialDates_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QDateTime>("expected");
    // In the 1900 system serial 60 is the nonexistent 29 February 1900, so 59 is 28 February and
    // 61 is 1 March. A fraction of .5 is noon, and in the 1904 system serial 0 is its first day.
    QTest::newRow("first day") << 1.0 << false << QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    QTest::newRow("before the phantom leap day")
        << 59.0 << false << QDateTime(QDate(1900, 2, 28), QTime(0, 0));
    QTest::newRow("after the phantom leap day")
        << 61.0 << false << QDateTime(QDate(1900, 3, 1), QTime(0, 0));
    QTest::newRow("noon") << 40909.5 << false << QDateTime(QDate(2012, 1, 1), QTime(12, 0));
    QTest::newRow("1904 system") << 0.0 << true << QDateTime(QDate(1904, 1, 1), QTime(0, 0));
}

void tst_GridExport::serialDates()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QDateTime, expected);
    QCOMPARE(XlsxReader::SerialToDateTime(serial, date1904), expected);
}

void tst_GridExport::columnReferences_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("column");
    // Letters count in base 26 with no zero digit, minus one. XFD is 24·676 + 6·26 + 4 − 1 =
    // 16383, the last column, and AA is 1·26 + 1 − 1 = 26. A reference with no letters gives −1.
    QTest::newRow("A1") << "A1" << 0;
    QTest::newRow("Z9") << "Z9" << 25;
    QTest::newRow("AA5") << "AA5" << 26;
    QTest::newRow("last column") << "XFD1048576" << 16383;
    QTest::newRow("no letters") << "12" << -1;
}

void tst_GridExport::columnReferences()
{
    QFETCH(QString, reference);
    QFETCH(int, column);
    QCOMPARE(XlsxReader::ColumnIndex(reference), column);
}

QTEST_MAIN(tst_GridExport)
#include "tst_gridexport.moc"
