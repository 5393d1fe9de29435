#pragma once

#include "OptionFrame.h"

#include <QVector>

class QTreeWidget;

// The option page "下拉选项": the program's drop-down lists, addressed by
// index in ThePickLists, one node each in TreeView1 and the chosen one's
// entries in Memo1, one per line. It edits copies; SaveOptions stores the
// changed ones (blank lines dropped, entries trimmed) and announces it.
class TEmpOptionPickItemsFra : public TPickTextsFrame
{
    Q_OBJECT
public:
    explicit TEmpOptionPickItemsFra(QWidget *parent = nullptr);

    // The lists the page shows, in its order: their indices and captions
    // (1 to 8 named by the field labels in force).
    struct TPickItem
    {
        int Index;
        QString Caption;
    };
    static QVector<TPickItem> Items();

    void LoadOptions() override;
    void SaveOptions() override;

    QTreeWidget *TreeView1;

private:
    void treeViewChange();
};
