#pragma once

#include "OptionFrame.h"

#include <vector>

class QLineEdit;

// The option page "标签定义": the 22 user-defined captions of employee fields,
// one edit each. SaveOptions stores all of them (trimmed) under their
// settings keys as one write, and only then do they become FieldLabels and
// reach the open windows.
class TEmpOptionLabelFra : public TOptionFrame
{
    Q_OBJECT
public:
    explicit TEmpOptionLabelFra(QWidget *parent = nullptr);

    void LoadOptions() override;
    void SaveOptions() override;

    QLineEdit *edtEmpCode1;
    QLineEdit *edtEmpDuty1;
    QLineEdit *edtEmpParty1;
    QLineEdit *edtEmployType1;
    QLineEdit *edtStr[12];
    QLineEdit *edtFloat[3];
    QLineEdit *edtDate[3];

private:
    // The edits in the order of TFieldLabels::Keyed().
    std::vector<QLineEdit *> edits() const;
};
