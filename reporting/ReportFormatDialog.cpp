/*
 * Lets the user pick or type a display format for an expression's value and shows a sample value
 * printed with it. The constructor fills the list with a no-format entry plus date and/or number
 * choices picked by the sample's QVariant type, each item holding its bare format string under
 * Qt::UserRole. Choosing a row copies that string into the edit box, each text change re-renders
 * the preview through ReportExpression::formatValue, and Format() gives the trimmed edit text for
 * the caller to read once the dialog closes.
 */
#include "ReportFormatDialog.h"

#include "ReportExpression.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A format string with an optional note; an empty note makes the list show the format alone.
struct Choice
{
    const char *format;
    const char *note;
};

const Choice DateFormats[] = {{"yyyy-MM-dd", ""}, {"yyyy年M月d日", ""}, {"yyyy.MM.dd", ""},
    {"yyyy/MM/dd", ""}, {"yyyy年M月", "年月"}, {"yyyy-MM", "年月"}, {"yyyy", "年份"},
    {"M月d日", "月日"}, {"yyyy-MM-dd hh:mm", "日期和时间"}, {"hh:mm", "时间"}};

const Choice NumberFormats[]
    = {{"0", "整数"}, {"0.0", "一位小数"}, {"0.00", "两位小数"}, {"#,##0", "千位分隔"},
        {"#,##0.00", "千位分隔, 两位小数"}, {"0%", "百分比"}, {"0.0%", "百分比, 一位小数"}};

// Only QDateTime, QDate and QTime count; a string or invalid variant is not a date here.
bool isDate(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate
        || v.typeId() == QMetaType::QTime;
}

// Only the integer and floating types listed count, so a QString "12" or a bool returns false and
// is treated as a value of unknown kind.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

ReportFormatDialog::ReportFormatDialog(
    const QString &expression, const QVariant &sample, const QString &format, QWidget *parent)
    : QDialog(parent)
    , m_sample(sample)
{
    setObjectName(QStringLiteral("ReportFormatDialog"));
    setWindowTitle(QStringLiteral("数据格式"));

    ExpressionLabel1 = new QLabel(QLatin1Char('[') + expression + QLatin1Char(']'), this);
    ExpressionLabel1->setObjectName(QStringLiteral("ExpressionLabel1"));
    FormatList1 = new QListWidget(this);
    FormatList1->setObjectName(QStringLiteral("FormatList1"));
    FormatEdit1 = new QLineEdit(format, this);
    FormatEdit1->setObjectName(QStringLiteral("FormatEdit1"));
    FormatEdit1->setPlaceholderText(QStringLiteral("不设格式"));
    PreviewLabel1 = new QLabel(this);
    PreviewLabel1->setObjectName(QStringLiteral("PreviewLabel1"));
    QFont big = PreviewLabel1->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    PreviewLabel1->setFont(big);

    // This entry stores an empty string, so choosing it clears the edit box and Format() returns
    // empty.
    auto *none = new QListWidgetItem(QStringLiteral("(不设格式)"), FormatList1);
    none->setData(Qt::UserRole, QString());
    // For a QDate sample only the ten date choices follow; for a double only the seven number
    // choices; for a QString neither flag is set, so both tables are added, 17 items after the
    // no-format entry.
    const bool dates = isDate(sample);
    const bool numbers = isNumber(sample);
    // The label may carry the note, but UserRole keeps only the bare format, so the edit box never
    // receives note text.
    auto add = [this](const Choice &c) {
        const QString f = QString::fromUtf8(c.format);
        const QString note = QString::fromUtf8(c.note);
        auto *item = new QListWidgetItem(
            note.isEmpty() ? f : QStringLiteral("%1    %2").arg(f, note), FormatList1);
        item->setData(Qt::UserRole, f);
    };
    // A value of unknown kind (a variable, a text) may still be either.
    if (dates || !numbers)
        for (const Choice &c : DateFormats)
            add(c);
    if (numbers || !dates)
        for (const Choice &c : NumberFormats)
            add(c);
    // Marks the row whose stored format equals the one passed in; an empty format matches the
    // no-format row, and a typed custom format matches none, leaving no current row. This runs
    // before the currentRowChanged connection, so it does not rewrite the edit text.
    for (int i = 0; i < FormatList1->count(); ++i)
        if (FormatList1->item(i)->data(Qt::UserRole).toString() == format)
            FormatList1->setCurrentRow(i);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ButtonBox1"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("表达式"), ExpressionLabel1);
    form->addRow(QStringLiteral("常用格式"), FormatList1);
    form->addRow(QStringLiteral("格式"), FormatEdit1);
    form->addRow(QStringLiteral("效果"), PreviewLabel1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Row -1 is skipped because the list reports it when it loses its current item. Typing does
    // not move the selection, so list and text can disagree; the text is what Format() returns.
    connect(FormatList1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            FormatEdit1->setText(FormatList1->item(row)->data(Qt::UserRole).toString());
    });
    // The first click of a double-click already made the row current, so the edit box holds its
    // format before the dialog is accepted.
    connect(FormatList1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // The edit text was set at construction before this connection existed, so the explicit call
    // below is needed to show the starting preview.
    connect(FormatEdit1, &QLineEdit::textChanged, this, &ReportFormatDialog::showPreview);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showPreview();
}

QString ReportFormatDialog::Format() const
{
    // Trimmed, so text that is only spaces counts as no format.
    return FormatEdit1->text().trimmed();
}

QString ReportFormatDialog::PreviewText() const
{
    return ReportExpression::formatValue(m_sample, Format());
}

void ReportFormatDialog::showPreview()
{
    PreviewLabel1->setText(PreviewText());
}
