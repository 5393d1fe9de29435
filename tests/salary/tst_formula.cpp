/*
 * Tests TFormula::Evaluate, which evaluates a formula text against a TFormulaInput of earlier
 * salary items and fixed row fields, and tests TDecimal parsing and fixed-place formatting.
 * inputOf builds the input from a compact "label=value;" string. shown renders every TFormulaValue
 * kind as one string, so each expected result is a single text comparison. evaluates expects a
 * value and refuses expects a QmError whose message contains a given fragment. pieceWage checks
 * the Jijian row field and TDecimal::fromDouble.
 */
#include "Error.h"
#include "Formula.h"

#include <QtTest>

namespace {

// Decodes the UTF-8 source literals so the Chinese labels compare equal to QString data.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// "基本工资=3000;奖金=" : earlier items in calculation order, an empty value as NULL.
TFormulaInput inputOf(const QString &items)
{
    TFormulaInput in;
    // SkipEmptyParts makes a null or empty items string give no items; each pair splits at its
    // first '=', so "奖金=" yields an empty value.
    for (const QString &pair : items.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        in.items.append({pair.left(eq), pair.mid(eq + 1)});
    }
    // Fixed row fields shared by every case. The row-token case relies on them:
    // [AgeOfWork]*10+[YearX]+[MonthX] is 30 + 2009 + 3 = 2042.
    in.ageOfWork = 3;
    in.year = 2009;
    in.month = 3;
    // The apostrophe lets the simple CASE row check that '' inside a literal stands for one quote.
    in.duty = S("O'Neil");
    in.employType = S("合同工");
    return in;
}

// Text is wrapped in single quotes so a text result such as '甲' cannot be confused with a number
// or with NULL.
QString shown(const TFormulaValue &v)
{
    switch (v.kind) {
    case TFormulaValue::Kind::Null:
        return QStringLiteral("NULL");
    case TFormulaValue::Kind::Number:
        return v.number.toString();
    case TFormulaValue::Kind::Text:
        return QLatin1Char('\'') + v.text + QLatin1Char('\'');
    case TFormulaValue::Kind::Bool:
        return v.truth ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString();
}

} // namespace

class tst_Formula : public QObject
{
    Q_OBJECT
private slots:
    void evaluates_data();
    void evaluates();
    void refuses_data();
    void refuses();
    void decimalFormatting_data();
    void decimalFormatting();
    void pieceWage();
};

void tst_Formula::evaluates_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("expected");

    const QString base = S("基本工资=3000;奖金=");
    // The empty 奖金 adds nothing: 3000 + NULL shows 3000, not NULL.
    QTest::newRow("sum with empty item") << base << S("基本工资+奖金") << S("3000");
    // 5% reads as five hundredths: 3000 * 0.05 = 150.
    QTest::newRow("percent") << base << S("基本工资*5%") << S("150");
    // 3001*5 = 15005, and 15005/100 keeps its fraction as 150.05.
    QTest::newRow("division is not integer division")
        << S("基本工资=3001") << S("基本工资*5/100") << S("150.05");
    // 3*4 and 6/3 bind first: 2 + 12 - 2 = 12.
    QTest::newRow("precedence") << QString() << S("2+3*4-6/3") << S("12");
    QTest::newRow("parentheses") << QString() << S("(2+3)*4") << S("20");
    QTest::newRow("unary minus") << QString() << S("-2*-3+-(1)") << S("5");
    QTest::newRow("left to right") << QString() << S("100/10/5") << S("2");
    // A non-terminating quotient is cut to nine decimal places.
    QTest::newRow("one third kept to nine places") << QString() << S("1/3") << S("0.333333333");
    QTest::newRow("comparison") << QString() << S("3>=3 and 2<>2") << S("false");
    // not applies only to 1>2, giving true and true.
    QTest::newRow("not binds tighter than and") << QString() << S("not 1>2 and 1=1") << S("true");
    QTest::newRow("or") << QString() << S("1>2 or 2>1") << S("true");
    QTest::newRow("case searched") << S("基本工资=2500")
                                   << S("case when 基本工资>=3000 then 300 when 基本工资>=2000 "
                                        "then 200 else 0 end")
                                   << S("200");
    QTest::newRow("case simple on duty")
        << QString() << S("CASE [Duty] WHEN 'O''Neil' THEN 1 ELSE 2 END") << S("1");
    // With no matching branch and no ELSE, the result is NULL rather than 0.
    QTest::newRow("case without match or else")
        << QString() << S("case when 1=2 then 5 end") << S("NULL");
    QTest::newRow("iif on employment form")
        << QString() << S("iif([EmployType]='合同工', 100, 50)") << S("100");
    // -2.345 rounds to -2.35, moving away from zero.
    QTest::newRow("round halves away from zero")
        << QString() << S("round(-2.345, 2)") << S("-2.35");
    QTest::newRow("round without places") << QString() << S("round(2.5)") << S("3");
    // int rounds down: 4.5 + int(-1.5) = 4.5 - 2 = 2.5.
    QTest::newRow("abs and int") << QString() << S("abs(-4.5)+int(-1.5)") << S("2.5");
    QTest::newRow("row tokens") << QString() << S("[AgeOfWork]*10+[YearX]+[MonthX]") << S("2042");
    QTest::newRow("text comparison") << QString() << S("[Duty]='经理'") << S("false");
    QTest::newRow("string result") << QString() << S("'甲'") << S("'甲'");
    // The longest label wins, and a label is a whole token.
    QTest::newRow("prefix label, longer first in order")
        << S("奖金2=300;奖金=500") << S("奖金2*2+奖金") << S("1100");
    // 基本工资 is matched whole (5000) before 工资 (3000), giving 8000.
    QTest::newRow("label contains another, longer earlier")
        << S("基本工资=5000;工资=3000") << S("基本工资+工资") << S("8000");
    // The parentheses belong to the label, so the whole name is one operand for unary minus.
    QTest::newRow("label with parentheses") << S("养老(个人)=80") << S("-养老(个人)") << S("-80");
    // An earlier result given as text "3150.5" is read as a number: 3150.5 - 50.5 = 3100.
    QTest::newRow("earlier formula result as text")
        << S("应发=3150.5") << S("应发-50.5") << S("3100");
}

