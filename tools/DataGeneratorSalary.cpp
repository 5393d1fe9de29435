// Salaries: two account sets with their items and formulas, the last twelve
// months and, per employee and month employed, an employee-month row and a
// sheet row whose formula items hold what their formulas give.
#include "DataGeneratorPrivate.h"

#include "Database.h"
#include "Error.h"
#include "RecordSet.h"
#include "Schema.h"

#include <iterator>

using namespace DataGen;
using namespace DataVocabulary;

namespace {

// One salary item of an account: its kind (1 text, 2 integer, anything else money by the column
// types chosen in prepareSalary), its label, its formula and its decimal places.
struct ItemSpec
{
    int type;
    const char *label;
    // Null for amounts that are entered rather than computed.
    const char *formula;
    int places;
};

// Monthly pay: entered amounts, then what the formulas make of them.
const ItemSpec monthlyItems[] = {
    {0, "基本工资", nullptr, 2},
    {0, "岗位津贴", nullptr, 2},
    {0, "绩效奖金", nullptr, 2},
    {0, "工龄工资", "[AgeOfWork]*20", 2},
    {0, "应发工资", "基本工资+岗位津贴+绩效奖金+工龄工资", 2},
    {0, "养老保险", "基本工资*8%", 2},
    {0, "个人所得税",
        "case when 应发工资-养老保险>5000 then (应发工资-养老保险-5000)*3% else 0 end", 2},
    {0, "实发合计", "应发工资-养老保险-个人所得税", 2},
    {1, "备注", nullptr, 0},
};

// Piece work.
const ItemSpec pieceItems[] = {
    {0, "计件工资", "[Jijian]", 2},
    {2, "出勤天数", nullptr, 0},
    {0, "补贴", "iif([EmployType]='劳务派遣', 100, 200)", 2},
    {0, "实发合计", "计件工资+补贴", 2},
};

// Amounts in cents, rounded as the formulas round: halves away from zero.
qint64 percentOf(qint64 cents, int percent)
{
    // Integer division truncates toward zero, so adding or subtracting 50 first rounds halves away
    // from zero. For example, 3% of 12350 cents is 37050, which becomes 37100 / 100 = 371 cents.
    const qint64 scaled = cents * percent;
    return (scaled >= 0 ? scaled + 50 : scaled - 50) / 100;
}

QVariant money(qint64 cents)
{
    // Converts cents to yuan for the numeric columns.
    return QVariant(static_cast<double>(cents) / 100.0);
}

} // namespace

void DataGenerator::Private::prepareSalary()
{
    const bool sqlite = db.Engine() == SqlEngine::SQLite;
    const QString realType = sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    // Writes twelve month rows, oldest first, ending with the current month.
    const QDate last(today().year(), today().month(), 1);
    for (int i = 11; i >= 0; --i) {
        const QDate month = last.addMonths(-i);
        const int id = nextId(QStringLiteral("gz_month"), QStringLiteral("Id"));
        salaryMonths.append({id, month});
        writer(QStringLiteral("gz_month")) << id << month.year() << month.month();
        writer(QStringLiteral("gz_month")).write();
    }

    const QStringList present = Schema::TableNames(db);
    // Each account gets a gz_accountfields row per item and a sheet table gz_sheet<account id>
    // with one column f<item id> per item. Column order follows item order, which writeSalary
    // relies on when it appends values.
    auto addAccount = [&](const char *name, const char *notes, const ItemSpec *items, int count) {
        SalaryAccount account;
        account.id = nextId(QStringLiteral("gz_account"), QStringLiteral("Id"));
        account.table = QStringLiteral("gz_sheet%1").arg(account.id);
        RowWriter &a = writer(QStringLiteral("gz_account"));
        a << account.id << u(name) << u(notes) << account.table << 1 << QStringLiteral("sa")
          << day(today().addYears(-1));
        a.write();
        QStringList columns{QStringLiteral("Id"), QStringLiteral("MonthempId")};
        QStringList definitions;
        for (int i = 0; i < count; ++i) {
            const int id = nextId(QStringLiteral("gz_accountfields"), QStringLiteral("Id"));
            account.itemIds.append(id);
            RowWriter &f = writer(QStringLiteral("gz_accountfields"));
            f << id << account.id << items[i].type << u(items[i].label) << (i + 1)
              << (items[i].formula ? QVariant(u(items[i].formula)) : QVariant()) << QVariant()
              << (items[i].type == 0 ? 1 : 0) << items[i].places;
            f.write();
            columns << QStringLiteral("f%1").arg(id);
            definitions << QStringLiteral("f%1 %2").arg(id).arg(items[i].type == 1
                    ? QStringLiteral("VARCHAR(50)")
                    : (items[i].type == 2 ? QStringLiteral("INTEGER") : realType));
        }
        // Sheet tables come with the data; a database filled twice keeps its tables.
        if (!present.contains(account.table.toLower())) {
            db.Execute(QStringLiteral("CREATE TABLE %1 (Id INTEGER NOT NULL PRIMARY KEY, "
                                      "MonthempId INTEGER, %2)")
                           .arg(account.table, definitions.join(QStringLiteral(", "))));
            // A sheet is read by its employee-month rows.
            db.Execute(QStringLiteral("CREATE INDEX ix_%1_MonthempId ON %1 (MonthempId)")
                           .arg(account.table));
        }
        // writers owns the sheet writer, while writerByTable keeps a plain pointer to it for
        // lookup by table name.
        auto sheetWriter = std::make_unique<RowWriter>(db, account.table, columns);
        writerByTable.insert(account.table, sheetWriter.get());
        writers.push_back(std::move(sheetWriter));
        salaryAccounts.append(account);
    };
    writer(QStringLiteral("gz_accountemp"));
    writer(QStringLiteral("gz_monthemp"));
    addAccount("月薪账套", "按月计发的固定工资", monthlyItems, int(std::size(monthlyItems)));
    addAccount("计件账套", "车间计件人员", pieceItems, int(std::size(pieceItems)));
}

