/*
 * Helpers that create, parented to owner, a named push button that is never the auto default and a
 * bold label.
 */
#include "Buttons.h"

#include <QLabel>
#include <QPushButton>

QPushButton *NamedButton(QWidget *owner, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, owner);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLabel *BoldTitle(QWidget *owner, const QString &text)
{
    auto *label = new QLabel(text, owner);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}
