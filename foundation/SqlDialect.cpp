/*
 * Rewrites the program's single SQL text into the SQL of SQLite or PostgreSQL, and turns named
 * placeholders into PostgreSQL's positional ones. tokenize() cuts the text into tokens that
 * together hold every character of it, so strings, comments and quoted names pass through
 * untouched. Translator walks the tokens and replaces the forms it knows: [names], #dates#, select
 * top N, now/date calls, month/day/year, datediff, true/false, like and day differences with now.
 * It builds each replacement from the dialect's virtual pieces and copies everything else
 * unchanged. The two dialect classes supply those pieces, and their DateLiteral, NowFunction and
 * AgeExpression give source forms in the shape translate() rewrites.
 */
#include "SqlDialect.h"

#include <QHash>
#include <QVector>

namespace {

// Only Word, Symbol, BracketName, DateHash and Parameter tokens are rewritten; the others are
// copied as they are, and Space and Comment are skipped when looking for the next meaningful
// token.
enum class TokenType {
    Space,
    Comment,
    String,
    QuotedName,
    BracketName,
    DateHash,
    Word,
    Number,
    Parameter,
    Symbol
};

// text is the exact source slice, delimiters included (quotes, brackets, "#", the ":" of a
// parameter).
struct Token
{
    TokenType type;
    QString text;
};

// Any character above ASCII counts as a letter, so names written in Chinese or other scripts are
// read as whole words.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 0x7f;
}

// "$" inside a word keeps names such as a$b in one piece, and a "$1" placeholder stays a Symbol
// followed by a Number.
bool isWordChar(QChar c)
{
    return isWordStart(c) || c.isDigit() || c == QLatin1Char('$');
}

// Every branch advances i past what it pushed, so the loop ends and no character is lost: a "--"
// comment stops before its newline, which then starts the next Space token.
QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    auto push = [&](TokenType type, int from, int to) {
        tokens.append({type, sql.mid(from, to - from)});
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            push(TokenType::Space, start, i);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            push(TokenType::Comment, start, i);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(TokenType::Comment, start, i);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    // A doubled quote inside a string or quoted name is an escaped quote, not its
                    // end: 'it''s' stays one String token.
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == QLatin1Char('\'') ? TokenType::String : TokenType::QuotedName, start, i);
        } else if (c == QLatin1Char('[')) {
            // An unclosed "[" runs to the end of the text.
            const int end = sql.indexOf(QLatin1Char(']'), i + 1);
            i = end < 0 ? n : end + 1;
            push(TokenType::BracketName, start, i);
        } else if (c == QLatin1Char('#')) {
            const int end = sql.indexOf(QLatin1Char('#'), i + 1);
            // Only #yyyy-MM-dd# with a valid date becomes a DateHash; any other "#" stays a
            // one-character Symbol and scanning goes on right after it.
            if (end > i
                && QDate::fromString(sql.mid(i + 1, end - i - 1), QStringLiteral("yyyy-MM-dd"))
                       .isValid()) {
                i = end + 1;
                push(TokenType::DateHash, start, i);
            } else {
                ++i;
                push(TokenType::Symbol, start, i);
            }
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordStart(sql.at(i + 1))
            && !(i > 0 && sql.at(i - 1) == QLatin1Char(':'))) {
            // A colon right after another colon is not a parameter, so a PostgreSQL cast such as
            // x::int keeps its type name as a Word.
            ++i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            push(TokenType::Parameter, start, i);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            push(TokenType::Word, start, i);
        } else if (c.isDigit()) {
            // Digits and dots are taken together, so 1.5 is one Number; a sign is a separate
            // Symbol.
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == QLatin1Char('.')))
                ++i;
            push(TokenType::Number, start, i);
        } else {
            ++i;
            push(TokenType::Symbol, start, i);
        }
    }
    return tokens;
}

// Matches a single-character symbol token exactly.
bool isSymbol(const Token &t, char c)
{
    return t.type == TokenType::Symbol && t.text.size() == 1 && t.text.at(0) == QLatin1Char(c);
}

