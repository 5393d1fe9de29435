/*
 * Validates resident identity numbers: CheckIdentityNumber trims the text, checks its shape, reads
 * the birth date by hand through dateOf and then compares the check character from
 * IdentityCheckCharacter. It stops at the first step that fails and records that step in Status.
 * Problem turns the status into a sentence for the user.
 */
#include "IdentityNumber.h"

namespace {

bool allDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The date in the digits from position at: the year in yearDigits digits
// (two: of the 1900s), then the month and the day in two each. Read by
// hand: a date parser per number was most of the cost of checking a
// workbook of employees.
QDate dateOf(const QString &digits, int at, int yearDigits)
{
    // Assumes every character is an ASCII digit, which callers check with allDigits first.
    auto number = [&digits](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i)
            value = value * 10 + (digits.at(i).unicode() - '0');
        return value;
    };
    // For example, characters 7 to 14 "19850312" give 1985-03-12; a 15-digit "850312" gives 85 +
    // 1900, the same date.
    const int year = number(at, yearDigits) + (yearDigits == 2 ? 1900 : 0);
    // An impossible month or day yields an invalid QDate, which the caller reports as BadDate.
    return QDate(year, number(at + yearDigits, 2), number(at + yearDigits + 2, 2));
}

} // namespace

QChar IdentityCheckCharacter(const QString &first17)
{
    // The weighted sum modulo 11 indexes checks: a remainder of 0 gives '1', 1 gives '0' and 2
    // gives 'X'.
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    int sum = 0;
    // Bounded by the input's size, so a shorter string sums fewer digits.
    for (int i = 0; i < 17 && i < first17.size(); ++i)
        sum += (first17.at(i).unicode() - '0') * weights[i];
    return QLatin1Char(checks[sum % 11]);
}

TIdentityNumber CheckIdentityNumber(const QString &text)
{
    TIdentityNumber id;
    id.Normalized = text.trimmed();
    if (id.Normalized.isEmpty())
        return id;
    // Only the 18th character of an 18-character number is upper-cased.
    if (id.Normalized.size() == 18 && id.Normalized.at(17) == QLatin1Char('x'))
        id.Normalized[17] = QLatin1Char('X');
    const QString &n = id.Normalized;

    QDate birthday;
    int sexDigit = 0;
    if (n.size() == 18) {
        const QString last = n.right(1);
        if (!allDigits(n.left(17)) || !(allDigits(last) || last == QLatin1String("X"))) {
            id.Status = TIdentityNumber::State::Malformed;
            return id;
        }
        birthday = dateOf(n, 6, 4);
        sexDigit = n.at(16).unicode() - '0';
    } else if (n.size() == 15) {
        if (!allDigits(n)) {
            id.Status = TIdentityNumber::State::Malformed;
            return id;
        }
        birthday = dateOf(n, 6, 2);
        sexDigit = n.at(14).unicode() - '0';
    } else {
        id.Status = TIdentityNumber::State::Malformed;
        return id;
    }
    // A birth date still to come is no birth date.
    if (!birthday.isValid() || birthday.year() < 1880 || birthday > QDate::currentDate()) {
        id.Status = TIdentityNumber::State::BadDate;
        return id;
    }
    // Birthday is set before the check character is compared, so a BadCheckDigit result still
    // carries it.
    id.Birthday = birthday;
    if (n.size() == 18 && IdentityCheckCharacter(n.left(17)) != n.at(17)) {
        id.Status = TIdentityNumber::State::BadCheckDigit;
        return id;
    }
    id.Status = TIdentityNumber::State::Valid;
    // An odd sex digit gives 男 and an even one gives 女.
    id.Sex = sexDigit % 2 ? QStringLiteral("男") : QStringLiteral("女");
    return id;
}

QString TIdentityNumber::Problem() const
{
    switch (Status) {
    case State::Empty:
    case State::Valid:
        return QString();
    case State::Malformed:
        return QStringLiteral("身份证号应为18位(前17位为数字, 最后一位为数字或X)或15位数字.");
    case State::BadDate:
        return QStringLiteral("身份证号中的出生日期不是有效的日期.");
    case State::BadCheckDigit:
        return QStringLiteral("身份证号的校验位不正确, 请核对是否有输错的数字.");
    }
    // Reached only for a Status value outside the listed enumerators.
    return QString();
}
