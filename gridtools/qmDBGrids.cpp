/*
 * Shows a TDataSet in table grids. TGridModel exposes the set's rows through named columns,
 * caching field indexes and showing sort marks. TqmGridBase wraps a QTableView with a footer
 * strip, a filter bar, a popup menu of commands and saved column layouts; TqmGridcx and TqmDBGrid
 * differ in look, messages, selection and title-click sorting. Column order, width and visibility
 * live in m_states: pushColumnsToView turns them into model columns, and onModelReset puts widths
 * and visibility back into the header with m_pushing set, so header signals do not write them
 * back. The current row follows between set and view both ways, guarded by m_syncing.
 */
#include "qmDBGrids.h"

#include "DataExporter.h"
#include "DataSet.h"
#include "Error.h"
#include "FltrDlg.h"
#include "GridExport.h"
#include "Operator.h"
#include "Sort.h"
#include "Utils.h"
#include "a.h"
#include "qmCtrls.h"
#include "xVisible.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The rights passed to TheOperator->CheckRight before exporting, saving a layout and choosing
// columns.
constexpr int RightExport = 10004;
constexpr int RightLayoutSave = 10006;
constexpr int RightColumnChooser = 10008;

// Messages after a layout save, and when a command needs an open set.
const QString layoutSavedText = QStringLiteral("列样式保存成功.");
const QString layoutNotSavedText = QStringLiteral("列样式保存失败.");
const QString openDataFirstText = QStringLiteral("系统提示: 请先打开数据再操作!");

} // namespace

// ---------------------------------------------------------------- TGridModel

TGridModel::TGridModel(QObject *parent)
    : TRecordSetModel(nullptr, parent)
{ }

void TGridModel::SetDataSet(TDataSet *set)
{
    // Every connection of this model to the old set goes, so a rebound model stops following the
    // old set's current row.
    if (TDataSet *old = dataSet())
        disconnect(old, nullptr, this, nullptr);
    // No row is bold until the new set reports a current row.
    m_shownCurrent = -1;
    setDataSet(set);
    if (!set)
        return;
    // Only the old and the new current row's headers are repainted, so moving the bold number
    // costs two header updates instead of a reset.
    connect(set, &TDataSet::currentRowChanged, this, [this](int row) {
        if (!m_boldCurrent)
            return;
        const int old = m_shownCurrent;
        m_shownCurrent = row;
        // The old row may be past the end after rows were removed, so it is checked before being
        // repainted.
        if (old >= 0 && old < rowCount())
            emit headerDataChanged(Qt::Vertical, old, old);
        if (row >= 0 && row < rowCount())
            emit headerDataChanged(Qt::Vertical, row, row);
    });
}

void TGridModel::SetColumns(const QVector<Column> &columns)
{
    // A reset, since the number of columns may change; onModelReset then re-applies widths and
    // visibility to the header.
    beginResetModel();
    m_columns = columns;
    // Every cached field index starts at -1, to be looked up on first use.
    m_fieldIndexes.fill(-1, columns.size());
    endResetModel();
}

void TGridModel::SetCaption(int column, const QString &caption)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].Caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TGridModel::SetSortMarks(const QHash<QString, int> &marks)
{
    m_marks = marks;
    // All columns are repainted, since a mark may have moved from one column to another.
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_columns.size()) - 1);
}

int TGridModel::fieldIndex(int column) const
{
    const TDataSet *set = dataSet();
    if (!set || column < 0 || column >= m_columns.size())
        return -1;
    // The cached index is checked against the name on every use: a refill of
    // a set without declared fields may number its fields differently.
    int &cached = m_fieldIndexes[column];
    const QString &name = m_columns[column].FieldName;
    // If column "qty" was cached at 3 and field 3 is still named "qty", 3 is used; otherwise
    // FindField finds the field anew and the cache is updated.
    if (cached >= 0 && cached < set->FieldCount() && set->Fields(cached)->FieldName() == name)
        return cached;
    const TField *field = set->FindField(name);
    // A missing field caches -1, so the next call searches again.
    cached = field ? field->Index() : -1;
    return cached;
}

TField *TGridModel::ColumnField(int column) const
{
    const int f = fieldIndex(column);
    return f < 0 ? nullptr : dataSet()->Fields(f);
}

int TGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    // Rows outside the model's count yield nothing.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int f = fieldIndex(index.column());
    if (f < 0)
        return QVariant();
    const TDataSet *set = dataSet();
    switch (role) {
    case Qt::DisplayRole:
        // Display text comes formatted from the set; the edit role gives the raw value to editors.
        return set->DisplayTextAt(index.row(), f);
    case Qt::EditRole:
        return set->ValueAt(index.row(), f);
    case Qt::TextAlignmentRole:
        if (set->Fields(f)->IsNumeric())
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Row headers count from 1: row 0 shows as 1.
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        // Bold only while bold-current is on and the section is the set's current row; the
        // currentRowChanged handler makes the view ask again.
        if (role == Qt::FontRole && m_boldCurrent && dataSet()
            && section == dataSet()->CurrentRow()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    }
    if (role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QVariant();
    const Column &c = m_columns[section];
    // Marks are keyed by lower-cased field name: a positive mark adds ▼, a negative one ▲, and 0
    // or no mark leaves the caption alone.
    const int mark = m_marks.value(c.FieldName.toLower());
    if (mark > 0)
        return c.Caption + QStringLiteral(" ▼");
    if (mark < 0)
        return c.Caption + QStringLiteral(" ▲");
    return c.Caption;
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = TRecordSetModel::flags(index);
    // A cell is editable only while the grid is editable and its column has a field.
    if (m_editable && index.isValid() && fieldIndex(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Edits go through the set: the row is made current, edited, set and posted.
    TField *field = ColumnField(index.column());
    if (!m_editable || role != Qt::EditRole || !field || index.row() >= rowCount())
        return false;
    TDataSet *set = dataSet();
    try {
        set->SetCurrentRow(index.row());
        set->Edit();
        field->SetValue(value);
        set->Post();
    } catch (const QmError &e) {
        // A QmError at any step cancels the edit, so the row is not left in edit state, and shows
        // the message.
        set->Cancel();
        ShowInfo(e.message());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- delegate, footer

// Lets the grid kind adjust a data cell's look (the tinted rows, subclass hooks).
class TGridDelegate : public QStyledItemDelegate
{
public:
    TGridDelegate(TqmGridBase *grid, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_grid(grid)
    { }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Runs after the base filled the option, so PrepareCell can override the background; the
        // field is null for a column without a field.
        m_grid->PrepareCell(m_grid->GridModel()->ColumnField(index.column()), index.row(), *option);
    }

private:
    TqmGridBase *m_grid;
};

// The strip under the grid's rows that shows the footer values, each under
// its column; it follows the columns' widths and the horizontal scrolling.
class TGridFooter : public QWidget
{
public:
    explicit TGridFooter(TqmGridBase *grid)
        : QWidget(grid)
        , m_grid(grid)
    {
        setObjectName(QStringLiteral("Footer"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
        // The height follows the font: the text height plus 8 pixels.
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QTableView *view = m_grid->TableView();
        const QHeaderView *header = view->horizontalHeader();
        // Where column positions start in footer coordinates: the view's frame plus the row header
        // when it is shown. Adding sectionViewportPosition moves footer cells with horizontal
        // scrolling.
        const int left = view->frameWidth()
            + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
        const int right = view->width() - view->frameWidth();
        // Clipped to the columns' area, so cells scrolled left of it do not paint over the
        // row-header space.
        p.setClipRect(QRect(left, 0, right - left, height()));
        p.setPen(palette().color(QPalette::Mid));
        for (int column = 0; column < m_grid->ColumnCount(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QRect cell(left + header->sectionViewportPosition(column), 1,
                header->sectionSize(column), height() - 3);
            // Cells wholly outside the visible span are skipped.
            if (cell.right() < left || cell.left() > right)
                continue;
            // A column without a footer item paints nothing, not even its frame.
            const QString text = m_grid->FooterText(m_grid->ColumnFieldName(column));
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell.adjusted(1, 0, -2, 0));
            p.setPen(palette().color(QPalette::WindowText));
            const TField *field = m_grid->ColumnField(column);
            const Qt::Alignment align
                = (field && field->IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            p.drawText(cell.adjusted(4, 0, -6, 0), static_cast<int>(align), text);
        }
    }

private:
    TqmGridBase *m_grid;
};

// ---------------------------------------------------------------- TqmGridBase

TqmGridBase::TqmGridBase(QWidget *parent)
    : QWidget(parent)
{
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("View"));
    m_model = new TGridModel(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new TGridDelegate(this, m_view));
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    // Editing stays off until SetReadOnly(false).
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    // The filter records the keyboard modifiers of header presses, since sectionClicked carries
    // none; TitleClicked gets them from m_pressModifiers.
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    QHeaderView *rows = m_view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have one fixed height taken from the font.
    rows->setDefaultSectionSize(m_view->fontMetrics().height() + 6);

    m_footer = new TGridFooter(this);
    // Hidden until a footer item is set; setFooterItem shows it.
    m_footer->hide();
    m_filterBar = new TFilterBar(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_filterBar);
    layout->addWidget(m_footer);

    auto makeAction = [this](const char *name, const QString &caption) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    ActionExport = makeAction("ActionExport", QStringLiteral("导出"));
    ActionSort = makeAction("ActionSort", QStringLiteral("排序"));
    ActionExport2Excel = makeAction("ActionExport2Excel", QStringLiteral("导出到Excel文档"));
    ActionExport2Html = makeAction("ActionExport2Html", QStringLiteral("导出到Html网页文件"));
    ActionColVisible = makeAction("ActionColVisible", QStringLiteral("列选择"));
    ActionTableStyleSave = makeAction("ActionTableStyleSave", QStringLiteral("保存表格样式"));
    ActionFilter = makeAction("ActionFilter", QStringLiteral("过滤"));
    ActionBatchUpdate = makeAction("ActionBatchUpdate", QStringLiteral("批量修改"));
    connect(ActionSort, &QAction::triggered, this, &TqmGridBase::SortClick);
    connect(ActionColVisible, &QAction::triggered, this, &TqmGridBase::PickColumnsClick);
    connect(ActionTableStyleSave, &QAction::triggered, this, &TqmGridBase::SaveLayoutClick);
    connect(ActionExport2Excel, &QAction::triggered, this, &TqmGridBase::SaveToExcelClick);
    connect(ActionExport2Html, &QAction::triggered, this, &TqmGridBase::SaveToHtmlClick);
    connect(ActionExport, &QAction::triggered, this, &TqmGridBase::ExportClick);
    connect(ActionFilter, &QAction::triggered, this, &TqmGridBase::FilterClick);
    connect(ActionBatchUpdate, &QAction::triggered, this, &TqmGridBase::BatchUpdateClick);

    m_popup = new TqmPopupMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenuQm"));
    m_popup->AddActionItem(ActionSort);
    m_popup->AddActionItem(ActionFilter);
    m_popup->AddSeparator();
    m_popup->AddActionItem(ActionColVisible);
    m_popup->AddActionItem(ActionTableStyleSave);
    m_popup->AddSeparator();
    m_popup->AddActionItem(ActionExport2Excel);
    m_popup->AddActionItem(ActionExport2Html);
    // The menu's own item, so that tool bars keep the action's short caption.
    auto *wizard = new QAction(QStringLiteral("导出..."), m_popup);
    wizard->setObjectName(QStringLiteral("ExportItem1"));
    // Triggering the menu item triggers ActionExport, so ExportClick runs through the action's own
    // connection.
    connect(wizard, &QAction::triggered, ActionExport, &QAction::trigger);
    m_popup->AddActionItem(wizard);
    m_popup->AddSeparator();
    // Only the owner of the rows can store them; without its handler the
    // command could only refuse.
    m_batchItem = m_popup->AddActionItem(ActionBatchUpdate);
    m_batchItem->setVisible(false);
    connect(m_view, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { m_popup->popup(m_view->viewport()->mapToGlobal(pos)); });

    QHeaderView *header = m_view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Sizes set by the grid itself and zero sizes are not stored, so a hidden column keeps its
        // width in m_states.
        if (!m_pushing && size > 0 && logical < m_states.size())
            m_states[logical].Width = size;
        m_footer->update();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        // The new order is read on a zero timer, after the header has finished the move, since
        // onSectionMoved resets the model.
        if (!m_pushing)
            QTimer::singleShot(0, this, &TqmGridBase::onSectionMoved);
    });
    connect(header, &QHeaderView::sectionClicked, this,
        [this](int logical) { TitleClicked(logical, m_pressModifiers); });
    // The footer is repainted whenever the header's geometry or the horizontal scroll position
    // changes.
    connect(header, &QHeaderView::geometriesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
        qOverload<>(&QWidget::update));

    connect(m_model, &QAbstractItemModel::modelReset, this, &TqmGridBase::onModelReset);
    // Any change of data or rows drops the cached footer sums, so they are summed again on the
    // next paint.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TqmGridBase::invalidateFooter);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TqmGridBase::invalidateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TqmGridBase::invalidateFooter);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            TDataSet *set = DataSet();
            // m_syncing stops this from reacting while syncViewToSet moves the view; the guard
            // keeps the set's currentRowChanged from moving the view back while the set follows
            // the view.
            if (!m_syncing && set && current.isValid() && set->CurrentRow() != current.row()) {
                QScopedValueRollback<bool> guard(m_syncing, true);
                set->SetCurrentRow(current.row());
            }
            // Emitted for every current-row change, including ones made by syncing.
            emit OnSelectChanged(current.isValid());
        });
    connect(m_view, &QAbstractItemView::clicked, this,
        [this](const QModelIndex &index) { CellClicked(m_model->ColumnField(index.column())); });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this] {
        emit OnDblClick();
        emit OnCellDblClick(m_model->ColumnField(m_view->currentIndex().column()));
    });
}

TqmGridBase::~TqmGridBase() = default;

TDataSet *TqmGridBase::DataSet() const
{
    return m_model->dataSet();
}

void TqmGridBase::SetDataSet(TDataSet *set)
{
    if (TDataSet *old = DataSet())
        disconnect(old, nullptr, this, nullptr);
    m_model->SetDataSet(set);
    m_filterBar->SetDataSet(set);
    if (set)
        connect(set, &TDataSet::currentRowChanged, this, [this] {
            if (!m_syncing)
                syncViewToSet();
        });
    // bound is true when any column names a field the new set has. A set sharing none of the
    // columns gets the last layout text applied again, building columns from its own fields.
    bool bound = false;
    for (const TGridColumnState &c : m_states)
        bound = bound || (set && set->FindField(c.FieldName));
    if (!bound)
        SetLayout(m_appliedLayout);
    else
        pushColumnsToView();
}

TField *TqmGridBase::ColumnField(int column) const
{
    return m_model->ColumnField(column);
}

QString TqmGridBase::ColumnCaption(int column) const
{
    // Captions come from the model, which keeps ones set through SetCaption.
    return column >= 0 && column < m_model->Columns().size() ? m_model->Columns()[column].Caption
                                                             : QString();
}

int TqmGridBase::ColumnOf(const QString &fieldName) const
{
    // The first state whose field name matches without case.
    for (int i = 0; i < m_states.size(); ++i)
        if (m_states[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TqmGridBase::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_states.size())
        return;
    m_states[column].Visible = visible;
    // m_pushing keeps the sectionResized handler from storing the hidden section's zero size.
    QScopedValueRollback<bool> guard(m_pushing, true);
    m_view->horizontalHeader()->setSectionHidden(column, !visible);
    m_footer->update();
}

void TqmGridBase::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_states.size() || width < 0)
        return;
    m_states[column].Width = width;
    QScopedValueRollback<bool> guard(m_pushing, true);
    m_view->horizontalHeader()->resizeSection(column, width);
}

