#include "RecordBinder.h"

#include "FieldLabels.h"
#include "Utils.h"

namespace {

// Fills combo with entries now and whenever the pick lists are saved.
void fillAndFollow(QComboBox *combo, const std::function<QStringList()> &entries)
{
    auto fill = [combo, entries] {
        const QString shown = combo->currentText();
        combo->clear();
        combo->addItems(entries());
        combo->setCurrentIndex(combo->findText(shown));
        if (combo->isEditable())
            combo->setEditText(shown);
    };
    fill();
    QObject::connect(&LabelNotifier::instance(), &LabelNotifier::pickListsChanged, combo, fill);
}

} // namespace

void FillPickCombo(QComboBox *combo, int pickList)
{
    fillAndFollow(combo, [pickList] { return PickListEntries(pickList); });
}

void FillPickComboByLabel(QComboBox *combo, const QString &label)
{
    fillAndFollow(combo, [label] { return PickListLines(ThePickLists->GetListByLabel(label)); });
}

bool RejectEntry(const QString &message, QWidget *control)
{
    prompter().message(MessageKind::Information, messageCaption(MessageKind::Information),
        QStringLiteral("\r") + message + QStringLiteral("\t"), MessageButton::Ok,
        MessageButton::Ok);
    if (control)
        control->setFocus();
    return false;
}
