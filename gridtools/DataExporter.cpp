/*
 * Runs a two-page export wizard over one data set. The first page moves field captions between an
 * available list and a chosen list and orders them; the second picks one of four formats and a
 * target file. List items carry the field's index under Qt::UserRole, and Columns() turns the
 * chosen list back into export columns. The radio ids equal the rows of the formats table and the
 * Format enum, so FormatIndex() indexes that table directly. Pressing the next button on the last
 * page runs exportFile(), which validates the choices, resolves the path, writes through
 * GridExport and offers to open the result.
 */
#include "DataExporter.h"

#include "Buttons.h"
#include "DataSet.h"
#include "Error.h"
#include "Pub.h"
#include "Utils.h"
#include "qmDBGrids.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// One row per format: the radio caption, the extension without a dot, and the save dialog's
// filter. Rows must stay in the order of the Format enum (Text, Spreadsheet, WebPage, Csv),
// because the radio ids and the switch in exportFile both rely on it.
struct FormatInfo
{
    const char *item;
    const char *ext;
    const char *filter;
};

// The spreadsheet choice writes a real workbook (.xlsx): tab-separated text
// under an .xls name makes spreadsheet programs warn that the file is not
// what its name says, and loses leading zeros and long numbers.
const FormatInfo formats[] = {
    {"文本文件 (*.txt)", "txt", "文本文件 (*.txt)"},
    {"Microsoft Excel电子表格 (*.xlsx)", "xlsx", "Microsoft Excel 电子表格 (*.xlsx)"},
    {"网页 (*.html)", "html", "网页文件 (*.htm *.html)"},
    {"CSV文件 (*.csv)", "csv", "CSV文件 (*.csv)"},
};
// Derived from the table, so the loops and range checks below follow any row added there.
constexpr int formatCount = static_cast<int>(std::size(formats));

// Replaces the name's extension, or adds one, counting only a dot after the last slash or
// backslash. For example, "report.txt" with "csv" gives "report.csv". "C:\out.v1\data" ignores its
// folder's dot and gives "C:\out.v1\data.csv". "a." gives "a.csv".
QString withExtension(QString name, const QString &ext)
{
    const int slash = static_cast<int>(
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))));
    const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
    // With neither a slash nor a dot, both indexes are -1, so nothing is cut and the extension is
    // appended.
    if (dot > slash)
        name.truncate(dot);
    return name + QLatin1Char('.') + ext;
}

} // namespace

