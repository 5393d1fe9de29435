/*
 * Edits two retirement settings: the reminder months in a spin box, and the women's base age as
 * item data of a combo box. LoadOptions reads the values through RetireReminderMonths and
 * WomenRetireBase with signals blocked. SaveOptions writes both under their keys, and the editor
 * calls it only when the page is modified.
 */
#include "RetirementOptionU.h"

#include "EmployeeWhere.h"
#include "Retirement.h"
#include "qmProj.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TRetirementOptionFra::TRetirementOptionFra(QWidget *parent)
    : TOptionFrame(parent)
    , edtMonths1(new QSpinBox(this))
    , cbWomenBase1(new QComboBox(this))
{
    edtMonths1->setObjectName(QStringLiteral("edtMonths1"));
    // A stored value outside 1 to 60 is clamped by setValue when loaded.
    edtMonths1->setRange(1, 60);
    edtMonths1->setSuffix(QStringLiteral(" 个月"));
    cbWomenBase1->setObjectName(QStringLiteral("cbWomenBase1"));
    // The item data, not the text or the index, is what LoadOptions matches with findData and what
    // SaveOptions stores.
    cbWomenBase1->addItem(QStringLiteral("50 岁 (女工人)"), 50);
    cbWomenBase1->addItem(QStringLiteral("55 岁 (女干部)"), 55);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("退休提醒月数"), edtMonths1);
    form->addRow(QStringLiteral("女职工退休基准"), cbWomenBase1);
    auto *note
        = new QLabel(QStringLiteral("主窗口的“N个月内退休”提醒列出法定退休日期在今天起 N "
                                    "个月内的在职员工.\n"
                                    "女职工的法定退休年龄以 50 岁或 55 岁为基准, 按 2025 年起的"
                                    "渐进式延迟退休办法推算; 在员工档案中没有单独选择基准的"
                                    "女职工按这里的设置计算."),
            this);
    note->setObjectName(QStringLiteral("lblHint1"));
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch();
    connect(edtMonths1, &QSpinBox::valueChanged, this, [this] { SetModified(true); });
    connect(cbWomenBase1, &QComboBox::currentIndexChanged, this, [this] { SetModified(true); });
}

void TRetirementOptionFra::LoadOptions()
{
    // Both controls are blocked so that setting them does not mark the page modified; the blockers
    // lift when the method returns.
    const QSignalBlocker months(edtMonths1);
    const QSignalBlocker base(cbWomenBase1);
    edtMonths1->setValue(RetireReminderMonths());
    // findData returns -1 for a base other than 50 or 55, which leaves the combo with no
    // selection.
    cbWomenBase1->setCurrentIndex(cbWomenBase1->findData(WomenRetireBase()));
    SetModified(false);
}

void TRetirementOptionFra::SaveOptions()
{
    // Both keys are written whenever the page is saved, even if only one control changed.
    TheSettings->SetInt(RetireReminderMonthsKey, edtMonths1->value());
    TheSettings->SetInt(WomenRetireBaseKey, cbWomenBase1->currentData().toInt());
}
