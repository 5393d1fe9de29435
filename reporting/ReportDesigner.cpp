/*
 * Hosts the template designer: a canvas and a property panel both edit the caller's template in
 * place, while a field palette and a set of actions feed them new bands, objects and clipboard
 * contents. Every edit ends in commit(), which compares the template with the last committed
 * snapshot and, when they differ, pushes a step holding both states and selections onto the undo
 * stack. Steps whose merge keys match join into one. Each key gets the current merge session
 * appended, and that session number rises on a selection change, an undo or redo, and a save, so a
 * run of edits stops merging at any of these. While restore() writes a step's state back,
 * m_restoring keeps commit() and the session counter still.
 */
#include "ReportDesigner.h"

#include "DataSet.h"
#include "HelpBrowser.h"
#include "ReportData.h"
#include "ReportDesignCanvas.h"
#include "ReportPreview.h"
#include "ReportPropertyPanel.h"
#include "ReportTemplate.h"
#include "Utils.h"
#include "a.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Bands in the order they print, which is also the order the designer keeps
// them in, so the canvas reads like the page.
const BandType BandOrder[] = {BandType::ReportTitle, BandType::PageHeader, BandType::ColumnHeader,
    BandType::GroupHeader, BandType::Master, BandType::DetailHeader, BandType::Detail,
    BandType::DetailFooter, BandType::GroupFooter, BandType::Summary, BandType::PageFooter};

// Position of a band type in BandOrder; a type missing from the table ranks as the first one.
int orderOf(BandType type)
{
    for (int i = 0; i < int(std::size(BandOrder)); ++i)
        if (BandOrder[i] == type)
            return i;
    return 0;
}

// Item data roles of the palette. RoleText is what a drag or double-click inserts, and RoleLabel
// is the field's display label, used as the caption of a column.
constexpr int RoleText = Qt::UserRole;
constexpr int RoleSet = Qt::UserRole + 1;
constexpr int RoleLabel = Qt::UserRole + 2;

// The field palette hands its entries to the canvas as plain text.
class PaletteTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Only the first dragged item counts. Rows without insert text (data set, variable and system
    // group rows) give no mime data, so no drag starts from them.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        if (items.isEmpty() || items.first()->data(0, RoleText).toString().isEmpty())
            return nullptr;
        auto *data = new QMimeData;
        data->setText(items.first()->data(0, RoleText).toString());
        return data;
    }
};

} // namespace

// One step of the designer's undo stack: the template and the selection
// before and after it. Its first redo is the change already made.
class ReportDesignStep : public QUndoCommand
{
public:
    // Built by commit() after the template has already changed, so the designer's current template
    // and canvas selection are the "after" state, and the caller passes the "before" state.
    ReportDesignStep(ReportDesigner *designer, const QString &what, const QString &mergeKey,
        const ReportTemplate &before, const ReportSelection &selectionBefore)
        : QUndoCommand(what)
        , m_designer(designer)
        , m_key(mergeKey)
        , m_before(before)
        , m_after(designer->m_report)
        , m_selectionBefore(selectionBefore)
        , m_selectionAfter(designer->m_canvas->Selection())
    { }

    // All design steps share one id, which lets QUndoStack offer each new step to the one on top
    // for merging.
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const ReportDesignStep *>(other);
        // An empty key never merges, so steps pushed without a merge key each stay separate on the
        // stack.
        if (m_key.isEmpty() || next->m_key != m_key)
            return false;
        // The merged step keeps its own "before" and takes the newer step's "after", so one undo
        // goes back to where the whole gesture began.
        m_after = next->m_after;
        m_selectionAfter = next->m_selectionAfter;
        // When a gesture ends where it started, for example a drag that returns an object to its
        // place, the step becomes obsolete and QUndoStack drops it.
        setObsolete(m_after == m_before);
        return true;
    }
    void undo() override { m_designer->restore(m_before, m_selectionBefore); }
    void redo() override
    {
        // The push itself calls redo(), and the change is already in the template at that point;
        // only later redos write the "after" state back.
        if (m_done)
            m_designer->restore(m_after, m_selectionAfter);
        m_done = true;
    }

private:
    ReportDesigner *m_designer;
    QString m_key;
    // Full copies of the template, so each step stays valid however the live template changes
    // afterwards.
    ReportTemplate m_before;
    ReportTemplate m_after;
    ReportSelection m_selectionBefore;
    ReportSelection m_selectionAfter;
    bool m_done = false;
};

const QString ReportDesigner::ObjectsMimeType = QStringLiteral("application/x-qmreport-objects");

