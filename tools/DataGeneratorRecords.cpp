/*
 * Generates the per-person HR record tables (departures and returns, trial periods, family
 * members, earlier jobs, schooling, post moves, leave, contracts, certificates, rewards and
 * penalties, assessments, trainings), plus the shared training catalogue, job openings and their
 * applicants. Each writer method fetches a random stream and a row writer under the same table
 * name and derives its dates from the person's career stints, join date and end date.
 * writeTrainingCatalogue must run before writeTrainings, because it fills and sorts the courses
 * list that writeTrainings searches by date. In the same way, writeJobs fills jobs and jobDays at
 * matching indexes for writeApplicants, so it must run first.
 */
#include "DataGeneratorPrivate.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace DataGen;
using namespace DataVocabulary;

// Writes an empjout row for each departure the person has: a nonzero earlierJoutId marks an
// earlier departure and a nonzero joutId the final one. When the empback table is enabled, the
// earlier departure also gets a return row.
void DataGenerator::Private::writeDismissals(const Person &p)
{
    Random &r = stream(QStringLiteral("empjout"));
    RowWriter &w = writer(QStringLiteral("empjout"));
    // The department and post come from the stint held on the departure date. started is the first
    // day of the employment span that this departure ends.
    auto dismissal = [&](int id, const QDate &date, const QDate &started) {
        const Stint &held = p.at(date);
        w << id << p.id << day(started) << departments[held.dept].code << postNames[held.post]
          << day(date) << leaveReasons.pick(r) << approvers.pick(r)
          << (r.chance(0.3) ? QVariant(u("已办理工作交接及离职手续。")) : QVariant());
        w.write();
    };
    if (p.earlierJoutId) {
        dismissal(p.earlierJoutId, p.earlierLeft, p.joined().date);
        if (has("empback")) {
            Random &b = stream(QStringLiteral("empback"));
            const Stint &back = p.at(p.returned);
            RowWriter &wb = writer(QStringLiteral("empback"));
            // The return row is keyed by the earlier departure's id, which ties the return to that
            // departure. Its department and post are those of the stint in effect on the return
            // date.
            wb << p.earlierJoutId << day(p.returned) << departments[back.dept].code
               << postNames[back.post] << approvers.pick(b)
               << (b.chance(0.4) ? QVariant(u("本人申请复职,经考核同意。")) : QVariant());
            wb.write();
        }
    }
    if (p.joutId)
        dismissal(p.joutId, p.left, p.returned.isValid() ? p.returned : p.joined().date);
}

void DataGenerator::Private::writeTrial(const Person &p)
{
    Random &r = stream(QStringLiteral("emptrials"));
    const QDate start = p.joined().date;
    // Anyone who joined less than 200 days ago always gets a trial row; earlier hires get one only
    // 10% of the time.
    const bool recent = start.daysTo(today()) < 200;
    if (!recent && !r.chance(0.1))
        return;
    // The trial ends the day before the 3- or 6-month mark, so a 3-month trial from 2024-03-15
    // ends 2024-06-14.
    const QDate end = start.addMonths(r.chance(0.7) ? 3 : 6).addDays(-1);
    // A trial counts as done only if its end has passed and the person did not leave within it.
    // Only done trials get a conclusion date, assessor and result; a quit gets the leaving note,
    // and an ongoing trial gets nulls.
    const bool quit = p.left.isValid() && p.left <= end;
    const bool done = end < today() && !quit;
    const Post &post = posts[p.joined().post];
    RowWriter &w = writer(QStringLiteral("emptrials"));
    // The trial salary is r.between(25, 45 + gradeHigh * 10) * 100; for example, gradeHigh 2 gives
    // r.between(25, 65) * 100. The conclusion date lies up to 3 days after the end but never after
    // today.
    w << p.id << postNames[p.joined().post] << day(start) << day(end)
      << static_cast<double>(r.between(25, 45 + post.gradeHigh * 10) * 100)
      << (r.chance(0.6) ? QVariant(u("熟悉岗位职责及操作规程,完成岗位培训并通过考核。"))
                        : QVariant())
      << (done ? day(std::min(today(), end.addDays(r.below(4)))) : QVariant())
      << (done ? QVariant(fullName(r, r.chance(0.6))) : QVariant())
      << (done          ? QVariant(u(r.pick(trialResults)))
                 : quit ? QVariant(u("试用期内离职。"))
                        : QVariant());
    w.write();
}