TDataExporterFrm::TDataExporterFrm(QWidget *parent, TDataSet *set)
    : TaDlgBase(parent, TFormPosition::OwnerCenter)
    , m_set(set)
{
    setObjectName(QStringLiteral("DataExporterFrm"));
    setWindowTitle(QStringLiteral("导出..."));

    PageControl1 = new QStackedWidget(ClientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Page 1: the columns.
    auto *columns = new QWidget(PageControl1);
    columns->setObjectName(QStringLiteral("TabSheet1"));
    ListBox1 = new QListWidget(columns);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox2 = new QListWidget(columns);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    AddBtn1 = NamedButton(columns, "AddBtn1", QStringLiteral(" >"));
    RemoveBtn1 = NamedButton(columns, "RemoveBtn1", QStringLiteral("< "));
    upBtn1 = NamedButton(columns, "upBtn1", QStringLiteral("上移"));
    downBtn1 = NamedButton(columns, "downBtn1", QStringLiteral("下移"));
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(AddBtn1);
    moves->addWidget(RemoveBtn1);
    moves->addSpacing(24);
    moves->addWidget(upBtn1);
    moves->addWidget(downBtn1);
    moves->addStretch();
    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("可选项"), columns), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("已选项"), columns), 0, 2);
    lists->addWidget(ListBox1, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(ListBox2, 1, 2);
    auto *hint = new QLabel(QStringLiteral("双击左边的项目或按“ >”选择要导出的列, "
                                           "用“上移”“下移”调整它们的先后顺序."),
        columns);
    hint->setWordWrap(true);
    auto *page1 = new QVBoxLayout(columns);
    page1->setContentsMargins(0, 0, 0, 0);
    page1->addWidget(BoldTitle(columns, QStringLiteral("选择数据列")));
    page1->addWidget(hint);
    page1->addLayout(lists, 1);

    // Page 2: format and file.
    auto *output = new QWidget(PageControl1);
    output->setObjectName(QStringLiteral("TabSheet2"));
    RadioGroup1 = new QGroupBox(QStringLiteral("输出格式"), output);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // Button ids are the table rows, so checkedId() is the format index. No radio starts checked,
    // which leaves FormatIndex() at -1 until the user or SetFormatIndex picks one.
    m_formats = new QButtonGroup(this);
    auto *formatLayout = new QVBoxLayout(RadioGroup1);
    for (int i = 0; i < formatCount; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(formats[i].item), RadioGroup1);
        radio->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        m_formats->addButton(radio, i);
        formatLayout->addWidget(radio);
    }
    auto *place = new QGroupBox(QStringLiteral("输出位置"), output);
    place->setObjectName(QStringLiteral("GroupBox1"));
    edtFileName1 = new QLineEdit(place);
    edtFileName1->setObjectName(QStringLiteral("edtFileName1"));
    Button2 = NamedButton(place, "Button2", QStringLiteral("浏览..."));
    auto *fileLabel = new QLabel(QStringLiteral("文件"), place);
    fileLabel->setBuddy(edtFileName1);
    auto *placeLayout = new QHBoxLayout(place);
    placeLayout->addWidget(fileLabel);
    placeLayout->addWidget(edtFileName1, 1);
    placeLayout->addWidget(Button2);
    auto *page2 = new QVBoxLayout(output);
    page2->setContentsMargins(0, 0, 0, 0);
    page2->addWidget(BoldTitle(output, QStringLiteral("输出")));
    page2->addWidget(RadioGroup1);
    page2->addWidget(place);
    page2->addStretch();

    PageControl1->addWidget(columns);
    PageControl1->addWidget(output);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    ClientArea()->setFixedSize(540, 380);

    PriBtn1 = NamedButton(this, "PriBtn1", QStringLiteral("上一步(&P)"));
    NxtBtn1 = NamedButton(this, "NxtBtn1", QStringLiteral("下一步(&N)"));
    NxtBtn1->setDefault(true);
    Button1 = NamedButton(this, "Button1", QStringLiteral("取消"));
    // Button6 is the base dialog's help button under another name. The three new buttons are
    // inserted before it, giving the order back, next, cancel, help.
    Button6 = HelpBtn1;
    Button6->setObjectName(QStringLiteral("Button6"));
    for (QPushButton *b : {PriBtn1, NxtBtn1, Button1})
        ButtonRow()->insertWidget(ButtonRow()->indexOf(HelpBtn1), b);
    // Together with the fixed client area size, this keeps the dialog from being resized.
    this->layout()->setSizeConstraint(QLayout::SetFixedSize);

    if (m_set) {
        for (int f = 0; f < m_set->FieldCount(); ++f) {
            auto *item = new QListWidgetItem(m_set->Fields(f)->DisplayLabel(), ListBox1);
            // Each item keeps the field's position in the set. Columns() and SetChosenFields match
            // on it, since captions need not be unique.
            item->setData(Qt::UserRole, f);
        }
    }

    // The buttons pass byButton so that focus returns to the list they acted on; a double-click
    // already has focus there.
    connect(AddBtn1, &QPushButton::clicked, this, [this] { moveItem(ListBox1, ListBox2, true); });
    connect(
        RemoveBtn1, &QPushButton::clicked, this, [this] { moveItem(ListBox2, ListBox1, true); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
        [this] { moveItem(ListBox1, ListBox2, false); });
    connect(ListBox2, &QListWidget::itemDoubleClicked, this,
        [this] { moveItem(ListBox2, ListBox1, false); });
    connect(upBtn1, &QPushButton::clicked, this, &TDataExporterFrm::upBtn1Click);
    connect(downBtn1, &QPushButton::clicked, this, &TDataExporterFrm::downBtn1Click);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TDataExporterFrm::updateButtons);
    connect(ListBox2, &QListWidget::itemSelectionChanged, this, &TDataExporterFrm::updateButtons);
    // idToggled fires both for the radio losing the check and for the one gaining it. Acting only
    // on checked=true rewrites the file name once per change.
    connect(m_formats, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RadioGroup1Click();
    });
    // NxtBtn1Click can throw QmError through exportFile and the writers. Both it and the browse
    // click run inside RunUserAction.
    connect(Button2, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { Button2Click(); }); });
    connect(NxtBtn1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { NxtBtn1Click(); }); });
    connect(PriBtn1, &QPushButton::clicked, this, &TDataExporterFrm::PriBtn1Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // Starts on the column page with the back button disabled and the move buttons matching the
    // empty selections.
    showPage(0);
    updateButtons();
}