// m_committed starts as a copy of the template as it was handed in, so the first edit's step can
// undo back to it.
ReportDesigner::ReportDesigner(ReportTemplate &report, const ReportData &data, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_data(data)
    , m_canvas(new ReportDesignCanvas(report, this))
    , m_properties(new ReportPropertyPanel(report, data, this))
    , m_undo(new QUndoStack(this))
    , m_committed(report)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1200, 800);
    m_undo->setUndoLimit(500);

    buildActions();
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({LoadAction1, SaveAction1});
    ToolBar1->addSeparator();
    ToolBar1->addActions({UndoAction1, RedoAction1});
    ToolBar1->addSeparator();
    ToolBar1->addActions({PreviewAction1, PageSetupAction1});
    ToolBar1->addSeparator();
    auto *bandMenu = new QMenu(QStringLiteral("区(&B)"), this);
    bandMenu->setObjectName(QStringLiteral("BandMenu1"));
    // Each band type gets its own entry, named after the type's key so it can be looked up by
    // name.
    for (BandType type : BandOrder) {
        QAction *a = bandMenu->addAction(ReportTemplate::bandTypeCaption(type));
        a->setObjectName(QStringLiteral("AddBand_") + ReportTemplate::bandTypeKey(type));
        connect(a, &QAction::triggered, this, [this, type] { AddBand(static_cast<int>(type)); });
    }
    AddBandBtn1 = new QToolButton(ToolBar1);
    AddBandBtn1->setObjectName(QStringLiteral("AddBandBtn1"));
    AddBandBtn1->setText(QStringLiteral("添加区"));
    AddBandBtn1->setMenu(bandMenu);
    AddBandBtn1->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(AddBandBtn1);
    ToolBar1->addActions({AddTextAction1, AddImageAction1, AddLineAction1, AddRectAction1,
        AddBarcodeAction1, DeleteAction1});
    ToolBar1->addSeparator();
    auto *alignMenu = new QMenu(this);
    alignMenu->setObjectName(QStringLiteral("AlignMenu2"));
    alignMenu->addActions({AlignLeftAction1, AlignHCenterAction1, AlignRightAction1});
    alignMenu->addSeparator();
    alignMenu->addActions({AlignTopAction1, AlignVCenterAction1, AlignBottomAction1});
    alignMenu->addSeparator();
    alignMenu->addActions({SameWidthAction1, SameHeightAction1});
    auto *alignButton = new QToolButton(ToolBar1);
    alignButton->setObjectName(QStringLiteral("AlignBtn1"));
    alignButton->setText(QStringLiteral("对齐"));
    alignButton->setMenu(alignMenu);
    alignButton->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(alignButton);
    ToolBar1->addSeparator();
    ZoomBox1 = new QComboBox(ToolBar1);
    ZoomBox1->setObjectName(QStringLiteral("ZoomBox1"));
    for (int percent : {50, 75, 100, 150, 200})
        ZoomBox1->addItem(QStringLiteral("%1%").arg(percent), percent);
    ZoomBox1->setCurrentIndex(2);
    ToolBar1->addWidget(ZoomBox1);
    ToolBar1->addSeparator();
    ToolBar1->addActions({HelpAction1, CloseAction1});
    buildMenus();
    // This has to run after buildMenus(), which creates the menu under that name. It puts the band
    // submenu before the Text entry of the Insert menu.
    MenuBar1->findChild<QMenu *>(QStringLiteral("InsertMenu1"))
        ->insertMenu(AddTextAction1, bandMenu);

    CanvasScroll1 = new QScrollArea(this);
    CanvasScroll1->setObjectName(QStringLiteral("CanvasScroll1"));
    CanvasScroll1->setWidget(m_canvas);
    CanvasScroll1->setBackgroundRole(QPalette::Dark);
    // The editing keys act on the canvas's objects only while it has the
    // focus; in a text box they edit the text.
    for (QAction *a : {CutAction1, CopyAction1, PasteAction1, DuplicateAction1, DeleteAction1,
             SelectAllAction1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        CanvasScroll1->addAction(a);
    }

    FieldTree1 = new PaletteTree(this);
    FieldTree1->setObjectName(QStringLiteral("FieldTree1"));
    FieldTree1->setHeaderLabels({QStringLiteral("字段和变量"), QStringLiteral("说明")});
    FieldTree1->setDragEnabled(true);
    FieldTree1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto *propertyScroll = new QScrollArea(this);
    propertyScroll->setObjectName(QStringLiteral("PropertyScroll1"));
    propertyScroll->setWidget(m_properties);
    propertyScroll->setWidgetResizable(true);
    propertyScroll->setFrameShape(QFrame::NoFrame);
    auto *side = new QSplitter(Qt::Vertical, this);
    side->addWidget(FieldTree1);
    side->addWidget(propertyScroll);
    side->setSizes({320, 480});
    auto *main = new QSplitter(Qt::Horizontal, this);
    main->addWidget(CanvasScroll1);
    main->addWidget(side);
    main->setStretchFactor(0, 3);
    main->setStretchFactor(1, 1);
    main->setSizes({880, 320});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MenuBar1);
    layout->addWidget(ToolBar1);
    layout->addWidget(main, 1);

    connect(ZoomBox1, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // At 100% the scale is 96 pixels per inch over 25.4 mm, about 3.78 pixels per millimetre,
        // the same as the canvas's default. At 150% it is about 5.67. Index 2 chosen above is the
        // 100% entry, so the box and the canvas agree from the start.
        m_canvas->SetScale(96.0 / 25.4 * ZoomBox1->itemData(index).toInt() / 100.0);
    });
    connect(FieldTree1, &QTreeWidget::itemDoubleClicked, this, &ReportDesigner::InsertPaletteItem);
    connect(m_canvas, &ReportDesignCanvas::selectionChanged, this, [this] {
        m_properties->ShowFor(m_canvas->SelectedBand(), m_canvas->SelectedObject());
        // Selection changes made during restore() neither end the merge run nor become the state
        // that undo returns to.
        if (!m_restoring) {
            ++m_mergeSession;
            // The selection is recorded only while no change is waiting to be committed. That way
            // a step's "before" selection is the one the user had just before editing, not one
            // picked up in the middle of the change.
            if (m_report == m_committed)
                m_committedSelection = m_canvas->Selection();
        }
        updateActions();
    });
    connect(m_canvas, &ReportDesignCanvas::changed, this,
        [this](const QString &what, const QString &key) {
            m_properties->ShowFor(m_canvas->SelectedBand(), m_canvas->SelectedObject());
            commit(what, key);
        });
    connect(m_canvas, &ReportDesignCanvas::editRequested, m_properties,
        &ReportPropertyPanel::FocusText);
    // Panel edits can change band heights and object geometry, so the canvas lays out again before
    // the change is committed.
    connect(m_properties, &ReportPropertyPanel::changed, this,
        [this](const QString &what, const QString &key) {
            m_canvas->Relayout();
            commit(what, key);
        });
    connect(m_undo, &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
    // After an undo or redo, the next edit must not merge into the step now on top.
    connect(m_undo, &QUndoStack::indexChanged, this, [this] { ++m_mergeSession; });

    fillPalette();
    refresh();
    updateTitle();
    updateActions();
}

