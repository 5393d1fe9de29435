/*
 * Evaluates salary formulas in fixed-point decimal arithmetic. TDecimal keeps a value as an
 * __int128 count of 10^-Places units, rounds halves away from zero and raises QmError on overflow.
 * A TCompiledFormula tokenizes a formula once against the labels of earlier items and records
 * where each label matched. Each Evaluate fills those label tokens and the bracketed row values
 * from the input, then a recursive-descent Parser computes the result. Labels are matched longest
 * first rather than replaced one after another as plain text, so each evaluation checks that both
 * readings give the same text and raises the ambiguity error when they do not. TFormula::Evaluate
 * builds the compiled form from the input's labels and evaluates it once.
 */
#include "Formula.h"

#include "Error.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// 10 raised to places, exact in __int128; scaleOf(2) is 100. Used both for the unit One and for
// the step size of rounding.
constexpr __int128 scaleOf(int places)
{
    __int128 s = 1;
    for (int i = 0; i < places; ++i)
        s *= 10;
    return s;
}

// Raw value of 1: every TDecimal stores its value multiplied by this.
constexpr __int128 One = scaleOf(TDecimal::Places);

// Every arithmetic step that leaves the __int128 range, and toInt when the result leaves the
// qint64 range, ends here with QmError.
[[noreturn]] void overflow()
{
    throw QmError(S("数值超出范围"));
}

// Divides with halves rounded away from zero.
__int128 divRound(__int128 a, __int128 b)
{
    // C++ division truncates toward zero, so q is the neighbour of smaller magnitude and r carries
    // the sign of a.
    __int128 q = a / b;
    __int128 r = a % b;
    __int128 twice = r < 0 ? -r : r;
    __int128 absB = b < 0 ? -b : b;
    // When the remainder is at least half the divisor, q moves one step away from zero in the
    // quotient's sign: 7/2 gives q 3, r 1, 2 >= 2, so 4; -7/2 gives -4; 5/3 gives q 1, r 2, 4 >=
    // 3, so 2.
    if (twice * 2 >= absB)
        q += ((a < 0) != (b < 0)) ? -1 : 1;
    return q;
}

} // namespace

// ---------------------------------------------------------------- decimal

TDecimal TDecimal::fromInt(qint64 value)
{
    TDecimal d;
    // Shifts the integer into fixed point: 3 becomes 3 * One.
    d.m_raw = static_cast<__int128>(value) * One;
    return d;
}

// Accepts, after trimming, an optional sign, ASCII digits and at most one point: "-1.5", "+2",
// ".5" and "7." parse; "", ".", "-" and "1e3" do not. On failure out is left untouched, since it
// is written only at the end.
bool TDecimal::parse(const QString &text, TDecimal *out)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    __int128 whole = 0;
    int digits = 0;
    // Only ASCII digits are taken, since the subtraction of '0' below gives digit values only for
    // them; isDigit alone also accepts other scripts' digits.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digits) {
        whole = whole * 10 + (t[i].unicode() - '0');
        // Texts whose integer part grows past One * One return false instead of being scaled.
        if (whole > One * One)
            return false;
    }
    __int128 frac = 0;
    int places = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        for (++i; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digits) {
            const int digit = t[i].unicode() - '0';
            // The first Places fraction digits are kept, only the next one decides rounding, and
            // any later ones are read but ignored: if Places were 2, "1.235" keeps 23 and rounds
            // up to 1.24, while "1.2349" gives 1.23.
            if (places < Places) {
                frac = frac * 10 + digit;
                ++places;
            } else if (places == Places) {
                roundUp = digit >= 5;
                ++places;
            }
        }
    }
    if (digits == 0 || i != t.size())
        return false;
    // Pads a short fraction to Places digits: if Places were 4, "1.5" gives frac 5000.
    for (int p = std::min(places, int(Places)); p < Places; ++p)
        frac *= 10;
    // Rounding up adds one raw unit to the magnitude and the sign is applied last, so halves round
    // away from zero: "-1.235" becomes -1.24 in the two-place case.
    __int128 raw = whole * One + frac + (roundUp ? 1 : 0);
    out->m_raw = negative ? -raw : raw;
    return true;
}

