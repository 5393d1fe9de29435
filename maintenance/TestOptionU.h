#pragma once

#include "OptionFrame.h"

#include <QStringList>

class QLabel;
class QListWidget;

// The option page "考核选项": the assessment modules' three drop-down lists,
// addressed by name. Choosing a name in ListBox1 shows it above Memo1 with
// the list's entries; the page edits copies, and SaveOptions stores the
// changed ones (creating a list that does not exist yet) and announces it.
class TTestOptionFra : public TPickTextsFrame
{
    Q_OBJECT
public:
    explicit TTestOptionFra(QWidget *parent = nullptr);

    // "考核类别", "考核等级", "考核期间".
    static QStringList ListNames();

    void LoadOptions() override;
    void SaveOptions() override;

    QListWidget *ListBox1;
    QLabel *lblName1;

private:
    void listBoxClick();
};
