#pragma once

#include "EmployeeSet.h"
#include "EntryDlg.h"

#include <functional>

class QLabel;
class QPushButton;
class TDeptEdit;
class TPickListComboBox;
class TqmDateTimePicker;
class TqmEdit;
class TqmMemo;

// Stores an edited joining record; true when it was stored.
using TJoinSave = std::function<bool(REmpjoin &join)>;

// The joining editor "入职", a dialog over an employee's joining data: the
// joining date, form of employment, department (chosen through the
// department picker), post, source and remarks. Everything else in the
// record (the kind of joining, archive number, accounts, present post,
// grades) goes back as it came, so give it the employee's whole joining
// record (JoinRecordOf). A new record without a kind of joining becomes
// "入职". It stores through OnSave, or SaveJoinFull when none is bound.
class TEmpjoinEditFrm : public TEntryDlg
{
    Q_OBJECT
public:
    explicit TEmpjoinEditFrm(QWidget *parent = nullptr);

    void ShowJoin(const REmpjoin &join);
    const REmpjoin &Record() const { return m_record; }

    TJoinSave OnSave;

    QWidget *pnlEdit1;
    QLabel *lblCode1;
    QLabel *lblCode2;
    TqmEdit *edtName1;
    TqmEdit *edtCode1;
    TqmDateTimePicker *edtJoindate1;
    TPickListComboBox *edtEmploytype1;
    TDeptEdit *edtDept1;
    QPushButton *Button6;
    TPickListComboBox *edtDuty1;
    TPickListComboBox *edtComeFrom1;
    TqmMemo *edtJoinmarks1;

protected:
    bool Save() override;
    QVariantList Entries() const override;

private:
    REmpjoin m_record;
};

// Opens the editor modally on join; true when it closed after a store, and
// then join is what was stored.
bool EditJoining(REmpjoin &join, const TJoinSave &onSave, QWidget *parent = nullptr);