void TqmGridBase::MoveColumn(int from, int to)
{
    // Moving goes through m_states and a model reset; the header's own section order is put back
    // to logical order on that reset.
    if (from < 0 || from >= m_states.size() || to < 0 || to >= m_states.size() || from == to)
        return;
    TGridColumnStates states = m_states;
    states.move(from, to);
    SetColumnStates(states);
}

void TqmGridBase::SetColumnStates(const TGridColumnStates &states)
{
    m_states = states;
    pushColumnsToView();
}

void TqmGridBase::pushColumnsToView(bool freshCaptions)
{
    const TDataSet *set = DataSet();
    QVector<TGridModel::Column> columns;
    columns.reserve(m_states.size());
    // A caption already shown for the same field is kept unless freshCaptions, so captions set in
    // code survive reorders; otherwise the field's DisplayLabel, or the field name when the set
    // lacks the field.
    for (const TGridColumnState &state : m_states) {
        QString caption;
        if (!freshCaptions)
            for (const TGridModel::Column &old : m_model->Columns())
                if (old.FieldName.compare(state.FieldName, Qt::CaseInsensitive) == 0)
                    caption = old.Caption;
        if (caption.isEmpty()) {
            const TField *field = set ? set->FindField(state.FieldName) : nullptr;
            caption = field ? field->DisplayLabel() : state.FieldName;
        }
        columns.append({state.FieldName, caption});
    }
    // The reset lands in onModelReset, which applies widths and visibility.
    m_model->SetColumns(columns);
}