// A thrown QmError becomes a test failure carrying its message, so the remaining rows still run.
void tst_Formula::evaluates()
{
    QFETCH(QString, items);
    QFETCH(QString, formula);
    QFETCH(QString, expected);
    try {
        QCOMPARE(shown(TFormula::Evaluate(formula, inputOf(items))), expected);
    } catch (const QmError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void tst_Formula::refuses_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("reason");

    // The plain replacement would read these differently: 奖金2 as 5002, 基本工资 as 基本3000.
    QTest::newRow("ambiguous prefix") << S("奖金=500;奖金2=300") << S("奖金2*2") << S("公式有歧义");
    QTest::newRow("ambiguous inner label")
        << S("工资=3000;基本工资=5000") << S("基本工资+工资") << S("公式有歧义");
    // 实发 is not among the earlier items, so it is an unknown name.
    QTest::newRow("later item") << S("基本工资=3000") << S("基本工资+实发") << S("未知的名称");
    // An empty divisor counts as zero.
    QTest::newRow("division by zero") << S("天数=") << S("100/天数") << S("除数为零");
    QTest::newRow("text in arithmetic") << QString() << S("[Duty]+1") << S("不能参与计算");
    QTest::newRow("text against number") << QString() << S("[Duty]=1") << S("文字只能与文字比较");
    QTest::newRow("unknown row token") << QString() << S("[Salary]*2") << S("无法识别");
    QTest::newRow("unclosed string") << QString() << S("'abc") << S("单引号");
    QTest::newRow("unbalanced") << QString() << S("(1+2") << S("缺少");
    QTest::newRow("trailing") << QString() << S("1 2") << S("多余");
    QTest::newRow("empty") << QString() << S("  ") << S("公式为空");
    QTest::newRow("two points") << QString() << S("1.2.3") << S("无效的数字");
    QTest::newRow("case without end") << QString() << S("case when 1=1 then 2") << S("END");
    QTest::newRow("iif arity") << QString() << S("iif(1=1, 2)") << S("参数个数");
    // SQL inside a formula is only parsed as a formula, and its words are unknown names.
    QTest::newRow("sql stays text")
        << QString() << S("(select max(Password) from operators)") << S("未知的名称");
    QTest::newRow("statement separator")
        << QString() << S("1; delete from employee") << S("无法识别");
    // Three 14-digit factors give about 10^41, beyond the decimal range.
    QTest::newRow("overflow") << QString() << S("99999999999999*99999999999999*99999999999999")
                              << S("超出范围");
}

// A formula that evaluates fails with its value shown. Only a fragment of the error message is
// fixed, so the wording around it may change.
void tst_Formula::refuses()
{
    QFETCH(QString, items);
    QFETCH(QString, formula);
    QFETCH(QString, reason);
    try {
        const TFormulaValue v = TFormula::Evaluate(formula, inputOf(items));
        QFAIL(qPrintable(QStringLiteral("evaluated to ") + shown(v)));
    } catch (const QmError &e) {
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
}

void tst_Formula::decimalFormatting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("fixed");

    QTest::newRow("two places") << S("3000") << 2 << S("3000.00");
    // Two places round half up: 2.345 gives 2.35.
    QTest::newRow("half up") << S("2.345") << 2 << S("2.35");
    // A negative half rounds away from zero: -0.5 gives -1.
    QTest::newRow("negative half") << S("-0.5") << 0 << S("-1");
    QTest::newRow("no point without places") << S("150.05") << 0 << S("150");
    // A missing leading digit parses: 0.25 to one place gives 0.3.
    QTest::newRow("leading zero") << S(".25") << 1 << S("0.3");
    QTest::newRow("zero") << S("0") << 0 << S("0");
}

void tst_Formula::decimalFormatting()
{
    QFETCH(QString, value);
    QFETCH(int, places);
    QFETCH(QString, fixed);
    TDecimal d;
    // parse returns false on text it cannot read, so the check guards the formatting step.
    QVERIFY(TDecimal::parse(value, &d));
    QCOMPARE(d.toFixed(places), fixed);
}

void tst_Formula::pieceWage()
{
    // With jijian unset, [Jijian]+1 gives 1, so an empty piece wage adds nothing.
    TFormulaInput in = inputOf(QString());
    QCOMPARE(shown(TFormula::Evaluate(S("[Jijian]+1"), in)), S("1"));
    in.jijian = S("12.5");
    QCOMPARE(shown(TFormula::Evaluate(S("[Jijian]*2"), in)), S("25"));
    // fromDouble gives the short decimal 0.1, not the long expansion of the binary double.
    QCOMPARE(TDecimal::fromDouble(0.1).toString(), S("0.1"));
    QCOMPARE(TDecimal::fromDouble(3000.5).toString(), S("3000.5"));
}

QTEST_GUILESS_MAIN(tst_Formula)
#include "tst_formula.moc"
