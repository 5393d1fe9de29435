#pragma once

#include "EmployeeSet.h"
#include "EntryDlg.h"

#include <functional>

class QComboBox;
class TPickListComboBox;
class TqmEdit;

// Stores an edited employee record for a dialog; true when it was stored.
using TEmployeeSave = std::function<bool(REmployee &employee)>;

// The account and wage-grade dialog "修改": the salary account and the two
// grades with their standards, each grade offered from its pick list
// (25 to 28). A standard is a number: an empty box stores NULL, a text that
// is no number is refused.
class TEmpSaryEditFrm : public TEntryDlg
{
    Q_OBJECT
public:
    explicit TEmpSaryEditFrm(QWidget *parent = nullptr);

    void FillForm(const REmployee &employee);
    // The record as last filled in or stored.
    const REmployee &Record() const { return m_employee; }

    // The store "确定" calls (SaveSalaryInfo when none is bound).
    TEmployeeSave OnSave;

    TqmEdit *edtBankId1;
    TPickListComboBox *edtGangchi1;
    TPickListComboBox *edtGangchiBZ1;
    TPickListComboBox *edtJineng1;
    TPickListComboBox *edtJinengBZ1;

protected:
    bool Save() override;
    QVariantList Entries() const override;

private:
    REmployee m_employee;
};

// Reads a number box: null when empty, else the number; false after telling
// the user (with the focus on the box) when the text is no number.
bool ReadNumberBox(QComboBox *box, QVariant *value);

// Opens the dialog modally on employee; true when it closed after a store,
// and then employee is what was stored.
bool EditSalaryInfo(REmployee &employee, const TEmployeeSave &onSave, QWidget *parent = nullptr);
