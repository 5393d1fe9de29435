#pragma once

#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>
#include <functional>

// Called with the value of the node that was chosen.
using TNodeHandler = std::function<void(const QVariant &value)>;

// What a tree node carries: the handler choosing it calls, the object the
// handler works on, and the node's value. With an object the handler runs
// only while that object is alive.
struct TNodeRecord
{
    TNodeHandler Handler;
    QPointer<QObject> Object;
    bool HasObject = false;
    QVariant Value;
};

// A tree whose nodes carry handlers: choosing a node runs its handler with
// the node's value under the wait cursor, then remembers the node's caption
// as the tree's text. ChooseNode runs it at once; a click or a key in the
// tree runs it as soon as the tree has finished changing its current node. Each node owns its
// record, so deleting a node or the tree frees the records with it. A
// handler's failure is shown and ends only that choice.
class TqmTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TqmTreeView(QWidget *parent = nullptr);

    // A node at the end of parent's children (the top level when parent is
    // null), or at index when index is within them.
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const QString &caption,
        const QVariant &value = {}, TNodeHandler handler = {}, QObject *object = nullptr,
        int index = -1);
    // Deletes the node with all its descendants and their records. The
    // current node is cleared first when it is among them, so no other
    // node gets chosen on the way.
    void DeleteNode(QTreeWidgetItem *node);
    // The record of a node made by AddNode; nullptr for any other.
    static TNodeRecord *NodeRecord(QTreeWidgetItem *node);
    static QVariant NodeValue(QTreeWidgetItem *node);

    // Makes node current and runs its handler, also when it was current.
    void ChooseNode(QTreeWidgetItem *node);
    // No node current and none selected; runs no handler.
    void ClearChoice();

    // The caption of the node chosen last.
    QString Text() const { return m_text; }

signals:
    // After a node's handler ran.
    void nodeChosen(QTreeWidgetItem *node);

private:
    void runHandler(QTreeWidgetItem *node);

    QString m_text;
    bool m_quiet = false;
};
