#pragma once

#include "aDlg.h"

#include <QList>
#include <QString>
#include <QVector>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDataSet;
class TExportProgress;
class TField;

// The batch-update dialog: one column of the grid and the value every
// selected row gets in it. The grid fills the items (captions carrying field
// names); "确定" is refused silently while no item is chosen, and with a
// message while the value does not fit the chosen field.
class TBatchUpdateFrm : public TaDlgBase
{
    Q_OBJECT
public:
    explicit TBatchUpdateFrm(QWidget *parent = nullptr);

    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QPushButton *Button1;
    QPushButton *Button2;

    // One item per field, captioned with its display label; the text fields'
    // items limit the value to the field's size.
    void SetItems(const QList<const TField *> &fields);
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The chosen item's field name; empty while none is chosen.
    QString ItemField() const;
    QString Value() const;
    void SetValue(const QString &value);

    // "确定".
    void Button1Click();

private:
    void itemChanged();

    QList<const TField *> m_fields;
};

// What the owner of a grid's rows gives for batch updates: the right it
// requires, which fields a batch may change, and BatchProc, which stores the
// set's current row after the new value of field was posted into it (the
// owner's own save path: its checks, its statements). BatchProc returns
// false or raises QmError when the row cannot be stored.
struct TBatchHandler
{
    using Proc = std::function<bool(const TField &field)>;
    std::function<void()> CheckRight;
    std::function<bool(const TField &field)> CanModify;
    Proc BatchProc;
    // How a failing row is named (position in the set's order); the grid's
    // first shown column when empty.
    std::function<QString(int row)> RowName;

    explicit operator bool() const { return static_cast<bool>(BatchProc); }
};

namespace BatchUpdate {

// Writes text, converted by the field, into field of each of rows (positions
// in the set's current order): each row is edited, posted and handed to
// batchProc, all in one transaction of TheDatabase. When a value does not
// convert or a row is not stored, the transaction is rolled back, every row
// gets its old values back, and QmError names the row (rowName gives its
// description). False when progress was cancelled, also rolled back. The
// cursor returns to the row it was on.
bool Run(TDataSet &set, const QVector<int> &rows, const QString &fieldName, const QString &text,
    const TBatchHandler::Proc &batchProc, const std::function<QString(int row)> &rowName = {},
    TExportProgress *progress = nullptr);

} // namespace BatchUpdate
