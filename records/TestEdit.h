#pragma once

#include "RecordEdit.h"
#include "TestSet.h"

class TqmComboBox;

// The edit window "考核". Only the category is required; the score may be
// left empty and is kept to two decimals.
class TTestEditFrm : public TModuleEditFrm<RTest>
{
    Q_OBJECT
public:
    explicit TTestEditFrm(QWidget *parent = nullptr);

    void NewFor(const REmployee &employee) override;

    TqmDateTimePicker *edtTestday1;
    TqmComboBox *cmbTesType1;
    TqmComboBox *cmbTesTerm1;
    TqmComboBox *cmbTesgrade1;
    TqmEdit *edtTesmark1;
    TqmComboBox *cmbTesman1;

protected:
    bool Validate(const RTest &test) override;
};
