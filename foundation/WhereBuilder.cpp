/*
 * Builds the tail of a WHERE clause as text, with a parallel list of bound parameters. Each method
 * appends " and ..." to m_text. Values the user typed go through bind(), so only ":qmwN"
 * placeholders reach the text. Date bounds are written with the DateLiteral of the database
 * resolved by db(). Callers chain the methods, then pass text() and params() together to the
 * query.
 */
#include "WhereBuilder.h"

#include "Error.h"

TWhereBuilder::TWhereBuilder(const TDatabase *db)
    : m_db(db)
{ }

const TDatabase &TWhereBuilder::db() const
{
    // The global database is looked up at call time, so a builder made before the connection
    // exists still works; with neither database there, a QmError is thrown.
    const TDatabase *d = m_db ? m_db : TheDatabase;
    if (!d)
        throw QmError(QStringLiteral("没有数据库连接"));
    return *d;
}

QString TWhereBuilder::bind(const QVariant &value)
{
    // Names are numbered from the current parameter count, so the first is ":qmw1" and each later
    // one is new within this builder.
    const QString name = QStringLiteral("qmw%1").arg(m_params.size() + 1);
    m_params.append(MakeParameter(name, value));
    return QLatin1Char(':') + name;
}

TWhereBuilder &TWhereBuilder::integerEquals(const QString &column, int value)
{
    // The integer is formatted directly. The column name is inserted verbatim in every method, so
    // it must be a name the program wrote.
    m_text += QStringLiteral(" and %1=%2").arg(column).arg(value);
    return *this;
}

TWhereBuilder &TWhereBuilder::contains(const QString &column, const QString &value)
{
    // For example "50%" is bound as "%50\%%", so its percent sign matches literally.
    const QString p = bind(QLatin1Char('%') + escapeLike(value) + QLatin1Char('%'));
    m_text += QStringLiteral(" and %1 like %2 escape '\\'").arg(column, p);
    return *this;
}

TWhereBuilder &TWhereBuilder::startsWith(const QString &column, const QString &value)
{
    const QString p = bind(escapeLike(value) + QLatin1Char('%'));
    m_text += QStringLiteral(" and %1 like %2 escape '\\'").arg(column, p);
    return *this;
}

TWhereBuilder &TWhereBuilder::textEquals(const QString &column, const QString &value)
{
    const QString p = bind(value);
    // lower() on both sides makes the comparison case-insensitive.
    m_text += QStringLiteral(" and lower(%1)=lower(%2)").arg(column, p);
    return *this;
}

TWhereBuilder &TWhereBuilder::dateFrom(const QString &column, const QDate &day)
{
    if (day.isValid())
        m_text += QStringLiteral(" and %1>=%2").arg(column, db().DateLiteral(day.startOfDay()));
    return *this;
}

TWhereBuilder &TWhereBuilder::dateTo(const QString &column, const QDate &day)
{
    // "<= day" would compare with the day's midnight and drop what was
    // stamped later that day.
    if (day.isValid())
        m_text += QStringLiteral(" and %1<%2")
                      .arg(column, db().DateLiteral(day.addDays(1).startOfDay()));
    return *this;
}

QString TWhereBuilder::expiryCondition(
    const QString &column, TExpiry state, int days, const QDate &today) const
{
    // Every state compares against tomorrow's midnight. With today 2024-03-01, Expired is column <
    // 2024-03-02, which includes a record expiring today.
    const QString tomorrow = db().DateLiteral(today.addDays(1).startOfDay());
    switch (state) {
    case TExpiry::Expired:
        return QStringLiteral("%1<%2").arg(column, tomorrow);
    case TExpiry::Valid:
        return QStringLiteral("(%1>=%2 or %1 is null)").arg(column, tomorrow);
    case TExpiry::Unlimited:
        return QStringLiteral("%1 is null").arg(column);
    case TExpiry::Soon:
        // days 0 or less yields a condition that never holds, so Soon matches nothing.
        if (days <= 0)
            return QStringLiteral("1=0");
        // With days 30 and today 2024-03-01, the range is [2024-03-02, 2024-04-01), ending with
        // today + 30.
        return QStringLiteral("%1>=%2 and %1<%3")
            .arg(column, tomorrow, db().DateLiteral(today.addDays(days + 1).startOfDay()));
    }
    return QString();
}

TWhereBuilder &TWhereBuilder::expiry(
    const QString &column, TExpiry state, int days, const QDate &today)
{
    // The parentheses keep Valid's "or" from mixing with the other " and " conditions.
    m_text += QStringLiteral(" and (%1)").arg(expiryCondition(column, state, days, today));
    return *this;
}

TWhereBuilder &TWhereBuilder::raw(const QString &condition)
{
    // Appended unchanged; no " and " is added here.
    m_text += condition;
    return *this;
}

TWhereBuilder &TWhereBuilder::withValue(const QString &conditionTemplate, const QVariant &value)
{
    const QString p = bind(value);
    QString condition = conditionTemplate;
    // Every "%1" gets the same placeholder, so one bound value serves several places.
    condition.replace(QLatin1String("%1"), p);
    m_text += condition;
    return *this;
}

QString TWhereBuilder::escapeLike(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        // The backslash itself is escaped too, or it would be read as the escape character.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QString TWhereBuilder::quoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}
