#include "ReminderOptions.h"

#include "qmProj.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TReminderDaysFra::TReminderDaysFra(
    const QString &caption, const QString &hint, int key, QWidget *parent)
    : TOptionFrame(parent)
    , edtDays1(new QSpinBox(this))
    , m_key(key)
{
    edtDays1->setObjectName(QStringLiteral("edtDays1"));
    edtDays1->setRange(0, 100);
    edtDays1->setSuffix(QStringLiteral(" 天"));
    auto *label = new QLabel(caption, this);
    label->setBuddy(edtDays1);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edtDays1);
    row->addStretch();
    auto *note = new QLabel(hint, this);
    note->setObjectName(QStringLiteral("lblHint1"));
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(note);
    layout->addStretch();
    connect(edtDays1, &QSpinBox::valueChanged, this, [this] { SetModified(true); });
}

void TReminderDaysFra::LoadOptions()
{
    const QSignalBlocker blocker(edtDays1);
    edtDays1->setValue(TheSettings->GetInt(m_key));
    SetModified(false);
}

void TReminderDaysFra::SaveOptions()
{
    TheSettings->SetInt(m_key, edtDays1->value());
}

TContractOptionFra::TContractOptionFra(QWidget *parent)
    : TReminderDaysFra(QStringLiteral("合同提醒天数"),
        QStringLiteral("失效日期在明天起这些天之内的合同, 计入主窗口的“N日内到期合同”提醒, "
                       "也是合同库中“到期”选“提醒”时查出的合同. 0 表示不提醒."),
        122, parent)
{
    setObjectName(QStringLiteral("ContractOptionFra"));
}

TCertificateOptionFra::TCertificateOptionFra(QWidget *parent)
    : TReminderDaysFra(QStringLiteral("证照提醒天数"),
        QStringLiteral(
            "持有失效日期在明天起这些天之内的证照的职员, 计入主窗口的“N日内到期证照”提醒, "
            "也是证照库中“有效期”选“提醒”时查出的证照. 0 表示不提醒."),
        123, parent)
{
    setObjectName(QStringLiteral("CertificateOptionFra"));
}
