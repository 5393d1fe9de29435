#pragma once

#include "OptionFrame.h"

class QComboBox;
class QSpinBox;

// The retirement page: how many months ahead the main window reminds of
// retirements (1 to 60) and the retirement base age of women who have none
// of their own (50 or 55).
class TRetirementOptionFra : public TOptionFrame
{
    Q_OBJECT
public:
    explicit TRetirementOptionFra(QWidget *parent = nullptr);

    void LoadOptions() override;
    void SaveOptions() override;

    QSpinBox *edtMonths1;
    // Item data: the base age.
    QComboBox *cbWomenBase1;
};
