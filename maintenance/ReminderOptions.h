#pragma once

#include "OptionFrame.h"

class QSpinBox;

// An option page with one number: how many days ahead an expiry is reminded,
// 0 to 100, kept as an integer under a settings key.
class TReminderDaysFra : public TOptionFrame
{
    Q_OBJECT
public:
    // hint says what the number changes.
    TReminderDaysFra(
        const QString &caption, const QString &hint, int key, QWidget *parent = nullptr);

    int Key() const { return m_key; }

    void LoadOptions() override;
    void SaveOptions() override;

    QSpinBox *edtDays1;

private:
    int m_key;
};
