#pragma once

#include <QDate>
#include <QFrame>
#include <QVariant>

class QComboBox;
class QLabel;

// The retirement part of an employee's personal data: the statutory
// retirement date, the time left until it and, for a woman, the choice of
// her base age (50 or 55, or the company's). The host (the profile window's
// personal page) gives the birthday and sex whenever they change and reads
// the base back into REmployee::RetireBase when it saves; the frame stores
// nothing itself.
class TRetirementFra : public QFrame
{
    Q_OBJECT
public:
    explicit TRetirementFra(QWidget *parent = nullptr);

    // Shows the date for this birthday (a date, or NULL) and sex.
    void ShowFor(const QVariant &birthday, const QString &sex);
    // The employee's own base: 50, 55 or NULL for the company's.
    void SetBase(const QVariant &base);
    // All three at once, as when another employee is shown.
    void ShowFor(const QVariant &birthday, const QString &sex, const QVariant &base);
    QVariant Base() const;

    // The day the time left counts from; the local date unless a test sets one.
    void SetToday(const QDate &today);

    // The date shown; invalid when it cannot be worked out.
    QDate RetirementDate() const { return m_date; }

    QLabel *lblRetireDate1;
    QLabel *lblTimeLeft1;
    QLabel *lblRetireBase1;
    // Item data: NULL (the company's), 50, 55.
    QComboBox *cbRetireBase1;

signals:
    // The user chose another base.
    void baseChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void fixSizes();
    void setBaseQuietly(const QVariant &base);
    void refresh();

    // Holds the base's label and box at a fixed size: showing a widget lays
    // out every layout above it at once, up to the window, unless a part of
    // fixed size stops the change.
    QWidget *m_baseBox;
    bool m_sized = false;

    QVariant m_birthday;
    QString m_sex;
    QDate m_today;
    QDate m_date;
    int m_womenDefault;
};
