/*
 * Fills the drop-down list page from ThePickLists. Each entry of Items() becomes a tree node that
 * holds the list's index in Qt::UserRole, plus a copy added to the base class at the same
 * position. Selecting a node shows that copy through ShowList. SaveOptions maps changed positions
 * back to indices through the node data, passes each text through PickListText, stores them all in
 * one SaveLists call and then emits pickListsChanged. Items() reads FieldLabels on every call, so
 * captions follow the labels in force when the page loads.
 */
#include "PickList.h"

#include "FieldLabels.h"
#include "qmProj.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The option editor keeps this many positional lists, however few the
// database was given.
constexpr int KeptLists = 31;

} // namespace

TEmpOptionPickItemsFra::TEmpOptionPickItemsFra(QWidget *parent)
    : TPickTextsFrame(parent)
    , TreeView1(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("EmpOptionPickItemsFra"));
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setFixedWidth(150);

    auto *items = new QLabel(QStringLiteral("项目"), this);
    items->setBuddy(TreeView1);
    auto *content = new QLabel(QStringLiteral("内容(一行一项,切勿空行)"), this);
    content->setBuddy(Memo1);
    auto *left = new QVBoxLayout;
    left->addWidget(items);
    left->addWidget(TreeView1, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(content);
    right->addWidget(Memo1, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(
        TreeView1, &QTreeWidget::currentItemChanged, this, &TEmpOptionPickItemsFra::treeViewChange);
}

QVector<TEmpOptionPickItemsFra::TPickItem> TEmpOptionPickItemsFra::Items()
{
    const TFieldLabels &labels = FieldLabels;
    // Indices are not consecutive, so the position in this list and the index in ThePickLists
    // differ from position 12 on, where the index is 13; each node keeps its own index for
    // SaveOptions.
    return {{0, QStringLiteral("民族")}, {1, labels.Education}, {2, labels.DutyName},
        {3, labels.TechTitle}, {4, labels.Marriage}, {5, labels.Source}, {6, labels.Party},
        {7, labels.Degree}, {8, labels.EmployType}, {9, QStringLiteral("批准人")},
        {10, QStringLiteral("调职原因")}, {11, QStringLiteral("奖惩类别")},
        {13, QStringLiteral("离职类型")}, {15, QStringLiteral("休假类型")},
        {25, QStringLiteral("岗次")}, {26, QStringLiteral("岗次标准")},
        {27, QStringLiteral("技能")}, {28, QStringLiteral("技能标准")}};
}

void TEmpOptionPickItemsFra::LoadOptions()
{
    // What other workstations saved since the lists were read is what the
    // user edits.
    ThePickLists->Load(true);
    // Done before any GetList, so every index Items() names, up to 28, lies within the 31 lists.
    ThePickLists->SetCount(KeptLists);
    // Blocks currentItemChanged while the tree is cleared and refilled, so treeViewChange cannot
    // run against half-built lists; the block lasts to the end of the method.
    const QSignalBlocker blocker(TreeView1);
    TreeView1->clear();
    ClearLists();
    for (const TPickItem &item : Items()) {
        auto *node = new QTreeWidgetItem(TreeView1, {item.Caption});
        node->setData(0, Qt::UserRole, item.Index);
        // AddList order matches node order, and SaveOptions relies on it to map list i to
        // topLevelItem(i).
        AddList(ThePickLists->GetList(item.Index));
    }
    SetModified(false);
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    // Called by hand because the blocker swallows the currentItemChanged that setCurrentItem
    // causes.
    ShowList(0);
}

void TEmpOptionPickItemsFra::SaveOptions()
{
    QList<QPair<int, QString>> changed;
    for (int i = 0; i < ListCount(); ++i)
        if (ListChanged(i))
            changed.append({TreeView1->topLevelItem(i)->data(0, Qt::UserRole).toInt(),
                PickListText(ListText(i))});
    // No changed list means no write and no notification.
    if (changed.isEmpty())
        return;
    ThePickLists->SaveLists(changed);
    emit LabelNotifier::instance().pickListsChanged();
}

void TEmpOptionPickItemsFra::treeViewChange()
{
    // With no current item, indexOfTopLevelItem gives -1, which empties and locks the memo.
    ShowList(TreeView1->indexOfTopLevelItem(TreeView1->currentItem()));
}
