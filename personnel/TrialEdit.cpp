/*
 * Builds the probation editor's form, fills it from a probation record and turns the edited values
 * back into one on save. NewFor or ShowTrial sets m_record and the editors, then marks the dialog
 * unchanged. Save checks the right and the entries, then stores through OnSave or
 * TTrialSet::SaveProbation, and on success keeps the stored record in m_record. EditNewProbation
 * and EditProbation build a dialog, fill it, bind the store and run it modally, handing back
 * Record when the dialog is accepted.
 */
#include "TrialEdit.h"

#include "ColumnLimit.h"
#include "Error.h"
#include "FieldLabels.h"
#include "Operator.h"
#include "PickListCombo.h"
#include "Pub.h"
#include "TrialSet.h"
#include "qmCtrls.h"
#include "qmDateTimePicker.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Column lengths in emptrials.

QVariant today()
{
    // Today at midnight, wrapped as a date-time in a QVariant.
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

TqmDateTimePicker *datePicker(QWidget *owner, const char *name, bool optional)
{
    auto *picker = new TqmDateTimePicker(owner);
    picker->setObjectName(QLatin1String(name));
    picker->setDisplayFormat(QmText::DateFormat);
    // Only the assessment date is built with optional true, because it stays unset while the
    // probation runs.
    picker->SetShowCheckbox(optional);
    return picker;
}

} // namespace

TTrialEditFrm::TTrialEditFrm(QWidget *parent)
    : TEntryDlg(parent, TFormPosition::OwnerCenter, S("\r试用信息已修改, 是否保存?\t\t"))
{
    setObjectName(S("TrialEditFrm"));
    setWindowTitle(S("试用"));
    PanelEdit1 = new QWidget(ClientArea());
    PanelEdit1->setObjectName(S("PanelEdit1"));
    auto *outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PanelEdit1);

    Edit9 = new TqmEdit(PanelEdit1);
    Edit9->setObjectName(S("Edit9"));
    Edit9->setReadOnly(true);
    Edit6 = new TqmEdit(PanelEdit1);
    Edit6->setObjectName(S("Edit6"));
    Edit6->setReadOnly(true);
    ComboBox2 = new TPickListComboBox(PanelEdit1);
    ComboBox2->setObjectName(S("ComboBox2"));
    ComboBox2->SetListIndex(2);
    LimitToColumn(ComboBox2, S("emptrials"), S("TryJob"));
    Edit1 = new TqmEdit(PanelEdit1);
    Edit1->setObjectName(S("Edit1"));
    Edit1->SetEditType(TEditType::etNumber);
    Edit1->setAlignment(Qt::AlignRight);
    DateTimePicker1 = datePicker(PanelEdit1, "DateTimePicker1", false);
    DateTimePicker2 = datePicker(PanelEdit1, "DateTimePicker2", false);
    Memo1 = new TqmMemo(PanelEdit1);
    Memo1->setObjectName(S("Memo1"));
    DateTimePicker3 = datePicker(PanelEdit1, "DateTimePicker3", true);
    ComboBox1 = new TPickListComboBox(PanelEdit1);
    ComboBox1->setObjectName(S("ComboBox1"));
    ComboBox1->SetListIndex(9);
    LimitToColumn(ComboBox1, S("emptrials"), S("Testman"));
    Memo4 = new TqmMemo(PanelEdit1);
    Memo4->setObjectName(S("Memo4"));

    lblCode1 = new QLabel(FieldLabels.Code, PanelEdit1);
    lblCode1->setObjectName(S("lblCode1"));
    auto *period = new QWidget(PanelEdit1);
    auto *periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->addWidget(DateTimePicker1, 1);
    periodRow->addWidget(new QLabel(S("至"), period));
    periodRow->addWidget(DateTimePicker2, 1);
    auto *form = new QFormLayout(PanelEdit1);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(S("姓名"), Edit9);
    form->addRow(lblCode1, Edit6);
    form->addRow(S("试用职位"), ComboBox2);
    form->addRow(S("试用工资"), Edit1);
    form->addRow(S("试用日期"), period);
    form->addRow(S("试用计划"), Memo1);
    form->addRow(S("考核日期"), DateTimePicker3);
    form->addRow(S("考核人"), ComboBox1);
    form->addRow(S("试用结果"), Memo4);
    setMinimumWidth(420);
    MarkUnchanged();
}

