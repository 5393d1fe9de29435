#pragma once

#include "Database.h"

#include <QDateTime>
#include <QString>

// The validity states of records that expire on a date (contracts,
// certificates). An expiry date is a whole day and the record is expired from
// the start of it: one that expires today is expired already, one without an
// expiry date never is. Soon means valid and expiring within the reminder
// window: from tomorrow up to and including today + days (none for days 0).
enum class TExpiry { Expired, Valid, Unlimited, Soon };

// Builds the " and ..." condition text of a criteria query.
//
// Typed values never enter the SQL text: each becomes a bound parameter
// (":qmw1", ":qmw2", ...), so quotes, "%" and "_" in what the user typed can
// neither break nor extend the statement and match literally. Texts compare
// without regard to letter case on both engines. Integers and dates, which the
// program formats itself, are written into the text.
class TWhereBuilder
{
public:
    explicit TWhereBuilder(const TDatabase *db = nullptr);

    // " and column=N"
    TWhereBuilder &integerEquals(const QString &column, int value);
    // " and column like '%value%'", the value taken literally.
    TWhereBuilder &contains(const QString &column, const QString &value);
    // " and column like 'value%'"
    TWhereBuilder &startsWith(const QString &column, const QString &value);
    // " and column='value'", ignoring letter case.
    TWhereBuilder &textEquals(const QString &column, const QString &value);
    // The two bounds of a date range; each takes in its whole day, whatever
    // time of day a stored value carries: " and column>=DAY" and
    // " and column<DAY+1", in the dialect's literal. An invalid day (a bound
    // not set) adds nothing. Every date criterion goes through these.
    TWhereBuilder &dateFrom(const QString &column, const QDate &day);
    TWhereBuilder &dateTo(const QString &column, const QDate &day);
    // " and ..." selecting the rows whose expiry date column is in state,
    // today being the date that counts (the server's). Written as ranges of
    // the column, so an index on it serves them. Every list, search and count
    // of validity states goes through this one rule, so they always agree.
    TWhereBuilder &expiry(const QString &column, TExpiry state, int days, const QDate &today);
    // The same condition without the leading " and ", for a subquery.
    QString expiryCondition(
        const QString &column, TExpiry state, int days, const QDate &today) const;
    // A condition the program wrote itself (must begin with " and ").
    TWhereBuilder &raw(const QString &condition);
    // A condition with its own placeholders, "%1" standing for the parameter
    // that receives value: raw(" and (a like %1 or b like %1)", ...).
    TWhereBuilder &withValue(const QString &conditionTemplate, const QVariant &value);

    QString text() const { return m_text; }
    const TDBParameters &params() const { return m_params; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // value with "\", "%" and "_" escaped for "like ... escape '\'".
    static QString escapeLike(const QString &value);
    // A text literal with quotes doubled: only for values that came from the
    // database itself, never for typed input.
    static QString quoted(const QString &value);

private:
    QString bind(const QVariant &value);
    const TDatabase &db() const;

    const TDatabase *m_db;
    QString m_text;
    TDBParameters m_params;
};
