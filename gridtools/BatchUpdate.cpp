/*
 * Offers a dialog for choosing one field and a value, and BatchUpdate::Run, which writes that
 * value into many rows of a data set within one database transaction. The dialog checks the value
 * with batchValue, the same conversion Run applies, so a value the dialog accepts converts the
 * same way in Run. Run records a snapshot of each row before editing it. On cancellation, a
 * failing row or any exception, its undo lambda rolls back the transaction, posts the snapshots
 * back in reverse order and restores the cursor.
 */
#include "BatchUpdate.h"

#include "DataSet.h"
#include "Database.h"
#include "Error.h"
#include "GridExport.h"
#include "Utils.h"
#include "qmDBCtrls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Only string kinds with a positive size have a length limit; every other field, and a size of 0,
// is unlimited.
bool isSizedText(const TField &field)
{
    return (field.Kind() == FieldKind::String || field.Kind() == FieldKind::WideString)
        && field.Size() > 0;
}

// The value a batch writes: converted by the field, and no longer than a
// text column holds (SQLite would store a longer one, PostgreSQL refuse it).
QVariant batchValue(const TField &field, const QString &text)
{
    // The length is checked before conversion. With Size 10, an 11-character text raises a QmError
    // naming the label and 10.
    if (isSizedText(field) && text.size() > field.Size())
        throw QmError(QStringLiteral("“%1”最多只能填写 %2 个字符.")
                          .arg(field.DisplayLabel())
                          .arg(field.Size()));
    return FieldValueFromText(&field, text);
}

// A row that could not be stored, before the rows are put back.
struct RowFailure
{
    // row is a position in the set's order; reason stays empty when the row handler returned
    // false.
    int row;
    QString reason;
};

} // namespace