void DataGenerator::Private::writeRelations(const Person &p)
{
    Random &r = stream(QStringLiteral("relationship"));
    RowWriter &w = writer(QStringLiteral("relationship"));
    const Region &region = regions[p.region];
    auto add = [&](const QString &name, const QString &relation, const QDate &birthday,
                   const QString &duty) {
        w << nextId(QStringLiteral("relationship"), QStringLiteral("Id")) << p.id << name
          << relation << day(birthday) << duty << QVariant();
        w.write();
    };
    // Derives the relative's occupation text from their age in whole years (days / 365): under 6
    // preschool, under 18 a numbered middle school in the person's city, under 22 a university, 60
    // and over retired or farming, otherwise a firm plus a duty word.
    auto duty = [&](const QDate &birthday) {
        const int age = birthday.daysTo(today()) / 365;
        if (age < 6)
            return u("学龄前");
        if (age < 18)
            return u(region.city) + u("第%1中学学生").arg(chineseNumber(r.between(1, 9)));
        if (age < 22)
            return u(r.pick(universities)) + u("学生");
        if (age >= 60)
            return r.chance(0.6) ? u("退休") : u("务农");
        const QString company = firm(r, region);
        return company + QLatin1Char(' ') + r.word(relativeDuties);
    };
    QString spouseSurname;
    if (p.married) {
        spouseSurname = surnames.pick(r);
        const QString name = spouseSurname + givenName(r, !p.male);
        // The spouse is born between 5 years before and 3 years after the person.
        const QDate birthday = p.birthday.addDays(r.between(-5 * 365, 3 * 365));
        add(name, u("配偶"), birthday, duty(birthday));
        // Children are drawn only for people aged 26 or more, zero to two of them, each born 24 to
        // 36 years after the person. A child whose birth would fall on or after today is skipped,
        // so fewer rows can result.
        const int children = p.birthday.daysTo(today()) / 365 >= 26 ? r.below(3) : 0;
        for (int c = 0; c < children; ++c) {
            const QDate born = p.birthday.addYears(r.between(24, 36)).addDays(r.below(365));
            if (born >= today())
                continue;
            const bool son = r.chance(0.52);
            // A child takes the person's surname if the person is male, otherwise the spouse's.
            const QString name = (p.male ? p.surname : spouseSurname) + givenName(r, son);
            add(name, son ? u("儿子") : u("女儿"), born, duty(born));
        }
    }
    if (r.chance(0.55)) {
        // Each parent appears with a 55% chance. The father is 22 to 32 years older and shares the
        // person's surname; the mother is 20 to 30 years older with an unrelated full name.
        const QDate born = p.birthday.addYears(-r.between(22, 32)).addDays(r.below(365));
        const QString name = p.surname + givenName(r, true);
        add(name, u("父亲"), born, duty(born));
    }
    if (r.chance(0.55)) {
        const QDate born = p.birthday.addYears(-r.between(20, 30)).addDays(r.below(365));
        const QString name = fullName(r, false);
        add(name, u("母亲"), born, duty(born));
    }
}

