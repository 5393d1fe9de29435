#pragma once

#include <QDate>
#include <QString>

// The resident identity number: 18 characters (17 digits and a check
// character, 0-9 or X, computed over the first 17 with the weights of the
// national standard) carrying the birth date in characters 7 to 14 and the
// sex in the 17th (odd: 男); the older 15-digit numbers carry the date as
// yymmdd in characters 7 to 12 (of the 1900s) and the sex in the 15th.
struct TIdentityNumber
{
    enum class State {
        Empty,
        Valid,
        // Neither 15 nor 18 characters, or a character where a digit belongs.
        Malformed,
        BadDate,
        BadCheckDigit,
    };

    State Status = State::Empty;
    // The number as it is stored: trimmed, a lower-case x made upper-case.
    QString Normalized;
    // Read from a valid number (also from one whose only fault is its check
    // character); invalid otherwise.
    QDate Birthday;
    // "男" or "女" for a valid number, else empty.
    QString Sex;

    bool IsValid() const { return Status == State::Valid; }
    // Why the number is wrong, in a sentence for the user; empty when it is
    // valid or empty.
    QString Problem() const;
};

TIdentityNumber CheckIdentityNumber(const QString &text);
// The check character of the first 17 digits of an 18-character number.
QChar IdentityCheckCharacter(const QString &first17);