TBatchUpdateFrm::TBatchUpdateFrm(QWidget *parent)
    : TaDlgBase(parent, TFormPosition::MainFormCenter)
{
    setObjectName(QStringLiteral("BatchUpdateFrm"));
    setWindowTitle(QStringLiteral("修改"));

    auto *group = new QGroupBox(QStringLiteral("批量更新"), ClientArea());
    group->setObjectName(QStringLiteral("GroupBox1"));
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(200);
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *itemLabel = new QLabel(QStringLiteral("项目"), group);
    itemLabel->setBuddy(ComboBox1);
    auto *valueLabel = new QLabel(QStringLiteral("值为"), group);
    valueLabel->setBuddy(Edit1);
    auto *grid = new QGridLayout(group);
    grid->addWidget(itemLabel, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(valueLabel, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    // Each button goes in at the help button's current index, which leaves the order Button1,
    // Button2, help.
    ButtonRow()->insertWidget(ButtonRow()->indexOf(HelpBtn1), Button1);
    ButtonRow()->insertWidget(ButtonRow()->indexOf(HelpBtn1), Button2);
    this->layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TBatchUpdateFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TBatchUpdateFrm::itemChanged);
}

void TBatchUpdateFrm::SetItems(const QList<const TField *> &fields)
{
    m_fields = fields;
    ComboBox1->clear();
    for (const TField *field : fields)
        ComboBox1->addItem(field->DisplayLabel(), field->FieldName());
    // No item is preselected, so ItemField() stays empty until the user picks one.
    ComboBox1->setCurrentIndex(-1);
}

int TBatchUpdateFrm::ItemIndex() const
{
    return ComboBox1->currentIndex();
}

void TBatchUpdateFrm::SetItemIndex(int index)
{
    ComboBox1->setCurrentIndex(index);
}

QString TBatchUpdateFrm::ItemField() const
{
    return ItemIndex() < 0 ? QString() : ComboBox1->currentData().toString();
}

QString TBatchUpdateFrm::Value() const
{
    return Edit1->text();
}

void TBatchUpdateFrm::SetValue(const QString &value)
{
    Edit1->setText(value);
}

void TBatchUpdateFrm::itemChanged()
{
    const int index = ItemIndex();
    const TField *field = index >= 0 && index < m_fields.size() ? m_fields[index] : nullptr;
    // A sized text field limits the input to its size; any other choice gets back QLineEdit's
    // default limit.
    Edit1->setMaxLength(field && isSizedText(*field) ? field->Size() : 32767);
    Edit1->setToolTip(field && field->Kind() == FieldKind::DateTime
            ? QStringLiteral("日期, 例如 2024-03-01; 空白表示清除该项")
            : QString());
}

void TBatchUpdateFrm::Button1Click()
{
    const int index = ItemIndex();
    // With no item chosen, the click does nothing.
    if (index < 0 || index >= m_fields.size())
        return;
    try {
        // The converted value is thrown away; the call only checks the text, showing the message
        // and reselecting the text on failure.
        batchValue(*m_fields[index], Edit1->text());
    } catch (const QmError &e) {
        ShowInfo(e.message());
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    accept();
}

namespace BatchUpdate {

bool Run(TDataSet &set, const QVector<int> &rows, const QString &fieldName, const QString &text,
    const TBatchHandler::Proc &batchProc, const std::function<QString(int row)> &rowName,
    TExportProgress *progress)
{
    TField *field = set.FieldByName(fieldName);
    // The conversion runs before any transaction or edit, so a bad value throws with nothing
    // touched.
    const QVariant value = batchValue(*field, text);
    QVector<int> order;
    // Rows out of range are dropped, then the rest are sorted and deduplicated: {5, 2, 5, 99} with
    // 10 records gives {2, 5}.
    for (int row : rows)
        if (row >= 0 && row < set.RecordCount())
            order << row;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // With nothing to do, Run returns true without starting a transaction.
    if (order.isEmpty())
        return true;

    struct Saved
    {
        int row;
        QVector<QVariant> values;
    };
    QVector<Saved> saved;
    saved.reserve(order.size());
    const int returnTo = set.CurrentRow();
    TDatabase *db = TheDatabase;
    // Without a global database no transaction is used, but undo still restores the rows in
    // memory.
    if (db)
        db->BeginTrans();
    // Captured by reference, so undo restores only the rows snapshotted so far. A pending edit is
    // cancelled first, and a failing rollback is ignored so the original error propagates.
    auto undo = [&] {
        set.Cancel();
        if (db) {
            try {
                db->RollbackTrans();
            } catch (...) {
                // What led here says more than a failed rollback would.
            }
        }
        for (auto it = saved.crbegin(); it != saved.crend(); ++it) {
            set.SetCurrentRow(it->row);
            set.Edit();
            for (int f = 0; f < set.FieldCount(); ++f)
                set.Fields(f)->SetValue(it->values[f]);
            set.Post();
        }
        set.SetCurrentRow(returnTo);
    };

    const int total = static_cast<int>(order.size());
    try {
        for (int done = 0; done < total; ++done) {
            // Progress is checked at rows 0, 20, 40 and so on; a cancel undoes everything done so
            // far and returns false.
            if (progress && done % 20 == 0 && !progress->Update(done, total)) {
                undo();
                return false;
            }
            const int row = order[done];
            set.SetCurrentRow(row);
            // Every field is snapshotted, so undo also restores fields that the row handler may
            // have changed.
            Saved before{row, QVector<QVariant>(set.FieldCount())};
            for (int f = 0; f < set.FieldCount(); ++f)
                before.values[f] = set.ValueAt(row, f);
            // The snapshot is stored before the edit, so a failure in Edit, Post or the row
            // handler still restores this row.
            saved.append(before);
            set.Edit();
            field->SetValue(value);
            set.Post();
            bool stored = false;
            try {
                stored = batchProc(*field);
            } catch (const QmError &e) {
                // A QmError from the row handler becomes a RowFailure carrying the row, so the
                // message can name it; other exceptions reach the catch-all below.
                throw RowFailure{row, e.message()};
            }
            if (!stored)
                throw RowFailure{row, QString()};
        }
        if (db)
            db->CommitTrans();
    } catch (const RowFailure &failure) {
        undo();
        const QString name = rowName ? rowName(failure.row) : QString();
        // Rows are shown counting from 1: failure.row 4 reads "第 5 行".
        QString message = QStringLiteral("第 %1 行").arg(failure.row + 1);
        if (!name.isEmpty())
            message += QStringLiteral("(%1)").arg(name);
        message += QStringLiteral("没有保存成功, 所有修改均已撤消.");
        if (!failure.reason.trimmed().isEmpty())
            message += QStringLiteral("\r\n") + failure.reason.trimmed();
        throw QmError(message);
    } catch (...) {
        undo();
        throw;
    }
    set.SetCurrentRow(returnTo);
    // The final update reports completion; its answer is ignored because the work is already
    // committed.
    if (progress)
        progress->Update(total, total);
    return true;
}

} // namespace BatchUpdate