void DataGenerator::Private::writeWorkHistory(const Person &p)
{
    Random &r = stream(QStringLiteral("workstory"));
    const QDate joined = p.joined().date;
    // Outside work starts 10 to 120 days after graduation. If less than a full year remains before
    // the join date, nothing is written.
    QDate from = p.graduated.addDays(r.between(10, 120));
    const int gapYears = static_cast<int>(from.daysTo(joined) / 365);
    if (gapYears < 1)
        return;
    // There are never more jobs than whole gap years.
    const int jobs = std::min(gapYears, r.between(1, 3));
    RowWriter &w = writer(QStringLiteral("workstory"));
    for (int j = 0; j < jobs; ++j) {
        const qint64 left = from.daysTo(joined);
        // The final job ends 7 to 60 days before joining. Each earlier job gets about an even
        // share of the remaining days, less up to 59, but at least 180; for example, 2190 days
        // left with 3 jobs gives about 730 minus the draw.
        const QDate to = j + 1 == jobs
            ? joined.addDays(-r.between(7, 60))
            : from.addDays(std::max<qint64>(180, left / (jobs - j) - r.below(60)));
        // Stops when the last job's end would not come after its start, which happens with a short
        // remaining gap.
        if (to <= from)
            break;
        w << nextId(QStringLiteral("workstory"), QStringLiteral("Id")) << p.id << day(from)
          << day(to) << firm(r, regions[r.chance(0.6) ? 0 : p.region]) << u(r.pick(outsideDuties))
          << (r.chance(0.5) ? QVariant(fullName(r, r.chance(0.5))) : QVariant()) << QVariant();
        w.write();
        from = to.addDays(r.between(5, 90));
        // The next job starts 5 to 90 days after the last one ended; once that reaches the join
        // date, no more jobs fit.
        if (from >= joined)
            break;
    }
}

void DataGenerator::Private::writeEducation(const Person &p)
{
    Random &r = stream(QStringLiteral("education"));
    struct Stage
    {
        int diploma;
        int years;
    };
    QVector<Stage> stages;
    // Builds the chain of schooling stages that leads to the person's highest diploma, each with
    // its length in years.
    switch (p.diploma) {
    case Doctor:
        stages = {{HighSchool, 3}, {Bachelor, 4}, {Master, 3}, {Doctor, 3}};
        break;
    case Master:
        stages = {{HighSchool, 3}, {Bachelor, 4}, {Master, 3}};
        break;
    case Bachelor:
        stages = {{HighSchool, 3}, {Bachelor, 4}};
        break;
    case College:
        stages = {{HighSchool, 3}, {College, 3}};
        break;
    case Secondary:
    case Technical:
    case HighSchool:
        // These three diplomas follow a junior stage and keep their own diploma as the second
        // stage.
        stages = {{Junior, 3}, {p.diploma, 3}};
        break;
    default:
        stages = {{Junior, 3}};
        break;
    }
    // Older staff often list only their last school.
    if (stages.size() > 1 && r.chance(0.3))
        stages.remove(0, stages.size() - 1);
    // Walks the stages backwards from the graduation year. For example, a Master who graduated in
    // 2015 gets 2012-09-01 to 2015-07-01, then Bachelor 2008 to 2012, then high school 2005 to
    // 2008.
    int endYear = p.graduated.year();
    QVector<QVariantList> rows;
    for (int s = static_cast<int>(stages.size()) - 1; s >= 0; --s) {
        const Stage &stage = stages[s];
        const bool last = s == stages.size() - 1;
        // Only the final stage uses the person's own school and specialty; earlier stages get
        // random ones that fit the stage.
        const QString school = last ? p.school : schoolFor(r, stage.diploma, regions[p.region]);
        const QString major = last ? p.specialty : majorFor(r, stage.diploma, p.field);
        const QString level = diplomaNames[stage.diploma];
        // Prepending while walking backwards leaves rows in chronological order. The level text
        // becomes "level(major)", or the level alone when the major is empty.
        rows.prepend({day(QDate(endYear - stage.years, 9, 1)), day(QDate(endYear, 7, 1)), school,
            major.isEmpty() ? level : level + u("(") + major + u(")"),
            r.chance(0.3) ? QVariant(fullName(r, r.chance(0.5))) : QVariant()});
        endYear -= stage.years;
    }
    RowWriter &w = writer(QStringLiteral("education"));
    for (const QVariantList &row : rows) {
        w << nextId(QStringLiteral("education"), QStringLiteral("Id")) << p.id;
        for (const QVariant &v : row)
            w << v;
        // Each row is framed by a new id and the person's id in front and a null at the end.
        w << QVariant();
        w.write();
    }
}