void TTrialEditFrm::NewFor(const REmployee &employee)
{
    REmpTrial trial;
    trial.EmpId = employee.Id;
    trial.EmpCode = employee.Code;
    trial.EmpName = employee.Name;
    trial.TryDate1 = today();
    trial.TryDate2 = today();
    ShowTrial(trial);
}

void TTrialEditFrm::ShowTrial(const REmpTrial &trial)
{
    m_record = trial;
    Edit9->setText(trial.EmpName);
    Edit6->setText(trial.EmpCode);
    // The previous choice is cleared first, so the text set next does not start from the last
    // record's selection.
    ComboBox2->setCurrentIndex(-1);
    SetLimitedText(ComboBox2, trial.TryJob);
    Edit1->SetAsVariant(trial.TryWage);
    // A null end becomes today, so both period pickers always hold a date.
    DateTimePicker1->SetAsDate(trial.TryDate1.isNull() ? today() : trial.TryDate1);
    DateTimePicker2->SetAsDate(trial.TryDate2.isNull() ? today() : trial.TryDate2);
    Memo1->setPlainText(trial.TryPlan);
    DateTimePicker3->SetAsDate(trial.TestDate);
    ComboBox1->setCurrentIndex(-1);
    SetLimitedText(ComboBox1, trial.Testman);
    Memo4->setPlainText(trial.TryResult);
    // This runs after every editor is filled, so loading a record is not counted as an edit.
    MarkUnchanged();
}

bool TTrialEditFrm::Save()
{
    // Right 50 is checked before anything is read from the editors.
    TheOperator->CheckRight(50);
    REmpTrial trial = m_record;
    trial.TryJob = ComboBox2->currentText().trimmed();
    try {
        // Converting the wage can raise QmError on a bad number; the error becomes a refusal that
        // points at Edit1.
        trial.TryWage = Edit1->AsVariant();
    } catch (const QmError &e) {
        return Refuse(e.message(), Edit1);
    }
    trial.TryDate1 = DateTimePicker1->AsDate();
    trial.TryDate2 = DateTimePicker2->AsDate();
    trial.TryPlan = Memo1->toPlainText();
    trial.TestDate = DateTimePicker3->AsDate();
    trial.Testman = ComboBox1->currentText().trimmed();
    trial.TryResult = Memo4->toPlainText();
    // EmpId comes from m_record, set by NewFor or ShowTrial, and not from any editor.
    if (trial.EmpId <= 0)
        return Refuse(S("试用职工必须选择"), nullptr);
    // Only the date parts are compared, so a probation that starts and ends on the same day
    // passes.
    if (QmText::ToDateTime(trial.TryDate2).date() < QmText::ToDateTime(trial.TryDate1).date())
        return Refuse(S("试用截止日期不能早于试用日期"), DateTimePicker2);
    // trial goes by reference, so a TryId set by SaveProbation reaches m_record below.
    const bool stored = OnSave ? OnSave(trial) : TTrialSet::SaveProbation(trial);
    if (!stored)
        return ShowFailure(S("保存失败, 记录不存在或被删除"));
    // Record() then returns what was stored, and runTrial copies that out.
    m_record = trial;
    return true;
}

QVariantList TTrialEditFrm::Entries() const
{
    // These are the eight editable values in form order; the read-only name and code are left out.
    return {ComboBox2->currentText(), Edit1->text(), DateTimePicker1->AsDate(),
        DateTimePicker2->AsDate(), Memo1->toPlainText(), DateTimePicker3->AsDate(),
        ComboBox1->currentText(), Memo4->toPlainText()};
}

namespace {

bool runTrial(TTrialEditFrm &dialog, const TProbationSave &onSave, REmpTrial *stored)
{
    // OnSave is bound before the dialog runs, since Save reads it; an empty onSave falls back to
    // TTrialSet::SaveProbation.
    dialog.OnSave = onSave;
    // Any result other than Accepted, a cancel included, gives false and leaves *stored untouched.
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    if (stored)
        *stored = dialog.Record();
    return true;
}

} // namespace

bool EditNewProbation(
    const REmployee &employee, const TProbationSave &onSave, QWidget *parent, REmpTrial *stored)
{
    TTrialEditFrm dialog(parent);
    dialog.NewFor(employee);
    return runTrial(dialog, onSave, stored);
}

bool EditProbation(
    const REmpTrial &trial, const TProbationSave &onSave, QWidget *parent, REmpTrial *stored)
{
    TTrialEditFrm dialog(parent);
    dialog.ShowTrial(trial);
    return runTrial(dialog, onSave, stored);
}
