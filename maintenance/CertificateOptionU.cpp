/*
 * Certificate reminder-days option page: passes its caption, help text and key 123 to
 * TReminderDaysFra.
 */
#include "CertificateOptionU.h"

TCertificateOptionFra::TCertificateOptionFra(QWidget *parent)
    : TReminderDaysFra(QStringLiteral("证照提醒天数"),
        QStringLiteral(
            "持有失效日期在明天起这些天之内的证照的职员, 计入主窗口的“N日内到期证照”提醒, "
            "也是证照库中“有效期”选“提醒”时查出的证照. 0 表示不提醒."),
        123, parent)
{
    setObjectName(QStringLiteral("CertificateOptionFra"));
}