// A promotion always yields the promotion reason. Otherwise a random reason is drawn, but when the
// post does not change, a drawn promotion or demotion becomes rotation, since neither fits an
// unchanged post.
QString DataGenerator::Private::moveReason(Random &r, bool promoted, bool samePost)
{
    if (promoted)
        return u("晋升");
    const QString reason = moveReasons.pick(r);
    if (samePost && (reason == u("晋升") || reason == u("降职")))
        return u("轮岗");
    return reason;
}

void DataGenerator::Private::writeMoves(const Person &p)
{
    Random &r = stream(QStringLiteral("postmove"));
    RowWriter &w = writer(QStringLiteral("postmove"));
    // Compares each stint with the one before it; the first stint is the hire itself, so the loop
    // starts at 1.
    for (int i = 1; i < p.career.size(); ++i) {
        const Stint &from = p.career[i - 1];
        const Stint &to = p.career[i];
        // A return is recorded as the return, not as a move.
        if (p.returned.isValid() && to.date == p.returned)
            continue;
        // It counts as a promotion only when the old post is on the ladder and the new post is the
        // next rung. With ladder {A, B, C}, A to B is a promotion, while A to C is not, and
        // nothing is a promotion from C.
        const int *step = std::find(std::begin(ladder), std::end(ladder), from.post);
        const bool promoted
            = step != std::end(ladder) && step + 1 != std::end(ladder) && *(step + 1) == to.post;
        w << nextId(QStringLiteral("postmove"), QStringLiteral("Id")) << p.id << day(to.date)
          << departments[from.dept].code << departments[from.dept].path << departments[to.dept].code
          << departments[to.dept].path << postNames[from.post] << postNames[to.post]
          << approvers.pick(r) << moveReason(r, promoted, from.post == to.post)
          << (r.chance(0.1) ? QVariant(u("原岗位工作已交接完毕。")) : QVariant());
        w.write();
    }
}

void DataGenerator::Private::writeVacations(const Person &p)
{
    Random &r = stream(QStringLiteral("vacation"));
    RowWriter &w = writer(QStringLiteral("vacation"));
    const QDate end = p.end(today());
    // The window covers the last two years up to p.end(today()), but starts no earlier than 30
    // days after joining; an empty window writes nothing.
    const QDate from = std::max(p.joined().date.addDays(30), end.addYears(-2));
    if (from >= end)
        return;
    // The count scales with the window length. For example, r.unit() of 0.5 over 730 days gives
    // lround(3.0) = 3 leaves.
    const int count = static_cast<int>(std::lround(r.unit() * 3.0 * from.daysTo(end) / 365.0));
    QVector<QDate> starts;
    for (int i = 0; i < count; ++i)
        starts.append(r.dayBetween(from, end));
    // Sorting makes the rows chronological per person.
    std::sort(starts.begin(), starts.end());
    for (const QDate &begin : starts) {
        int type = leaveMix.pickIndex(r);
        // Maternity leave only for women of the age, paternity only for married men.
        const int age = p.birthday.daysTo(begin) / 365;
        if ((type == 5 && (p.male || age > 42)) || (type == 6 && (!p.male || !p.married)))
            type = 0;
        const LeaveType &leave = leaveTypes[type];
        // Length is between minDays and maxDays, counting the first day. A 3-day leave from March
        // 1 lasts until March 3, with the return on March 4, which is written only if it is not in
        // the future.
        const QDate last = begin.addDays(r.between(leave.minDays, leave.maxDays) - 1);
        const QDate back = last.addDays(1);
        // The application date lies up to 7 days before the leave starts.
        w << nextId(QStringLiteral("vacation"), QStringLiteral("Id")) << p.id
          << day(begin.addDays(-r.below(8))) << leaveMix.at(type) << day(begin) << day(last)
          << fullName(r, r.chance(0.6))
          << (r.chance(0.15) ? QVariant(u("已安排工作代理人。")) : QVariant())
          << (back <= today() ? day(back) : QVariant());
        w.write();
    }
}