void TqmGridBase::onModelReset()
{
    {
        // Header changes below must not be written back into m_states by the header signal
        // handlers.
        QScopedValueRollback<bool> guard(m_pushing, true);
        QHeaderView *header = m_view->horizontalHeader();
        // A reset forgets moved sections; the column order lives in the model.
        for (int visual = 0; visual < header->count(); ++visual)
            if (header->logicalIndex(visual) != visual)
                header->moveSection(header->visualIndex(visual), visual);
        // Widths and visibility are applied by logical index, which after the moves above equals
        // the place in m_states.
        for (int i = 0; i < m_states.size() && i < header->count(); ++i) {
            header->resizeSection(i, m_states[i].Width);
            header->setSectionHidden(i, !m_states[i].Visible);
        }
    }
    invalidateFooter();
    AfterReset();
    const TDataSet *set = DataSet();
    // m_rebuilding keeps SetLayout's own resets from re-entering here.
    if (m_states.isEmpty() && !m_rebuilding && set && !set->VisibleFields().isEmpty()) {
        // A set without declared fields has them only once it is filled; the
        // layout given before then applies now.
        SetLayout(m_appliedLayout);
        return;
    }
    syncViewToSet();
}

void TqmGridBase::onSectionMoved()
{
    const QHeaderView *header = m_view->horizontalHeader();
    // A count that differs from m_states means the model was not built from it, and the move is
    // ignored.
    if (header->count() != m_states.size())
        return;
    TGridColumnStates states;
    // States are taken in the header's visual order: after section 2 is dragged to the front,
    // logicalIndex(0) is 2, so m_states[2] comes first.
    for (int visual = 0; visual < header->count(); ++visual)
        states.append(m_states[header->logicalIndex(visual)]);
    SetColumnStates(states);
}

void TqmGridBase::syncViewToSet()
{
    TDataSet *set = DataSet();
    // Nothing to sync for a closed or empty set, no columns, or a current row the model does not
    // have yet.
    if (!set || !set->Active() || set->IsEmpty() || m_model->columnCount() == 0
        || set->CurrentRow() >= m_model->rowCount())
        return;
    int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
    // The current column is kept; when it is invalid or hidden, the first shown column is used, or
    // the last column when every column is hidden.
    if (column < 0 || m_view->isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() - 1 && m_view->isColumnHidden(column))
            ++column;
    }
    const QModelIndex index = m_model->index(set->CurrentRow(), column);
    // Already there: no reselection and no scrolling.
    if (m_view->currentIndex() == index)
        return;
    QScopedValueRollback<bool> guard(m_syncing, true);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    // Grids selecting rows select the whole current row.
    if (m_view->selectionBehavior() == QAbstractItemView::SelectRows)
        flags |= QItemSelectionModel::Rows;
    m_view->selectionModel()->setCurrentIndex(index, flags);
    m_view->scrollTo(index);
}

void TqmGridBase::RebuildColumns(bool visible)
{
    TGridColumnStates states;
    if (const TDataSet *set = DataSet()) {
        // One state for each visible field, with its default width.
        for (const TField *field : set->VisibleFields())
            states.append(
                {field->FieldName(), visible, DefaultColumnWidth(field, m_view->fontMetrics())});
    }
    m_states = states;
    // Captions come fresh from the fields.
    pushColumnsToView(true);
}

void TqmGridBase::RefreshCaptions()
{
    for (int i = 0; i < m_states.size(); ++i)
        if (const TField *field = ColumnField(i))
            m_model->SetCaption(i, field->DisplayLabel());
}

QString TqmGridBase::Layout() const
{
    return GridLayout::LayoutText(m_states);
}

