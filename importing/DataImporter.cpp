/*
 * A four-page import wizard that reads a chosen sheet of an Excel workbook, lets the user map the
 * system's target fields to the sheet's column titles, and shows the mapped rows in an editable
 * preview before writing them. NxtBtn1Click drives it page by page: OpenSource and
 * cmbTables1Select fill m_sourceSet from m_sheet, BuildMapping fills the mapping table,
 * FillPreview builds m_previewSet and runs a first check, and ImportRows reads the preview back
 * and writes it. The preview data set holds one field per target name plus a trailing sheet-row
 * field whose index equals TargetNames().size(). That field is the key for cell refusals, for
 * m_lostDigits and for the annotated check workbook.
 */
#include "DataImporter.h"

#include "DataSet.h"
#include "Error.h"
#include "GridExport.h"
#include "Pub.h"
#include "Utils.h"
#include "qmCtrls.h"
#include "qmDBGrids.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The literals in this file are UTF-8, so every user-visible text passes through here.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Name of the preview's last field, which holds each row's number in the sheet rather than its
// position in the preview.
const QString sheetRowField = QStringLiteral("SheetRow");

} // namespace

// ---------------------------------------------------------------- preview grid

TImportPreviewGrid::TImportPreviewGrid(QWidget *parent)
    : TqmDBGrid(parent)
{
    // Tooltip events are delivered to the view's viewport, not to the grid, so the filter has to
    // sit there.
    m_view->viewport()->installEventFilter(this);
}

// keyField is the index of the field holding the sheet row. Refusals are keyed by (sheet row,
// field index). The viewport is repainted so that marks appear or vanish at once.
void TImportPreviewGrid::SetRefusals(int keyField, const QHash<QPair<int, int>, Refusal> &refusals)
{
    m_keyField = keyField;
    m_refusals = refusals;
    m_view->viewport()->update();
}

// Matches by the row's sheet-row value, not by its position, so deleting preview rows never moves
// a mark onto another row. A cell whose text no longer equals the refused value loses its mark.
// For example, a refusal for (12, 3) with value "abc" stops showing once field 3 of sheet row 12
// is edited to "abd".
QString TImportPreviewGrid::RefusalAt(int row, int field) const
{
    const TDataSet *set = DataSet();
    if (m_refusals.isEmpty() || !set || !set->Active() || m_keyField < 0 || row < 0
        || row >= set->RecordCount())
        return QString();
    const auto it = m_refusals.constFind({set->ValueAt(row, m_keyField).toInt(), field});
    if (it == m_refusals.constEnd() || set->ValueAt(row, field).toString() != it->Value)
        return QString();
    return it->Reason;
}

// The base class prepares the cell first; only refused cells are then overridden.
void TImportPreviewGrid::PrepareCell(TField *field, int row, QStyleOptionViewItem &option)
{
    TqmDBGrid::PrepareCell(field, row, option);
    if (!field || RefusalAt(row, field->Index()).isEmpty())
        return;
    // The colours the annotated workbook marks refused cells with.
    if (!(option.state & QStyle::State_Selected))
        option.backgroundBrush = QColor(0xFF, 0xC7, 0xCE);
    // The text colour is set even on a selected cell, so a refused cell stays recognisable inside
    // a selection.
    option.palette.setColor(QPalette::Text, QColor(0x9C, 0x00, 0x06));
}

// Returns true only when a refusal reason was shown. Any other tooltip falls through to the grid's
// own handling.
bool TImportPreviewGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        // The view column is turned into its data-set field, because refusals use the field's
        // index, not the column's.
        const TField *field = index.isValid() ? GridModel()->ColumnField(index.column()) : nullptr;
        const QString reason = field ? RefusalAt(index.row(), field->Index()) : QString();
        if (!reason.isEmpty()) {
            QToolTip::showText(
                help->globalPos(), reason, m_view->viewport(), m_view->visualRect(index));
            return true;
        }
    }
    return TqmDBGrid::eventFilter(watched, event);
}

// ---------------------------------------------------------------- wizard