void DataGenerator::Private::writeContracts(const Person &p)
{
    Random &r = stream(QStringLiteral("contracts"));
    RowWriter &w = writer(QStringLiteral("contracts"));
    const QDate end = p.end(today());
    QString name = u("劳动合同书");
    int firstYears = r.chance(0.6) ? 3 : r.between(1, 2);
    // Every type other than the standard labour contract is a one-year agreement.
    if (p.employType == u("劳务派遣"))
        name = u("劳务派遣协议");
    else if (p.employType == u("实习生"))
        name = u("实习协议");
    else if (p.employType == u("退休返聘"))
        name = u("退休返聘协议");
    if (name != u("劳动合同书"))
        firstYears = 1;
    QDate start = p.joined().date;
    // Writes back-to-back terms until a start passes the employment end, with 40 terms at most.
    for (int n = 0; start <= end && n < 40; ++n) {
        // Two fixed terms in a row lead to an open-ended contract.
        const bool openEnded = name == u("劳动合同书") && n >= 2 && r.chance(0.6);
        const int years = n == 0 ? firstYears : (r.chance(0.5) ? 3 : 5);
        // A 3-year term from 2020-01-01 ends 2022-12-31, so the next one starts 2023-01-01.
        const QDate until = openEnded ? QDate() : start.addYears(years).addDays(-1);
        w << nextId(QStringLiteral("contracts"), QStringLiteral("ContractId")) << p.id
          << QStringLiteral("HT%1-%2")
                 .arg(start.year())
                 .arg(r.between(1, 99999), 5, 10, QLatin1Char('0'))
          << name
          << (openEnded                        ? u("无固定期限")
                     : name == u("劳动合同书") ? u("固定期限")
                                               : u("劳务"))
          << day(start.addDays(-r.below(6))) << day(start) << day(until)
          << (n > 0 && r.chance(0.5) ? QVariant(u("第%1次续签").arg(n)) : QVariant());
        w.write();
        if (openEnded)
            break;
        start = until.addDays(1);
        // A renewal that would start inside the absence between the earlier departure and the
        // return is moved to the return date instead.
        if (p.earlierLeft.isValid() && start > p.earlierLeft && start < p.returned)
            start = p.returned;
    }
}

void DataGenerator::Private::writeCertificates(const Person &p)
{
    Random &r = stream(QStringLiteral("certificates"));
    const int post = p.current().post;
    // Skilled posts, drivers and storekeepers draw from the workshop list and get certificates 45%
    // of the time; everyone else draws from the office list at 25%.
    const bool workshop = posts[post].skilled || post == Driver || post == Storekeeper;
    if (!r.chance(workshop ? 0.45 : 0.25))
        return;
    RowWriter &w = writer(QStringLiteral("certificates"));
    const int count = r.chance(0.7) ? 1 : 2;
    for (int c = 0; c < count; ++c) {
        const Certificate &cert
            = workshop ? r.pick(workshopCertificates) : r.pick(officeCertificates);
        // Issued between graduation and the employment end. The expiry is the day before the
        // validity years run out, or null when years is 0.
        const QDate from = r.dayBetween(p.graduated, p.end(today()));
        w << nextId(QStringLiteral("certificates"), QStringLiteral("Id")) << p.id
          << QStringLiteral("%1%2")
                 .arg(QLatin1Char(static_cast<char>('A' + r.below(26))))
                 .arg(r.digits(11))
          << u(cert.name) << u(cert.organ) << day(from)
          << day(cert.years ? from.addYears(cert.years).addDays(-1) : QDate()) << QVariant();
        // Part of the certificates were handed in with a scan.
        if (r.chance(0.4))
            w << pooledPicture(false, r.below(DocumentVariants), false);
        else
            w << QVariant();
        w.write();
    }
}

