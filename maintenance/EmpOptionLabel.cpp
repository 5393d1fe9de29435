/*
 * Builds a page of 22 line edits for the employee field captions and ties them, by position, to
 * the entries of TFieldLabels::Keyed(). The constructor stores each new edit through a pointer to
 * its member, lays the rows out in two columns and marks the page modified on any text change.
 * LoadOptions copies the labels in force into the edits and clears the flag, and SaveOptions
 * writes a changed copy of FieldLabels through SaveFieldLabels. The row order in the constructor,
 * the order in edits() and the order of Keyed() must agree, or captions land under the wrong
 * field.
 */
#include "EmpOptionLabel.h"

#include "ColumnLimit.h"
#include "FieldLabels.h"
#include "qmProj.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TEmpOptionLabelFra::TEmpOptionLabelFra(QWidget *parent)
    : TOptionFrame(parent)
{
    setObjectName(QStringLiteral("EmpOptionLabelFra"));
    auto *title = new QLabel(QStringLiteral("职员字段名称自定义"), this);
    title->setObjectName(QStringLiteral("lblTitle1"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    struct Row
    {
        // Points at the member that receives the edit once it is created, so one loop can fill all
        // 22 members.
        QLineEdit **edit;
        QString name;
        QString caption;
    };
    std::vector<Row> rows{{&edtEmpCode1, QStringLiteral("edtEmpCode1"), QStringLiteral("工号")},
        {&edtEmpDuty1, QStringLiteral("edtEmpDuty1"), QStringLiteral("职务")},
        {&edtEmpParty1, QStringLiteral("edtEmpParty1"), QStringLiteral("政貌")},
        {&edtEmployType1, QStringLiteral("edtEmployType1"), QStringLiteral("用工形式")}};
    for (int i = 0; i < 12; ++i)
        rows.push_back({&edtStr[i], QStringLiteral("edtStr%1").arg(i + 1),
            QStringLiteral("字符%1").arg(i + 1)});
    for (int i = 0; i < 3; ++i)
        rows.push_back({&edtFloat[i], QStringLiteral("edtFloat%1").arg(i + 1),
            QStringLiteral("数字%1").arg(i + 1)});
    for (int i = 0; i < 3; ++i)
        rows.push_back({&edtDate[i], QStringLiteral("edtDate%1").arg(i + 1),
            QStringLiteral("日期%1").arg(i + 1)});

    // Two columns of eleven, filled top to bottom in the order above.
    auto *grid = new QGridLayout;
    // (22 + 1) / 2 gives 11 rows per column: rows 0 to 10 go into grid columns 0 and 1, and rows
    // 11 to 21 into columns 2 and 3.
    const int perColumn = static_cast<int>(rows.size() + 1) / 2;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(rows[i].name);
        // Limits the edit by the keyvalue column Vstr; LoadOptions fills it through SetLimitedText
        // to match.
        LimitToColumn(edit, QStringLiteral("keyvalue"), QStringLiteral("Vstr"));
        *rows[i].edit = edit;
        auto *label = new QLabel(rows[i].caption, this);
        label->setBuddy(edit);
        const int column = (i / perColumn) * 2;
        grid->addWidget(label, i % perColumn, column, Qt::AlignRight);
        grid->addWidget(edit, i % perColumn, column + 1);
        // textChanged also fires when LoadOptions fills the edit, which is why LoadOptions clears
        // the flag afterwards.
        connect(edit, &QLineEdit::textChanged, this, [this] { SetModified(true); });
    }
    grid->setColumnMinimumWidth(2, 24);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addStretch();
}

std::vector<QLineEdit *> TEmpOptionLabelFra::edits() const
{
    // Same order as the constructor's rows: the four named fields, then strings, numbers and
    // dates.
    std::vector<QLineEdit *> all{edtEmpCode1, edtEmpDuty1, edtEmpParty1, edtEmployType1};
    all.insert(all.end(), std::begin(edtStr), std::end(edtStr));
    all.insert(all.end(), std::begin(edtFloat), std::end(edtFloat));
    all.insert(all.end(), std::begin(edtDate), std::end(edtDate));
    return all;
}

void TEmpOptionLabelFra::LoadOptions()
{
    const std::vector<QLineEdit *> shown = edits();
    const auto keyed = FieldLabels.Keyed();
    // shown is indexed by the same i, so Keyed() must not have more entries than the 22 edits.
    for (size_t i = 0; i < keyed.size(); ++i)
        SetLimitedText(shown[i], *keyed[i].text);
    // Filling the edits has just set the flag through textChanged; clearing it keeps an unedited
    // page from being saved.
    SetModified(false);
}

void TEmpOptionLabelFra::SaveOptions()
{
    // Edits a copy; Keyed() of the copy yields pointers into the copy's own fields, so writing
    // through them fills labels.
    TFieldLabels labels = FieldLabels;
    const std::vector<QLineEdit *> typed = edits();
    const auto keyed = labels.Keyed();
    for (size_t i = 0; i < keyed.size(); ++i)
        *keyed[i].text = typed[i]->text().trimmed();
    SaveFieldLabels(*TheSettings, labels);
}
