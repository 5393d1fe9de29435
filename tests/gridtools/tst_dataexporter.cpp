/*
 * Tests the two-page export wizard TDataExporterFrm and the grid command that opens it. On the
 * first page columns move from the available list ListBox1 to the chosen list ListBox2 and are
 * reordered there. On the second a format and file name are set, and NxtBtn1 checks the choices,
 * writes the file and asks whether to open it. readBack reads each file the way its format is
 * read, so tests compare cells rather than bytes, and FileScript scripts the save dialog and
 * records what would be opened. init adds a row holding a comma, quotes, a line break, a tab and
 * HTML's special characters.
 */
#include "DataExporter.h"
#include "GridExport.h"
#include "GridFixture.h"
#include "Operator.h"
#include "Pub.h"
#include "Sort.h"
#include "TestSupport.h"
#include "XlsxReader.h"
#include "a.h"
#include "qmDBGrids.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readBytes(const QString &path)
{
    // An unreadable file yields an empty array, which readBack then rejects for lacking the byte
    // order mark.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The chosen caption is appended at the end of ListBox2; it must be present in ListBox1.
void choose(TDataExporterFrm &frm, const QString &caption)
{
    frm.ListBox1->setCurrentItem(frm.ListBox1->findItems(caption, Qt::MatchExactly).first());
    frm.AddBtn1->click();
}

// What a written file holds, read back the way its format is read.
QList<QStringList> readBack(int format, const QString &path)
{
    // An empty list comes back whenever the file cannot be read, so a failed write shows up as a
    // mismatch.
    switch (format) {
    case TDataExporterFrm::Spreadsheet: {
        XlsxReader reader;
        XlsxReader::Sheet sheet;
        if (!reader.Open(path) || !reader.ReadSheet(0, &sheet))
            return {};
        QList<QStringList> rows;
        for (int r = 0; r < sheet.RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < sheet.ColumnCount(); ++c)
                row << sheet.Text(r, c);
            rows << row;
        }
        return rows;
    }
    case TDataExporterFrm::WebPage:
        return htmlTable(QString::fromUtf8(readBytes(path)));
    default: {
        QByteArray bytes = readBytes(path);
        // Text and CSV are written as UTF-8 with a byte order mark; a file without one reads back
        // as nothing.
        if (!bytes.startsWith("\xEF\xBB\xBF"))
            return {};
        bytes.remove(0, 3);
        // CSV cells are split on commas, plain text on tabs.
        return delimitedTable(QString::fromUtf8(bytes),
            format == TDataExporterFrm::Csv ? QLatin1Char(',') : QLatin1Char('\t'));
    }
    }
}