void DataGenerator::Private::writeRewards(const Person &p)
{
    Random &r = stream(QStringLiteral("rewards"));
    // Only 12% of people get any reward or penalty rows, one or two each.
    if (!r.chance(0.12))
        return;
    RowWriter &w = writer(QStringLiteral("rewards"));
    const int count = r.chance(0.75) ? 1 : 2;
    for (int c = 0; c < count; ++c) {
        const int title = rewardTitles.pickIndex(r);
        // Title indexes from 6 upward are penalties; they get a penalty reason, the personnel
        // issuer and no money amount.
        const bool penalty = title >= 6;
        const QDate granted = r.dayBetween(p.joined().date.addDays(30), p.end(today()));
        // Only penalties granted over a year before today can be lifted, with 15% chance; they are
        // then lifted exactly one year after being granted.
        const bool cancelled = penalty && r.chance(0.15) && granted.addYears(1) < today();
        const QString reason = penalty ? u(r.pick(penaltyReasons)) : u(r.pick(rewardReasons));
        const QString contents = penalty
            ? u("因%1,给予%2处分。").arg(reason, rewardTitles.at(title))
            : u("因%1,给予%2,奖励人民币%3元。")
                  .arg(reason, rewardTitles.at(title))
                  .arg(r.between(2, 20) * 100);
        w << nextId(QStringLiteral("rewards"), QStringLiteral("Id")) << p.id
          << rewardTitles.at(title) << contents << reason << day(granted)
          << (cancelled ? day(granted.addYears(1)) : QVariant())
          << (cancelled ? QVariant(u("处分期满,表现良好。")) : QVariant())
          << (penalty ? personnelName : officeName) << approvers.pick(r) << QVariant();
        w.write();
    }
}

void DataGenerator::Private::writeAssessments(const Person &p)
{
    Random &r = stream(QStringLiteral("tests"));
    RowWriter &w = writer(QStringLiteral("tests"));
    const bool quarterly = posts[p.current().post].skilled;
    auto add = [&](const QString &type, const QString &term, const QDate &periodEnd) {
        // The sum of three unit draws clusters around 1.5, so marks centre on 82. For example, a
        // sum of 2.1 gives 82 + 9.6 = 91.6, grade 0. Marks are rounded to one decimal and clamped
        // to 50..100.
        double spread = r.unit();
        spread += r.unit();
        spread += r.unit();
        const double mark
            = std::clamp(std::round((82.0 + (spread - 1.5) * 16.0) * 10) / 10, 50.0, 100.0);
        const int grade = mark >= 90 ? 0 : mark >= 80 ? 1 : mark >= 70 ? 2 : mark >= 60 ? 3 : 4;
        w << nextId(QStringLiteral("tests"), QStringLiteral("Id")) << p.id << type << term
          << day(std::min(today(), periodEnd.addDays(r.between(3, 20)))) << mark
          << u(assessmentGrades[grade])
          << (r.chance(0.5) ? QVariant(u(r.pick(assessmentOpinions))) : QVariant())
          << fullName(r, r.chance(0.6)) << QVariant();
        w.write();
    };
    // Covers the three complete years before this one. A year counts only if the person was
    // employed on December 31 and joined before October 1, and then with a 75% chance.
    for (int year = today().year() - 3; year < today().year(); ++year) {
        const QDate yearEnd(year, 12, 31);
        if (p.employedOn(yearEnd, today()) && p.joined().date < QDate(year, 10, 1)
            && r.chance(0.75))
            add(u("年度考核"), u("全年"), yearEnd);
    }
    // Only people whose current post is skilled get quarterly assessments, for last year's
    // quarters, each with a 50% chance.
    if (quarterly) {
        const int year = today().year() - 1;
        for (int q = 0; q < 4; ++q) {
            // Quarter q ends the day before the first of its fourth month; q = 1 gives April 1
            // plus 3 months minus 1 day, which is June 30.
            const QDate quarterEnd = QDate(year, q * 3 + 1, 1).addMonths(3).addDays(-1);
            if (p.employedOn(quarterEnd, today()) && r.chance(0.5))
                add(u("季度考核"), u("第%1季度").arg(chineseNumber(q + 1)), quarterEnd);
        }
    }
}

