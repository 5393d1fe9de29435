#pragma once

#include "EmployeeSet.h"
#include "EntryDlg.h"

#include <functional>

class QLabel;
class TPickListComboBox;
class TqmDateTimePicker;
class TqmEdit;
class TqmMemo;

// Stores an edited probation; true when it was stored.
using TProbationSave = std::function<bool(REmpTrial &trial)>;

// The probation editor "试用", a dialog over one employee's probation: the
// post and wage, the period (both ends always set, the end not before the
// start), the plan, and the assessment that ends it (no assessment date
// while the probation runs). It stores through OnSave, or the probation
// save itself when none is bound.
class TTrialEditFrm : public TEntryDlg
{
    Q_OBJECT
public:
    explicit TTrialEditFrm(QWidget *parent = nullptr);

    // A new probation of employee, from today to today.
    void NewFor(const REmployee &employee);
    void ShowTrial(const REmpTrial &trial);
    const REmpTrial &Record() const { return m_record; }

    TProbationSave OnSave;

    QWidget *PanelEdit1;
    QLabel *lblCode1;
    TqmEdit *Edit9;
    TqmEdit *Edit6;
    TPickListComboBox *ComboBox2;
    TqmEdit *Edit1;
    TqmDateTimePicker *DateTimePicker1;
    TqmDateTimePicker *DateTimePicker2;
    TqmMemo *Memo1;
    TqmDateTimePicker *DateTimePicker3;
    TPickListComboBox *ComboBox1;
    TqmMemo *Memo4;

protected:
    bool Save() override;
    QVariantList Entries() const override;

private:
    REmpTrial m_record;
};

// Opens the editor modally; true when it closed after a store, and then
// *stored (if given) is what was stored.
bool EditNewProbation(const REmployee &employee, const TProbationSave &onSave,
    QWidget *parent = nullptr, REmpTrial *stored = nullptr);
bool EditProbation(const REmpTrial &trial, const TProbationSave &onSave, QWidget *parent = nullptr,
    REmpTrial *stored = nullptr);
