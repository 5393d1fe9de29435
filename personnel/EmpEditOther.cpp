/*
 * Builds and runs the dialog for an employee's custom fields: twelve texts S1 to S12, three
 * numbers F1 to F3, three checkable dates D1 to D3 and a remark. textMember, numberMember and
 * dateMember map a box index to the matching REmployee member, so the constructor, FillForm and
 * Save loop over indexes rather than naming each field. FillForm copies the employee into
 * m_employee and the boxes. Save checks the texts against the employee column lengths, lays the
 * boxes over a copy of m_employee and stores it through OnSave or TEmployeeSet::SaveOtherFields.
 * EditOtherFields runs that sequence modally and writes the result back.
 */
#include "EmpEditOther.h"

#include "ColumnLimit.h"
#include "Error.h"
#include "FieldLabels.h"
#include "Utils.h"
#include "qmCtrls.h"
#include "qmDateTimePicker.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Uses the caption the user gave the field, or the field name when there is none; an empty
// FieldLabels.S[2] gives "S3".
QString captionOr(const QString &label, const QString &field)
{
    return label.isEmpty() ? field : label;
}

// Index 0 to 11 maps to S1 to S12. There is no range check, so callers must stay in that range.
QString *textMember(REmployee &e, int i)
{
    QString *texts[12]
        = {&e.S1, &e.S2, &e.S3, &e.S4, &e.S5, &e.S6, &e.S7, &e.S8, &e.S9, &e.S10, &e.S11, &e.S12};
    return texts[i];
}

// Index 0 to 2 maps to F1 to F3, with the same range rule.
QVariant *numberMember(REmployee &e, int i)
{
    QVariant *numbers[3] = {&e.F1, &e.F2, &e.F3};
    return numbers[i];
}

// Index 0 to 2 maps to D1 to D3, with the same range rule.
QVariant *dateMember(REmployee &e, int i)
{
    QVariant *dates[3] = {&e.D1, &e.D2, &e.D3};
    return dates[i];
}

} // namespace