void DataGenerator::Private::writeTrainings(const Person &p)
{
    Random &r = stream(QStringLiteral("Trains"));
    // An empty catalogue, for instance when the course table was not written, means no trainings.
    if (courses.isEmpty() || !r.chance(0.45))
        return;
    const QDate from = p.joined().date;
    const QDate to = p.end(today());
    // courses is sorted by begin date, so these bounds pick the courses starting from the join
    // date through the employment end.
    auto first = std::lower_bound(courses.begin(), courses.end(), from,
        [](const Course &c, const QDate &d) { return c.begin < d; });
    auto last = std::upper_bound(courses.begin(), courses.end(), to,
        [](const QDate &d, const Course &c) { return d < c.begin; });
    const int available = static_cast<int>(last - first);
    if (available <= 0)
        return;
    const int count = std::min(available, r.between(1, 3));
    QSet<int> taken;
    RowWriter &w = writer(QStringLiteral("Trains"));
    // Draws up to count courses. Repeats and courses starting while the person was away are
    // skipped, not redrawn, so fewer rows can result.
    for (int i = 0; i < count; ++i) {
        const Course &course = *(first + r.below(available));
        if (taken.contains(course.id) || !p.employedOn(course.begin, today()))
            continue;
        taken.insert(course.id);
        // The score is from 60 to 100 with one decimal; below 70 it falls to grade 3.
        const double point = std::round((60 + r.unit() * 40) * 10) / 10;
        const int grade = point >= 90 ? 0 : point >= 80 ? 1 : point >= 70 ? 2 : 3;
        w << nextId(QStringLiteral("Trains"), QStringLiteral("TrnId")) << p.id
          << departments[p.at(course.begin).dept].path << course.id << point
          << u(assessmentGrades[grade])
          << (r.chance(0.1) ? QVariant(u("学习认真,积极参与讨论。")) : QVariant()) << QVariant()
          << day(std::min(today(), course.end.addDays(r.below(4))));
        w.write();
    }
}

void DataGenerator::Private::writeTrainingCatalogue()
{
    Random &r = stream(QStringLiteral("TrainOrgans"));
    RowWriter &organs = writer(QStringLiteral("TrainOrgans"));
    int n = 0;
    for (const auto &organ : trainingOrgans) {
        const int id = nextId(QStringLiteral("TrainOrgans"), QStringLiteral("OrganId"));
        // The organ ids collected here are the pool the courses below draw from, so organs must be
        // written first.
        organIds.append(id);
        const QString site = QString::fromLatin1(organ[2]);
        organs << id << u(organ[0]) << u(organ[1]) << landline(r)
               << (r.chance(0.6) ? QVariant(landline(r)) : QVariant()) << textOrNull(site)
               << u("苏州市") + r.word(homeDistricts) + street(r) << fullName(r, r.chance(0.5))
               << mobile(r)
               << (site.isEmpty() ? QVariant()
                                  : QVariant(QStringLiteral("px%1@%2").arg(++n).arg(
                                      site.section(QLatin1Char('.'), -2))))
               << QVariant();
        organs.write();
    }
    // Without the course table, courses stays empty and writeTrainings writes nothing.
    if (!has("TrainCourses"))
        return;
    Random &c = stream(QStringLiteral("TrainCourses"));
    RowWriter &w = writer(QStringLiteral("TrainCourses"));
    // The course count is 10 plus one per 250 employees, kept within 10..500; for example, 5000
    // employees gives 30.
    const int count = std::clamp(10 + options.employees / 250, 10, 500);
    for (int i = 0; i < count; ++i) {
        const auto &course = c.pick(DataVocabulary::courses);
        // Courses begin between six years ago and 60 days ahead and last up to 5 days. Hours are
        // even, 2 to 40, and the fee is hours times 100 to 1200.
        const QDate begin = c.dayBetween(today().addYears(-6), today().addDays(60));
        const QDate end = begin.addDays(c.below(5));
        const int hours = c.between(1, 20) * 2;
        const int id = nextId(QStringLiteral("TrainCourses"), QStringLiteral("CourseId"));
        courses.append({id, begin, end});
        w << id << u(course[0]) << u(course[1]) << organIds[c.below(organIds.size())]
          << departments[leaves[c.below(leaves.size())]].path << u(c.pick(trainees)) << day(begin)
          << day(end) << hours << static_cast<double>(hours * c.between(1, 12) * 100) << QVariant();
        w.write();
    }
    // Sorted by begin date for the binary searches in writeTrainings.
    std::sort(courses.begin(), courses.end(),
        [](const Course &a, const Course &b) { return a.begin < b.begin; });
}

