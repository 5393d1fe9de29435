/*
 * Implements the one-number reminder page that TContractOptionFra configures: the spin box is
 * loaded from and saved to the integer setting m_key, and any change of value marks the page
 * modified.
 */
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
    // setValue clamps a stored value outside 0 to 100 on load; the clamped value is written back
    // only after an edit makes the page save.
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
    // Blocks valueChanged so loading does not mark the page modified.
    const QSignalBlocker blocker(edtDays1);
    edtDays1->setValue(TheSettings->GetInt(m_key));
    SetModified(false);
}

void TReminderDaysFra::SaveOptions()
{
    TheSettings->SetInt(m_key, edtDays1->value());
}
