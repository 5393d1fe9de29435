#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Text boxes that edit a database column take at most what the column holds
// (ColumnInfo: read from the connected database, the same on both engines).
// What the user types, pastes or drops stops at the limit. Text the program
// puts in a box through SetLimitedText is shown whole even when a stored value
// is already longer (SQLite keeps what PostgreSQL would refuse): cutting it on
// display would lose it on the next save, which instead refuses it with a
// message naming the field. A plain dialog needs one line per box:
//
//     LimitToColumn(EdtCompany1, "Company", "CompanyName");
//
// The record modules' bindings and the data-aware controls do this themselves.

// Limits box to table.column and returns the limit (0: the column holds any
// length, or there is no database to ask). An editable combo box is limited
// in its edit part.
int LimitToColumn(QLineEdit *box, const QString &table, const QString &column);
int LimitToColumn(QComboBox *box, const QString &table, const QString &column);
int LimitToColumn(QPlainTextEdit *box, const QString &table, const QString &column);

// The same with a known length; 0 lifts the limit.
void LimitLength(QLineEdit *box, int length);
void LimitLength(QComboBox *box, int length);
void LimitLength(QPlainTextEdit *box, int length);

// The limit given to box (0: none).
int LengthLimit(const QWidget *box);

// Shows text in a limited box without cutting it: the box then takes up to
// the longer of its limit and the text.
void SetLimitedText(QLineEdit *box, const QString &text);
void SetLimitedText(QComboBox *box, const QString &text);
void SetLimitedText(QPlainTextEdit *box, const QString &text);