TDataImporterFrm::TDataImporterFrm(QWidget *parent)
    : TaDlgBase(parent, TFormPosition::OwnerCenter)
    , m_sourceSet(new TDataSet(this))
    , m_previewSet(new TDataSet(this))
{
    // Pages are added in the order that NxtBtn1Click's switch expects (0 to 3). showPage treats
    // the last page added as the finishing page.
    setObjectName(QStringLiteral("DataImporterFrm"));
    setWindowTitle(S("导入"));
    resize(760, 540);

    auto *client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QStackedWidget(ClientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    client->addWidget(PageControl1);
    ProgressBar1 = new QProgressBar(ClientArea());
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    client->addWidget(ProgressBar1);

    // 1 准备
    auto *page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto *l1 = new QGridLayout(page1);
    auto *welcome = label(S("欢迎使用数据导入向导。"), page1);
    QFont bold = welcome->font();
    bold.setBold(true);
    welcome->setFont(bold);
    l1->addWidget(welcome, 0, 0, 1, 2);
    l1->addWidget(label(S("请选择将要导入的 Excel 文件"), page1), 1, 0, 1, 2);
    edtExcelFile1 = new QLineEdit(page1);
    edtExcelFile1->setObjectName(QStringLiteral("edtExcelFile1"));
    Button1 = button(QStringLiteral("Button1"), S("..."), page1);
    l1->addWidget(edtExcelFile1, 2, 0);
    l1->addWidget(Button1, 2, 1);
    l1->addWidget(label(S("您可以参照此 Excel 模版来制作源文件"), page1), 3, 0, 1, 2);
    edtExample1 = new QLineEdit(page1);
    edtExample1->setObjectName(QStringLiteral("edtExample1"));
    edtExample1->setReadOnly(true);
    Button2 = button(QStringLiteral("Button2"), S("打开"), page1);
    l1->addWidget(edtExample1, 4, 0);
    l1->addWidget(Button2, 4, 1);
    l1->setRowStretch(5, 1);
    PageControl1->addWidget(page1);

    // 2 源数据
    auto *page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto *l2 = new QVBoxLayout(page2);
    auto *tables = new QHBoxLayout;
    tables->addWidget(label(S("请选择一个表名："), page2));
    cmbTables1 = new QComboBox(page2);
    cmbTables1->setObjectName(QStringLiteral("cmbTables1"));
    cmbTables1->setMinimumWidth(200);
    tables->addWidget(cmbTables1);
    tables->addStretch();
    l2->addLayout(tables);
    SourceDBGrid1 = new TqmDBGrid(page2);
    SourceDBGrid1->setObjectName(QStringLiteral("SourceDBGrid1"));
    SourceDBGrid1->SetReadOnly(true);
    l2->addWidget(SourceDBGrid1, 1);
    l2->addWidget(label(S("提示：以上是将要导入的数据，请检查是否有误。"), page2));
    PageControl1->addWidget(page2);

    // 3 指定对应关系
    auto *page3 = new QWidget(PageControl1);
    page3->setObjectName(QStringLiteral("TabSheet3"));
    auto *l3 = new QHBoxLayout(page3);
    // Column 0 holds the target field's caption; column 1 gets a combo box of source titles in
    // BuildMapping.
    ValueListEditor1 = new QTableWidget(0, 2, page3);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels({S("目标字段"), S("源字段")});
    ValueListEditor1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->setColumnWidth(0, 140);
    l3->addWidget(ValueListEditor1, 2);
    auto *explain = new QVBoxLayout;
    for (const char *text : {"若没有对应的源字段,则将该源字段设为空白即可",
             "“目标字段”是指本系统中该资料的项目名称(中文)", "“源字段”是指源文件中各列的标题名称",
             "请从源字段列表中选择相应的项目来匹配目标字段", "但是有些目标字段是必须的"})
        explain->addWidget(label(S(text), page3));
    explain->addStretch();
    l3->addLayout(explain, 1);
    PageControl1->addWidget(page3);

    // 4 结果预览
    auto *page4 = new QWidget(PageControl1);
    page4->setObjectName(QStringLiteral("TabSheet4"));
    auto *l4 = new QVBoxLayout(page4);
    // Editable, with multi-row selection, so N1 and N2 can work on several rows at once.
    DBGrid1 = new TImportPreviewGrid(page4);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(false);
    DBGrid1->TableView()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    N1 = new QAction(S("批量修改选中行的该栏值"), this);
    N1->setObjectName(QStringLiteral("N1"));
    N2 = new QAction(S("删除"), this);
    N2->setObjectName(QStringLiteral("N2"));
    DBGrid1->PopupMenuQm()->AddActionItem(N2, 0);
    DBGrid1->PopupMenuQm()->AddActionItem(N1, 0);
    DBGrid1->PopupMenuQm()->AddSeparator(2);
    l4->addWidget(DBGrid1, 1);
    auto *checkRow = new QHBoxLayout;
    CheckBtn1 = button(QStringLiteral("CheckBtn1"), S("检查"), page4);
    CheckBtn1->setToolTip(S("检查全部数据而不导入, 并把有问题的单元格标注在工作簿的副本中"));
    lblCheck1 = label(QString(), page4);
    lblCheck1->setObjectName(QStringLiteral("lblCheck1"));
    checkRow->addWidget(CheckBtn1);
    checkRow->addWidget(lblCheck1, 1);
    l4->addLayout(checkRow);
    auto *notes = new QGroupBox(S("说明"), page4);
    auto *ln = new QVBoxLayout(notes);
    for (const char *text :
        {"您可以在该表格中将各项内容补充完整再导入.", "以上表格数据处于预览状态，未正式导入数据库.",
            "按住 Ctrl 或 Shift 键单击可选中多行, 再在某一栏上按右键选“批量修改选中行的该栏值”"
            "即可一次修改这些行的该栏.",
            "系统是不允许导入空行的,如果有空行可先将其选中再在表格上按右键菜单将其删除."})
        ln->addWidget(label(S(text), notes));
    l4->addWidget(notes);
    PageControl1->addWidget(page4);

    // Buttons: the wizard's own, in place of the dialog base's help button.
    HelpBtn1->hide();
    Button6 = button(QStringLiteral("Button6"), S("帮助"), this);
    PriBtn1 = button(QStringLiteral("PriBtn1"), S("上一步(&P)"), this);
    NxtBtn1 = button(QStringLiteral("NxtBtn1"), S("下一步(&N)"), this);
    Button5 = button(QStringLiteral("Button5"), S("取消"), this);
    NxtBtn1->setDefault(true);
    // Each button goes in just before the row's last item, so the four keep this order ahead of
    // it.
    for (QPushButton *b : {PriBtn1, NxtBtn1, Button5, Button6})
        ButtonRow()->insertWidget(ButtonRow()->count() - 1, b);

    // The handlers that read files, rebuild data or can throw QmError run through RunUserAction.
    // Going back a page and browsing for a file are called directly.
    connect(NxtBtn1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { NxtBtn1Click(); }); });
    connect(PriBtn1, &QPushButton::clicked, this, [this] { PriBtn1Click(); });
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button6, &QPushButton::clicked, this, [this] { ShowHelp(QString()); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { Button2Click(); }); });
    // activated fires only on a user's choice, not on setCurrentIndex. That is why OpenSource
    // calls cmbTables1Select itself.
    connect(cmbTables1, qOverload<int>(&QComboBox::activated), this,
        [this](int index) { RunUserAction([this, index] { cmbTables1Select(index); }); });
    connect(N1, &QAction::triggered, this, [this] { RunUserAction([this] { N1Click(); }); });
    connect(N2, &QAction::triggered, this, [this] { RunUserAction([this] { N2Click(); }); });
    connect(CheckBtn1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { CheckBtn1Click(); }); });

    // The grids are bound once here; the data sets are closed and rebuilt in place later.
    SourceDBGrid1->SetDataSet(m_sourceSet);
    DBGrid1->SetDataSet(m_previewSet);
    showPage(0);
}