TEmpEditOtherFrm::TEmpEditOtherFrm(QWidget *parent)
    : TEntryDlg(parent, TFormPosition::OwnerCenter, S("\r其他信息已修改, 是否保存?\t\t"))
{
    setObjectName(S("EmpEditOtherFrm"));
    setWindowTitle(S("其他"));
    auto *grid = new QGridLayout(ClientArea());
    grid->setContentsMargins(0, 0, 0, 0);
    // Two pairs per row: index 0 takes row 0, columns 0 and 1; index 5 takes row 2, columns 2 and
    // 3. The label's buddy is the box beside it.
    auto place = [grid](int index, QLabel *label, QWidget *box) {
        // Two columns of caption and box.
        const int row = index / 2;
        const int column = (index % 2) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
        label->setBuddy(box);
    };
    // One counter runs through all three loops, so the numbers and dates continue the grid after
    // the texts. The texts use indexes 0 to 11 (rows 0 to 5), the numbers 12 to 14 (rows 6 and 7)
    // and the dates 15 to 17 (rows 7 and 8).
    int index = 0;
    for (int i = 0; i < 12; ++i) {
        lblStr[i] = new QLabel(captionOr(FieldLabels.S[i], S("S%1").arg(i + 1)), this);
        lblStr[i]->setObjectName(S("lblStr%1").arg(i + 1));
        edtStr[i] = new TqmEdit(this);
        edtStr[i]->setObjectName(S("edtStr%1").arg(i + 1));
        LimitToColumn(edtStr[i], S("employee"), S("S%1").arg(i + 1));
        place(index++, lblStr[i], edtStr[i]);
    }
    for (int i = 0; i < 3; ++i) {
        lblFloat[i] = new QLabel(captionOr(FieldLabels.F[i], S("F%1").arg(i + 1)), this);
        lblFloat[i]->setObjectName(S("lblFloat%1").arg(i + 1));
        edtFloat[i] = new TqmEdit(this);
        edtFloat[i]->setObjectName(S("edtFloat%1").arg(i + 1));
        edtFloat[i]->SetEditType(TEditType::etNumber);
        edtFloat[i]->SetAlignment(Qt::AlignRight);
        place(index++, lblFloat[i], edtFloat[i]);
    }
    for (int i = 0; i < 3; ++i) {
        lblDate[i] = new QLabel(captionOr(FieldLabels.D[i], S("D%1").arg(i + 1)), this);
        lblDate[i]->setObjectName(S("lblDate%1").arg(i + 1));
        edtDate[i] = new TqmDateTimePicker(this);
        edtDate[i]->setObjectName(S("edtDate%1").arg(i + 1));
        // The check box lets a date be left unset.
        edtDate[i]->SetShowCheckbox(true);
        edtDate[i]->setDisplayFormat(QmText::DateFormat);
        edtDate[i]->SetAsDate(QDateTime(QDate::currentDate(), QTime(0, 0)));
        place(index++, lblDate[i], edtDate[i]);
    }
    auto *note = new QLabel(S("备注"), this);
    edtOtherNote1 = new TqmMemo(this);
    edtOtherNote1->setObjectName(S("edtOtherNote1"));
    edtOtherNote1->setLineWrapMode(QPlainTextEdit::NoWrap);
    edtOtherNote1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtOtherNote1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtOtherNote1->setMinimumHeight(80);
    // After 18 boxes index is 18, so (18 + 1) / 2 gives row 9, the first free row. With 17 boxes
    // it would also give 9, skipping the half-filled row 8.
    const int row = (index + 1) / 2;
    grid->addWidget(note, row, 0, Qt::AlignTop);
    // The remark spans columns 1 to 3, the width of both box columns.
    grid->addWidget(edtOtherNote1, row, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    resize(560, 480);
    MarkUnchanged();
}

void TEmpEditOtherFrm::FillForm(const REmployee &employee)
{
    // The whole employee is kept, so fields this form does not show go back unchanged through
    // Save.
    m_employee = employee;
    REmployee &e = m_employee;
    for (int i = 0; i < 12; ++i)
        SetLimitedText(edtStr[i], *textMember(e, i));
    for (int i = 0; i < 3; ++i) {
        edtFloat[i]->SetAsVariant(*numberMember(e, i));
        edtDate[i]->SetAsDate(*dateMember(e, i));
    }
    edtOtherNote1->setPlainText(e.OtherNote);
    MarkUnchanged();
}

bool TEmpEditOtherFrm::Save()
{
    // All twelve texts are checked before anything is copied. The first too-long one stops the
    // save, and CheckColumn gets the user's caption from lblStr.
    for (int i = 0; i < 12; ++i)
        if (!CheckColumn(edtStr[i], edtStr[i]->text(), S("employee"), S("S%1").arg(i + 1),
                lblStr[i]->text()))
            return false;
    REmployee employee = m_employee;
    for (int i = 0; i < 12; ++i)
        *textMember(employee, i) = edtStr[i]->text();
    for (int i = 0; i < 3; ++i) {
        // AsVariant throws QmError for a box that holds no number; the error becomes a refusal
        // that names that box. Only the local copy was changed, so m_employee is unchanged.
        try {
            *numberMember(employee, i) = edtFloat[i]->AsVariant();
        } catch (const QmError &e) {
            return Refuse(e.message(), edtFloat[i]);
        }
        *dateMember(employee, i) = edtDate[i]->AsDate();
    }
    employee.OtherNote = edtOtherNote1->toPlainText();
    // A false result, from OnSave or from SaveOtherFields, keeps the dialog from closing as saved.
    const bool stored = OnSave ? OnSave(employee) : TEmployeeSet::SaveOtherFields(employee);
    if (!stored) {
        ShowInfo(S("保存失败, 记录不存在或被删除"));
        return false;
    }
    // Record() and EditOtherFields now see the stored values.
    m_employee = employee;
    return true;
}

// Gives 19 values in form order. The number boxes give their raw text, so building the list never
// calls AsVariant, which Save shows can throw.
QVariantList TEmpEditOtherFrm::Entries() const
{
    QVariantList entries;
    for (const TqmEdit *edit : edtStr)
        entries << edit->text();
    for (const TqmEdit *edit : edtFloat)
        entries << edit->text();
    for (const TqmDateTimePicker *date : edtDate)
        entries << date->AsDate();
    entries << edtOtherNote1->toPlainText();
    return entries;
}

// On cancel employee is left as it was; on accept it is replaced whole by the stored record.
bool EditOtherFields(REmployee &employee, const TEmployeeSave &onSave, QWidget *parent)
{
    TEmpEditOtherFrm dialog(parent);
    dialog.FillForm(employee);
    dialog.OnSave = onSave;
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    employee = dialog.Record();
    return true;
}