void DataGenerator::Private::writeJobs()
{
    Random &r = stream(QStringLiteral("Zpjobs"));
    RowWriter &w = writer(QStringLiteral("Zpjobs"));
    // The job count is 3 plus one per 3000 employees, kept within 3..60.
    const int count = std::clamp(3 + options.employees / 3000, 3, 60);
    for (int i = 0; i < count; ++i) {
        const int dept = leaves[leafMix.pickIndex(r)];
        const KindInfo &kind = kinds[departments[dept].kind];
        // The post is one of the first two staff entries of the department's kind.
        const int post = kind.staff[r.below(2)].post;
        // Approved 10 days to 18 months ago; recruiting begins 0 to 10 days later and closes 30 to
        // 90 days after that.
        const QDate confirmed = r.dayBetween(today().addMonths(-18), today().addDays(-10));
        const QDate begin = confirmed.addDays(r.below(11));
        const int id = nextId(QStringLiteral("Zpjobs"), QStringLiteral("Id"));
        // jobs and jobDays are appended together, so index j refers to the same opening in both.
        jobs.append({id, departments[dept].path});
        jobDays.append(begin);
        w << id << postNames[post]
          << u("1. %1及以上学历;\r\n2. 两年以上相关工作经验;\r\n3. "
               "责任心强,具有良好的沟通能力。")
                 .arg(diplomaNames[posts[post].profile == 0 ? HighSchool
                         : posts[post].profile == 1         ? College
                                                            : Bachelor])
          << u(r.pick(inviteWays)) << departments[dept].path << r.between(1, 10) << day(confirmed)
          << day(begin) << day(begin.addDays(r.between(30, 90))) << QVariant();
        w.write();
    }
}

void DataGenerator::Private::writeApplicants()
{
    Random &r = stream(QStringLiteral("Zpapply"));
    RowWriter &w = writer(QStringLiteral("Zpapply"));
    for (int j = 0; j < jobs.size(); ++j) {
        const int applicants = r.between(2, 8);
        for (int a = 0; a < applicants; ++a) {
            // Each applicant is a full new person drawn from the employee id sequence and written
            // as an employee record with the true flag, using this table's random stream.
            Person p
                = makePerson(r, nextId(QStringLiteral("employee"), QStringLiteral("Id")), -1, true);
            writeEmployee(r, p, true);
            // The interview falls 3 to 60 days after recruiting began. Interview fields are filled
            // only once that date has passed.
            const QDate faced = jobDays[j].addDays(r.between(3, 60));
            const bool interviewed = faced <= today();
            const int verdict = r.below(3); // 0 taken, 1 declined, 2 undecided
            // The hiring check is filled only for interviewed applicants with a final verdict; its
            // date is 1 to 7 days after the interview, capped at today.
            const bool checked = interviewed && verdict != 2;
            w << p.id << jobs[j].first << day(faced)
              << (interviewed ? QVariant(fullName(r, r.chance(0.6))) : QVariant())
              << (interviewed ? QVariant(u("专业知识、工作经历、沟通表达")) : QVariant())
              << (interviewed ? QVariant(verdict == 0 ? u("通过")
                          : verdict == 1              ? u("未通过")
                                                      : u("待定"))
                              : QVariant())
              << (checked ? QVariant(fullName(r, r.chance(0.6))) : QVariant())
              << (checked ? day(std::min(today(), faced.addDays(r.between(1, 7)))) : QVariant())
              << (checked ? QVariant(verdict == 0 ? u("同意录用") : u("不予录用")) : QVariant())
              << QVariant();
            w.write();
        }
    }
}