void TqmGridBase::SetLayout(const QString &text)
{
    QScopedValueRollback<bool> guard(m_rebuilding, true);
    // Remembered so that SetDataSet and onModelReset can apply it again once the set has fields.
    m_appliedLayout = text;
    // Where HidesUnnamedColumns, a non-empty layout starts from every column hidden and
    // ApplyLayout decides visibility; otherwise every column starts visible.
    RebuildColumns(HidesUnnamedColumns() ? text.isEmpty() : true);
    if (text.isEmpty())
        return;
    TGridColumnStates states = m_states;
    GridLayout::ApplyLayout(states, text);
    SetColumnStates(states);
}

bool TqmGridBase::LoadLayout(int key)
{
    bool found = false;
    // A missing layout gives a text that SetLayout applies as usual; found tells the caller
    // whether one was stored.
    const QString text = GridLayout::LoadLayoutText(key, &found);
    SetLayout(text);
    return found;
}

bool TqmGridBase::SaveLayout(int key)
{
    return GridLayout::SaveLayoutText(key, Layout());
}

void TqmGridBase::AddFooterSum(TField *field, const QString &format)
{
    if (!field)
        return;
    FooterItem item;
    item.Sum = true;
    // Default formats: "0" for integer fields, "0.##" for the rest.
    item.Format = !format.isEmpty()           ? format
        : field->Kind() == FieldKind::Integer ? QStringLiteral("0")
                                              : QStringLiteral("0.##");
    setFooterItem(field->FieldName(), item);
}

void TqmGridBase::SetFooterText(const QString &fieldName, const QString &text)
{
    FooterItem item;
    item.Text = text;
    setFooterItem(fieldName, item);
}

void TqmGridBase::setFooterItem(const QString &fieldName, const FooterItem &item)
{
    // Keyed by lower-cased name; a second item for the same field replaces the first.
    m_footerItems.insert(fieldName.toLower(), item);
    m_footer->show();
    invalidateFooter();
}

void TqmGridBase::invalidateFooter()
{
    // Sums are cached per field until the next change of data or rows.
    m_footerSums.clear();
    m_footer->update();
}

QWidget *TqmGridBase::Footer() const
{
    return m_footer;
}

bool TqmGridBase::FooterVisible() const
{
    return !m_footer->isHidden();
}

QString TqmGridBase::FooterText(const QString &fieldName) const
{
    const QString key = fieldName.toLower();
    const auto item = m_footerItems.constFind(key);
    if (item == m_footerItems.constEnd())
        return QString();
    if (!item->Sum)
        return item->Text;
    const auto cached = m_footerSums.constFind(key);
    if (cached != m_footerSums.constEnd())
        return *cached;
    double sum = 0;
    const TDataSet *set = DataSet();
    const TField *field = set ? set->FindField(fieldName) : nullptr;
    // Every row of the set is summed, skipping null cells: values 2, null and 3.5 sum to 5.5. A
    // closed set or missing field sums to 0.
    if (field && set->Active()) {
        const int f = field->Index();
        for (int row = 0; row < set->RecordCount(); ++row)
            if (!set->IsNullAt(row, f))
                sum += set->ValueAt(row, f).toDouble();
    }
    const QString text = FormatFloat(item->Format, sum);
    // Cached, so painting does not sum the rows again.
    m_footerSums.insert(key, text);
    return text;
}

int TqmGridBase::RowCount() const
{
    return m_model->rowCount();
}

