/*
 * Implements the department window: a stack of two panels, a tree with read-only details and an
 * edit form. FillTree reloads TheDepartments and builds DeptNode items, each holding a copy of its
 * record with its father's code and path. The add and edit commands open the form with a prefilled
 * record and remember Insert or Update. OkBtn1Click writes through TheDepartments and then patches
 * the tree in place rather than refilling it. Picking (Button1, Button6, or a double click on a
 * leaf) hands a record to the handler, and a nonzero result closes the window with that value.
 */
#include "DeptPick.h"

#include "Buttons.h"
#include "ColumnInfo.h"
#include "ColumnLimit.h"
#include "Error.h"
#include "Operator.h"
#include "Pub.h"
#include "Utils.h"
#include "qmCtrls.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The right that checkDepartmentRight asks the operator for before departments are added, changed,
// deleted or opened for editing.
constexpr int DepartmentRight = 11;

// A tree node with its own copy of its department.
class DeptNode : public QTreeWidgetItem
{
public:
    // A distinct item type lets asNode tell department nodes apart from any other tree item.
    static constexpr int NodeType = QTreeWidgetItem::UserType + 31;

    explicit DeptNode(const RDepartment &record)
        : QTreeWidgetItem(NodeType)
        , Record(record)
    {
        // Column 0 shows only the name; the code and the other fields live in Record.
        setText(0, record.Name);
    }

    RDepartment Record;
};

// Gives null for a null item or a non-department item. This lets callers pass node->parent() of a
// top-level node, and NodeRecord then yields an empty record.
DeptNode *asNode(QTreeWidgetItem *item)
{
    return item && item->type() == DeptNode::NodeType ? static_cast<DeptNode *>(item) : nullptr;
}

const DeptNode *asNode(const QTreeWidgetItem *item)
{
    return item && item->type() == DeptNode::NodeType ? static_cast<const DeptNode *>(item)
                                                      : nullptr;
}

// An edit box; one given a column of table department takes at most what it
// holds.
TqmEdit *makeEdit(QWidget *parent, const QString &name, bool readOnly, const char *column = nullptr)
{
    auto *edit = new TqmEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    // Only the edit-form boxes pass a column; the read-only detail boxes are unlimited.
    if (column)
        LimitToColumn(edit, QStringLiteral("department"), QLatin1String(column));
    return edit;
}

TqmMemo *makeMemo(QWidget *parent, const QString &name, bool readOnly)
{
    auto *memo = new TqmMemo(parent);
    memo->setObjectName(name);
    memo->setReadOnly(readOnly);
    memo->setMaximumHeight(80);
    return memo;
}

void checkDepartmentRight()
{
    TheOperator->CheckRight(DepartmentRight, true);
}

} // namespace

