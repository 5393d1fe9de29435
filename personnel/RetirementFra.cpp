#include "RetirementFra.h"

#include "EmployeeWhere.h"
#include "Retirement.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

TRetirementFra::TRetirementFra(QWidget *parent)
    : QFrame(parent)
    , lblRetireDate1(new QLabel(this))
    , lblTimeLeft1(new QLabel(this))
    , m_baseBox(new QWidget(this))
    , m_womenDefault(WomenRetireBase())
{
    lblRetireBase1 = new QLabel(QStringLiteral("退休基准"), m_baseBox);
    cbRetireBase1 = new QComboBox(m_baseBox);
    setObjectName(QStringLiteral("RetirementFra"));
    lblRetireDate1->setObjectName(QStringLiteral("lblRetireDate1"));
    lblTimeLeft1->setObjectName(QStringLiteral("lblTimeLeft1"));
    lblRetireBase1->setObjectName(QStringLiteral("lblRetireBase1"));
    cbRetireBase1->setObjectName(QStringLiteral("cbRetireBase1"));
    lblRetireDate1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblRetireBase1->setBuddy(cbRetireBase1);

    // The company's base is read when the frame is made; the option page
    // that changes it closes no profile, and a saved NULL follows it anyway.
    cbRetireBase1->addItem(QStringLiteral("按公司设置 (%1 岁)").arg(WomenRetireBase()), QVariant());
    cbRetireBase1->addItem(QStringLiteral("50 岁 (工人)"), 50);
    cbRetireBase1->addItem(QStringLiteral("55 岁 (干部)"), 55);

    // One line, so that it takes no more height than a row of the data above it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("法定退休日期"), this));
    row->addWidget(lblRetireDate1);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("距离退休"), this));
    row->addWidget(lblTimeLeft1);
    row->addSpacing(16);
    auto *base = new QHBoxLayout(m_baseBox);
    base->setContentsMargins(0, 0, 0, 0);
    base->addWidget(lblRetireBase1);
    base->addWidget(cbRetireBase1);
    row->addWidget(m_baseBox);
    row->addStretch();

    connect(cbRetireBase1, &QComboBox::currentIndexChanged, this, [this] {
        refresh();
        emit baseChanged();
    });
    m_sized = true;
    fixSizes();
    refresh();
}

void TRetirementFra::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (m_sized && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fixSizes();
}

void TRetirementFra::fixSizes()
{
    // Each part keeps one size whatever it shows: the window that steps
    // through employees is then never laid out again for this line.
    const auto fitAll = [](QLabel *label, const QStringList &texts) {
        const QString shown = label->text();
        QSize size(0, 0);
        for (const QString &text : texts) {
            label->setText(text);
            size = size.expandedTo(label->sizeHint());
        }
        label->setText(shown);
        label->setFixedSize(size);
    };
    fitAll(lblRetireDate1,
        {QStringLiteral("(请先填写性别)"), QStringLiteral("(请先填写出生日期)"),
            QStringLiteral("0000-00-00")});
    fitAll(lblTimeLeft1,
        {QStringLiteral("已退休"), QStringLiteral("不足1个月"), QStringLiteral("00个月"),
            QStringLiteral("00年00个月"), QStringLiteral("000年00个月")});
    // The base choice is hidden inside a box that keeps its place, so that
    // showing it for a woman changes no size outside the box.
    const bool hidden = cbRetireBase1->isHidden();
    lblRetireBase1->show();
    cbRetireBase1->show();
    m_baseBox->setFixedSize(m_baseBox->layout()->sizeHint());
    lblRetireBase1->setHidden(hidden);
    cbRetireBase1->setHidden(hidden);
}

void TRetirementFra::ShowFor(const QVariant &birthday, const QString &sex)
{
    m_birthday = birthday;
    m_sex = sex;
    refresh();
}

void TRetirementFra::SetBase(const QVariant &base)
{
    setBaseQuietly(base);
    refresh();
}

void TRetirementFra::ShowFor(const QVariant &birthday, const QString &sex, const QVariant &base)
{
    m_birthday = birthday;
    m_sex = sex;
    setBaseQuietly(base);
    refresh();
}

void TRetirementFra::setBaseQuietly(const QVariant &base)
{
    const int value = base.isNull() ? 0 : base.toInt();
    const QSignalBlocker quiet(cbRetireBase1);
    cbRetireBase1->setCurrentIndex(value == 50 ? 1 : value == 55 ? 2 : 0);
}

QVariant TRetirementFra::Base() const
{
    return cbRetireBase1->currentData();
}

void TRetirementFra::SetToday(const QDate &today)
{
    m_today = today;
    refresh();
}

void TRetirementFra::refresh()
{
    // The base matters only to women; for anyone else it stays as stored.
    const bool woman = m_sex.trimmed() == QStringLiteral("女");
    if (cbRetireBase1->isHidden() == woman) {
        lblRetireBase1->setVisible(woman);
        cbRetireBase1->setVisible(woman);
    }
    const QDate birthday = m_birthday.isNull() ? QDate() : m_birthday.toDateTime().date();
    m_date = RetirementDateOf(birthday, m_sex, Base(), m_womenDefault);
    if (!m_date.isValid()) {
        lblRetireDate1->setText(birthday.isValid() ? QStringLiteral("(请先填写性别)")
                                                   : QStringLiteral("(请先填写出生日期)"));
        lblTimeLeft1->clear();
        return;
    }
    lblRetireDate1->setText(m_date.toString(QStringLiteral("yyyy-MM-dd")));
    lblTimeLeft1->setText(
        RetirementTimeLeft(m_date, m_today.isValid() ? m_today : QDate::currentDate()));
}