// The move buttons follow the selection, not the current row, matching the selection check in
// moveItem.
void TDataExporterFrm::updateButtons()
{
    AddBtn1->setEnabled(!ListBox1->selectedItems().isEmpty());
    const bool chosen = !ListBox2->selectedItems().isEmpty();
    RemoveBtn1->setEnabled(chosen);
    upBtn1->setEnabled(chosen);
    downBtn1->setEnabled(chosen);
}

void TDataExporterFrm::moveItem(QListWidget *from, QListWidget *to, bool byButton)
{
    // Acts on the current row only while it is also selected, so a row that is current but
    // deselected is not moved.
    const int row = from->currentRow();
    if (row < 0 || !from->currentItem()->isSelected())
        return;
    to->addItem(from->takeItem(row));
    // Keeps a current row in the source list at the same position, or on the new last row when the
    // moved item was last, so repeated clicks move consecutive items. An emptied list is left
    // without a current row.
    if (from->count() > 0)
        from->setCurrentRow(std::min(row, from->count() - 1));
    if (byButton)
        from->setFocus();
    updateButtons();
}

void TDataExporterFrm::AddBtn1Click()
{
    moveItem(ListBox1, ListBox2, true);
}

void TDataExporterFrm::RemoveBtn1Click()
{
    moveItem(ListBox2, ListBox1, true);
}

void TDataExporterFrm::upBtn1Click()
{
    const int row = ListBox2->currentRow();
    // Row 0 cannot move up, and -1 means there is no current row.
    if (row <= 0)
        return;
    // Taking the item and inserting it one row earlier swaps it with its neighbour. Setting the
    // current row afterwards keeps it current for the next click.
    ListBox2->insertItem(row - 1, ListBox2->takeItem(row));
    ListBox2->setCurrentRow(row - 1);
}

void TDataExporterFrm::downBtn1Click()
{
    const int row = ListBox2->currentRow();
    // The last row (count - 1) cannot move down; for a list of 3, the check lets only rows 0 and 1
    // through.
    if (row < 0 || row >= ListBox2->count() - 1)
        return;
    ListBox2->insertItem(row + 1, ListBox2->takeItem(row));
    ListBox2->setCurrentRow(row + 1);
}

QString TDataExporterFrm::ChosenColumns() const
{
    // Captions are joined by bare newlines with no trailing one, so three chosen columns give
    // "A\nB\nC".
    QStringList captions;
    for (int i = 0; i < ListBox2->count(); ++i)
        captions << ListBox2->item(i)->text();
    return captions.join(QLatin1Char('\n'));
}

void TDataExporterFrm::SetChosenColumns(const QString &text)
{
    // Accepts both \n and \r\n line ends; blank lines are dropped.
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    for (const QString &caption : text.split(lineBreak, Qt::SkipEmptyParts)) {
        // Captions not among the available items are skipped, including ones already chosen. With
        // two available items of the same caption, the one higher in the list moves. Found items
        // are appended after any already chosen.
        const QList<QListWidgetItem *> found = ListBox1->findItems(caption, Qt::MatchExactly);
        if (!found.isEmpty())
            ListBox2->addItem(ListBox1->takeItem(ListBox1->row(found.first())));
    }
    updateButtons();
}

void TDataExporterFrm::SetChosenFields(const QStringList &fieldNames)
{
    if (!m_set)
        return;
    for (const QString &name : fieldNames) {
        // A name the set lacks gives a null field, which skips the inner loop. A field already
        // chosen is no longer in ListBox1, so it is skipped too.
        const TField *field = m_set->FindField(name);
        for (int i = 0; field && i < ListBox1->count(); ++i) {
            if (ListBox1->item(i)->data(Qt::UserRole).toInt() == field->Index()) {
                ListBox2->addItem(ListBox1->takeItem(i));
                break;
            }
        }
    }
    updateButtons();
}