TDeptPickFrm::TDeptPickFrm(TDeptPickHandler handler, QWidget *parent)
    : TaDlgBase(parent, TFormPosition::OwnerCenter)
    , m_handler(std::move(handler))
{
    setObjectName(QStringLiteral("DeptPickFrm"));
    setWindowTitle(QStringLiteral("部门机构"));
    resize(620, 440);

    // Page order is pnlView1 then pnlEdit1; Editing tests which of the two is current.
    m_panels = new QStackedWidget(ClientArea());
    m_panels->setObjectName(QStringLiteral("Panels1"));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panels);

    buildView();
    buildEdit();
    m_panels->addWidget(pnlView1);
    m_panels->addWidget(pnlEdit1);
    m_panels->setCurrentWidget(pnlView1);

    Button1 = NamedButton(this, QStringLiteral("Button1"), QStringLiteral("选定"));
    Button6 = NamedButton(this, QStringLiteral("Button6"), QStringLiteral("不选"));
    Button2 = NamedButton(this, QStringLiteral("Button2"), QStringLiteral("关闭"));
    // Button1, Button6 and Button2 go just before the help button, in that order, since each takes
    // the next index after it.
    const int help = ButtonRow()->indexOf(HelpBtn1);
    ButtonRow()->insertWidget(help, Button1);
    ButtonRow()->insertWidget(help + 1, Button6);
    ButtonRow()->insertWidget(help + 2, Button2);
    // Without a handler (EditDepartments) the window only edits: the choose and "不选" buttons are
    // hidden, leaving close.
    Button1->setVisible(bool(m_handler));
    Button6->setVisible(bool(m_handler));

    // Wraps a member function into a slot that runs it inside RunUserAction; the user-triggered
    // handlers below are connected through it.
    auto action = [this](void (TDeptPickFrm::*handler)()) {
        return [this, handler] {
            RunUserAction([this, handler] { (this->*handler)(); });
        };
    };
    connect(AddSubAction1, &QAction::triggered, this, action(&TDeptPickFrm::AddSubClick));
    connect(AddAction1, &QAction::triggered, this, action(&TDeptPickFrm::AddClick));
    connect(EditAction1, &QAction::triggered, this, action(&TDeptPickFrm::EditClick));
    connect(DeleAction1, &QAction::triggered, this, action(&TDeptPickFrm::DeleClick));
    connect(Button4, &QPushButton::clicked, this, action(&TDeptPickFrm::EditClick));
    connect(Button5, &QPushButton::clicked, this, action(&TDeptPickFrm::DeleClick));
    connect(OkBtn1, &QPushButton::clicked, this, action(&TDeptPickFrm::OkBtn1Click));
    connect(CancelBtn1, &QPushButton::clicked, this, action(&TDeptPickFrm::CancelBtn1Click));
    connect(Button1, &QPushButton::clicked, this, action(&TDeptPickFrm::Button1Click));
    connect(Button6, &QPushButton::clicked, this, action(&TDeptPickFrm::Button6Click));
    // Closes through done rather than reject, so the editing check in reject does not apply to
    // this button.
    connect(Button2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this,
        action(&TDeptPickFrm::TreeView1Change));
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node, int) {
        RunUserAction([this, node] { TreeView1DblClick(node); });
    });
    // A right click first makes the node under the cursor current, so the menu's actions and texts
    // apply to it. On empty space the menu opens for the earlier selection.
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QTreeWidgetItem *node = TreeView1->itemAt(pos))
            TreeView1->setCurrentItem(node);
        PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(pos));
    });

    FillTree();
    // When the tree is empty no selection signal fires during FillTree. This call then disables
    // the node buttons and shows the empty details page.
    TreeView1Change();
}

TDeptPickFrm::~TDeptPickFrm() = default;

void TDeptPickFrm::reject()
{
    // Escape while editing gives up the edit, not the window.
    if (Editing()) {
        CancelBtn1Click();
        return;
    }
    TaDlgBase::reject();
}

