/*
 * Only supplies the caption, hint and settings key; loading, saving and the 0 to 100 range come
 * from TReminderDaysFra.
 */
#include "ContractOptionU.h"

TContractOptionFra::TContractOptionFra(QWidget *parent)
    : TReminderDaysFra(QStringLiteral("合同提醒天数"),
        QStringLiteral("失效日期在明天起这些天之内的合同, 计入主窗口的“N日内到期合同”提醒, "
                       "也是合同库中“到期”选“提醒”时查出的合同. 0 表示不提醒."),
        122, parent)
{
    setObjectName(QStringLiteral("ContractOptionFra"));
}