ReportDesigner::~ReportDesigner()
{
    // The steps call back into the designer; they go before it does.
    m_undo->disconnect(this);
    // disconnect comes first, so clearing the stack sends no signals to slots of a designer that
    // is being destroyed.
    m_undo->clear();
}

void ReportDesigner::buildActions()
{
    // Creates an action owned by the dialog, with an object name for lookup and optional
    // shortcuts.
    auto action
        = [this](const char *name, const QString &caption, const QList<QKeySequence> &keys = {}) {
              QAction *a = new QAction(caption, this);
              a->setObjectName(QLatin1String(name));
              a->setShortcuts(keys);
              return a;
          };
    NewAction1 = action("NewAction1", QStringLiteral("新建"));
    NewAction1->setEnabled(false);
    NewAction1->setToolTip(QStringLiteral("新报表请在报表列表中用\"新建\"或\"复制\"添加"));
    LoadAction1 = action("LoadAction1", QStringLiteral("打开..."), {QKeySequence::Open});
    SaveAction1 = action("SaveAction1", QStringLiteral("保存"), {QKeySequence::Save});
    SaveAsAction1 = action("SaveAsAction1", QStringLiteral("另存为..."));
    PreviewAction1 = action("PreviewAction1", QStringLiteral("预览"), {QKeySequence(Qt::Key_F5)});
    PageSetupAction1 = action("PageSetupAction1", QStringLiteral("页面设置..."));
    PageSetupAction1->setToolTip(QStringLiteral("纸张、方向、页边距和基本字体"));
    CloseAction1 = action("CloseAction1", QStringLiteral("关闭"));

    UndoAction1 = action("UndoAction1", QStringLiteral("撤销"), {QKeySequence::Undo});
    RedoAction1 = action("RedoAction1", QStringLiteral("重做"),
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    CutAction1 = action("CutAction1", QStringLiteral("剪切"), {QKeySequence::Cut});
    CopyAction1 = action("CopyAction1", QStringLiteral("复制"), {QKeySequence::Copy});
    PasteAction1 = action("PasteAction1", QStringLiteral("粘贴"), {QKeySequence::Paste});
    DuplicateAction1 = action(
        "DuplicateAction1", QStringLiteral("再制一份"), {QKeySequence(Qt::CTRL | Qt::Key_D)});
    DeleteAction1 = action("DeleteAction1", QStringLiteral("删除"), {QKeySequence::Delete});
    SelectAllAction1
        = action("SelectAllAction1", QStringLiteral("全选"), {QKeySequence::SelectAll});
    SelectAllAction1->setToolTip(QStringLiteral("选中所选区中的全部对象(没有选中区时为整个报表)"));

    AddTextAction1 = action("AddTextAction1", QStringLiteral("文本"));
    AddImageAction1 = action("AddImageAction1", QStringLiteral("图片"));
    AddLineAction1 = action("AddLineAction1", QStringLiteral("直线"));
    AddRectAction1 = action("AddRectAction1", QStringLiteral("矩形"));
    AddBarcodeAction1 = action("AddBarcodeAction1", QStringLiteral("条码"));
    AddBarcodeAction1->setToolTip(QStringLiteral("条形码或二维码, 内容可以是字段, 如 [d0.Code]"));

    AlignLeftAction1 = action("AlignLeftAction1", QStringLiteral("左对齐"));
    AlignRightAction1 = action("AlignRightAction1", QStringLiteral("右对齐"));
    AlignTopAction1 = action("AlignTopAction1", QStringLiteral("顶端对齐"));
    AlignBottomAction1 = action("AlignBottomAction1", QStringLiteral("底端对齐"));
    AlignHCenterAction1 = action("AlignHCenterAction1", QStringLiteral("水平居中对齐"));
    AlignVCenterAction1 = action("AlignVCenterAction1", QStringLiteral("垂直居中对齐"));
    SameWidthAction1 = action("SameWidthAction1", QStringLiteral("同样宽度"));
    SameHeightAction1 = action("SameHeightAction1", QStringLiteral("同样高度"));
    for (QAction *a : {AlignLeftAction1, AlignRightAction1, AlignTopAction1, AlignBottomAction1,
             AlignHCenterAction1, AlignVCenterAction1, SameWidthAction1, SameHeightAction1})
        a->setToolTip(a->text() + QStringLiteral(": 以第一个选中的对象为准"));
    FormatAction1 = action("FormatAction1", QStringLiteral("数据格式..."));
    HelpAction1 = action("HelpAction1", QStringLiteral("帮助"), {QKeySequence::HelpContents});

    connect(LoadAction1, &QAction::triggered, this, [this] {
        // A template loaded into place goes onto the undo stack like any other change. The
        // selection is reset to the page first, so it points at nothing in the replaced bands.
        if (OnLoad && OnLoad()) {
            m_canvas->Select(-1, -1);
            refresh();
            commit(QStringLiteral("打开模板文件"));
        }
    });
    connect(SaveAction1, &QAction::triggered, this, [this] {
        // Only a successful save marks the stack clean. The session still rises either way, so the
        // first edit after a save starts a new step.
        if (OnSave && OnSave(false))
            m_undo->setClean();
        ++m_mergeSession;
    });
    connect(SaveAsAction1, &QAction::triggered, this, [this] {
        if (OnSave)
            OnSave(true);
    });
    connect(PreviewAction1, &QAction::triggered, this, [this] {
        ReportPreview preview(m_report, m_data, this);
        RunModal(preview);
    });
    connect(PageSetupAction1, &QAction::triggered, this, [this] {
        // With nothing selected, the property panel shows the page.
        m_canvas->Select(-1, -1);
        m_properties->FocusPage();
    });
    connect(CloseAction1, &QAction::triggered, this, &QDialog::reject);
    connect(UndoAction1, &QAction::triggered, m_undo, &QUndoStack::undo);
    connect(RedoAction1, &QAction::triggered, m_undo, &QUndoStack::redo);
    connect(m_undo, &QUndoStack::canUndoChanged, UndoAction1, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, RedoAction1, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::undoTextChanged, this, [this](const QString &text) {
        UndoAction1->setToolTip(
            text.isEmpty() ? QStringLiteral("撤销") : QStringLiteral("撤销: %1").arg(text));
    });
    connect(m_undo, &QUndoStack::redoTextChanged, this, [this](const QString &text) {
        RedoAction1->setToolTip(
            text.isEmpty() ? QStringLiteral("重做") : QStringLiteral("重做: %1").arg(text));
    });
    connect(CutAction1, &QAction::triggered, this, &ReportDesigner::CutSelection);
    connect(CopyAction1, &QAction::triggered, this, &ReportDesigner::CopySelection);
    connect(PasteAction1, &QAction::triggered, this, &ReportDesigner::Paste);
    connect(
        DuplicateAction1, &QAction::triggered, m_canvas, &ReportDesignCanvas::DuplicateSelection);
    connect(DeleteAction1, &QAction::triggered, m_canvas, &ReportDesignCanvas::DeleteSelection);
    connect(SelectAllAction1, &QAction::triggered, m_canvas, &ReportDesignCanvas::SelectAll);
    connect(AddTextAction1, &QAction::triggered, this,
        [this] { addObject(static_cast<int>(ObjectType::Text)); });
    connect(AddImageAction1, &QAction::triggered, this,
        [this] { addObject(static_cast<int>(ObjectType::Image)); });
    connect(AddLineAction1, &QAction::triggered, this,
        [this] { addObject(static_cast<int>(ObjectType::Line)); });
    connect(AddRectAction1, &QAction::triggered, this,
        [this] { addObject(static_cast<int>(ObjectType::Rect)); });
    connect(AddBarcodeAction1, &QAction::triggered, this,
        [this] { addObject(static_cast<int>(ObjectType::Barcode)); });
    const struct
    {
        QAction *action;
        ReportDesignCanvas::Align how;
    } aligns[] = {{AlignLeftAction1, ReportDesignCanvas::Align::Left},
        {AlignRightAction1, ReportDesignCanvas::Align::Right},
        {AlignTopAction1, ReportDesignCanvas::Align::Top},
        {AlignBottomAction1, ReportDesignCanvas::Align::Bottom},
        {AlignHCenterAction1, ReportDesignCanvas::Align::HCenter},
        {AlignVCenterAction1, ReportDesignCanvas::Align::VCenter}};
    for (const auto &a : aligns)
        connect(a.action, &QAction::triggered, m_canvas,
            [this, how = a.how] { m_canvas->AlignSelection(how); });
    connect(SameWidthAction1, &QAction::triggered, m_canvas,
        [this] { m_canvas->SameSize(true, false); });
    connect(SameHeightAction1, &QAction::triggered, m_canvas,
        [this] { m_canvas->SameSize(false, true); });
    connect(FormatAction1, &QAction::triggered, m_properties, &ReportPropertyPanel::ChooseFormat);
    connect(HelpAction1, &QAction::triggered, this,
        [] { ShowHelpTopic(QStringLiteral("ReportDesigner")); });
    // The stack's canUndoChanged and canRedoChanged only fire on a change, so the actions start
    // disabled to match an empty stack.
    UndoAction1->setEnabled(false);
    RedoAction1->setEnabled(false);
}

void ReportDesigner::buildMenus()
{
    MenuBar1 = new QMenuBar(this);
    MenuBar1->setObjectName(QStringLiteral("MenuBar1"));
    auto menu = [this](const char *name, const QString &caption) {
        QMenu *m = MenuBar1->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    QMenu *file = menu("FileMenu1", QStringLiteral("文件(&F)"));
    file->addActions({NewAction1, LoadAction1, SaveAction1, SaveAsAction1});
    file->addSeparator();
    file->addActions({PreviewAction1, PageSetupAction1});
    file->addSeparator();
    file->addAction(CloseAction1);
    QMenu *edit = menu("EditMenu1", QStringLiteral("编辑(&E)"));
    edit->addActions({UndoAction1, RedoAction1});
    edit->addSeparator();
    edit->addActions({CutAction1, CopyAction1, PasteAction1, DuplicateAction1, DeleteAction1});
    edit->addSeparator();
    edit->addAction(SelectAllAction1);
    QMenu *insert = menu("InsertMenu1", QStringLiteral("插入(&I)"));
    insert->addActions(
        {AddTextAction1, AddImageAction1, AddLineAction1, AddRectAction1, AddBarcodeAction1});
    QMenu *format = menu("FormatMenu1", QStringLiteral("格式(&O)"));
    QMenu *align = format->addMenu(QStringLiteral("对齐(&A)"));
    align->setObjectName(QStringLiteral("AlignMenu1"));
    align->addActions({AlignLeftAction1, AlignHCenterAction1, AlignRightAction1});
    align->addSeparator();
    align->addActions({AlignTopAction1, AlignVCenterAction1, AlignBottomAction1});
    format->addActions({SameWidthAction1, SameHeightAction1});
    format->addSeparator();
    format->addAction(FormatAction1);
    format->addSeparator();
    format->addAction(PageSetupAction1);
    QMenu *help = menu("HelpMenu1", QStringLiteral("帮助(&H)"));
    help->addAction(HelpAction1);
}

void ReportDesigner::fillPalette()
{
    FieldTree1->clear();
    // Each field entry inserts "[set.field]", so set d0 and field Code give "[d0.Code]". The
    // display label appears in the second column and is also stored for the column caption.
    for (int s = 0; s < m_data.dataSetCount(); ++s) {
        const QString name = m_data.dataSetName(s);
        auto *setItem = new QTreeWidgetItem(FieldTree1, {name});
        setItem->setData(0, RoleSet, name);
        const TDataSet *set = m_data.dataSetAt(s);
        for (int f = 0; f < set->FieldCount(); ++f) {
            const TField *field = set->Fields(f);
            auto *item = new QTreeWidgetItem(setItem, {field->FieldName(), field->DisplayLabel()});
            const QString reference = name + QLatin1Char('.') + field->FieldName();
            item->setData(0, RoleText, QLatin1Char('[') + reference + QLatin1Char(']'));
            item->setData(0, RoleSet, name);
            item->setData(0, RoleLabel, field->DisplayLabel());
        }
    }
    auto *variables = new QTreeWidgetItem(FieldTree1, {QStringLiteral("变量")});
    for (const QString &name : m_data.variableNames()) {
        QString value;
        // The variable's current value is shown beside it for reference; only "[name]" is
        // inserted.
        m_data.variable(name, &value);
        auto *item = new QTreeWidgetItem(variables, {name, value});
        item->setData(0, RoleText, QLatin1Char('[') + name + QLatin1Char(']'));
    }
    auto *system = new QTreeWidgetItem(FieldTree1, {QStringLiteral("系统")});
    const struct
    {
        const char *text;
        const char *note;
    } systemItems[]
        = {{"[Page]", "页码"}, {"[TotalPages]", "总页数"}, {"第[Page]页 共[TotalPages]页", "页码"},
            {"[Date]", "日期"}, {"[Time]", "时间"}, {"[Line]", "序号"}};
    for (const auto &s : systemItems) {
        auto *item
            = new QTreeWidgetItem(system, {QString::fromUtf8(s.text), QString::fromUtf8(s.note)});
        // System entries are inserted as they are written, and a single entry may hold several
        // expressions.
        item->setData(0, RoleText, QString::fromUtf8(s.text));
    }
    FieldTree1->expandAll();
}

void ReportDesigner::refresh()
{
    m_canvas->Relayout();
    m_properties->ShowFor(m_canvas->SelectedBand(), m_canvas->SelectedObject());
    updateTitle();
}

bool ReportDesigner::Modified() const
{
    // Any step since the last setClean, or any undo back past it, counts as a modification.
    return !m_undo->isClean();
}

void ReportDesigner::updateTitle()
{
    setWindowTitle(QStringLiteral("报表设计 - %1%2")
                       .arg(m_report.name, Modified() ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::updateActions()
{
    const int selected = static_cast<int>(m_canvas->Selection().objects.size());
    for (QAction *a : {CutAction1, CopyAction1, DuplicateAction1})
        a->setEnabled(selected > 0);
    // Objects are only ever selected inside a band, so a band selected covers both object and band
    // deletion.
    DeleteAction1->setEnabled(m_canvas->SelectedBand() >= 0);
    for (QAction *a : {AlignLeftAction1, AlignRightAction1, AlignTopAction1, AlignBottomAction1,
             AlignHCenterAction1, AlignVCenterAction1, SameWidthAction1, SameHeightAction1})
        a->setEnabled(selected > 1);
    const ReportObject *current = m_canvas->CurrentObject();
    // Data formats apply only to text objects, and they follow the primary object.
    FormatAction1->setEnabled(current && current->type == ObjectType::Text);
}

void ReportDesigner::commit(const QString &what, const QString &mergeKey)
{
    // Changes that leave the template as committed produce no step. This also covers restore()
    // itself, which emits changes along the way.
    if (m_restoring || m_report == m_committed)
        return;
    // The session number makes keys unique per run. For example, key "move" in session 7 becomes
    // "move#7", and after a selection change the next "move" becomes "move#8", so it does not
    // merge.
    const QString key = mergeKey.isEmpty()
        ? QString()
        : QStringLiteral("%1#%2").arg(mergeKey).arg(m_mergeSession);
    // Copies are taken before m_committed is overwritten, because the step needs the old state.
    const ReportTemplate before = m_committed;
    const ReportSelection selectionBefore = m_committedSelection;
    m_committed = m_report;
    m_committedSelection = m_canvas->Selection();
    // Pushing moves the index, which would end the run the step may join.
    const int session = m_mergeSession;
    m_undo->push(new ReportDesignStep(this, what, key, before, selectionBefore));
    // The indexChanged handler raises the session during push. Putting it back keeps the next
    // change of the same gesture under the same key.
    m_mergeSession = session;
    updateTitle();
    updateActions();
}

void ReportDesigner::restore(const ReportTemplate &report, const ReportSelection &selection)
{
    // m_report is the template that the canvas and the panel also work on, so assigning to it
    // updates their content. m_restoring silences commit() and session changes while they catch
    // up.
    m_restoring = true;
    m_report = report;
    m_committed = report;
    m_canvas->Relayout();
    // The layout goes first, so the selection is checked against the restored bands. SetSelection
    // leaves out refs that no longer exist, which is why the committed selection is read back from
    // the canvas afterwards.
    m_canvas->SetSelection(selection);
    m_committedSelection = m_canvas->Selection();
    m_properties->ShowFor(m_canvas->SelectedBand(), m_canvas->SelectedObject());
    m_restoring = false;
    updateTitle();
    updateActions();
}

bool ReportDesigner::CopySelection()
{
    const QVector<ReportObject> objects = m_canvas->SelectedObjectsData();
    if (objects.isEmpty())
        return false;
    // Objects go to the clipboard twice: as JSON under the designer's own format for pasting, and
    // as plain text with the non-empty texts one per line for other programs.
    auto *mime = new QMimeData;
    mime->setData(ObjectsMimeType, ReportTemplate::objectsToJson(objects));
    QStringList texts;
    for (const ReportObject &o : objects)
        if (!o.text.isEmpty())
            texts << o.text;
    mime->setText(texts.join(QLatin1Char('\n')));
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

void ReportDesigner::CutSelection()
{
    // Nothing is deleted unless something was copied.
    if (CopySelection())
        m_canvas->DeleteSelection();
}

bool ReportDesigner::Paste()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // Only the designer's own format is pasted; plain text on the clipboard is ignored here.
    if (!mime || !mime->hasFormat(ObjectsMimeType))
        return false;
    QVector<ReportObject> objects;
    QString error;
    if (!ReportTemplate::objectsFromJson(mime->data(ObjectsMimeType), &objects, &error)) {
        ShowInfo(error);
        return false;
    }
    // An empty template first gets a master band, which commits as a step of its own before the
    // paste does.
    if (m_report.bands.isEmpty())
        AddBand(static_cast<int>(BandType::Master));
    return m_canvas->PasteObjects(objects);
}

int ReportDesigner::AddBand(int type)
{
    ReportBand band;
    band.type = static_cast<BandType>(type);
    // Heights are in millimetres like the rest of the template: 20 for a report title and 8 for
    // any other band.
    band.height = band.type == BandType::ReportTitle ? 20 : 8;
    const int selected = m_canvas->SelectedBand();
    // Master bands take the first data set. Detail bands and their headers and footers take the
    // second, or the first when only one exists, and none when there are no data sets.
    if (band.type == BandType::Master || band.type == BandType::Detail
        || band.type == BandType::DetailHeader || band.type == BandType::DetailFooter)
        band.dataSet = m_data.dataSetCount() > 0 ? m_data.dataSetName(
                           band.type == BandType::Master ? 0 : qMin(1, m_data.dataSetCount() - 1))
                                                 : QString();
    // A detail header or footer added while a detail band is selected belongs to that band's data
    // set, and a group footer added while a group header is selected takes its condition.
    if ((band.type == BandType::DetailHeader || band.type == BandType::DetailFooter)
        && selected >= 0 && m_report.bands[selected].type == BandType::Detail)
        band.dataSet = m_report.bands[selected].dataSet;
    if (band.type == BandType::GroupFooter && selected >= 0
        && m_report.bands[selected].type == BandType::GroupHeader)
        band.condition = m_report.bands[selected].condition;
    int at = 0;
    // The band goes after every band whose type prints at or before its own. For example, with
    // [PageHeader, Master, PageFooter] a new Detail stops at PageFooter, so it lands at index 2,
    // after other bands of its own type.
    while (at < m_report.bands.size() && orderOf(m_report.bands[at].type) <= orderOf(band.type))
        ++at;
    m_report.bands.insert(at, band);
    m_canvas->Relayout();
    // The selection comes before the commit, so the step's "after" state has the new band selected
    // and undo returns to the earlier selection.
    m_canvas->Select(at, -1);
    commit(QStringLiteral("添加区"));
    return at;
}

void ReportDesigner::addObject(int type)
{
    // Like Paste, an empty template first gets a master band, in its own undo step.
    if (m_report.bands.isEmpty())
        AddBand(static_cast<int>(BandType::Master));
    ReportObject o;
    o.type = static_cast<ObjectType>(type);
    switch (o.type) {
    case ObjectType::Text:
        o.text = QStringLiteral("文本");
        break;
    case ObjectType::Image:
        o.w = 25;
        o.h = 30;
        break;
    case ObjectType::Line:
        o.w = 40;
        o.h = 0;
        break;
    case ObjectType::Rect:
        o.w = 40;
        o.h = 10;
        break;
    case ObjectType::Barcode:
        o.w = 50;
        o.h = 15;
        o.font.size = 8;
        break;
    }
    m_canvas->AddObject(o);
    // With the focus on the canvas, arrow keys and Delete act on the new object right away.
    m_canvas->setFocus();
}

void ReportDesigner::InsertPaletteItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Group rows carry no insert text and do nothing.
    const QString text = item->data(0, RoleText).toString();
    if (text.isEmpty())
        return;
    // A barcode selected takes the entry as what it encodes.
    if (ReportObject *selected = m_canvas->CurrentObject();
        selected && selected->type == ObjectType::Barcode) {
        // The barcode is changed in place, so the panel and canvas are refreshed by hand before
        // commit() records it.
        selected->text = text;
        m_properties->ShowFor(m_canvas->SelectedBand(), m_canvas->SelectedObject());
        m_canvas->update();
        commit(QStringLiteral("条码内容"));
        return;
    }
    if (m_report.bands.isEmpty())
        AddBand(static_cast<int>(BandType::Master));
    const int band = m_canvas->SelectedBand() >= 0 ? m_canvas->SelectedBand() : 0;
    ReportBand &target = m_report.bands[band];
    // The new text goes right of the band's rightmost object, but no further than leaves its 25 mm
    // inside the printable width. For example, with objects ending at 170 and a printable width of
    // 190, x = min(170, 165) = 165.
    double x = 0;
    for (const ReportObject &o : target.objects)
        x = qMax(x, o.x + o.w);
    ReportObject o;
    o.text = text;
    o.x = qMin(x, qMax(0.0, m_report.page.printableWidth() - 25));
    o.w = 25;
    // Height is 3 to 6 mm, following the band height, so it fits any band at least 3 mm high.
    o.h = qMax(3.0, qMin(6.0, target.height));

    // A field put into a list band gets its caption in the header above, at
    // the same place, so a table column is one double-click.
    const QString label = item->data(0, RoleLabel).toString();
    // ReportTitle stands for "no header" here: only master and detail bands get captions.
    const BandType headerType = target.type == BandType::Master ? BandType::ColumnHeader
        : target.type == BandType::Detail                       ? BandType::DetailHeader
                                                                : BandType::ReportTitle;
    // Only field entries carry a label, so variables and system entries never add captions, and
    // neither do fields with an empty display label.
    if (!label.isEmpty() && headerType != BandType::ReportTitle) {
        // Only the first matching header receives the caption. A detail header must also share the
        // target's data set, compared without case.
        for (ReportBand &header : m_report.bands) {
            if (header.type != headerType
                || (headerType == BandType::DetailHeader
                    && header.dataSet.compare(target.dataSet, Qt::CaseInsensitive) != 0))
                continue;
            // The caption sits at the field's x and width, bold and centred, sized to the header's
            // height.
            ReportObject caption = o;
            caption.text = label;
            caption.font.bold = true;
            caption.align = HAlign::Center;
            caption.h = qMax(3.0, qMin(6.0, header.height));
            header.objects.append(caption);
            break;
        }
    }
    // Selecting the band makes AddObject put the text there. commit() compares the whole template,
    // so the caption added directly above is recorded in the same step as the text.
    m_canvas->Select(band, -1);
    m_canvas->AddObject(o);
}

bool ReportDesigner::ConfirmClose()
{
    if (!Modified())
        return true;
    // Yes closes only if saving succeeds; No closes and drops the changes; Cancel, or dismissing
    // the prompt, keeps the designer open.
    const MessageButton answer
        = prompter().message(MessageKind::Confirmation, messageCaption(MessageKind::Confirmation),
            QStringLiteral("报表模板已修改, 是否保存到报表列表?"),
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel);
    if (answer == MessageButton::Cancel)
        return false;
    if (answer == MessageButton::Yes)
        return OnSave && OnSave(false);
    return true;
}

void ReportDesigner::keyPressEvent(QKeyEvent *event)
{
    // F1 reaches here when the window is not active and its shortcut sleeps.
    if (TFormHelper::IsHelpKey(event)) {
        event->accept();
        HelpAction1->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReportDesigner::done(int result)
{
    if (!ConfirmClose())
        return;
    // accept and reject both end here, so every way of closing passes through ConfirmClose.
    QDialog::done(result);
}