void TDeptPickFrm::buildView()
{
    pnlView1 = new QWidget(m_panels);
    pnlView1->setObjectName(QStringLiteral("pnlView1"));

    TreeView1 = new QTreeWidget(pnlView1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A custom policy is required for customContextMenuRequested, which the constructor connects.
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->setIconSize(QSize(16, 16));
    TreeView1->setMinimumWidth(240);

    AddSubAction1 = new QAction(QStringLiteral("添加子项目"), this);
    AddSubAction1->setObjectName(QStringLiteral("AddSubAction1"));
    AddAction1 = new QAction(QStringLiteral("添加同级项目"), this);
    AddAction1->setObjectName(QStringLiteral("AddAction1"));
    EditAction1 = new QAction(QStringLiteral("修改"), this);
    EditAction1->setObjectName(QStringLiteral("EditAction1"));
    DeleAction1 = new QAction(QStringLiteral("删除"), this);
    DeleAction1->setObjectName(QStringLiteral("DeleAction1"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(AddSubAction1);
    PopupMenu1->addAction(AddAction1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(EditAction1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(DeleAction1);

    // Shares the two add actions with PopupMenu1, so their texts and enabled states follow the
    // selection in both menus.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(AddSubAction1);
    PopupMenu2->addAction(AddAction1);

    Button3 = NamedButton(pnlView1, QStringLiteral("Button3"), QStringLiteral("添加"));
    Button3->setMenu(PopupMenu2);
    Button4 = NamedButton(pnlView1, QStringLiteral("Button4"), QStringLiteral("修改"));
    Button5 = NamedButton(pnlView1, QStringLiteral("Button5"), QStringLiteral("删除"));

    m_details = new QStackedWidget(pnlView1);
    m_details->setObjectName(QStringLiteral("pnlDetails1"));
    // The empty page must be index 0 and the details page index 1; TreeView1Change switches
    // between them by index.
    auto *empty = new QWidget(m_details);
    empty->setObjectName(QStringLiteral("pnlEmpty1"));
    auto *details = new QWidget(m_details);
    details->setObjectName(QStringLiteral("pnlDetail1"));
    Edit1 = makeEdit(details, QStringLiteral("Edit1"), true);
    Edit2 = makeEdit(details, QStringLiteral("Edit2"), true);
    Edit3 = makeEdit(details, QStringLiteral("Edit3"), true);
    Edit4 = makeEdit(details, QStringLiteral("Edit4"), true);
    Edit5 = makeEdit(details, QStringLiteral("Edit5"), true);
    Edit6 = makeEdit(details, QStringLiteral("Edit6"), true);
    Memo1 = makeMemo(details, QStringLiteral("Memo1"), true);
    auto *form = new QFormLayout(details);
    form->addRow(QStringLiteral("编码"), Edit1);
    form->addRow(QStringLiteral("名称"), Edit2);
    form->addRow(QStringLiteral("联系人"), Edit3);
    form->addRow(QStringLiteral("电话"), Edit4);
    form->addRow(QStringLiteral("传真"), Edit5);
    form->addRow(QStringLiteral("地址"), Edit6);
    form->addRow(QStringLiteral("描述"), Memo1);
    m_details->addWidget(empty);
    m_details->addWidget(details);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addWidget(Button5);
    auto *right = new QVBoxLayout;
    right->addWidget(m_details, 1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(pnlView1);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(right, 1);
}

void TDeptPickFrm::buildEdit()
{
    pnlEdit1 = new QWidget(m_panels);
    pnlEdit1->setObjectName(QStringLiteral("pnlEdit1"));
    // Read-only, since the parent is fixed by the command that opened the form.
    edtParent1 = makeEdit(pnlEdit1, QStringLiteral("edtParent1"), true);
    edtName1 = makeEdit(pnlEdit1, QStringLiteral("edtName1"), false, "Name");
    edtManager1 = makeEdit(pnlEdit1, QStringLiteral("edtManager1"), false, "Manager");
    edtTel1 = makeEdit(pnlEdit1, QStringLiteral("edtTel1"), false, "Tel");
    edtFax1 = makeEdit(pnlEdit1, QStringLiteral("edtFax1"), false, "Fax");
    edtAddress1 = makeEdit(pnlEdit1, QStringLiteral("edtAddress1"), false, "Address");
    memDescribe1 = makeMemo(pnlEdit1, QStringLiteral("memDescribe1"), false);
    // The memo gets its Note limit here, while the edit boxes get theirs through makeEdit.
    LimitToColumn(memDescribe1, QStringLiteral("department"), QStringLiteral("Note"));
    OkBtn1 = NamedButton(pnlEdit1, QStringLiteral("OkBtn1"), QStringLiteral("确定"));
    CancelBtn1 = NamedButton(pnlEdit1, QStringLiteral("CancelBtn1"), QStringLiteral("取消"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("上级"), edtParent1);
    form->addRow(QStringLiteral("名称"), edtName1);
    form->addRow(QStringLiteral("联系人"), edtManager1);
    form->addRow(QStringLiteral("电话"), edtTel1);
    form->addRow(QStringLiteral("传真"), edtFax1);
    form->addRow(QStringLiteral("联系"), edtAddress1);
    form->addRow(QStringLiteral("描述"), memDescribe1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn1);
    buttons->addWidget(CancelBtn1);
    auto *layout = new QVBoxLayout(pnlEdit1);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
}

// ---------------------------------------------------------------- tree

void TDeptPickFrm::FillTree()
{
    TreeView1->clear();
    // Reloads the set before building, so the tree shows the stored rows rather than an earlier
    // state.
    CreateDepartments()->Load();

    QIcon icon;
    icon.addPixmap(style()->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16), QIcon::Selected);

    // Rows come parent first, so the node of row FatherIdx - 1 exists already.
    std::vector<DeptNode *> nodes;
    nodes.reserve(static_cast<size_t>(TheDepartments->Count()));
    for (const RDepartment &row : TheDepartments->Rows()) {
        RDepartment record = row;
        auto *node = new DeptNode(record);
        node->setIcon(0, icon);
        if (record.FatherIdx > 0) {
            // FatherIdx is 1-based over the rows in order: a FatherIdx of 3 is the third row,
            // whose node is nodes[2]. Zero or less puts the row at the top level.
            DeptNode *parent = nodes[static_cast<size_t>(record.FatherIdx - 1)];
            // The father fields are taken from the parent node, overwriting those copied from the
            // row.
            node->Record.FatherCode = parent->Record.Code;
            node->Record.FatherPath = parent->Record.Path;
            parent->addChild(node);
        } else {
            TreeView1->addTopLevelItem(node);
        }
        nodes.push_back(node);
    }
    // The first top-level node is selected and opened; an empty tree has no selection.
    if (QTreeWidgetItem *first = TreeView1->topLevelItem(0)) {
        TreeView1->setCurrentItem(first);
        first->setExpanded(true);
    }
}

QTreeWidgetItem *TDeptPickFrm::AddNode(const RDepartment &record)
{
    auto *node = new DeptNode(record);
    QIcon icon;
    icon.addPixmap(style()->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16), QIcon::Selected);
    node->setIcon(0, icon);

    // A FatherCode that is empty, or not found in the tree, puts the node at the top level.
    QTreeWidgetItem *parent = record.FatherCode.isEmpty() ? nullptr : NodeOf(record.FatherCode);
    const int count = parent ? parent->childCount() : TreeView1->topLevelItemCount();
    // Siblings stay in code order, whatever stands at the top by mistake.
    int at = count;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *sibling = parent ? parent->child(i) : TreeView1->topLevelItem(i);
        // Inserts before the first sibling whose code compares greater. For siblings 01 and 03 and
        // a new 02, at becomes 1. When no code is greater, the node goes last, and an equal code
        // goes after its match.
        if (QString::compare(NodeRecord(sibling).Code, record.Code) > 0) {
            at = i;
            break;
        }
    }
    if (parent) {
        parent->insertChild(at, node);
        parent->setExpanded(true);
    } else {
        TreeView1->insertTopLevelItem(at, node);
    }
    return node;
}

QTreeWidgetItem *TDeptPickFrm::NodeOf(const QString &code) const
{
    if (code.isEmpty())
        return nullptr;
    // A depth-first walk over all nodes, in which the first match wins. An empty code returns
    // before walking.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        if (NodeRecord(*it).Code == code)
            return *it;
    }
    return nullptr;
}

RDepartment TDeptPickFrm::NodeRecord(const QTreeWidgetItem *node)
{
    const DeptNode *n = asNode(node);
    // A copy of the record; an empty record for null or non-department items.
    return n ? n->Record : RDepartment();
}

void TDeptPickFrm::setNodeRecord(QTreeWidgetItem *node, const RDepartment &record)
{
    if (DeptNode *n = asNode(node)) {
        n->Record = record;
        n->setText(0, record.Name);
    }
}

QTreeWidgetItem *TDeptPickFrm::Selected() const
{
    const QList<QTreeWidgetItem *> selected = TreeView1->selectedItems();
    // The tree is single-selection, so there is at most one.
    return selected.isEmpty() ? nullptr : selected.first();
}

bool TDeptPickFrm::SelectCode(const QString &code)
{
    // An unknown or empty code returns false and leaves the current selection, normally the first
    // node from FillTree.
    QTreeWidgetItem *node = NodeOf(code);
    if (!node)
        return false;
    TreeView1->setCurrentItem(node);
    node->setSelected(true);
    TreeView1->scrollToItem(node);
    return true;
}

bool TDeptPickFrm::Editing() const
{
    return m_panels->currentWidget() == pnlEdit1;
}

// A rename changes the full name of every department below it, and the set
// has just been reloaded with the new names.
void TDeptPickFrm::refreshPaths()
{
    // The iterator visits a parent before its children, so the parent Path read below is already
    // refreshed. Nodes not found in the set keep their old Path, and top-level nodes get an empty
    // FatherPath.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        DeptNode *node = asNode(*it);
        if (!node)
            continue;
        RDepartment stored;
        if (TheDepartments->Find(node->Record.Code, &stored))
            node->Record.Path = stored.Path;
        const RDepartment parent = NodeRecord(node->parent());
        node->Record.FatherPath = parent.Path;
    }
}

// ---------------------------------------------------------------- view panel

void TDeptPickFrm::TreeView1Change()
{
    QTreeWidgetItem *node = Selected();
    const bool selected = node != nullptr;
    // AddAction1 stays enabled with nothing selected, since it can still add at the top level.
    AddSubAction1->setEnabled(selected);
    EditAction1->setEnabled(selected);
    DeleAction1->setEnabled(selected);
    Button4->setEnabled(selected);
    Button5->setEnabled(selected);
    Button1->setEnabled(selected);
    if (!selected) {
        AddSubAction1->setText(QStringLiteral("添加子项目"));
        AddAction1->setText(QStringLiteral("添加同级项目"));
        m_details->setCurrentIndex(0);
        return;
    }
    const RDepartment record = NodeRecord(node);
    AddSubAction1->setText(QStringLiteral("添加 \"%1\" 的子项...").arg(record.Name));
    AddAction1->setText(QStringLiteral("添加 \"%1\" 的同级项目...").arg(record.Name));
    Edit1->setText(record.Code);
    Edit2->setText(record.Name);
    Edit3->setText(record.Manager);
    Edit4->setText(record.Tel);
    Edit5->setText(record.Fax);
    Edit6->setText(record.Address);
    Memo1->setPlainText(record.Note);
    m_details->setCurrentIndex(1);
}

void TDeptPickFrm::AddClick()
{
    // The right is checked even with no selection. The new department becomes a sibling of the
    // selection, taking the selection's parent as its own; with no selection or a top-level
    // selection, the parent record is empty and the department goes to the top level.
    checkDepartmentRight();
    QTreeWidgetItem *node = Selected();
    const RDepartment parent = NodeRecord(node ? node->parent() : nullptr);
    RDepartment record;
    record.FatherCode = parent.Code;
    record.FatherPath = parent.Path;
    openEditor(record, Confirm::Insert);
}

void TDeptPickFrm::AddSubClick()
{
    QTreeWidgetItem *node = Selected();
    // Without a selection this returns before the right is checked.
    if (!node)
        return;
    checkDepartmentRight();
    const RDepartment parent = NodeRecord(node);
    RDepartment record;
    record.FatherCode = parent.Code;
    record.FatherPath = parent.Path;
    openEditor(record, Confirm::Insert);
}

void TDeptPickFrm::EditClick()
{
    QTreeWidgetItem *node = Selected();
    if (!node)
        return;
    checkDepartmentRight();
    RDepartment record = NodeRecord(node);
    // Fills the father fields from the tree parent; a top-level node keeps whatever father fields
    // its record already carries.
    if (node->parent()) {
        const RDepartment parent = NodeRecord(node->parent());
        record.FatherCode = parent.Code;
        record.FatherPath = parent.Path;
    }
    openEditor(record, Confirm::Update);
}

void TDeptPickFrm::DeleClick()
{
    QTreeWidgetItem *node = Selected();
    if (!node)
        return;
    checkDepartmentRight();
    // Asks using the shown name; a refusal changes nothing.
    if (!AskDelete(node->text(0)))
        return;
    const QString code = NodeRecord(node).Code;
    try {
        TheDepartments->DeleteBranch(code);
    } catch (const QmError &e) {
        // A failed DeleteBranch leaves the tree untouched.
        ShowInfo(TDepartmentSet::DeleteFailedText + e.message());
        return;
    }

    // Everything under the code went, including rows that stood at the top
    // because their parent was missing.
    QSet<QTreeWidgetItem *> removed;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        const QString c = NodeRecord(*it).Code;
        if (c == code || TDepartmentSet::IsBelow(c, code))
            removed.insert(*it);
    }
    // Walks from node in the given direction, skipping nodes about to go, and returns the first
    // survivor. The next sibling is tried first, then the previous one, then the parent. Deleting
    // B from siblings A, B and C selects C; deleting C selects B.
    auto sibling = [&](int step) -> QTreeWidgetItem * {
        QTreeWidgetItem *parent = node->parent();
        int i = parent ? parent->indexOfChild(node) : TreeView1->indexOfTopLevelItem(node);
        const int count = parent ? parent->childCount() : TreeView1->topLevelItemCount();
        for (i += step; i >= 0 && i < count; i += step) {
            QTreeWidgetItem *candidate = parent ? parent->child(i) : TreeView1->topLevelItem(i);
            if (!removed.contains(candidate))
                return candidate;
        }
        return nullptr;
    };
    QTreeWidgetItem *next = sibling(1);
    if (!next)
        next = sibling(-1);
    if (!next)
        next = node->parent();

    // Without blocking, itemSelectionChanged would call TreeView1Change while the tree is half
    // deleted. It runs once at the end instead.
    TreeView1->blockSignals(true);
    TreeView1->clearSelection();
    // Deleting a node deletes its subtree, so only the outermost ones go
    // explicitly, and all of them are found before the first one goes.
    QList<QTreeWidgetItem *> outermost;
    for (QTreeWidgetItem *item : std::as_const(removed)) {
        bool inside = false;
        for (QTreeWidgetItem *up = item->parent(); up && !inside; up = up->parent())
            inside = removed.contains(up);
        if (!inside)
            outermost.append(item);
    }
    // This deletes node itself, which is why next has to be found first, from node's position.
    qDeleteAll(outermost);
    if (next) {
        TreeView1->setCurrentItem(next);
        next->setSelected(true);
    }
    TreeView1->blockSignals(false);
    TreeView1Change();
}

// ---------------------------------------------------------------- edit panel

void TDeptPickFrm::openEditor(const RDepartment &record, Confirm confirm)
{
    m_confirm = confirm;
    // m_editing keeps the code and any fields not on the form; recordFromEditor starts from it.
    m_editing = record;
    showRecordInEditor(record);
    // No picking while editing. TreeView1Change re-enables Button1 on return, and Button6 is
    // restored by the callers that leave the form.
    Button1->setEnabled(false);
    Button6->setEnabled(false);
    m_panels->setCurrentWidget(pnlEdit1);
    edtName1->setFocus();
}

void TDeptPickFrm::showRecordInEditor(const RDepartment &record)
{
    edtParent1->setText(record.FatherPath);
    edtParent1->setToolTip(record.FatherCode);
    SetLimitedText(edtName1, record.Name);
    // The tool tip holds the code, which is empty for a department not yet added.
    edtName1->setToolTip(record.Code);
    SetLimitedText(edtManager1, record.Manager);
    SetLimitedText(edtTel1, record.Tel);
    SetLimitedText(edtFax1, record.Fax);
    SetLimitedText(edtAddress1, record.Address);
    SetLimitedText(memDescribe1, record.Note);
}

RDepartment TDeptPickFrm::recordFromEditor() const
{
    RDepartment record = m_editing;
    // Only the name is trimmed; the path is then joined from the father's path and that name.
    record.Name = edtName1->text().trimmed();
    record.Manager = edtManager1->text();
    record.Tel = edtTel1->text();
    record.Fax = edtFax1->text();
    record.Address = edtAddress1->text();
    record.Note = memDescribe1->toPlainText();
    record.Path = TDepartmentSet::JoinPath(record.FatherPath, record.Name);
    return record;
}

void TDeptPickFrm::OkBtn1Click()
{
    RDepartment record = recordFromEditor();
    // A name that is empty after trimming keeps the form open, with focus on the name.
    if (record.Name.isEmpty()) {
        prompter().message(MessageKind::Information, messageCaption(MessageKind::Information),
            QStringLiteral("\r对不起, 名称必须填写.\t"), MessageButton::Ok, MessageButton::Ok);
        edtName1->setFocus();
        return;
    }
    // A description stored longer earlier is shown whole, not cut: it must
    // be shortened before the department can be saved.
    try {
        ColumnInfo::Check(QStringLiteral("department"), QStringLiteral("Note"), record.Note);
    } catch (const QmError &e) {
        ShowInfo(e.message());
        memDescribe1->setFocus();
        return;
    }
    // On a failed insert or update the form stays open with its entries so they can be corrected.
    const bool done
        = m_confirm == Confirm::Insert ? insertConfirmed(record) : updateConfirmed(record);
    if (!done)
        return;
    m_panels->setCurrentWidget(pnlView1);
    TreeView1Change();
    Button6->setEnabled(true);
    TreeView1->setFocus();
}

void TDeptPickFrm::CancelBtn1Click()
{
    // Nothing is written; m_editing is simply overwritten by the next openEditor.
    m_panels->setCurrentWidget(pnlView1);
    TreeView1Change();
    Button6->setEnabled(true);
    TreeView1->setFocus();
}

bool TDeptPickFrm::insertConfirmed(RDepartment &record)
{
    try {
        // A false result and an exception both show a message and keep the form.
        if (!TheDepartments->AddDepartment(record)) {
            ShowInfo(QStringLiteral("没有返回department的成功标记."));
            return false;
        }
    } catch (const QmError &e) {
        ShowInfo(e.message());
        return false;
    }
    RDepartment stored;
    // When found, the stored row replaces the editor's record but keeps the father fields from the
    // tree; otherwise record stays as written.
    if (TheDepartments->Find(record.Code, &stored)) {
        stored.FatherCode = record.FatherCode;
        stored.FatherPath = record.FatherPath;
        record = stored;
    }
    // AddNode places the node in code order. Selecting it fires TreeView1Change, because signals
    // are not blocked here.
    QTreeWidgetItem *node = AddNode(record);
    TreeView1->setCurrentItem(node);
    node->setSelected(true);
    TreeView1->scrollToItem(node);
    return true;
}

bool TDeptPickFrm::updateConfirmed(RDepartment &record)
{
    try {
        if (!TheDepartments->UpdateDepartment(record)) {
            ShowInfo(QStringLiteral("没有返回department的成功标记."));
            return false;
        }
    } catch (const QmError &e) {
        ShowInfo(e.message());
        return false;
    }
    RDepartment stored;
    // Only the path is taken from the stored row.
    if (TheDepartments->Find(record.Code, &stored))
        record.Path = stored.Path;
    QTreeWidgetItem *node = NodeOf(record.Code);
    // A code with no node makes setNodeRecord do nothing. refreshPaths then carries a renamed path
    // down to the descendants.
    setNodeRecord(node, record);
    refreshPaths();
    return true;
}

// ---------------------------------------------------------------- picking

void TDeptPickFrm::pick(const RDepartment &record)
{
    // A window without a handler only edits. A handler result of 0 keeps the window open; any
    // other value closes it with that result.
    if (!m_handler)
        return;
    const int result = m_handler(record);
    if (result != 0)
        done(result);
}

void TDeptPickFrm::Button1Click()
{
    if (QTreeWidgetItem *node = Selected())
        pick(NodeRecord(node));
}

void TDeptPickFrm::Button6Click()
{
    // "不选" hands over an empty record.
    pick(RDepartment());
}

void TDeptPickFrm::TreeView1DblClick(QTreeWidgetItem *node)
{
    // A department with sub-departments opens and closes on a double click;
    // only a leaf is picked that way.
    if (node && node->childCount() == 0 && !Editing())
        pick(NodeRecord(node));
}

// ---------------------------------------------------------------- entries

int PickDepartment(const QString &code, const TDeptPickHandler &handler, QWidget *parent)
{
    CreateDepartments();
    TDeptPickFrm frm(handler, parent);
    // An empty or unknown code leaves the first node selected.
    frm.SelectCode(code);
    return RunModal(frm);
}

bool PickDepartment(const QString &code, RDepartment *picked, QWidget *parent)
{
    // chosen stays false when the window closes without a pick. The handler returns 1, so any pick
    // closes the window.
    bool chosen = false;
    PickDepartment(
        code,
        [&](const RDepartment &record) {
            if (picked)
                *picked = record;
            chosen = true;
            return 1;
        },
        parent);
    return chosen;
}

void EditDepartments(QWidget *parent)
{
    // The right is checked before the window opens; with no handler the window only edits.
    checkDepartmentRight();
    PickDepartment(QString(), TDeptPickHandler(), parent);
}