void DataGenerator::Private::writeSalary(const Person &p)
{
    Random &r = stream(QStringLiteral("gz_monthemp"));
    // Laborers paid by the piece, the rest monthly.
    const bool piece = p.employType == u("劳务派遣") || r.chance(0.15);
    const SalaryAccount &account = salaryAccounts[piece ? 1 : 0];
    RowWriter &assign = writer(QStringLiteral("gz_accountemp"));
    assign << account.id << p.id;
    assign.write();

    // In cents: base pay is 2000 to 8000 yuan in steps of 100, and the allowance 0 to 1000 in
    // steps of 50.
    const qint64 base = 100 * (2000 + 100 * r.between(0, 60));
    const qint64 allowance = 100 * 50 * r.between(0, 20);
    for (const auto &[monthId, first] : std::as_const(salaryMonths)) {
        const QDate lastDay = first.addMonths(1).addDays(-1);
        // A month counts if the person was employed on its first or its last day; department, post
        // and grade come from the stint held on the last day.
        if (!p.employedOn(lastDay, today()) && !p.employedOn(first, today()))
            continue;
        const Stint &held = p.at(lastDay);
        // Counts calendar years, so joining in 2019 gives 6 for a 2024 month and a seniority pay
        // of 120 yuan, matching the [AgeOfWork]*20 formula.
        const int age = first.year() - p.joined().date.year() + 1;
        const int monthempId = nextId(QStringLiteral("gz_monthemp"), QStringLiteral("Id"));
        const qint64 pieces = piece ? 100 * (1500 + r.between(0, 30000) / 10) : 0;
        const int grade = posts[held.post].gradeLow;

        QVector<QVariant> values;
        qint64 payment = 0;
        if (!piece) {
            const qint64 bonus = r.chance(0.2) ? 0 : 100 * 10 * r.between(0, 150);
            const qint64 seniority = 100 * 20 * qint64(age);
            const qint64 gross = base + allowance + bonus + seniority;
            const qint64 pension = percentOf(base, 8);
            // Mirrors the item formulas. For example, gross 9000 with base 6000 gives pension 480,
            // taxable 3520, tax 105.60 and payment 8414.40.
            const qint64 taxable = gross - pension - 500000;
            const qint64 tax = taxable > 0 ? percentOf(taxable, 3) : 0;
            payment = gross - pension - tax;
            // Values follow the monthlyItems order, with zero allowance, bonus or tax written as
            // null.
            values << money(base) << (allowance ? money(allowance) : QVariant())
                   << (bonus ? money(bonus) : QVariant()) << money(seniority) << money(gross)
                   << money(pension) << (tax ? money(tax) : QVariant()) << money(payment)
                   << (r.chance(0.05) ? QVariant(u("补发上月差额")) : QVariant());
        } else {
            // The values follow pieceItems: pieces, attendance days from 18 to 23, and the subsidy
            // the iif formula gives.
            const qint64 extra = 100 * (p.employType == u("劳务派遣") ? 100 : 200);
            payment = pieces + extra;
            values << money(pieces) << r.between(18, 23) << money(extra) << money(payment);
        }

        RowWriter &me = writer(QStringLiteral("gz_monthemp"));
        me << monthempId << monthId << p.id << departments[held.dept].code << postNames[held.post]
           << p.employType << day(p.joined().date) << u(gradeNames[grade]) << gradeAmounts[grade]
           << QVariant() << QVariant() << (piece ? money(pieces) : QVariant()) << money(payment)
           << money(payment);
        me.write();

        // The sheet row takes its id from the sheet table's own sequence, then the employee-month
        // id, then one value per item column.
        RowWriter &sheet = *writerByTable.value(account.table);
        sheet << nextId(account.table, QStringLiteral("Id")) << monthempId;
        for (const QVariant &v : std::as_const(values))
            sheet << v;
        sheet.write();
    }
}