TDataImporterFrm::~TDataImporterFrm() = default;

int TDataImporterFrm::PageIndex() const
{
    return PageControl1->currentIndex();
}

// On the last page the Next button becomes the finish button, with a tooltip saying that it
// imports everything in the preview.
void TDataImporterFrm::showPage(int index)
{
    PageControl1->setCurrentIndex(index);
    PriBtn1->setEnabled(index > 0);
    const bool last = index == PageControl1->count() - 1;
    NxtBtn1->setText(last ? S("完成(&N)") : S("下一步(&N)"));
    NxtBtn1->setToolTip(last ? S("把预览中的全部数据导入数据库") : QString());
}

// Each step prepares the next page before moving to it. If OpenSource fails, or BuildMapping or
// FillPreview throws, showPage is never reached and the wizard stays where it is. The last page
// imports and does not change page; ImportRows closes the dialog on success.
void TDataImporterFrm::NxtBtn1Click()
{
    switch (PageIndex()) {
    case 0:
        if (!OpenSource())
            return;
        break;
    case 1:
        BuildMapping();
        break;
    case 2:
        FillPreview();
        break;
    default:
        ImportRows();
        return;
    }
    showPage(PageIndex() + 1);
}

void TDataImporterFrm::PriBtn1Click()
{
    if (PageIndex() > 0)
        showPage(PageIndex() - 1);
}

