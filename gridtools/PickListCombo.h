#pragma once

#include "qmCtrls.h"

class QComboBox;

// Offers the entries of pick list index in combo, and again whenever the pick
// lists are saved; what the combo shows stays as it was.
void FillPickCombo(QComboBox *combo, int pickList);

// An editable combo box offering the entries of one pick list. Setting the
// list index fills the items; they are filled again whenever the pick lists
// are saved, and the typed text is kept across every refill.
class TPickListComboBox : public TqmComboBox
{
    Q_OBJECT
public:
    explicit TPickListComboBox(QWidget *parent = nullptr);

    int ListIndex() const { return m_listIndex; }
    // -1 empties the items.
    void SetListIndex(int index);
    // Fills the items again from the pick lists.
    void Reload();

private:
    int m_listIndex = -1;
};
