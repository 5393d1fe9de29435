/*
 * Runs CheckIdentityNumber over a table of inputs and compares every field of the result: status,
 * normalized text, birthday, sex, and whether Problem() reports anything. The rows cover
 * 18-character numbers ending in a check character, 15-digit numbers without one, and inputs
 * rejected for their length, the place of an X, their date or their check.
 */
#include "IdentityNumber.h"

#include <QtTest>

using State = TIdentityNumber::State;
// Needed so the State enum can be a data column and pass through QFETCH.
Q_DECLARE_METATYPE(TIdentityNumber::State)

class tst_IdentityNumber : public QObject
{
    Q_OBJECT

private slots:
    void numbersAreChecked_data();
    void numbersAreChecked();
};

void tst_IdentityNumber::numbersAreChecked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<QString>("sex");
    // The texts expected in Sex for a man and a woman.
    const QString male = QStringLiteral("男");
    const QString female = QStringLiteral("女");

    // Input of only blanks is Empty, with a null normalized text, an invalid birthday and no sex.
    QTest::newRow("empty") << QStringLiteral("  ") << State::Empty << QString() << QDate()
                           << QString();
    QTest::newRow("valid, check X, woman")
        << QStringLiteral("11010519491231002X") << State::Valid
        << QStringLiteral("11010519491231002X") << QDate(1949, 12, 31) << female;
    // Normalizing trims the blanks around the number and upper-cases a final x.
    QTest::newRow("lower-case x, blanks around")
        << QStringLiteral(" 44030419900307123x ") << State::Valid
        << QStringLiteral("44030419900307123X") << QDate(1990, 3, 7) << male;
    QTest::newRow("valid, man") << QStringLiteral("320102198511200215") << State::Valid
                                << QStringLiteral("320102198511200215") << QDate(1985, 11, 20)
                                << male;
    QTest::newRow("29 February of a leap year")
        << QStringLiteral("110105200002290013") << State::Valid
        << QStringLiteral("110105200002290013") << QDate(2000, 2, 29) << male;
    // One digit typed wrong changes the check character.
    QTest::newRow("wrong check digit")
        << QStringLiteral("320102198511200216") << State::BadCheckDigit
        << QStringLiteral("320102198511200216") << QDate(1985, 11, 20) << QString();
    // Swapping two digits is caught by the check as well. As with any bad check character, the
    // birthday is still read from the digits, but Sex stays empty.
    QTest::newRow("transposed digits")
        << QStringLiteral("320102198511202015") << State::BadCheckDigit
        << QStringLiteral("320102198511202015") << QDate(1985, 11, 20) << QString();
    // A date that does not exist gives BadDate, and then no birthday is returned at all.
    QTest::newRow("no 30 February") << QStringLiteral("110105199002300011") << State::BadDate
                                    << QStringLiteral("110105199002300011") << QDate() << QString();
    // A date that exists but lies ahead is also BadDate.
    QTest::newRow("born in the future")
        << QStringLiteral("110105209901010011") << State::BadDate
        << QStringLiteral("110105209901010011") << QDate() << QString();
    // Fifteen digits carry a two-digit year, read here as 49 in the 1900s, and no check character.
    QTest::newRow("15 digits") << QStringLiteral("110105491231002") << State::Valid
                               << QStringLiteral("110105491231002") << QDate(1949, 12, 31)
                               << female;
    QTest::newRow("15 digits, bad date")
        << QStringLiteral("110105491331001") << State::BadDate << QStringLiteral("110105491331001")
        << QDate() << QString();
    // X is accepted only as the last of 18 characters. Inside the number, or at the end of 15
    // characters, it makes the number Malformed, as 17 characters do.
    QTest::newRow("X inside") << QStringLiteral("1101051949X231002X") << State::Malformed
                              << QStringLiteral("1101051949X231002X") << QDate() << QString();
    QTest::newRow("17 digits") << QStringLiteral("11010519491231002") << State::Malformed
                               << QStringLiteral("11010519491231002") << QDate() << QString();
    QTest::newRow("15 with an X") << QStringLiteral("11010549123100X") << State::Malformed
                                  << QStringLiteral("11010549123100X") << QDate() << QString();
}

void tst_IdentityNumber::numbersAreChecked()
{
    QFETCH(QString, text);
    QFETCH(State, state);
    QFETCH(QString, normalized);
    QFETCH(QDate, birthday);
    QFETCH(QString, sex);
    const TIdentityNumber id = CheckIdentityNumber(text);
    QCOMPARE(id.Status, state);
    QCOMPARE(id.Normalized, normalized);
    QCOMPARE(id.Birthday, birthday);
    QCOMPARE(id.Sex, sex);
    // Problem() is empty exactly for Valid and Empty, so a blank input is not reported as a fault.
    QCOMPARE(id.Problem().isEmpty(), state == State::Valid || state == State::Empty);
}

// No application object is created for these checks.
QTEST_APPLESS_MAIN(tst_IdentityNumber)
#include "tst_identitynumber.moc"
