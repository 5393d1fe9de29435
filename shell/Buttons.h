#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// A push button found by name (its objectName). It is never the dialog's
// default: Enter in an edit box must not press it by surprise.
QPushButton *NamedButton(QWidget *owner, const QString &name, const QString &caption);
// A bold label heading a group of controls.
QLabel *BoldTitle(QWidget *owner, const QString &text);