int TDataExporterFrm::FormatIndex() const
{
    return m_formats->checkedId();
}

void TDataExporterFrm::SetFormatIndex(int index)
{
    // An index with no button, such as -1 or 4, leaves the current choice as it is. Checking a
    // radio fires idToggled and so rewrites the file name's extension.
    if (QAbstractButton *radio = m_formats->button(index))
        radio->setChecked(true);
}

// Both lookups give an empty string for any index outside the table, including -1 for no format
// chosen.
QString TDataExporterFrm::DefaultExt(int format)
{
    return format >= 0 && format < formatCount ? QString::fromLatin1(formats[format].ext)
                                               : QString();
}

QString TDataExporterFrm::FileFilter(int format)
{
    return format >= 0 && format < formatCount ? QString::fromUtf8(formats[format].filter)
                                               : QString();
}

void TDataExporterFrm::RadioGroup1Click()
{
    // Only a non-empty name is rewritten, so choosing a format before a file leaves the box empty
    // instead of holding just ".txt".
    const QString name = edtFileName1->text().trimmed();
    if (!name.isEmpty())
        edtFileName1->setText(withExtension(name, DefaultExt(FormatIndex())));
}

void TDataExporterFrm::Button2Click()
{
    const int format = FormatIndex();
    QString filter;
    // With no format chosen yet, the dialog offers all four filters joined by ";;", and
    // DefaultExt(-1) gives no default suffix.
    if (format >= 0) {
        filter = FileFilter(format);
    } else {
        QStringList all;
        for (int i = 0; i < formatCount; ++i)
            all << FileFilter(i);
        filter = all.join(QStringLiteral(";;"));
    }
    const QString path = GridExport::AskSaveFileName(this, filter, DefaultExt(format));
    if (path.isEmpty())
        return;
    // The box shows native separators; exportFile converts them back before use.
    edtFileName1->setText(QDir::toNativeSeparators(path));
    // A name chosen before the format says which format is meant.
    if (format < 0) {
        // The suffix decides the format, and "htm" also selects the web page. Selecting it checks
        // the radio, whose toggle rewrites the name, so "a.htm" ends up as "a.html" in the box. A
        // suffix matching no format leaves the format unset.
        const QString suffix = QFileInfo(path).suffix().toLower();
        for (int i = 0; i < formatCount; ++i)
            if (suffix == DefaultExt(i) || (i == WebPage && suffix == QLatin1String("htm")))
                SetFormatIndex(i);
    }
}

int TDataExporterFrm::PageIndex() const
{
    return PageControl1->currentIndex();
}

void TDataExporterFrm::showPage(int index)
{
    PageControl1->setCurrentIndex(index);
    PriBtn1->setEnabled(index > 0);
    // On the last page the next button becomes the confirm button. NxtBtn1Click uses the same page
    // test to choose between moving on and exporting.
    NxtBtn1->setText(index == PageControl1->count() - 1 ? QStringLiteral("确定(&N)")
                                                        : QStringLiteral("下一步(&N)"));
}

void TDataExporterFrm::NxtBtn1Click()
{
    if (PageIndex() < PageControl1->count() - 1) {
        showPage(PageIndex() + 1);
        return;
    }
    // The wizard closes only when exportFile reports success. A refused check, a declined
    // overwrite or a cancelled write keeps it open.
    if (exportFile())
        accept();
}

void TDataExporterFrm::PriBtn1Click()
{
    if (PageIndex() > 0)
        showPage(PageIndex() - 1);
}

TExportColumns TDataExporterFrm::Columns() const
{
    TExportColumns columns;
    if (!m_set)
        return columns;
    // Widths are estimated with the dialog's own font metrics.
    const QFontMetrics metrics = fontMetrics();
    for (int i = 0; i < ListBox2->count(); ++i) {
        const int f = ListBox2->item(i)->data(Qt::UserRole).toInt();
        // Indexes outside the set's current field range are skipped instead of exported.
        if (f < 0 || f >= m_set->FieldCount())
            continue;
        const TField *field = m_set->Fields(f);
        // The caption is the list text as shown. The field name lets the writers find the column
        // again by name.
        columns.append({ListBox2->item(i)->text(), field->FieldName(),
            TqmGridBase::DefaultColumnWidth(field, metrics)});
    }
    return columns;
}

