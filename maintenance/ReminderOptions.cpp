#include "ReminderOptions.h"

#include "qmProj.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TReminderDaysFra::TReminderDaysFra(const QString &caption, int key, QWidget *parent)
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
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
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
    : TReminderDaysFra(QStringLiteral("合同提醒天数"), 122, parent)
{
    setObjectName(QStringLiteral("ContractOptionFra"));
}

TCertificateOptionFra::TCertificateOptionFra(QWidget *parent)
    : TReminderDaysFra(QStringLiteral("证照提醒天数"), 123, parent)
{
    setObjectName(QStringLiteral("CertificateOptionFra"));
}