QVector<int> TqmGridBase::SelectedRows() const
{
    QVector<int> rows;
    // Ranges can cover the same rows in different columns, so rows are sorted and made unique.
    for (const QItemSelectionRange &range : m_view->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const TDataSet *set = DataSet();
    // With no selection the set's current row counts as selected, so commands act on it.
    if (rows.isEmpty() && set && set->Active() && !set->IsEmpty())
        rows << set->CurrentRow();
    return rows;
}

int TqmGridBase::SelectedCount() const
{
    // Ranges may cover the same rows in different columns; count each row once.
    QVector<QPair<int, int>> spans;
    for (const QItemSelectionRange &range : m_view->selectionModel()->selection())
        spans.append({range.top(), range.bottom()});
    // Sorted spans are merged: [2,5], [4,8], [10,10] count 4 + 3 + 1 = 8, and a span inside an
    // earlier one adds nothing. Unlike SelectedRows, no selection counts 0.
    std::sort(spans.begin(), spans.end());
    int count = 0;
    int end = -1;
    for (const auto &span : spans) {
        if (span.second <= end)
            continue;
        count += span.second - std::max(span.first, end + 1) + 1;
        end = span.second;
    }
    return count;
}

void TqmGridBase::SetReadOnly(bool readOnly)
{
    m_model->SetEditable(!readOnly);
    // Editable grids start editing on double click, the edit key or any typed key.
    m_view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked
                | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void TqmGridBase::ExportToExcel()
{
    runCommand([this] {
        if (!CheckDataSetOpen())
            return;
        TExportColumns columns;
        // Only visible columns, in m_states order, with the captions shown.
        for (int i = 0; i < m_states.size(); ++i)
            if (m_states[i].Visible)
                columns.append({ColumnCaption(i), m_states[i].FieldName, m_states[i].Width});
        GridExport::RunExport(this, GridExport::Format::Xlsx, *DataSet(), columns,
            ExportQuestion(DataSet()->RecordCount()));
    });
}

void TqmGridBase::ExportToHtml()
{
    runCommand([this] {
        if (!CheckDataSetOpen())
            return;
        TExportColumns columns;
        for (int i = 0; i < m_states.size(); ++i)
            if (m_states[i].Visible)
                columns.append({ColumnCaption(i), m_states[i].FieldName, m_states[i].Width});
        GridExport::RunExport(this, GridExport::Format::Html, *DataSet(), columns,
            ExportQuestion(DataSet()->RecordCount()));
    });
}

void TqmGridBase::PopupButtonClick(QWidget *control)
{
    if (control)
        m_popup->popup(control->mapToGlobal(QPoint(0, control->height())));
}

template <typename F> void TqmGridBase::runCommand(F command)
{
    // SilentAbort ends a command quietly and QmError becomes a message; other exceptions pass on.
    try {
        command();
    } catch (const SilentAbort &) {
    } catch (const QmError &e) {
        ShowInfo(e.message());
    }
}

void TqmGridBase::SortClick()
{
    runCommand([this] {
        if (!CheckDataSetOpen())
            return;
        TSortFrm frm(this);
        frm.FillFields(DataSet(), true);
        // The dialog starts with the set's current sort.
        frm.SetSortString(DataSetSort::CurrentSort(DataSet()));
        if (RunModal(frm) != QDialog::Accepted)
            return;
        DataSetSort::ApplySort(DataSet(), frm.SortString());
        // Lets a grid drop title marks that no longer match the new sort.
        AfterReset();
    });
}

void TqmGridBase::PickColumnsClick()
{
    runCommand([this] {
        TheOperator->CheckRight(RightColumnChooser, true);
        std::unique_ptr<TxVisibleFrm> frm(CreateColumnChooser());
        QStringList captions;
        QVector<bool> visible;
        for (int i = 0; i < m_states.size(); ++i) {
            captions << ColumnCaption(i);
            visible << m_states[i].Visible;
        }
        frm->Fill(captions, visible);
        if (RunModal(*frm) != QDialog::Accepted)
            return;
        const QVector<bool> chosen = frm->Visibilities();
        // Only as many columns as both lists have are changed.
        for (int i = 0; i < chosen.size() && i < m_states.size(); ++i)
            SetColumnVisible(i, chosen[i]);
    });
}

void TqmGridBase::SaveLayoutClick()
{
    runCommand([this] {
        TheOperator->CheckRight(RightLayoutSave, true);
        // Saying it was saved when it was not would lose the user's layout
        // without a word, so a failed save says so.
        ShowInfo(SaveLayout(LayoutKey()) ? layoutSavedText : layoutNotSavedText);
    });
}

void TqmGridBase::SaveToExcelClick()
{
    runCommand([this] {
        TheOperator->CheckRight(RightExport, true);
        ExportToExcel();
    });
}

void TqmGridBase::SaveToHtmlClick()
{
    runCommand([this] {
        TheOperator->CheckRight(RightExport, true);
        ExportToHtml();
    });
}

void TqmGridBase::ExportClick()
{
    runCommand([this] {
        TheOperator->CheckRight(RightExport, true);
        if (!CheckDataSetOpen())
            return;
        TDataExporterFrm frm(this, DataSet());
        QStringList shown;
        for (const TGridColumnState &column : std::as_const(m_states))
            if (column.Visible)
                shown << column.FieldName;
        frm.SetChosenFields(shown);
        RunModal(frm);
    });
}

void TqmGridBase::FilterClick()
{
    runCommand([this] {
        if (!CheckDataSetOpen())
            return;
        TFltrDlgFrm frm(this, DataSet());
        RunModal(frm);
    });
}

void TqmGridBase::SetBatchHandler(TBatchHandler handler)
{
    m_batch = std::move(handler);
    // The batch command shows only while a handler is set.
    ActionBatchUpdate->setVisible(static_cast<bool>(m_batch));
}

void TqmGridBase::BatchUpdateClick()
{
    runCommand([this] {
        if (!DataSet()) {
            ShowInfo(BatchRefusal(true));
            return;
        }
        if (!m_batch) {
            ShowInfo(BatchRefusal(false));
            return;
        }
        if (!CheckDataSetOpen())
            return;
        // The handler's own right check runs only when it has one.
        if (m_batch.CheckRight)
            m_batch.CheckRight();
        TDataSet *set = DataSet();
        const QVector<int> rows = SelectedRows();
        if (rows.isEmpty()) {
            ShowInfo(QStringLiteral("请先选择要修改的记录."));
            return;
        }
        // The shown columns, in the order the user sees them.
        QList<const TField *> fields;
        // Visible columns with a field, each field once, kept only where CanModify, when given,
        // allows it.
        for (int i = 0; i < m_states.size(); ++i) {
            const TField *field = m_states[i].Visible ? ColumnField(i) : nullptr;
            if (field && !fields.contains(field)
                && (!m_batch.CanModify || m_batch.CanModify(*field)))
                fields << field;
        }
        if (fields.isEmpty()) {
            ShowInfo(QStringLiteral("该列表中没有可以批量修改的项目."));
            return;
        }
        TBatchUpdateFrm frm(this);
        frm.SetItems(fields);
        const QModelIndex current = m_view->currentIndex();
        // The dialog starts on the current column's field; indexOf gives -1 when that field is not
        // offered.
        if (current.isValid())
            frm.SetItemIndex(
                static_cast<int>(fields.indexOf(m_model->ColumnField(current.column()))));
        if (RunModal(frm) != QDialog::Accepted)
            return;

        // Default name of a row: the display text of its first shown column that has a field.
        auto rowName = [this, set](int row) {
            for (int i = 0; i < m_states.size(); ++i)
                if (m_states[i].Visible)
                    if (const TField *field = ColumnField(i))
                        return set->DisplayTextAt(row, field->Index());
            return QString();
        };
        const std::unique_ptr<TExportProgress> progress = GridExport::MakeProgress(
            this, static_cast<int>(rows.size()), QStringLiteral("正在修改..."), 200);
        bool done = false;
        {
            // The selection stays as the user made it while the rows are visited.
            QScopedValueRollback<bool> guard(m_syncing, true);
            // The handler's RowName is used when it has one, otherwise rowName.
            done = BatchUpdate::Run(*set, rows, frm.ItemField(), frm.Value(), m_batch.BatchProc,
                m_batch.RowName ? m_batch.RowName : std::function<QString(int)>(rowName),
                progress.get());
        }
        // The view follows the set's current row once, after the run.
        syncViewToSet();
        if (done)
            ShowInfo(QStringLiteral("已修改 %1 条记录.").arg(rows.size()));
    });
}

void TqmGridBase::PrepareCell(TField *, int, QStyleOptionViewItem &) { }

void TqmGridBase::CellClicked(TField *field)
{
    emit OnCellClick(field);
}

void TqmGridBase::TitleClicked(int, Qt::KeyboardModifiers) { }

bool TqmGridBase::eventFilter(QObject *watched, QEvent *event)
{
    // Modifiers are recorded on press and on release, so the click handler sees them.
    if (watched == m_view->horizontalHeader()->viewport()
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease))
        m_pressModifiers = static_cast<QMouseEvent *>(event)->modifiers();
    // The corner button is drawn as a single header section with its text; returning true skips
    // Qt's own painting.
    if (event->type() == QEvent::Paint
        && watched->objectName() == QLatin1String("IndicatorCorner")) {
        auto *corner = static_cast<QAbstractButton *>(watched);
        QPainter painter(corner);
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.rect = corner->rect();
        option.text = corner->text();
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int TqmGridBase::DefaultColumnWidth(const TField *field, const QFontMetrics &metrics)
{
    // natural is a width in characters by kind; strings use their size clamped to 4..30.
    int natural = 12;
    switch (field->Kind()) {
    case FieldKind::Integer:
        natural = 8;
        break;
    case FieldKind::Float:
    case FieldKind::Variant:
        natural = 12;
        break;
    case FieldKind::DateTime:
        natural = 11;
        break;
    case FieldKind::Boolean:
        natural = 4;
        break;
    case FieldKind::Memo:
        natural = 30;
        break;
    case FieldKind::Blob:
        natural = 8;
        break;
    case FieldKind::String:
    case FieldKind::WideString:
        natural = std::clamp(field->Size(), 4, 30);
        break;
    }
    // A positive DisplayWidth can only narrow it.
    const int chars
        = field->DisplayWidth() > 0 ? std::min(field->DisplayWidth(), natural) : natural;
    // A character of a display width is a digit's width; the font's average
    // width counts its Chinese glyphs too and would double every column.
    const int values = chars * metrics.horizontalAdvance(QLatin1Char('0')) + 12;
    // The caption's width with padding wins when wider, and the result stays within 40..400
    // pixels: a 10-character string field with digits 7 pixels wide gives 10 × 7 + 12 = 82 unless
    // the caption needs more.
    const int caption = metrics.horizontalAdvance(field->DisplayLabel()) + 16;
    return std::clamp(std::max(values, caption), 40, 400);
}

QString TqmGridBase::FormatFloat(const QString &format, double value)
{
    return FormatNumber(format, value);
}

// ---------------------------------------------------------------- TqmGridcx

const QColor TqmGridcx::EvenRowColor = QColor(0xFF, 0xFB, 0xF0);

TqmGridcx::TqmGridcx(QWidget *parent)
    : TqmGridBase(parent)
{
    setObjectName(QStringLiteral("qmGridcx"));
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Title clicks do nothing in this grid.
    m_view->horizontalHeader()->setSectionsClickable(false);
    m_view->verticalHeader()->setMinimumWidth(30);
    GridModel()->SetBoldCurrentRow(true);
    // The corner above the row numbers is captioned "NO"; Qt's corner button
    // draws no text of its own, so the grid paints it.
    if (auto *corner
        = m_view->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        corner->setObjectName(QStringLiteral("IndicatorCorner"));
        corner->setText(QStringLiteral("NO"));
        // The filter paints the corner's text.
        corner->installEventFilter(this);
    }
}

TqmGridcx *TqmGridcx::CreateOnPanel(QWidget *owner, int key, TDataSet *set, QWidget *panel)
{
    // The panel becomes the parent when given.
    auto *grid = new TqmGridcx(panel ? panel : owner);
    if (panel) {
        // A panel without a layout gets a margin-free vertical one, so the grid fills it.
        if (!panel->layout()) {
            auto *layout = new QVBoxLayout(panel);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        panel->layout()->addWidget(grid);
    }
    // The set comes before the layout, so captions and default widths come from its fields.
    grid->SetDataSet(set);
    grid->SetTag(key);
    grid->LoadLayout(key);
    return grid;
}

bool TqmGridcx::CheckDataSetOpen() const
{
    if (!DataSet()) {
        ShowInfo(
            QStringLiteral("系统错误: 没有为TqmGridcx.DataSource指定DataSet对象,请与作者联系!"));
        return false;
    }
    if (!DataSet()->Active()) {
        ShowInfo(openDataFirstText);
        return false;
    }
    return true;
}

TxVisibleFrm *TqmGridcx::CreateColumnChooser()
{
    return new TcxVisibleFrm(this);
}

QString TqmGridcx::ExportQuestion(int records) const
{
    return QStringLiteral("\r\n导出成功, 共 %1 条记录,是否现在就打开?    ").arg(records);
}

QString TqmGridcx::BatchRefusal(bool noDataSet) const
{
    return noDataSet
        ? QStringLiteral("系统错误: 没有为TqmGridcx.DataSource指定DataSet对象,请与作者联系!")
        : QStringLiteral("没有指定BatchUpdate更新过程, 操作被取消.");
}

void TqmGridcx::PrepareCell(TField *, int row, QStyleOptionViewItem &option)
{
    // Even rows (0, 2, ...) are tinted unless selected, so the selection colour stays.
    if (row % 2 == 0 && !(option.state & QStyle::State_Selected))
        option.backgroundBrush = EvenRowColor;
}

// ---------------------------------------------------------------- TqmDBGrid

TqmDBGrid::TqmDBGrid(QWidget *parent)
    : TqmGridBase(parent)
{
    setObjectName(QStringLiteral("qmDBGrid"));
    m_view->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Single cells are selected here, not whole rows.
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setMinimumHeight(20);
    // Title clicks sort here; they must not select the column as well.
    disconnect(header, &QHeaderView::sectionPressed, m_view, &QTableView::selectColumn);
    disconnect(header, SIGNAL(sectionEntered(int)), m_view, SLOT(_q_selectColumn(int)));
    m_view->verticalHeader()->setDefaultSectionSize(
        std::max(16, m_view->fontMetrics().height() + 2));
}

void TqmDBGrid::SetLayoutId(int id)
{
    m_layoutId = id;
    // The layout saved under the key for this id is loaded at once.
    LoadLayout(LayoutKey());
}

bool TqmDBGrid::CheckDataSetOpen() const
{
    if (!DataSet()) {
        ShowInfo(QStringLiteral("系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者联系!"));
        return false;
    }
    if (!DataSet()->Active()) {
        ShowInfo(openDataFirstText);
        return false;
    }
    return true;
}

TxVisibleFrm *TqmDBGrid::CreateColumnChooser()
{
    return new TehVisibleFrm(this);
}

QString TqmDBGrid::ExportQuestion(int) const
{
    return QStringLiteral("\r\n导出成功,是否现在就打开?    ");
}

QString TqmDBGrid::BatchRefusal(bool noDataSet) const
{
    return noDataSet ? QStringLiteral("没有指定数据集DataSet, 操作被取消.")
                     : QStringLiteral("没有指定更新过程BatchProc, 操作被取消.");
}

void TqmDBGrid::TitleClicked(int column, Qt::KeyboardModifiers modifiers)
{
    ClickTitle(column, modifiers.testFlag(Qt::ShiftModifier));
}

void TqmDBGrid::ClickTitle(int column, bool addKey)
{
    TDataSet *set = DataSet();
    if (!set || !set->Active() || column < 0 || column >= ColumnCount())
        return;
    // Stale marks are dropped first, so a click after the rows were sorted some other way starts
    // fresh.
    AfterReset();
    const QString name = ColumnFieldName(column);
    int found = -1;
    for (int i = 0; i < m_marks.size(); ++i)
        if (m_marks[i].FieldName.compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    const Mark current = found >= 0 ? m_marks[found].mark : Mark::None;
    // Each click cycles None → Down → Up → None.
    const Mark next
        = current == Mark::None ? Mark::Down : (current == Mark::Down ? Mark::Up : Mark::None);
    // Without Shift the clicked column becomes the only sort key; with Shift its key is added at
    // the end, advanced, or removed, keeping the other keys in order.
    if (!addKey) {
        m_marks.clear();
        if (next != Mark::None)
            m_marks.append({name, next});
    } else if (found < 0) {
        m_marks.append({name, next});
    } else if (next == Mark::None) {
        m_marks.remove(found);
    } else {
        m_marks[found].mark = next;
    }

    QString sort;
    // Marks a Down and b Up build "a, b DESC , ", which chop(2) cuts to "a, b DESC ": Down sorts
    // ascending.
    for (const SortMark &m : m_marks)
        sort += m.FieldName
            + (m.mark == Mark::Up ? QStringLiteral(" DESC , ") : QStringLiteral(", "));
    sort.chop(2);
    try {
        DataSetSort::ApplySort(set, sort);
    } catch (const QmError &e) {
        // A refused sort clears every mark.
        m_marks.clear();
        ShowInfo(e.message());
    }
    // The sort as the set reports it, which AfterReset compares later.
    m_markedSort = DataSetSort::CurrentSort(set);
    applyMarks();
}

void TqmDBGrid::AfterReset()
{
    // Marks describe the sort they made; once the rows were reopened or
    // sorted some other way they no longer do.
    if (!m_marks.isEmpty() && DataSetSort::CurrentSort(DataSet()) != m_markedSort) {
        m_marks.clear();
        applyMarks();
    }
}

void TqmDBGrid::applyMarks()
{
    QHash<QString, int> marks;
    for (const SortMark &m : m_marks)
        marks.insert(m.FieldName.toLower(), m.mark == Mark::Down ? 1 : -1);
    GridModel()->SetSortMarks(marks);
}
