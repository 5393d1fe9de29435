#pragma once

#include "ReminderOptions.h"

// "证照选项": the certificate reminder days, key 123.
class TCertificateOptionFra : public TReminderDaysFra
{
    Q_OBJECT
public:
    explicit TCertificateOptionFra(QWidget *parent = nullptr);
};
