/*
 * Fills combo boxes with the entries of one pick list and fills them again on each
 * pickListsChanged signal from LabelNotifier, keeping the shown text. FillPickCombo and
 * TPickListComboBox share one fill routine.
 */
#include "PickListCombo.h"

#include "FieldLabels.h"
#include "PickListSet.h"

namespace {

void fill(QComboBox *combo, int pickList)
{
    const QString shown = combo->currentText();
    combo->clear();
    if (pickList >= 0)
        combo->addItems(PickListEntries(pickList));
    // findText gives -1 when the old text is no entry, so nothing is selected; an editable combo
    // then gets the typed text back.
    combo->setCurrentIndex(combo->findText(shown));
    if (combo->isEditable())
        combo->setEditText(shown);
}

} // namespace

void FillPickCombo(QComboBox *combo, int pickList)
{
    fill(combo, pickList);
    QObject::connect(&LabelNotifier::instance(), &LabelNotifier::pickListsChanged, combo,
        [combo, pickList] { fill(combo, pickList); });
}

TPickListComboBox::TPickListComboBox(QWidget *parent)
    : TqmComboBox(parent)
{
    setEditable(true);
    connect(&LabelNotifier::instance(), &LabelNotifier::pickListsChanged, this,
        &TPickListComboBox::Reload);
}

void TPickListComboBox::SetListIndex(int index)
{
    m_listIndex = index;
    Reload();
}

void TPickListComboBox::Reload()
{
    fill(this, m_listIndex);
}