// Keywords match regardless of case, but only whole Word tokens, never parts of strings or quoted
// names.
bool isWord(const Token &t, const char *word)
{
    return t.type == TokenType::Word
        && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool insignificant(const Token &t)
{
    return t.type == TokenType::Space || t.type == TokenType::Comment;
}

// Holds the tokens of one statement and rewrites any range of them; argument lists and "now -
// column" operands are rewritten by recursive calls on sub-ranges.
class Translator
{
public:
    Translator(const SqlDialect &dialect, QVector<Token> tokens)
        : d(dialect)
        , t(std::move(tokens))
    { }

    QString run() { return rewrite(0, t.size()); }

private:
    const SqlDialect &d;
    QVector<Token> t;

    // Returns end when only spaces and comments remain.
    int nextSignificant(int i, int end) const
    {
        while (i < end && insignificant(t[i]))
            ++i;
        return i;
    }

    // Returns a value below begin when nothing meaningful lies before i.
    int prevSignificant(int i, int begin) const
    {
        while (i >= begin && insignificant(t[i]))
            --i;
        return i;
    }

    // Index of the ")" matching the "(" at open, or end when unbalanced.
    int matchingParen(int open, int end) const
    {
        // Counting starts at open itself, so depth reaches 1 on the first "(" and the first ")"
        // back at depth 0 is the match.
        int depth = 0;
        for (int i = open; i < end; ++i) {
            if (isSymbol(t[i], '('))
                ++depth;
            else if (isSymbol(t[i], ')') && --depth == 0)
                return i;
        }
        return end;
    }

    // Splits at top-level commas and rewrites each argument on its own, so nested calls are
    // translated too. "f()" gives no arguments, while "f(a,)" gives "a" and an empty one.
    QStringList arguments(int open, int close) const
    {
        QStringList args;
        int depth = 0;
        int from = open + 1;
        for (int i = open + 1; i < close; ++i) {
            if (isSymbol(t[i], '('))
                ++depth;
            else if (isSymbol(t[i], ')'))
                --depth;
            else if (depth == 0 && isSymbol(t[i], ',')) {
                args << rewrite(from, i).trimmed();
                from = i + 1;
            }
        }
        const QString last = rewrite(from, close).trimmed();
        if (!last.isEmpty() || !args.isEmpty())
            args << last;
        return args;
    }

    // A "now" at i: the bare word Now, or now()/GetDate()/Date() with no
    // arguments. Returns the index past it, or -1.
    int nowAt(int i, int end, QString *sql) const
    {
        if (i >= end || t[i].type != TokenType::Word)
            return -1;
        const int after = nextSignificant(i + 1, end);
        const bool call = after < end && isSymbol(t[after], '(');
        if (call) {
            const int close = nextSignificant(after + 1, end);
            if (close >= end || !isSymbol(t[close], ')'))
                return -1;
            if (isWord(t[i], "now") || isWord(t[i], "getdate")) {
                *sql = d.nowSql();
                return close + 1;
            }
            if (isWord(t[i], "date")) {
                *sql = d.todaySql();
                return close + 1;
            }
            return -1;
        }
        // The bare word is only a "now" when it is not a qualified name such as t.now; the check
        // looks at the token right before, with no space allowed between.
        if (isWord(t[i], "now") && !(i > 0 && isSymbol(t[i - 1], '.'))) {
            *sql = d.nowSql();
            return i + 1;
        }
        return -1;
    }

    // A column reference "a.b.c" starting at i; returns the index past it.
    int columnRefEnd(int i, int end) const
    {
        // Returns i itself when the token cannot start a column reference; later parts after a dot
        // may be words or bracketed names, not quoted names.
        if (t[i].type != TokenType::Word && t[i].type != TokenType::BracketName
            && t[i].type != TokenType::QuotedName)
            return i;
        int j = i + 1;
        while (j + 1 < end && isSymbol(t[j], '.')
            && (t[j + 1].type == TokenType::Word || t[j + 1].type == TokenType::BracketName)) {
            j += 2;
        }
        return j;
    }

    // Output is built token by token; a branch that consumes several tokens sets i to the last one
    // it used, because the loop's ++i moves past it.
    QString rewrite(int begin, int end) const
    {
        QString out;
        // Each open "select top N" waits for the end of its parenthesis level.
        struct PendingLimit
        {
            int depth;
            QString count;
        };
        // Each entry records the parenthesis depth at which its select appeared, so a subquery's
        // limit is written before its closing ")".
        QVector<PendingLimit> limits;
        int depth = 0;
        auto closeLimits = [&](int atDepth) {
            while (!limits.isEmpty() && limits.last().depth == atDepth) {
                out += QStringLiteral(" limit ") + limits.last().count;
                limits.removeLast();
            }
        };

        for (int i = begin; i < end; ++i) {
            const Token &tok = t[i];
            switch (tok.type) {
            case TokenType::BracketName:
                // The brackets are stripped and the dialect requotes the bare name.
                out += d.bracketedName(tok.text.mid(1, tok.text.size() - 2));
                continue;
            case TokenType::DateHash:
                out += d.dateLiteralSql(QDate::fromString(
                    tok.text.mid(1, tok.text.size() - 2), QStringLiteral("yyyy-MM-dd")));
                continue;
            case TokenType::Symbol:
                if (isSymbol(tok, '(')) {
                    ++depth;
                } else if (isSymbol(tok, ')')) {
                    // Limits are flushed before the depth drops, so "(select top 1 x from t)"
                    // becomes "(select x from t limit 1)".
                    closeLimits(depth);
                    --depth;
                }
                out += tok.text;
                continue;
            case TokenType::Word:
                break;
            default:
                out += tok.text;
                continue;
            }

            // Words.
            if (isWord(tok, "select")) {
                out += tok.text;
                int j = nextSignificant(i + 1, end);
                if (j < end && isWord(t[j], "distinct")) {
                    out += QLatin1Char(' ') + t[j].text;
                    j = nextSignificant(j + 1, end);
                }
                if (j < end && isWord(t[j], "top")) {
                    const int k = nextSignificant(j + 1, end);
                    if (k < end && t[k].type == TokenType::Number) {
                        // The "top", its number and the spaces between are dropped; the tokens
                        // after the number follow as usual and " limit N" is added at the end of
                        // the level. "select top 5 name from t" gives "select name from t limit
                        // 5".
                        limits.append({depth, t[k].text});
                        i = k;
                        continue;
                    }
                }
                // Not a "top": emit what was skipped over unchanged.
                for (int s = i + 1; s < j && s < end; ++s)
                    if (!isWord(t[s], "distinct"))
                        out += t[s].text;
                // When nothing meaningful follows select, j is end and the loop stops.
                i = j - 1;
                continue;
            }

            QString nowSql;
            const int nowEnd = nowAt(i, end, &nowSql);
            if (nowEnd > 0) {
                // "now - column" gives days as a number on both engines.
                const int minus = nextSignificant(nowEnd, end);
                // The right operand must be a plain word that is not itself a now, so "now - now"
                // is left as two nows.
                if (minus < end && isSymbol(t[minus], '-')) {
                    const int col = nextSignificant(minus + 1, end);
                    if (col < end && t[col].type == TokenType::Word
                        && nowAt(col, end, &nowSql) < 0) {
                        const int colEnd = columnRefEnd(col, end);
                        // The column reference, with its dotted parts, is rewritten on its own and
                        // placed as the earlier date; the result is a day count that can be
                        // fractional.
                        out += d.daysBetweenSql(nowSql, rewrite(col, colEnd));
                        i = colEnd - 1;
                        continue;
                    }
                }
                out += nowSql;
                i = nowEnd - 1;
                continue;
            }

            const int after = nextSignificant(i + 1, end);
            // Only month, day, year and datediff followed by "(" are rewritten; any other function
            // name is copied, and its parenthesis and arguments are handled token by token after
            // it.
            if (after < end && isSymbol(t[after], '(')) {
                const int close = matchingParen(after, end);
                const QString name = tok.text.toLower();
                if (name == QLatin1String("month") || name == QLatin1String("day")
                    || name == QLatin1String("year")) {
                    const QStringList args = arguments(after, close);
                    // A wrong argument count leaves the call as written.
                    if (args.size() == 1) {
                        out += d.datePartSql(name, args.first());
                        i = close;
                        continue;
                    }
                } else if (name == QLatin1String("datediff")) {
                    const QStringList args = arguments(after, close);
                    if (args.size() == 3) {
                        // The unit may be quoted ('yyyy') or bare (yyyy); quotes are removed and
                        // case folded before the dialect picks the formula.
                        QString unit = args.at(0);
                        if (unit.startsWith(QLatin1Char('\'')) && unit.endsWith(QLatin1Char('\''))
                            && unit.size() >= 2)
                            unit = unit.mid(1, unit.size() - 2);
                        out += d.dateDiffSql(unit.toLower(), args.at(1), args.at(2));
                        i = close;
                        continue;
                    }
                }
                out += tok.text;
                continue;
            }

            if (isWord(tok, "true") || isWord(tok, "false")) {
                const int prev = prevSignificant(i - 1, begin);
                // A qualified t.true stays a name; any other true or false becomes the 1 or 0 both
                // engines accept.
                if (prev < begin || !isSymbol(t[prev], '.')) {
                    out += isWord(tok, "true") ? QStringLiteral("1") : QStringLiteral("0");
                    continue;
                }
            }
            // On PostgreSQL this becomes ilike, which matches without regard to case.
            if (isWord(tok, "like")) {
                out += d.likeKeyword();
                continue;
            }

            // "column - now" gives days as a number on both engines.
            const int colEnd = columnRefEnd(i, end);
            // Mirrors the "now - column" case with now on the right, for example "Birthday -
            // Date()".
            const int minus = nextSignificant(colEnd, end);
            if (minus < end && isSymbol(t[minus], '-')) {
                const int rhs = nextSignificant(minus + 1, end);
                QString rhsNow;
                const int rhsEnd = nowAt(rhs, end, &rhsNow);
                if (rhsEnd > 0) {
                    QString column;
                    // The column text is rebuilt here rather than rewritten, translating only its
                    // bracketed parts.
                    for (int s = i; s < colEnd; ++s)
                        column += t[s].type == TokenType::BracketName
                            ? d.bracketedName(t[s].text.mid(1, t[s].text.size() - 2))
                            : t[s].text;
                    out += d.daysBetweenSql(column, rhsNow);
                    i = rhsEnd - 1;
                    continue;
                }
            }
            out += tok.text;
        }
        // Limits opened at the outermost level are closed at the end of the range; any left over
        // from unbalanced parentheses are added after them.
        closeLimits(depth);
        while (!limits.isEmpty()) {
            out += QStringLiteral(" limit ") + limits.last().count;
            limits.removeLast();
        }
        return out;
    }
};

// The time part of value is dropped.
QString dateOnly(const QDateTime &value)
{
    return value.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Dates are kept as text of the form 'yyyy-MM-dd hh:mm:ss', which SQLite's date functions read.
class SqliteDialect : public SqlDialect
{
public:
    SqlEngine engine() const override { return SqlEngine::SQLite; }
    // Gives the #date# form that translate() turns into the SQLite literal.
    QString DateLiteral(const QDateTime &value) const override
    {
        return QLatin1Char('#') + dateOnly(value) + QLatin1Char('#');
    }
    QString NowFunction() const override { return QStringLiteral("Now"); }
    // A year difference from the expression to today, written as a datediff call for translate()
    // to expand.
    QString AgeExpression(const QString &expression) const override
    {
        return QStringLiteral(" datediff('yyyy', %1, Date()) ").arg(expression);
    }
    QString DateDiffUnit(const QString &unit) const override
    {
        return QLatin1Char('\'') + unit + QLatin1Char('\'');
    }
    QString ServerNowQuery() const override { return QStringLiteral("select now"); }

    // Midnight is spelled out so the literal compares as text with stored full timestamps.
    QString dateLiteralSql(const QDate &date) const override
    {
        return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral(" 00:00:00'");
    }
    // Local time, since SQLite's 'now' alone is UTC.
    QString nowSql() const override { return QStringLiteral("datetime('now','localtime')"); }
    QString todaySql() const override
    {
        return QStringLiteral("datetime('now','localtime','start of day')");
    }
    // Any part other than year or month is read as day.
    QString datePartSql(const QString &part, const QString &arg) const override
    {
        const char *code = part == QLatin1String("year") ? "%Y"
            : part == QLatin1String("month")             ? "%m"
                                                         : "%d";
        return QStringLiteral("cast(strftime('%1',%2) as integer)").arg(QLatin1String(code), arg);
    }
    QString clockDiffSql(const QString &unit, const QString &from, const QString &to) const override
    {
        // Whole calendar days between the two dates, with times ignored: from 23:00 on one day to
        // 01:00 on the next is 1 day.
        const QString days
            = QStringLiteral("cast(julianday(date(%1))-julianday(date(%2)) as integer)")
                  .arg(to, from);
        // Weeks are whole days divided by 7 in integer arithmetic: 13 days give 1.
        if (unit == QLatin1String("ww") || unit == QLatin1String("wk"))
            return QStringLiteral("(%1/7)").arg(days);
        if (unit == QLatin1String("h") || unit == QLatin1String("hh"))
            return QStringLiteral("cast((julianday(%1)-julianday(%2))*24 as integer)")
                .arg(to, from);
        if (unit == QLatin1String("n") || unit == QLatin1String("mi"))
            return QStringLiteral("cast((julianday(%1)-julianday(%2))*1440 as integer)")
                .arg(to, from);
        if (unit == QLatin1String("s") || unit == QLatin1String("ss"))
            return QStringLiteral("cast((julianday(%1)-julianday(%2))*86400 as integer)")
                .arg(to, from);
        return days;
    }
    // Fractional days: noon to the next midnight gives 0.5.
    QString daysBetweenSql(const QString &later, const QString &earlier) const override
    {
        return QStringLiteral("(julianday(%1)-julianday(%2))").arg(later, earlier);
    }
    // SQLite accepts [name] itself, so the brackets are kept.
    QString bracketedName(const QString &name) const override
    {
        return QLatin1Char('[') + name + QLatin1Char(']');
    }
    QString likeKeyword() const override { return QStringLiteral("like"); }
};

// PostgreSQL offers no datediff or Now, so both are built from extract, date subtraction and the
// SQL standard functions.
class PostgresDialect : public SqlDialect
{
public:
    SqlEngine engine() const override { return SqlEngine::PostgreSQL; }
    // A plain quoted date, which PostgreSQL reads as a date or timestamp where one is expected.
    QString DateLiteral(const QDateTime &value) const override
    {
        return QLatin1Char('\'') + dateOnly(value) + QLatin1Char('\'');
    }
    // Gives the GetDate() form that translate() turns into localtimestamp(0).
    QString NowFunction() const override { return QStringLiteral("GetDate()"); }
    // The unit stays bare; arguments() then passes yyyy as it is to dateDiffSql.
    QString AgeExpression(const QString &expression) const override
    {
        return QStringLiteral(" datediff(yyyy, %1, GetDate()) ").arg(expression);
    }
    QString DateDiffUnit(const QString &unit) const override { return unit; }
    QString ServerNowQuery() const override { return QStringLiteral("select GetDate()"); }

    // Typed as timestamp so comparisons and subtraction with timestamp columns work.
    QString dateLiteralSql(const QDate &date) const override
    {
        return QStringLiteral("timestamp '") + date.toString(QStringLiteral("yyyy-MM-dd"))
            + QLatin1Char('\'');
    }
    // Precision 0 drops fractions of a second.
    QString nowSql() const override { return QStringLiteral("localtimestamp(0)"); }
    QString todaySql() const override { return QStringLiteral("cast(current_date as timestamp)"); }
    QString datePartSql(const QString &part, const QString &arg) const override
    {
        return QStringLiteral("cast(extract(%1 from %2) as integer)").arg(part, arg);
    }
    QString clockDiffSql(const QString &unit, const QString &from, const QString &to) const override
    {
        // Subtracting two dates gives an integer day count in PostgreSQL.
        const QString days = QStringLiteral("(cast(%1 as date)-cast(%2 as date))").arg(to, from);
        if (unit == QLatin1String("ww") || unit == QLatin1String("wk"))
            return QStringLiteral("(%1/7)").arg(days);
        // Hours, minutes and seconds come from the epoch difference, truncated toward zero like
        // the SQLite forms.
        const QString seconds = QStringLiteral("extract(epoch from (%1)-(%2))").arg(to, from);
        if (unit == QLatin1String("h") || unit == QLatin1String("hh"))
            return QStringLiteral("cast(trunc(%1/3600) as integer)").arg(seconds);
        if (unit == QLatin1String("n") || unit == QLatin1String("mi"))
            return QStringLiteral("cast(trunc(%1/60) as integer)").arg(seconds);
        if (unit == QLatin1String("s") || unit == QLatin1String("ss"))
            return QStringLiteral("cast(trunc(%1) as integer)").arg(seconds);
        return days;
    }
    QString daysBetweenSql(const QString &later, const QString &earlier) const override
    {
        return QStringLiteral("(extract(epoch from (%1)-(%2))/86400.0)").arg(later, earlier);
    }
    // Lowered because PostgreSQL folds unquoted names to lower case; a quoted mixed-case name
    // would not find a table created without quotes.
    QString bracketedName(const QString &name) const override
    {
        return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
    }
    QString likeKeyword() const override { return QStringLiteral("ilike"); }
};

} // namespace

// Any engine other than PostgreSQL gets the SQLite dialect.
std::unique_ptr<SqlDialect> SqlDialect::create(SqlEngine engine)
{
    if (engine == SqlEngine::PostgreSQL)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

// Calendar units are built from year and month parts and count boundaries crossed, not elapsed
// time.
QString SqlDialect::dateDiffSql(const QString &unit, const QString &from, const QString &to) const
{
    const QString y1 = datePartSql(QStringLiteral("year"), from),
                  y2 = datePartSql(QStringLiteral("year"), to);
    const QString m1 = datePartSql(QStringLiteral("month"), from),
                  m2 = datePartSql(QStringLiteral("month"), to);
    if (unit == QLatin1String("yyyy") || unit == QLatin1String("yy"))
        return QStringLiteral("(%1-%2)").arg(y2, y1);
    // From 2023-11-30 to 2024-02-01: (2024-2023)*12+2-11 gives 3 months.
    if (unit == QLatin1String("m") || unit == QLatin1String("mm"))
        return QStringLiteral("((%1-%2)*12+%3-%4)").arg(y2, y1, m2, m1);
    // Quarters are months 1-3, 4-6 and so on, by integer division: from November 2023 to February
    // 2024 gives 4+0-3, that is 1.
    if (unit == QLatin1String("q") || unit == QLatin1String("qq"))
        return QStringLiteral("((%1-%2)*4+(%3-1)/3-(%4-1)/3)").arg(y2, y1, m2, m1);
    // Weeks, hours, minutes and seconds go to the engine's own formula, which treats any unit it
    // does not know as days.
    return clockDiffSql(unit, from, to);
}

QString SqlDialect::translate(const QString &sql) const
{
    return Translator(*this, tokenize(sql)).run();
}

QString SqlDialect::canonicalDateTime(const QDateTime &value)
{
    return value.toString(QLatin1String(canonicalFormat));
}

// Names come without the colon, in order of appearance, with repeats kept; colons inside strings,
// comments and "::" casts are not placeholders.
QStringList SqlDialect::placeholders(const QString &sql)
{
    QStringList names;
    for (const Token &token : tokenize(sql))
        if (token.type == TokenType::Parameter)
            names << token.text.mid(1);
    return names;
}

// Each distinct name gets one number in order of first appearance, and names receives that first
// spelling. "a=:x or b=:y or c=:X" gives "a=$1 or b=$2 or c=$1" with names x and y.
QString SqlDialect::positional(const QString &sql, QStringList *names)
{
    QString out;
    names->clear();
    // Bulk inserts carry thousands of placeholders.
    QHash<QString, int> seen;
    for (const Token &token : tokenize(sql)) {
        if (token.type != TokenType::Parameter) {
            out += token.text;
            continue;
        }
        const QString name = token.text.mid(1);
        // Names are compared without regard to case, so :Id and :id share one position.
        int index = seen.value(name.toLower(), -1);
        if (index < 0) {
            names->append(name);
            index = static_cast<int>(names->size()) - 1;
            seen.insert(name.toLower(), index);
        }
        out += QLatin1Char('$') + QString::number(index + 1);
    }
    return out;
}
