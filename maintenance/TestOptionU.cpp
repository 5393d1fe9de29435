/*
 * Implements the assessment list page, keyed by name. ListNames gives the three lists in row
 * order, and LoadOptions reads each one by label into the base class copies. listBoxClick shows
 * the chosen row's name and copy. SaveOptions pairs the changed rows with their names and passes
 * them as the second argument of SaveLists, leaving the first, index-keyed argument empty.
 */
#include "TestOptionU.h"

#include "FieldLabels.h"
#include "qmProj.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TTestOptionFra::TTestOptionFra(QWidget *parent)
    : TPickTextsFrame(parent)
    , ListBox1(new QListWidget(this))
    , lblName1(new QLabel(this))
{
    setObjectName(QStringLiteral("TestOptionFra"));
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedWidth(150);
    // The rows come from ListNames, so row i, list copy i and names.at(i) in SaveOptions all refer
    // to the same list.
    ListBox1->addItems(ListNames());
    lblName1->setObjectName(QStringLiteral("lblName1"));
    lblName1->setBuddy(Memo1);

    auto *items = new QLabel(QStringLiteral("下拉项目"), this);
    items->setBuddy(ListBox1);
    auto *left = new QVBoxLayout;
    left->addWidget(items);
    left->addWidget(ListBox1, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(lblName1);
    right->addWidget(Memo1, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(ListBox1, &QListWidget::currentRowChanged, this, &TTestOptionFra::listBoxClick);
}

QStringList TTestOptionFra::ListNames()
{
    return {QStringLiteral("考核类别"), QStringLiteral("考核等级"), QStringLiteral("考核期间")};
}

void TTestOptionFra::LoadOptions()
{
    // Blocks currentRowChanged so setCurrentRow(0) does not call listBoxClick before the copies
    // exist; it is called explicitly at the end.
    const QSignalBlocker blocker(ListBox1);
    // Reloads before copying, as the drop-down page does.
    ThePickLists->Load(true);
    ClearLists();
    for (const QString &name : ListNames())
        AddList(ThePickLists->GetListByLabel(name));
    SetModified(false);
    ListBox1->setCurrentRow(0);
    listBoxClick();
}

void TTestOptionFra::SaveOptions()
{
    const QStringList names = ListNames();
    QList<QPair<QString, QString>> changed;
    for (int i = 0; i < ListCount(); ++i)
        if (ListChanged(i))
            changed.append({names.at(i), PickListText(ListText(i))});
    if (changed.isEmpty())
        return;
    ThePickLists->SaveLists({}, changed);
    emit LabelNotifier::instance().pickListsChanged();
}

void TTestOptionFra::listBoxClick()
{
    const int row = ListBox1->currentRow();
    // Row -1 (no selection) clears the caption and, through ShowList, empties and locks the memo.
    lblName1->setText(row >= 0 ? ListBox1->item(row)->text() : QString());
    ShowList(row);
}
