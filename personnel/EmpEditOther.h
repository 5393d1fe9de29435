#pragma once

#include "EmpSaryEdit.h"

class QLabel;
class TqmDateTimePicker;
class TqmEdit;
class TqmMemo;

// The custom-fields dialog "其他": the twelve texts, three numbers and three
// dates whose captions the user names, and the remark. A number box takes
// only a number or nothing (NULL); an unticked date is NULL.
class TEmpEditOtherFrm : public TEntryDlg
{
    Q_OBJECT
public:
    explicit TEmpEditOtherFrm(QWidget *parent = nullptr);

    void FillForm(const REmployee &employee);
    const REmployee &Record() const { return m_employee; }

    // The store "确定" calls (SaveOtherFields when none is bound).
    TEmployeeSave OnSave;

    QLabel *lblStr[12];
    TqmEdit *edtStr[12];
    QLabel *lblFloat[3];
    TqmEdit *edtFloat[3];
    QLabel *lblDate[3];
    TqmDateTimePicker *edtDate[3];
    TqmMemo *edtOtherNote1;

protected:
    bool Save() override;
    QVariantList Entries() const override;

private:
    REmployee m_employee;
};

bool EditOtherFields(REmployee &employee, const TEmployeeSave &onSave, QWidget *parent = nullptr);
