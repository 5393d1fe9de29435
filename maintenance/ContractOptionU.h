#pragma once

#include "ReminderOptions.h"

// "合同选项": the contract reminder days, key 122.
class TContractOptionFra : public TReminderDaysFra
{
    Q_OBJECT
public:
    explicit TContractOptionFra(QWidget *parent = nullptr);
};
