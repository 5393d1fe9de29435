#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// Salary formulas are evaluated by the program itself, over decimal numbers,
// never handed to the database: a formula text typed by a clerk must not reach
// other tables, and both engines would divide integers (3001*5/100 gives 150).

// A fixed-point decimal with nine places, held in a 128-bit integer. Enough for
// any salary and exact for sums of the stored values; every operation checks
// for overflow and raises QmError instead of wrapping.
class TDecimal
{
public:
    static constexpr int Places = 9;

    TDecimal() = default;
    static TDecimal fromInt(qint64 value);
    // Plain decimal text ("-12", "3000.5", ".25"); false when it is not one.
    static bool parse(const QString &text, TDecimal *out);
    static TDecimal fromDouble(double value);

    TDecimal operator+(const TDecimal &other) const;
    TDecimal operator-(const TDecimal &other) const;
    TDecimal operator*(const TDecimal &other) const;
    // Raises QmError on a zero divisor.
    TDecimal operator/(const TDecimal &other) const;
    TDecimal operator-() const;
    int compare(const TDecimal &other) const;
    bool isZero() const { return m_raw == 0; }

    // Rounded to places decimals, halves away from zero.
    TDecimal rounded(int places) const;
    // The largest integer not above the value.
    TDecimal floored() const;
    TDecimal abs() const { return m_raw < 0 ? -*this : *this; }
    double toDouble() const;
    qint64 toInt() const;

    // The shortest plain form: no exponent, no trailing zeros ("3000.5", "150").
    QString toString() const;
    // Exactly places decimals after the point, none (and no point) for 0.
    QString toFixed(int places) const;

private:
    __int128 m_raw = 0;
};

// A value of a formula: nothing (an unfinished CASE), a number, a text or the
// truth of a comparison.
struct TFormulaValue
{
    enum class Kind { Null, Number, Text, Bool };
    Kind kind = Kind::Null;
    TDecimal number;
    QString text;
    bool truth = false;

    static TFormulaValue Number(const TDecimal &d);
    static TFormulaValue Text(const QString &s);
    static TFormulaValue Bool(bool b);
};

// What a formula may read: the earlier items' values by label (a label's
// value text, "" for an empty value) and the row's values named in brackets.
struct TFormulaInput
{
    struct Item
    {
        QString label;
        QString valueText; // the plain text form; empty for NULL
    };
    // Earlier items in calculation order, first to last.
    QVector<Item> items;
    int ageOfWork = 0;
    int year = 0;
    int month = 0;
    QString duty;
    QString employType;
    QString jijian; // plain text form; empty for NULL
};

// A formula read once for the labels of the earlier items (in calculation
// order), then evaluated row by row. Reading raises QmError for a formula
// that cannot be read; evaluating raises it for an ambiguous formula and for
// values the formula cannot use.
class TCompiledFormula
{
public:
    TCompiledFormula() = default;
    TCompiledFormula(const QString &formula, const QStringList &labels);
    // input.items must hold the values of the labels given, in that order.
    TFormulaValue Evaluate(const TFormulaInput &input) const;

private:
    struct Data;
    std::shared_ptr<const Data> d;
};

// Evaluates one formula. Labels of earlier items are matched as whole tokens,
// longest first. Where the old plain text replacement (labels of earlier
// items one after the other, wherever their characters stand) would read the
// formula differently, the formula is refused as ambiguous instead of giving
// a number the clerk did not mean. Errors raise QmError with a short Chinese
// reason (without item or formula: the caller names those).
class TFormula
{
public:
    static TFormulaValue Evaluate(const QString &formula, const TFormulaInput &input);

    // The reasons given for an ambiguous formula and for a bad one start so.
    static QString AmbiguousText();
};