// The chooser starts from whatever the edit box holds. The path is shown with native separators,
// and OpenSource converts it back.
void TDataImporterFrm::Button1Click()
{
    const QString path = fileChooser().openFile(S("选择要导入的 Excel 文件"),
        S("Excel文件 (*.xlsx *.xls);;所有文件 (*)"), edtExcelFile1->text());
    if (!path.isEmpty())
        edtExcelFile1->setText(QDir::toNativeSeparators(path));
}

// Drops any opened workbook before opening the template; Next reopens the source in any case.
void TDataImporterFrm::Button2Click()
{
    closeSource();
    const QString path = TemplatePath();
    if (!QFileInfo::exists(path)) {
        ShowInfo(S("模版文件%1不存在.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    GridExport::OpenFile(path);
}

// Resets every piece of source state together: reader, sheet list, sheet, titles and source grid.
// It is shared by OpenSource, Button2Click and reject.
void TDataImporterFrm::closeSource()
{
    if (m_reader)
        m_reader->Close();
    m_reader.reset();
    cmbTables1->clear();
    m_sheet = TSheet();
    m_titles.clear();
    m_sourceSet->Close();
}

// The mapping table is emptied first, even when the open fails, so no rows from an earlier
// workbook's titles survive.
bool TDataImporterFrm::OpenSource()
{
    ValueListEditor1->setRowCount(0);
    const QString path = QDir::fromNativeSeparators(edtExcelFile1->text().trimmed());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        prompter().message(MessageKind::Warning, messageCaption(MessageKind::Warning),
            S("\r\n源文件%1不存在,请检查.").arg(edtExcelFile1->text().trimmed()), MessageButton::Ok,
            MessageButton::Ok);
        edtExcelFile1->setFocus();
        return false;
    }
    closeSource();
    QString error;
    // ForFile sets error when no reader suits the file. When the reader exists but Open fails, the
    // reader's own message replaces that error.
    m_reader = TSheetReader::ForFile(path, &error);
    if (!m_reader || !m_reader->Open(path)) {
        if (m_reader)
            error = m_reader->ErrorString();
        m_reader.reset();
        ShowInfo(error);
        edtExcelFile1->setFocus();
        return false;
    }
    cmbTables1->addItems(m_reader->SheetNames());
    // A workbook with no sheets keeps the wizard on page 0; the reader stays open until the next
    // closeSource.
    if (cmbTables1->count() == 0) {
        ShowInfo(S("工作簿中没有工作表."));
        return false;
    }
    cmbTables1->setCurrentIndex(0);
    // Called directly because setCurrentIndex does not emit activated. A QmError from the read
    // propagates out through NxtBtn1Click.
    cmbTables1Select(0);
    return true;
}

// Previous sheet data is cleared before reading, so a failed read leaves an empty source rather
// than the old sheet.
void TDataImporterFrm::cmbTables1Select(int index)
{
    m_sourceSet->Close();
    m_sheet = TSheet();
    m_titles.clear();
    if (!m_reader || index < 0)
        return;
    WaitCursor wait;
    if (!m_reader->ReadSheet(index, &m_sheet))
        throw QmError(m_reader->ErrorString());
    // Fields are named C0, C1, … with the titles only as labels, so empty or repeated titles still
    // give distinct field names.
    m_titles = TEmployeeImport::ColumnTitles(m_sheet);
    m_sourceSet->ClearFields();
    for (int c = 0; c < m_titles.size(); ++c)
        m_sourceSet->AddField(
            FieldKind::WideString, QStringLiteral("C%1").arg(c), -1, true, m_titles[c]);
    m_sourceSet->CreateDataSet();
    // Data starts on the row after the header. When HeaderRow is negative the loop condition fails
    // at once and no rows are added; empty rows are skipped.
    const int header = TEmployeeImport::HeaderRow(m_sheet);
    for (int r = header + 1; header >= 0 && r < m_sheet.RowCount(); ++r) {
        if (m_sheet.RowIsEmpty(r))
            continue;
        m_sourceSet->Append();
        for (int c = 0; c < m_titles.size(); ++c) {
            const TSheetCell cell = m_sheet.CellAt(r, c);
            // Empty cells are left null rather than set to an empty string.
            if (!cell.IsEmpty())
                m_sourceSet->Fields(c)->SetValue(cell.Text);
        }
        m_sourceSet->Post();
    }
    m_sourceSet->First();
    SourceDBGrid1->RebuildColumns();
}

// One table row per target field. Column 0 is enabled but not editable and carries the field's
// name in UserRole. Column 1 is a combo box whose entry 0 is blank, followed by the titles, so the
// index is the mapped column plus one. For example, mapping 2 selects entry 3, which is
// m_titles[2], and -1 selects the blank entry.
void TDataImporterFrm::BuildMapping()
{
    const QStringList captions = TargetCaptions();
    const QStringList names = TargetNames();
    const QVector<int> mapping = InitialMapping(m_titles);
    ValueListEditor1->setRowCount(captions.size());
    for (int f = 0; f < captions.size(); ++f) {
        auto *key = new QTableWidgetItem(captions[f]);
        key->setFlags(Qt::ItemIsEnabled);
        key->setData(Qt::UserRole, names.value(f));
        ValueListEditor1->setItem(f, 0, key);
        auto *choice = new QComboBox(ValueListEditor1);
        choice->setObjectName(QStringLiteral("cmbMap_") + names.value(f));
        choice->addItem(QString());
        choice->addItems(m_titles);
        choice->setCurrentIndex(mapping.value(f, -1) + 1);
        ValueListEditor1->setCellWidget(f, 1, choice);
    }
}

// The inverse of BuildMapping's indexing: the blank entry gives -1, and so does a row without a
// combo box.
QVector<int> TDataImporterFrm::Mapping() const
{
    QVector<int> mapping(ValueListEditor1->rowCount(), -1);
    for (int f = 0; f < mapping.size(); ++f)
        if (auto *choice = qobject_cast<QComboBox *>(ValueListEditor1->cellWidget(f, 1)))
            mapping[f] = choice->currentIndex() - 1;
    return mapping;
}

// A column of -1 selects the blank entry, meaning no source column.
void TDataImporterFrm::SetMappingColumn(int field, int column)
{
    if (auto *choice = qobject_cast<QComboBox *>(ValueListEditor1->cellWidget(field, 1)))
        choice->setCurrentIndex(column + 1);
}

// MappingChosen and RowsOf run before the preview set is closed, so if either throws, the previous
// preview stays as it was.
void TDataImporterFrm::FillPreview()
{
    WaitCursor wait;
    m_previewMapping = Mapping();
    MappingChosen(m_previewMapping, m_titles);
    const QVector<TImportRow> rows = RowsOf(m_sheet, m_previewMapping);
    const QStringList names = TargetNames();
    const QStringList captions = TargetCaptions();
    m_previewSet->Close();
    m_previewSet->ClearFields();
    for (int f = 0; f < names.size(); ++f)
        m_previewSet->AddField(FieldKind::WideString, names[f], -1, true, captions[f]);
    m_previewSet->AddField(FieldKind::Integer, sheetRowField, -1, false, S("行号"));
    m_previewSet->CreateDataSet();
    // Lost digits are kept by sheet row, because PreviewRows rebuilds rows from the data set,
    // which has no place for them.
    m_lostDigits.clear();
    ProgressBar1->setRange(0, static_cast<int>(rows.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // The progress bar is hidden on any exception before it is rethrown, so it never stays on
    // screen after a failure.
    try {
        const int rowField = static_cast<int>(names.size());
        for (int r = 0; r < rows.size(); ++r) {
            const TImportRow &row = rows[r];
            m_previewSet->Append();
            // Only as many values as both the row and the target fields have are copied, and empty
            // values stay null.
            for (int f = 0; f < names.size() && f < row.Values.size(); ++f)
                if (!row.Values[f].isEmpty())
                    m_previewSet->Fields(f)->SetValue(row.Values[f]);
            m_previewSet->Fields(rowField)->SetValue(row.SheetRow);
            m_previewSet->Post();
            if (!row.LostDigits.isEmpty())
                m_lostDigits.insert(row.SheetRow, row.LostDigits);
            // Updated every 500 rows (0, 500, 1000, …) to limit repaints. The bar is hidden
            // afterwards instead of being filled.
            if (r % 500 == 0)
                ProgressBar1->setValue(r);
        }
    } catch (...) {
        ProgressBar1->hide();
        throw;
    }
    ProgressBar1->hide();
    m_previewSet->First();
    DBGrid1->RebuildColumns();
    // This first check uses the rows exactly as built, before any hand edits.
    showCheck(rows, CheckRows(rows));
}

// Reads the preview back with the user's edits and deletions. An inactive preview gives no rows,
// and a null value reads as an empty string.
QVector<TImportRow> TDataImporterFrm::PreviewRows() const
{
    QVector<TImportRow> rows;
    if (!m_previewSet->Active())
        return rows;
    const int fields = static_cast<int>(TargetNames().size());
    const int rowField = fields;
    rows.reserve(m_previewSet->RecordCount());
    for (int r = 0; r < m_previewSet->RecordCount(); ++r) {
        TImportRow row;
        row.SheetRow = m_previewSet->ValueAt(r, rowField).toInt();
        row.Values.resize(fields);
        for (int f = 0; f < fields; ++f)
            row.Values[f] = m_previewSet->ValueAt(r, f).toString();
        // Lost digits are reattached through the sheet-row value, which survives deletions that
        // shift positions.
        row.LostDigits = m_lostDigits.value(row.SheetRow);
        rows.append(row);
    }
    return rows;
}

// check.Problems runs parallel to rows. Problems with a negative Field concern the whole row and
// mark no cell. Several problems on one cell are joined by newlines. The refused value is stored
// so that RefusalAt drops the mark once the cell is edited.
void TDataImporterFrm::showCheck(const QVector<TImportRow> &rows, const TImportCheck &check)
{
    m_check = check;
    QHash<QPair<int, int>, TImportPreviewGrid::Refusal> refusals;
    for (int r = 0; r < rows.size() && r < check.Problems.size(); ++r) {
        for (const TImportProblem &p : check.Problems[r]) {
            if (p.Field < 0)
                continue;
            TImportPreviewGrid::Refusal &refusal = refusals[{rows[r].SheetRow, p.Field}];
            refusal.Value = rows[r].Values.value(p.Field);
            refusal.Reason
                += (refusal.Reason.isEmpty() ? QString() : QStringLiteral("\n")) + p.Text;
        }
    }
    DBGrid1->SetRefusals(static_cast<int>(TargetNames().size()), refusals);

    // The summary counts importable, refused and skipped empty rows; the label turns red only when
    // some row is refused.
    QString text = S("可以导入 %1 行").arg(check.Good);
    if (check.Refused)
        text += S(", 有问题 %1 行(标红的单元格, 鼠标停在上面可看原因)").arg(check.Refused);
    if (check.SkippedCount)
        text += S(", 空行 %1 行将略过").arg(check.SkippedCount);
    lblCheck1->setText(text + S("."));
    lblCheck1->setStyleSheet(check.Refused ? QStringLiteral("color: #9c0006") : QString());
}

// The edit in progress is committed first, so PreviewRows sees what is typed in the current cell.
void TDataImporterFrm::CheckBtn1Click()
{
    m_previewSet->UpdateRecord();
    if (m_previewSet->IsEditing())
        m_previewSet->Post();
    const QVector<TImportRow> rows = PreviewRows();
    TImportCheck check;
    {
        WaitCursor wait;
        check = CheckRows(rows);
    }
    showCheck(rows, check);
    const QFileInfo source(QDir::fromNativeSeparators(edtExcelFile1->text().trimmed()));
    const QString suggested
        = source.dir().filePath(source.completeBaseName() + S("-检查结果.xlsx"));
    const QString path = fileChooser().saveFile(
        S("保存检查结果"), S("Excel文件 (*.xlsx)"), QStringLiteral("xlsx"), suggested);
    if (path.isEmpty())
        return;
    // Absolute paths are compared so the annotated copy can never replace the workbook being
    // imported.
    if (QFileInfo(path).absoluteFilePath() == source.absoluteFilePath()) {
        ShowInfo(S("检查结果不能覆盖源文件, 请换一个文件名."));
        return;
    }
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = WriteAnnotated(path, rows, check, &error);
    }
    // The write happens inside its own scope, so the wait cursor is already restored when the
    // failure is thrown.
    if (!written)
        throw QmError(error);
    ShowInfo(check.Refused
            ? S("检查结果已写入 %1, 有问题的单元格已标红并附有原因.")
                  .arg(QDir::toNativeSeparators(path))
            : S("全部数据都可以导入; 检查结果已写入 %1.").arg(QDir::toNativeSeparators(path)));
}

// Sets the current column's field on every selected row. Empty input stores null rather than an
// empty string, and the current row is restored afterwards.
void TDataImporterFrm::N1Click()
{
    const QModelIndex current = DBGrid1->TableView()->currentIndex();
    TField *field
        = current.isValid() ? DBGrid1->GridModel()->ColumnField(current.column()) : nullptr;
    if (!field || m_previewSet->IsEmpty())
        return;
    QString value;
    if (!prompter().inputText(S("批量修改"), field->DisplayLabel(), value, 0))
        return;
    const int keep = m_previewSet->CurrentRow();
    for (int row : DBGrid1->SelectedRows()) {
        m_previewSet->SetCurrentRow(row);
        m_previewSet->Edit();
        field->SetValue(value.isEmpty() ? QVariant() : QVariant(value));
        m_previewSet->Post();
    }
    m_previewSet->SetCurrentRow(keep);
}

void TDataImporterFrm::N2Click()
{
    const QVector<int> rows = DBGrid1->SelectedRows();
    if (rows.isEmpty())
        return;
    if (prompter().message(MessageKind::Warning, messageCaption(MessageKind::Warning),
            S("确定要删除所选中的行吗?"), MessageButton::Ok | MessageButton::Cancel,
            MessageButton::Cancel)
        != MessageButton::Ok)
        return;
    // Deleting from the end of the list first means a removal never shifts a row still to be
    // deleted, as long as the list runs in ascending order.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        m_previewSet->SetCurrentRow(*it);
        m_previewSet->Delete();
    }
    DBGrid1->TableView()->clearSelection();
}

// Commits any edit in progress, then writes what the preview holds now, together with the last
// check's result.
bool TDataImporterFrm::ImportRows()
{
    m_previewSet->UpdateRecord();
    if (m_previewSet->IsEditing())
        m_previewSet->Post();
    const QVector<TImportRow> rows = PreviewRows();
    // At least 1 as the maximum, because a 0-to-0 range makes QProgressBar show a busy indicator.
    ProgressBar1->setRange(0, std::max(1, static_cast<int>(rows.size())));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    DBGrid1->setUpdatesEnabled(false);
    QString failure;
    int written = 0;
    try {
        WaitCursor wait;
        // The callback repaints the bar itself, since no events are processed while the rows are
        // written.
        written = WriteRows(rows, m_check, [this](int done, int) {
            if (done % 200 == 0) {
                ProgressBar1->setValue(done);
                ProgressBar1->repaint();
            }
        });
    } catch (const QmError &e) {
        failure = e.message();
    }
    ProgressBar1->hide();
    DBGrid1->setUpdatesEnabled(true);
    if (!failure.isEmpty()) {
        // After a failed write the rows are checked again, so the grid marks and the summary match
        // the data that was tried.
        showCheck(rows, CheckRows(rows));
        prompter().message(MessageKind::Warning, messageCaption(MessageKind::Warning),
            S("\r没有完全导入成功, 请检查数据后重试.\r\n\r\n") + failure, MessageButton::Ok,
            MessageButton::Ok);
        return false;
    }
    if (written == 0) {
        ShowInfo(S("没有可导入的数据."));
        return false;
    }
    prompter().message(MessageKind::Information, messageCaption(MessageKind::Information),
        S("\r导入成功,建议打开该资料表查阅!\t\t"), MessageButton::Ok, MessageButton::Ok);
    accept();
    return true;
}

// Asks only on the last page with a non-empty preview, where hand corrections would be lost.
// Closing the source afterwards releases the workbook reader.
void TDataImporterFrm::reject()
{
    // The preview may hold corrections typed by hand.
    if (PageIndex() == PageControl1->count() - 1 && m_previewSet->Active()
        && !m_previewSet->IsEmpty() && !AskYesNo(S("\r预览中的数据还没有导入, 确定要放弃吗?\t")))
        return;
    closeSource();
    TaDlgBase::reject();
}
