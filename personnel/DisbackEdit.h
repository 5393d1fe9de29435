#pragma once

#include "EmployeeSet.h"
#include "EntryDlg.h"

#include <functional>

class QLabel;
class TPickListComboBox;
class TqmDateTimePicker;
class TqmEdit;
class TqmMemo;

// Stores an edited dismissal; true when it was stored (a new one then has
// its Id).
using TDismissalSave = std::function<bool(REmpjout &dismissal)>;

// The dismissal editor "复职", a dialog for one employee's dismissal: the
// employee, the department, post and joining date recorded with it are
// shown read-only; the date, reason, description and approver are edited.
// It knows no window: whoever opens it gives the employee or the dismissal
// and the store to call (OnSave; the dismissal save itself when none).
class TDisbackEditFrm : public TEntryDlg
{
    Q_OBJECT
public:
    explicit TDisbackEditFrm(QWidget *parent = nullptr);

    // A new dismissal of employee, at their present department and post.
    void NewFor(const REmployee &employee);
    // The stored dismissal dismissal.Id, read whole from the database (what
    // the caller holds may lack the joining date, department and post).
    void ShowDismissal(const REmpback &dismissal);
    // The record as last shown or stored.
    const REmpjout &Record() const { return m_record; }

    TDismissalSave OnSave;

    QWidget *pnlJoutEdit1;
    QLabel *lblCode1;
    TqmEdit *edtCode1;
    TqmEdit *edtName1;
    TqmEdit *edtDept1;
    TqmEdit *edtDuty1;
    TqmEdit *edtJoindate1;
    TqmDateTimePicker *DateTimePicker1;
    TPickListComboBox *ComboBox1;
    TqmMemo *Memo3;
    TPickListComboBox *ComboBox2;

protected:
    bool Save() override;
    QVariantList Entries() const override;

private:
    void fill(const REmpjout &dismissal);

    REmpjout m_record;
};

// Opens the editor modally for a new dismissal of employee; true when it
// closed after a store, with *stored (if given) what was stored.
bool EditNewDismissal(const REmployee &employee, const TDismissalSave &onSave,
    QWidget *parent = nullptr, REmpjout *stored = nullptr);
// The same on the stored dismissal.
bool EditDismissal(const REmpback &dismissal, const TDismissalSave &onSave,
    QWidget *parent = nullptr, REmpjout *stored = nullptr);