TDecimal TDecimal::fromDouble(double value)
{
    // NaN, infinities and magnitudes above 1e20 raise the overflow error instead of being
    // converted.
    if (!std::isfinite(value) || std::fabs(value) > 1e20)
        overflow();
    // Through the shortest text with 15 significant digits, so 0.1 stays 0.1.
    TDecimal d;
    // Fraction digits shrink as the integer part grows, keeping about 15 significant digits: for
    // 123.45, log10(124.45) is about 2.09, giving 3 integer digits and 15 - 3 = 12 decimals.
    parse(QString::number(value, 'f', 15 - std::min(15, int(std::log10(std::fabs(value) + 1)) + 1)),
        &d);
    return d;
}

TDecimal TDecimal::operator+(const TDecimal &other) const
{
    TDecimal d;
    // Both raw values share the scale, so they add directly; __builtin_add_overflow reports a
    // wrap-around instead of letting it through.
    if (__builtin_add_overflow(m_raw, other.m_raw, &d.m_raw))
        overflow();
    return d;
}

TDecimal TDecimal::operator-(const TDecimal &other) const
{
    TDecimal d;
    if (__builtin_sub_overflow(m_raw, other.m_raw, &d.m_raw))
        overflow();
    return d;
}

TDecimal TDecimal::operator*(const TDecimal &other) const
{
    __int128 product;
    // The raw product carries the scale twice, so it is divided by One once with rounding: with
    // two places, 1.05 * 1.05 is raw 105 * 105 = 11025, and 11025 / 100 gives 110, which is 1.10.
    // Overflow is checked on this intermediate product.
    if (__builtin_mul_overflow(m_raw, other.m_raw, &product))
        overflow();
    TDecimal d;
    d.m_raw = divRound(product, One);
    return d;
}

TDecimal TDecimal::operator/(const TDecimal &other) const
{
    // A zero divisor raises its own QmError before any scaling.
    if (other.m_raw == 0)
        throw QmError(S("除数为零"));
    __int128 scaled;
    // The dividend is scaled by One first so that the quotient keeps the scale: with two places, 1
    // / 3 is raw 100 * 100 / 300 = 33 remainder 100, which rounds to 33, that is 0.33.
    if (__builtin_mul_overflow(m_raw, One, &scaled))
        overflow();
    TDecimal d;
    d.m_raw = divRound(scaled, other.m_raw);
    return d;
}

TDecimal TDecimal::operator-() const
{
    TDecimal d;
    d.m_raw = -m_raw;
    return d;
}

int TDecimal::compare(const TDecimal &other) const
{
    return m_raw < other.m_raw ? -1 : (m_raw > other.m_raw ? 1 : 0);
}

TDecimal TDecimal::rounded(int places) const
{
    // Places outside 0..Places are clamped, so a negative ROUND argument rounds to whole numbers.
    places = std::clamp(places, 0, int(Places));
    // unit is the raw size of one step at the wanted places; dividing by it with rounding and
    // multiplying back drops the finer digits: 2.5 to 0 places becomes 3, and -2.5 becomes -3.
    const __int128 unit = scaleOf(Places - places);
    TDecimal d;
    d.m_raw = divRound(m_raw, unit) * unit;
    return d;
}

TDecimal TDecimal::floored() const
{
    // Division truncates toward zero, so negative non-integers step down once more: -1.5 floors to
    // -2, 1.5 to 1, and -2 stays -2.
    __int128 q = m_raw / One;
    if (m_raw < 0 && m_raw % One != 0)
        --q;
    TDecimal d;
    d.m_raw = q * One;
    return d;
}

double TDecimal::toDouble() const
{
    // Goes through the decimal text, so the double is the one nearest the printed value.
    return toString().toDouble();
}

qint64 TDecimal::toInt() const
{
    // Rounds half away from zero to a whole number, then checks the qint64 range before narrowing.
    const __int128 q = divRound(m_raw, One);
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
        overflow();
    return static_cast<qint64>(q);
}