bool TDataExporterFrm::WriteDelimited(
    const QString &path, QChar separator, TExportProgress *progress)
{
    // Both writers dereference m_set, so they need a set; exportFile checks for one before calling
    // them.
    return GridExport::WriteDelimited(path, *m_set, Columns(), separator, progress);
}

bool TDataExporterFrm::WriteHtmlTable(const QString &path, TExportProgress *progress)
{
    return GridExport::WriteHtml(path, *m_set, Columns(), progress);
}

bool TDataExporterFrm::exportFile()
{
    // The checks run in this order: chosen columns, format, file name. Each failure shows a
    // message and returns false, which keeps the wizard open.
    if (ListBox2->count() == 0) {
        ShowPlainMessage(QStringLiteral("没有选择任何要导出的列,请返回上一步并选择."));
        return false;
    }
    const int format = FormatIndex();
    if (format < 0) {
        ShowPlainMessage(QStringLiteral("必须指定要导出的格式."));
        return false;
    }
    QString path = edtFileName1->text().trimmed();
    if (path.isEmpty()) {
        ShowPlainMessage(QStringLiteral("必须指定要导出的文件位置."));
        edtFileName1->setFocus();
        return false;
    }
    // A bare name would land wherever the program happens to run; the
    // documents folder is where people look for it.
    if (QFileInfo(QDir::fromNativeSeparators(path)).isRelative()) {
        // For example, "data.csv" becomes the documents folder plus "/data.csv", or the home
        // folder when no documents location is known. The box is updated to show the full path.
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty())
            documents = QDir::homePath();
        path = QDir(documents).filePath(QDir::fromNativeSeparators(path));
        edtFileName1->setText(QDir::toNativeSeparators(path));
    }
    // The Qt file calls below receive forward slashes.
    path = QDir::fromNativeSeparators(path);
    // An existing file is overwritten only after an explicit Yes; No is the default button.
    if (QFileInfo::exists(path)
        && prompter().message(MessageKind::Warning, messageCaption(MessageKind::Warning),
               QStringLiteral("\r\n该文件已经存在,是否继续执行并覆盖文件?"),
               MessageButton::Yes | MessageButton::No, MessageButton::No)
            != MessageButton::Yes)
        return false;

    // A missing or inactive set raises QmError here, after the overwrite question and before any
    // file is written.
    if (!m_set || !m_set->Active())
        throw QmError(QStringLiteral("系统提示: 请先打开数据再操作!"));
    // The progress object may be null, and the writers then skip reporting. It lives until
    // exportFile returns.
    const std::unique_ptr<TExportProgress> progress
        = GridExport::MakeProgress(this, m_set->RecordCount());
    bool written = false;
    switch (format) {
    // Text uses tabs. The default branch is Csv (3) with commas, the only other id the radios
    // produce.
    case Text:
        written = WriteDelimited(path, QLatin1Char('\t'), progress.get());
        break;
    case Spreadsheet:
        written = GridExport::WriteXlsx(path, *m_set, Columns(), progress.get());
        break;
    case WebPage:
        written = WriteHtmlTable(path, progress.get());
        break;
    default:
        written = WriteDelimited(path, QLatin1Char(','), progress.get());
        break;
    }
    // A cancelled write returns false and keeps the wizard open without a message.
    if (!written)
        return false;

    // The count shown is the set's RecordCount, the same figure the writers loop over.
    const QString question = QStringLiteral("\r\n数据导出成功,共 %1条记录,是否现在就打开?    ")
                                 .arg(m_set->RecordCount());
    if (prompter().message(MessageKind::Confirmation, messageCaption(MessageKind::Confirmation),
            question, MessageButton::Ok | MessageButton::Cancel, MessageButton::Ok)
        == MessageButton::Ok)
        GridExport::OpenFile(path);
    return true;
}