// The save dialog and the desktop opener of one test.
class FileScript
{
public:
    // Every save question gets answer; the replacement opener records each path and reports
    // success, and the opener it replaced is kept for the destructor to put back.
    explicit FileScript(QString answer = QString())
    {
        m_chooser.answerEvery(answer);
        m_opener = GridExport::SetFileOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    ~FileScript() { GridExport::SetFileOpener(m_opener); }
    // Each save question as "filter|default suffix".
    QStringList asked() const
    {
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

} // namespace

// QFETCH needs MessageButton registered as a metatype for the answer column of closeChecks_data.
Q_DECLARE_METATYPE(MessageButton)

class tst_DataExporter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void eachFormatReadsBack_data();
    void eachFormatReadsBack();
    void columnsAreChosenAndOrdered();
    void closeChecks_data();
    void closeChecks();
    void formatAndFileNameGoTogether();
    void unwritableFileKeepsTheWizardOpen();
    void gridOpensItOnItsShownRows();

private:
    // Files go into a fresh temporary directory, removed in cleanup.
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    // Columns 编号, 姓名, 部门 chosen, the format and the file set, on the last page.
    void prepare(TDataExporterFrm &frm, int format, const QString &file);

    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<TStaffSet> m_set;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_DataExporter::init()
{
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_set = std::make_unique<TStaffSet>();
    m_set->fillSample();
    // A value that breaks naive separated text: a separator, quotes and a line break.
    m_set->add(6, QStringLiteral("030"), QStringLiteral("王,\"大\"\r\n明\t二"),
        QStringLiteral("<研发> & 测试"), 1, 1, QDate());
    // Row 2 is where the cursor must still be after an export.
    m_set->DataSet()->SetCurrentRow(2);
    // Exports show no progress during the tests; cleanup turns it back on.
    GridExport::SetProgressShown(false);
    TheOperator->Clear();
    TheOperator->LoginId = QStringLiteral("sa");
}

void tst_DataExporter::cleanup()
{
    SetModalRunner(nullptr);
    GridExport::SetProgressShown(true);
    TheOperator->Clear();
    m_set.reset();
    m_dir.reset();
    m_prompter.reset();
}

void tst_DataExporter::prepare(TDataExporterFrm &frm, int format, const QString &file)
{
    // Chosen as 姓名, 部门, 编号, leaving 编号 at row 2; two moves up bring it to the top, giving 编号, 姓名,
    // 部门.
    choose(frm, QStringLiteral("姓名"));
    choose(frm, QStringLiteral("部门"));
    choose(frm, QStringLiteral("编号"));
    frm.ListBox2->setCurrentRow(2);
    frm.upBtn1->click();
    frm.upBtn1->click();
    frm.NxtBtn1->click();
    frm.SetFormatIndex(format);
    frm.edtFileName1->setText(file);
}

void tst_DataExporter::eachFormatReadsBack_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file");
    QTest::newRow("text") << int(TDataExporterFrm::Text) << "list.txt";
    QTest::newRow("spreadsheet") << int(TDataExporterFrm::Spreadsheet) << "list.xlsx";
    QTest::newRow("web page") << int(TDataExporterFrm::WebPage) << "list.html";
    QTest::newRow("csv") << int(TDataExporterFrm::Csv) << "list.csv";
}

void tst_DataExporter::eachFormatReadsBack()
{
    QFETCH(int, format);
    QFETCH(QString, file);
    TDataExporterFrm frm(nullptr, m_set->DataSet());
    prepare(frm, format, path(file));
    // On the last page the next button becomes the confirm button.
    QCOMPARE(frm.NxtBtn1->text(), QStringLiteral("确定(&N)"));
    FileScript files;
    // Ok to the open question makes the export hand the file to the opener.
    m_prompter->answer(MessageButton::Ok);
    frm.NxtBtn1->click();

    QCOMPARE(frm.result(), int(QDialog::Accepted));
    QCOMPARE(m_prompter->texts(),
        QStringList{QStringLiteral("\r\n数据导出成功,共 6条记录,是否现在就打开?    ")});
    QCOMPARE(files.opened, QStringList{path(file)});
    // The first row holds the column captions, then the six rows' display texts in row order.
    QList<QStringList> expected{{"编号", "姓名", "部门"}};
    for (int row = 0; row < 6; ++row)
        expected << QStringList{m_set->DataSet()->DisplayTextAt(row, m_set->Code->Index()),
            m_set->DataSet()->DisplayTextAt(row, m_set->Name->Index()),
            m_set->DataSet()->DisplayTextAt(row, m_set->Dept->Index())};
    QList<QStringList> written = readBack(format, path(file));
    if (format == TDataExporterFrm::WebPage) {
        // A browser shows a line break in a cell as a blank.
        for (QStringList &row : expected)
            row.replaceInStrings(QStringLiteral("\r\n"), QStringLiteral(" "));
        // Tabs are compared as blanks on both sides, so the added row's tab matches in either
        // form.
        for (QStringList &row : written)
            row.replaceInStrings(QStringLiteral("\t"), QStringLiteral(" "));
        for (QStringList &row : expected)
            row.replaceInStrings(QStringLiteral("\t"), QStringLiteral(" "));
    }
    QCOMPARE(written, expected);
    // The cursor stays where it was.
    QCOMPARE(m_set->DataSet()->CurrentRow(), 2);
}

void tst_DataExporter::columnsAreChosenAndOrdered()
{
    TDataExporterFrm frm(nullptr, m_set->DataSet());
    // Every field, hidden ones too, in field order; nothing chosen yet.
    QCOMPARE(items(frm.ListBox1),
        (QStringList{"Id", "编号", "姓名", "部门", "工资", "年龄", "入职日期", "备注"}));
    QVERIFY(items(frm.ListBox2).isEmpty());
    for (QPushButton *b : {frm.AddBtn1, frm.RemoveBtn1, frm.upBtn1, frm.downBtn1, frm.PriBtn1})
        QVERIFY(!b->isEnabled());

    // Row 7, 备注, is the last available column.
    frm.ListBox1->setCurrentRow(7);
    QVERIFY(frm.AddBtn1->isEnabled());
    frm.AddBtn1->click();
    // The selection moves to the item now in that place (here the one before).
    QCOMPARE(frm.ListBox1->currentItem()->text(), QStringLiteral("入职日期"));
    frm.ListBox1->setCurrentRow(2);
    // A double click adds like the add button, here 姓名 at row 2.
    emit frm.ListBox1->itemDoubleClicked(frm.ListBox1->item(2));
    QCOMPARE(items(frm.ListBox2), (QStringList{"备注", "姓名"}));

    // With 姓名 on row 1 of two every move button is enabled; the second move up leaves it at the
    // top, and ChosenColumns joins the captions with line breaks.
    frm.ListBox2->setCurrentRow(1);
    QVERIFY(frm.upBtn1->isEnabled() && frm.downBtn1->isEnabled() && frm.RemoveBtn1->isEnabled());
    frm.upBtn1->click();
    frm.upBtn1->click();
    QCOMPARE(frm.ChosenColumns(), QStringLiteral("姓名\n备注"));
    QCOMPARE(frm.ListBox2->currentRow(), 0);
    frm.downBtn1->click();
    frm.downBtn1->click();
    QCOMPARE(frm.ChosenColumns(), QStringLiteral("备注\n姓名"));

    // A removed column goes to the end of the available ones.
    frm.RemoveBtn1->click();
    QCOMPARE(items(frm.ListBox1).last(), QStringLiteral("姓名"));
    QCOMPARE(frm.ChosenColumns(), QStringLiteral("备注"));

    // The names are split on CR LF; a caption with no column is skipped and the others follow the
    // column already chosen, in the order given.
    frm.SetChosenColumns(QStringLiteral("年龄\r\n没有这一列\r\n编号"));
    QCOMPARE(frm.ChosenColumns(), QStringLiteral("备注\n年龄\n编号"));
    // Columns maps each chosen caption to its field, 年龄 to Age, with a width above zero.
    const TExportColumns columns = frm.Columns();
    QCOMPARE(columns.size(), 3);
    QCOMPARE(columns[1].FieldName, QStringLiteral("Age"));
    QVERIFY(columns[1].Width > 0);
}

void tst_DataExporter::closeChecks_data()
{
    QTest::addColumn<bool>("columns");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<MessageButton>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    // Every row but the replaced file leaves the wizard open, and the message is the first one
    // shown.
    QTest::newRow("no column") << false << 3 << "a.csv" << false << MessageButton::None
                               << "没有选择任何要导出的列,请返回上一步并选择." << false;
    QTest::newRow("no format") << true << -1 << "a.csv" << false << MessageButton::None
                               << "必须指定要导出的格式." << false;
    QTest::newRow("blank file name") << true << 3 << "   " << false << MessageButton::None
                                     << "必须指定要导出的文件位置." << false;
    QTest::newRow("existing file kept") << true << 3 << "a.csv" << true << MessageButton::No
                                        << "\r\n该文件已经存在,是否继续执行并覆盖文件?" << false;
    QTest::newRow("existing file replaced") << true << 3 << "a.csv" << true << MessageButton::Yes
                                            << "\r\n该文件已经存在,是否继续执行并覆盖文件?" << true;
}

void tst_DataExporter::closeChecks()
{
    QFETCH(bool, columns);
    QFETCH(int, format);
    QFETCH(QString, file);
    QFETCH(bool, exists);
    QFETCH(MessageButton, answer);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    // A blank name is used as typed so the blank check sees it; other names go into the temporary
    // directory.
    const QString target = file.trimmed().isEmpty() ? file : path(file);
    if (exists) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    TDataExporterFrm frm(nullptr, m_set->DataSet());
    if (columns)
        choose(frm, QStringLiteral("姓名"));
    // The first page lets the wizard move on without columns; their absence is reported only on
    // the final confirm.
    frm.NxtBtn1->click();
    frm.SetFormatIndex(format);
    frm.edtFileName1->setText(target);
    FileScript files;
    // Answers are queued in the order asked: the overwrite question first when the file exists,
    // then Cancel for the question about opening the written file.
    if (answer != MessageButton::None)
        m_prompter->answer(answer);
    m_prompter->answer(MessageButton::Cancel);
    frm.NxtBtn1->click();

    QCOMPARE(m_prompter->shown().first().text, message);
    QCOMPARE(frm.result(), closes ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // A refusal leaves the wizard on the second page.
    QCOMPARE(frm.PageIndex(), 1);
    QVERIFY(files.opened.isEmpty());
    // The old content survives only when overwriting was refused.
    if (exists)
        QCOMPARE(readBytes(target) == "old", !closes);
    // The column and format refusals carry the product title as caption.
    if (!columns || format < 0)
        QVERIFY(m_prompter->shown().first().caption == ProductTitle);
}

void tst_DataExporter::formatAndFileNameGoTogether()
{
    TDataExporterFrm frm(nullptr, m_set->DataSet());
    frm.NxtBtn1->click();
    QCOMPARE(frm.FormatIndex(), -1);
    frm.edtFileName1->setText(QStringLiteral("export.txt"));
    // Changing the format swaps the suffix, export.txt becoming export.csv.
    frm.SetFormatIndex(TDataExporterFrm::Csv);
    QCOMPARE(frm.edtFileName1->text(), QStringLiteral("export.csv"));
    // The dot in the folder name is not taken for a suffix, so .xlsx is added after export.
    frm.edtFileName1->setText(QStringLiteral("/tmp/a.b/export"));
    frm.SetFormatIndex(TDataExporterFrm::Spreadsheet);
    QCOMPARE(frm.edtFileName1->text(), QStringLiteral("/tmp/a.b/export.xlsx"));

    FileScript files(path(QStringLiteral("chosen.html")));
    // The save question uses the current format's filter and suffix, and the answered path is
    // taken as it is, suffix included, in native separators.
    frm.Button2Click();
    QCOMPARE(files.asked(), QStringList{QStringLiteral("Microsoft Excel 电子表格 (*.xlsx)|xlsx")});
    QCOMPARE(
        frm.edtFileName1->text(), QDir::toNativeSeparators(path(QStringLiteral("chosen.html"))));

    // Back and forth between the pages.
    frm.PriBtn1->click();
    QCOMPARE(frm.PageIndex(), 0);
    QVERIFY(!frm.PriBtn1->isEnabled());
    QCOMPARE(frm.NxtBtn1->text(), QStringLiteral("下一步(&N)"));
}

void tst_DataExporter::unwritableFileKeepsTheWizardOpen()
{
    TDataExporterFrm frm(nullptr, m_set->DataSet());
    // The folder does not exist, so writing fails.
    prepare(frm, TDataExporterFrm::Csv, path(QStringLiteral("missing/folder/list.csv")));
    FileScript files;
    // The wizard stays open after a single error message and nothing is opened.
    frm.NxtBtn1->click();
    QCOMPARE(frm.result(), int(QDialog::Rejected));
    QCOMPARE(m_prompter->shown().size(), 1);
    QCOMPARE(m_prompter->shown().first().kind, MessageKind::Error);
    QVERIFY(m_prompter->lastText().contains(QStringLiteral("导出文件写入失败")));
    QVERIFY(files.opened.isEmpty());
}

void tst_DataExporter::gridOpensItOnItsShownRows()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    // Name and Code are marked True and Dept False, and the chosen list starts with the True ones
    // in this order.
    grid.SetLayout(QStringLiteral("Name=True80\r\nDept=False60\r\nCode=True60"));
    // Sorted by Code and filtered to 销售, the grid shows three rows, and the export writes just
    // those, in that order.
    DataSetSort::ApplySort(m_set->DataSet(), QStringLiteral("Code"));
    m_set->DataSet()->SetFilter(QStringLiteral("Dept"), QStringLiteral("销售"));
    const QString file = path(QStringLiteral("shown.csv"));
    QStringList offered;
    SetModalRunner([&](QDialog &dialog) {
        auto *frm = qobject_cast<TDataExporterFrm *>(&dialog);
        if (!frm)
            return int(QDialog::Rejected);
        offered = items(frm->ListBox2);
        frm->NxtBtn1->click();
        frm->SetFormatIndex(TDataExporterFrm::Csv);
        frm->edtFileName1->setText(file);
        frm->NxtBtn1->click();
        return frm->result();
    });
    FileScript files;
    // Cancel to the open question, so nothing is opened.
    m_prompter->answer(MessageButton::Cancel);
    grid.ActionExport->trigger();

    QCOMPARE(offered, (QStringList{"姓名", "编号"}));
    QCOMPARE(readBack(TDataExporterFrm::Csv, file),
        (QList<QStringList>{{"姓名", "编号"}, {"阿明", "001"}, {"王五", "003"}, {"张三", "007"}}));
    QCOMPARE(
        m_prompter->lastText(), QStringLiteral("\r\n数据导出成功,共 3条记录,是否现在就打开?    "));
}

QTEST_MAIN(tst_DataExporter)
#include "tst_dataexporter.moc"