QString TDecimal::toFixed(int places) const
{
    places = std::clamp(places, 0, int(Places));
    // Rounds first and then works on the magnitude, so the sign is written once, in front.
    const __int128 r = rounded(places).m_raw;
    const bool negative = r < 0;
    __int128 a = negative ? -r : r;
    __int128 whole = a / One;
    // frac keeps only the wanted places: the finer digits are already zero after rounding and are
    // divided away.
    __int128 frac = (a % One) / scaleOf(Places - places);
    QString wholeText;
    // The do-while writes at least one digit, so a zero whole part prints as 0.
    do {
        wholeText.prepend(QLatin1Char(char('0' + int(whole % 10))));
        whole /= 10;
    } while (whole > 0);
    QString text = (negative ? QStringLiteral("-") : QString()) + wholeText;
    if (places > 0) {
        QString fracText(places, QLatin1Char('0'));
        // Fills from the right, so the leading zeros of the fraction stay: frac 5 at three places
        // prints 005.
        for (int p = places - 1; p >= 0; --p) {
            fracText[p] = QLatin1Char(char('0' + int(frac % 10)));
            frac /= 10;
        }
        text += QLatin1Char('.') + fracText;
    }
    return text;
}

QString TDecimal::toString() const
{
    // Trims trailing zeros and then a bare point: 1.50 becomes 1.5, and 2.00 becomes 2.
    QString text = toFixed(Places);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// ---------------------------------------------------------------- values

TFormulaValue TFormulaValue::Number(const TDecimal &d)
{
    // Each factory sets the kind and only the matching member; the other members keep their
    // default values.
    TFormulaValue v;
    v.kind = Kind::Number;
    v.number = d;
    return v;
}

TFormulaValue TFormulaValue::Text(const QString &s)
{
    TFormulaValue v;
    v.kind = Kind::Text;
    v.text = s;
    return v;
}

TFormulaValue TFormulaValue::Bool(bool b)
{
    TFormulaValue v;
    v.kind = Kind::Bool;
    v.truth = b;
    return v;
}

// ---------------------------------------------------------------- tokens

namespace {

// One lexical unit. Label and row-value tokens are typed Number when tokenized and get their
// value, or a change to Text, only in Evaluate; all other tokens are fixed at compile time.
struct Token
{
    enum class Type { End, Number, Text, Name, Op, LParen, RParen, Comma };
    Type type = Type::End;
    QString text; // operator, upper-case name, literal text
    TDecimal number;
    int labelItem = -1; // an earlier item's value, filled in per row
    int rowValue = -1; // a row value ([AgeOfWork] ...), filled in per row
};

// The order matches the names table in rowToken, whose index is stored in Token::rowValue.
enum RowValue { AgeOfWork, YearX, MonthX, Duty, EmployType, Jijian };

// Letters and digits of any script plus underscore form names, and they decide where a label may
// end.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

class Tokenizer
{
public:
    Tokenizer(const QString &text, const QStringList &labels)
        : m_text(text)
        , m_labels(labels)
    {
        // Empty labels are never matched.
        for (int i = 0; i < labels.size(); ++i)
            if (!labels[i].isEmpty())
                m_byLength << i;
        // Longest first; among equal lengths the earlier item, as it was replaced first.
        std::stable_sort(m_byLength.begin(), m_byLength.end(),
            [&](int a, int b) { return labels[a].size() > labels[b].size(); });
    }

    // Scans left to right, testing quotes before labels, so a label that starts with a digit or a
    // bracket still wins over number or row syntax. Every non-space character outside a matched
    // label is also copied into m_substituted, which is cut into a segment at each label;
    // whitespace is never copied.
    QVector<Token> run()
    {
        QVector<Token> tokens;
        int i = 0;
        const int n = m_text.size();
        while (i < n) {
            const QChar c = m_text[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (c == QLatin1Char('\'')) {
                tokens << stringLiteral(&i);
                continue;
            }
            // A label becomes a placeholder Number token. The text gathered so far closes a
            // segment, which keeps segments and segmentItems in step.
            if (int item = labelAt(i); item >= 0) {
                Token t;
                t.type = Token::Type::Number;
                t.labelItem = item;
                m_segments << m_substituted;
                m_segmentItems << item;
                m_substituted.clear();
                tokens << t;
                i += m_labels[item].size();
                continue;
            }
            if (c == QLatin1Char('[')) {
                tokens << rowToken(&i);
                continue;
            }
            if (c.isDigit() || c == QLatin1Char('.')) {
                // A run of digits and points is taken as one number, so "1.2.3" is read whole and
                // then fails to parse.
                int j = i;
                while (j < n && (m_text[j].isDigit() || m_text[j] == QLatin1Char('.')))
                    ++j;
                Token t;
                t.type = Token::Type::Number;
                if (!TDecimal::parse(m_text.mid(i, j - i), &t.number))
                    throw QmError(S("无效的数字“%1”").arg(m_text.mid(i, j - i)));
                // A number running straight into a name character, such as 12ab, is refused rather
                // than split into two tokens.
                if (j < n && isNameChar(m_text[j]))
                    throw QmError(S("无法识别“%1”").arg(word(i)));
                m_substituted += m_text.mid(i, j - i);
                tokens << t;
                i = j;
                continue;
            }
            if (isNameChar(c)) {
                const QString name = word(i);
                m_substituted += name;
                Token t;
                t.type = Token::Type::Name;
                // Names are upper-cased so that keywords and functions match in any case.
                t.text = name.toUpper();
                tokens << t;
                i += name.size();
                continue;
            }
            Token t;
            m_substituted += c;
            if (c == QLatin1Char('(')) {
                t.type = Token::Type::LParen;
            } else if (c == QLatin1Char(')')) {
                t.type = Token::Type::RParen;
            } else if (c == QLatin1Char(',')) {
                t.type = Token::Type::Comma;
            } else if (c == QLatin1Char('%')) {
                // A percent sign stands for "/100".
                t.type = Token::Type::Op;
                // Pushed as two tokens, / and then 100, so 5% is 5 / 100 with division's
                // precedence: 200*5% is (200*5)/100 = 10.
                t.text = QStringLiteral("/");
                tokens << t;
                t.type = Token::Type::Number;
                t.number = TDecimal::fromInt(100);
                tokens << t;
                ++i;
                continue;
            } else if (QStringLiteral("+-*/=").contains(c)) {
                t.type = Token::Type::Op;
                t.text = c;
            } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
                t.type = Token::Type::Op;
                t.text = c;
                // The two-character operators <=, >=, <> and != are joined; a lone ! is refused,
                // and != is stored as <>.
                if (i + 1 < n
                    && (m_text[i + 1] == QLatin1Char('=')
                        || (c == QLatin1Char('<') && m_text[i + 1] == QLatin1Char('>')))) {
                    t.text += m_text[i + 1];
                    m_substituted += m_text[i + 1];
                    ++i;
                }
                if (t.text == QLatin1String("!"))
                    throw QmError(S("无法识别“!”"));
                if (t.text == QLatin1String("!="))
                    t.text = QStringLiteral("<>");
            } else {
                throw QmError(S("无法识别“%1”").arg(c));
            }
            tokens << t;
            ++i;
        }
        // A final End token lets the parser peek past the last real token without bounds checks.
        tokens << Token();
        return tokens;
    }

    // The formula as text pieces between the matched labels: with every
    // label replaced by its value text, what the plain replacement would have
    // to produce to mean the same.
    QStringList segments() const { return m_segments + QStringList{m_substituted}; }
    // Item index of each label match, one per segment boundary; segments() holds one more entry
    // than this, the text after the last label.
    const QVector<int> &segmentItems() const { return m_segmentItems; }

private:
    int labelAt(int i) const
    {
        // Tries the labels longest first, so with labels Base and BaseBonus, the text BaseBonus
        // matches BaseBonus.
        for (int item : m_byLength) {
            const QString &label = m_labels[item];
            if (m_text.mid(i, label.size()) != label)
                continue;
            // A whole token: a label ending in a name character may not run on into one.
            const int end = i + label.size();
            if (end < m_text.size() && isNameChar(label.back()) && isNameChar(m_text[end]))
                continue;
            return item;
        }
        return -1;
    }

    QString word(int i) const
    {
        int j = i;
        while (j < m_text.size() && isNameChar(m_text[j]))
            ++j;
        return m_text.mid(i, j - i);
    }

    Token stringLiteral(int *pos)
    {
        const int start = *pos;
        QString value;
        int i = start + 1;
        for (;;) {
            if (i >= m_text.size())
                throw QmError(S("文字缺少结尾的单引号"));
            if (m_text[i] == QLatin1Char('\'')) {
                if (i + 1 < m_text.size() && m_text[i + 1] == QLatin1Char('\'')) {
                    value += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                break;
            }
            value += m_text[i++];
        }
        *pos = i + 1;
        m_substituted += m_text.mid(start, *pos - start);
        Token t;
        t.type = Token::Type::Text;
        t.text = value;
        return t;
    }

    Token rowToken(int *pos)
    {
        // Takes everything up to the first ] as the name and accepts only the six spellings below,
        // in exactly that case.
        const int close = m_text.indexOf(QLatin1Char(']'), *pos);
        if (close < 0)
            throw QmError(S("缺少“]”"));
        const QString name = m_text.mid(*pos, close - *pos + 1);
        m_substituted += name;
        *pos = close + 1;
        Token t;
        t.type = Token::Type::Number;
        static const char *const names[]
            = {"[AgeOfWork]", "[YearX]", "[MonthX]", "[Duty]", "[EmployType]", "[Jijian]"};
        for (int k = 0; k < 6; ++k)
            if (name == QLatin1String(names[k]))
                t.rowValue = k;
        if (t.rowValue < 0)
            throw QmError(S("无法识别“%1”").arg(name));
        return t;
    }

    const QString &m_text;
    const QStringList &m_labels;
    QVector<int> m_byLength;
    QString m_substituted;
    QStringList m_segments;
    QVector<int> m_segmentItems;
};

// What the old program sent: every earlier label replaced in order, as plain text.
QString plainReplacement(const QString &formula, const TFormulaInput &input)
{
    // Each label replaces every occurrence in text already changed by earlier replacements, so a
    // value holding a later label's text, or a label inside another label, changes the outcome;
    // empty values stand as 0.
    QString text = formula;
    for (const auto &item : input.items)
        if (!item.label.isEmpty())
            text.replace(
                item.label, item.valueText.isEmpty() ? QStringLiteral("0") : item.valueText);
    return text;
}

// Comparisons drop spaces, tabs and line breaks, since the tokenizer never copies whitespace into
// its segments.
QString removeSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

using Value = TFormulaValue;
using Kind = TFormulaValue::Kind;

// Recursive descent from the loosest binding to the tightest: OR, AND, NOT, a single comparison, +
// and -, * and /, unary sign, then primaries. Each function both parses and evaluates, so the
// formula is computed in one pass over the tokens.
class Parser
{
public:
    explicit Parser(const QVector<Token> &tokens)
        : m_tokens(tokens)
    { }

    Value parseAll()
    {
        // An empty or all-space formula raises instead of yielding a value.
        if (peek().type == Token::Type::End)
            throw QmError(S("公式为空"));
        Value v = orExpr();
        // Leftover tokens, as in "1 2", are reported by the first one left unread.
        if (peek().type != Token::Type::End)
            throw QmError(S("“%1”处多余的内容").arg(describe(peek())));
        return v;
    }

private:
    const Token &peek() const { return m_tokens[m_pos]; }
    const Token &take() { return m_tokens[m_pos++]; }
    bool isName(const char *name) const
    {
        return peek().type == Token::Type::Name && peek().text == QLatin1String(name);
    }
    bool isOp(const char *op) const
    {
        return peek().type == Token::Type::Op && peek().text == QLatin1String(op);
    }
    void expectName(const char *name)
    {
        if (!isName(name))
            throw QmError(S("缺少%1").arg(QLatin1String(name)));
        ++m_pos;
    }
    void expect(Token::Type type, const char *what)
    {
        if (peek().type != type)
            throw QmError(S("缺少“%1”").arg(QLatin1String(what)));
        ++m_pos;
    }
    static QString describe(const Token &t)
    {
        switch (t.type) {
        case Token::Type::Number:
            return t.number.toString();
        case Token::Type::End:
            return S("结尾");
        case Token::Type::LParen:
            return QStringLiteral("(");
        case Token::Type::RParen:
            return QStringLiteral(")");
        case Token::Type::Comma:
            return QStringLiteral(",");
        default:
            return t.text;
        }
    }

    static bool truthOf(const Value &v)
    {
        // Numbers are true when non-zero, NULL is false, and text cannot be a condition.
        switch (v.kind) {
        case Kind::Bool:
            return v.truth;
        case Kind::Number:
            return !v.number.isZero();
        case Kind::Null:
            return false;
        case Kind::Text:
            break;
        }
        throw QmError(S("文字“%1”不能作为条件").arg(v.text));
    }

    static TDecimal numberOf(const Value &v)
    {
        // NULL counts as 0 and a boolean as 1 or 0, so 1 + (2 > 1) is 2; text raises.
        switch (v.kind) {
        case Kind::Number:
            return v.number;
        case Kind::Null:
            return TDecimal();
        case Kind::Bool:
            return TDecimal::fromInt(v.truth ? 1 : 0);
        case Kind::Text:
            break;
        }
        throw QmError(S("文字“%1”不能参与计算").arg(v.text));
    }

    Value orExpr()
    {
        Value left = andExpr();
        while (isName("OR")) {
            ++m_pos;
            const Value right = andExpr();
            // Both sides are always evaluated, with no short-circuit, so an error on the right
            // raises even when the left side is true.
            left = Value::Bool(truthOf(left) || truthOf(right));
        }
        return left;
    }

    Value andExpr()
    {
        Value left = notExpr();
        while (isName("AND")) {
            ++m_pos;
            const Value right = notExpr();
            left = Value::Bool(truthOf(left) && truthOf(right));
        }
        return left;
    }

    Value notExpr()
    {
        if (isName("NOT")) {
            ++m_pos;
            return Value::Bool(!truthOf(notExpr()));
        }
        return comparison();
    }

    Value comparison()
    {
        // At most one comparison per level: the first operator found returns its result, so in 1 <
        // 2 < 3 the second < is left unread and parseAll reports it.
        Value left = additive();
        static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
        for (const char *op : ops) {
            if (!isOp(op))
                continue;
            ++m_pos;
            const Value right = additive();
            const int c = compare(left, right);
            const QLatin1String o(op);
            if (o == QLatin1String("="))
                return Value::Bool(c == 0);
            if (o == QLatin1String("<>"))
                return Value::Bool(c != 0);
            if (o == QLatin1String("<"))
                return Value::Bool(c < 0);
            if (o == QLatin1String("<="))
                return Value::Bool(c <= 0);
            if (o == QLatin1String(">"))
                return Value::Bool(c > 0);
            return Value::Bool(c >= 0);
        }
        return left;
    }

    static int compare(const Value &a, const Value &b)
    {
        // Text compares with text through QString::compare, case included. Any other pair compares
        // as numbers, with NULL as 0, and text against a non-text value raises.
        if (a.kind == Kind::Text && b.kind == Kind::Text)
            return a.text.compare(b.text);
        if (a.kind == Kind::Text || b.kind == Kind::Text)
            throw QmError(S("文字只能与文字比较"));
        return numberOf(a).compare(numberOf(b));
    }

    Value additive()
    {
        Value left = multiplicative();
        while (isOp("+") || isOp("-")) {
            const bool plus = take().text == QLatin1String("+");
            const Value right = multiplicative();
            left = Value::Number(
                plus ? numberOf(left) + numberOf(right) : numberOf(left) - numberOf(right));
        }
        return left;
    }

    Value multiplicative()
    {
        Value left = unary();
        while (isOp("*") || isOp("/")) {
            const bool times = take().text == QLatin1String("*");
            const Value right = unary();
            left = Value::Number(
                times ? numberOf(left) * numberOf(right) : numberOf(left) / numberOf(right));
        }
        return left;
    }

    Value unary()
    {
        // Signs nest, so --2 is 2, and a unary sign binds tighter than *, so -2*3 is (-2)*3.
        if (isOp("-")) {
            ++m_pos;
            return Value::Number(-numberOf(unary()));
        }
        if (isOp("+")) {
            ++m_pos;
            return Value::Number(numberOf(unary()));
        }
        return primary();
    }

    QVector<Value> arguments(int least, int most, const QString &name)
    {
        // Reads a parenthesised, comma-separated list of full expressions. The count is checked
        // only after reading, so an error inside an argument is raised first.
        expect(Token::Type::LParen, "(");
        QVector<Value> args;
        if (peek().type != Token::Type::RParen) {
            args << orExpr();
            while (peek().type == Token::Type::Comma) {
                ++m_pos;
                args << orExpr();
            }
        }
        expect(Token::Type::RParen, ")");
        if (args.size() < least || args.size() > most)
            throw QmError(S("%1的参数个数不对").arg(name));
        return args;
    }

    Value primary()
    {
        const Token &t = take();
        switch (t.type) {
        case Token::Type::Number:
            return Value::Number(t.number);
        case Token::Type::Text:
            return Value::Text(t.text);
        case Token::Type::LParen: {
            Value v = orExpr();
            expect(Token::Type::RParen, ")");
            return v;
        }
        case Token::Type::Name:
            return named(t.text);
        default:
            break;
        }
        throw QmError(S("“%1”处缺少数值").arg(describe(t)));
    }

    Value named(const QString &name)
    {
        if (name == QLatin1String("CASE"))
            return caseExpr();
        if (name == QLatin1String("IIF")) {
            const QVector<Value> a = arguments(3, 3, name);
            // All three arguments have already been evaluated; only the choice depends on the
            // condition.
            return truthOf(a[0]) ? a[1] : a[2];
        }
        if (name == QLatin1String("ROUND")) {
            const QVector<Value> a = arguments(1, 2, name);
            // The places argument is rounded to a whole number and clamped by rounded():
            // ROUND(2.345, 2) is 2.35 when Places is at least 3.
            const int places = a.size() > 1 ? int(numberOf(a[1]).toInt()) : 0;
            return Value::Number(numberOf(a[0]).rounded(places));
        }
        if (name == QLatin1String("ABS"))
            return Value::Number(numberOf(arguments(1, 1, name)[0]).abs());
        // INT floors rather than truncates, so INT(-1.5) is -2.
        if (name == QLatin1String("INT"))
            return Value::Number(numberOf(arguments(1, 1, name)[0]).floored());
        // NULL takes no parentheses; in NULL() the ( is left unread and parsing fails.
        if (name == QLatin1String("NULL"))
            return Value();
        throw QmError(S("未知的名称“%1”").arg(name));
    }

    // CASE WHEN c THEN v ... [ELSE v] END, and CASE x WHEN y THEN v ... END.
    Value caseExpr()
    {
        std::optional<Value> subject;
        // When WHEN does not follow CASE at once, the next expression is the subject, which each
        // WHEN value is compared with.
        if (!isName("WHEN"))
            subject = orExpr();
        std::optional<Value> result;
        bool any = false;
        while (isName("WHEN")) {
            any = true;
            ++m_pos;
            const Value condition = orExpr();
            expectName("THEN");
            const Value value = orExpr();
            // Branches after a hit are still parsed and evaluated: only the first match counts,
            // but an error in any branch still raises.
            if (result)
                continue;
            const bool hit = subject ? compare(*subject, condition) == 0 : truthOf(condition);
            if (hit)
                result = value;
        }
        if (!any)
            throw QmError(S("CASE缺少WHEN"));
        if (isName("ELSE")) {
            ++m_pos;
            const Value otherwise = orExpr();
            if (!result)
                result = otherwise;
        }
        expectName("END");
        // No match and no ELSE gives a default-constructed value.
        return result ? *result : Value();
    }

    const QVector<Token> &m_tokens;
    int m_pos = 0;
};

} // namespace

struct TCompiledFormula::Data
{
    // Compiled state, held through a shared_ptr and only read by Evaluate.
    QString formula;
    QStringList labels;
    QVector<Token> tokens;
    QStringList segments;
    QVector<int> segmentItems;
    // Set when label matching and plain replacement disagree whatever the values are; Evaluate
    // then always refuses.
    bool ambiguous = false;
    // A label with characters a value's text may hold: the plain replacement
    // could then read differently row by row.
    bool valueSensitive = false;

    QString substituted(const TFormulaInput &input) const
    {
        // Rebuilds the formula text with each matched label's value, or 0 when it is empty,
        // between the segments: segments "" and "*2" with item value 150 give "150*2".
        QString text;
        for (int i = 0; i < segmentItems.size(); ++i) {
            const QString &value = input.items[segmentItems[i]].valueText;
            text += segments[i] + (value.isEmpty() ? QStringLiteral("0") : value);
        }
        return text + segments.last();
    }
};

TCompiledFormula::TCompiledFormula(const QString &formula, const QStringList &labels)
{
    auto data = std::make_shared<Data>();
    data->formula = formula;
    data->labels = labels;
    // Tokenizer errors are raised here at compile time; parse errors appear only in Evaluate.
    Tokenizer tokenizer(formula, labels);
    data->tokens = tokenizer.run();
    data->segments = tokenizer.segments();
    data->segmentItems = tokenizer.segmentItems();
    // Each value stands in as a character no label holds, so the comparison
    // holds for every row whose values are numbers.
    QString plain = formula;
    QString ours;
    for (int i = 0; i < labels.size(); ++i) {
        // Replaces the labels in item order with private-use characters, as plain replacement
        // does, while ours is built from the tokenizer's matches. With labels A and AB in that
        // order, the formula AB becomes U+E000 followed by B in plain but U+E001 in ours, so it is
        // ambiguous.
        if (!labels[i].isEmpty())
            plain.replace(labels[i], QChar(0xE000 + i));
        // A label holding a digit, a point or a minus could also match inside a value inserted
        // earlier, so such formulas are checked again for every row.
        for (const QChar c : labels[i])
            if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'))
                data->valueSensitive = true;
    }
    for (int i = 0; i < data->segmentItems.size(); ++i)
        ours += data->segments[i] + QChar(0xE000 + data->segmentItems[i]);
    ours += data->segments.last();
    data->ambiguous = removeSpaces(plain) != removeSpaces(ours);
    d = std::move(data);
}

TFormulaValue TCompiledFormula::Evaluate(const TFormulaInput &input) const
{
    if (!d)
        throw QmError(S("公式为空"));
    if (d->ambiguous)
        throw QmError(TFormula::AmbiguousText());
    // Works on a copy of the tokens, so the compiled form stays unchanged for later rows.
    QVector<Token> tokens = d->tokens;
    bool textValue = false;
    for (Token &t : tokens) {
        if (t.labelItem >= 0) {
            // items.value() gives an empty value for a missing index, which then counts as 0.
            const QString &value = input.items.value(t.labelItem).valueText;
            t.number = TDecimal();
            // An empty value is 0. A value that is not a decimal becomes a text token, which also
            // triggers the per-row check below.
            if (!value.isEmpty() && !TDecimal::parse(value, &t.number)) {
                t.type = Token::Type::Text;
                t.text = value;
                textValue = true;
            }
        } else if (t.rowValue >= 0) {
            switch (t.rowValue) {
            case AgeOfWork:
                t.number = TDecimal::fromInt(input.ageOfWork);
                break;
            case YearX:
                t.number = TDecimal::fromInt(input.year);
                break;
            case MonthX:
                t.number = TDecimal::fromInt(input.month);
                break;
            case Duty:
                t.type = Token::Type::Text;
                t.text = input.duty;
                break;
            case EmployType:
                t.type = Token::Type::Text;
                t.text = input.employType;
                break;
            case Jijian:
                // An empty piece wage counts as nothing earned.
                t.number = TDecimal();
                // Unlike an item value, a piece wage that is not a number raises instead of
                // becoming text.
                if (!input.jijian.isEmpty() && !TDecimal::parse(input.jijian, &t.number))
                    throw QmError(S("计件工资“%1”不是数字").arg(input.jijian));
                break;
            }
        }
    }
    // Per-row check: this row's plain replacement must read the same, spaces aside, as the text
    // built from the label matches; otherwise the two readings could give different results, and
    // the ambiguity error is raised.
    if ((d->valueSensitive || textValue)
        && removeSpaces(plainReplacement(d->formula, input)) != removeSpaces(d->substituted(input)))
        throw QmError(TFormula::AmbiguousText());
    return Parser(tokens).parseAll();
}

TFormulaValue TFormula::Evaluate(const QString &formula, const TFormulaInput &input)
{
    // Labels are taken from the items in order, so label i refers to item i; the formula is
    // compiled anew on every call.
    QStringList labels;
    for (const auto &item : input.items)
        labels << item.label;
    return TCompiledFormula(formula, labels).Evaluate(input);
}

QString TFormula::AmbiguousText()
{
    return S("公式有歧义");
}
