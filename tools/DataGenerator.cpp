/*
 * Fills the personnel database with a generated company. run() checks the options, resolves the
 * wanted tables together with the tables they need, builds or loads the department tree, then
 * makes people in chunks and writes each chunk in its own transaction. Private holds the state
 * shared along the way: a random stream per table seeded from options.seed and a fixed tag,
 * next-id counters read from the database on first use, one RowWriter per table flushed before
 * every commit, and the department list with its leaf weights and management slots. A generator
 * serves one run only.
 */
#include "DataGenerator.h"

#include "DataGeneratorPrivate.h"

#include "EntitySet.h"
#include "Error.h"

#include <QDateTime>
#include <algorithm>

using namespace DataGen;
using namespace DataVocabulary;

namespace {

const QStringList &optionalTables()
{
    // A table's position here fixes its stream tag (100 plus the index), so inserting or
    // reordering entries changes the generated data of later tables. run() also creates the
    // writers, and so reports the counts, in this order.
    static const QStringList tables = {QStringLiteral("department"), QStringLiteral("empjout"),
        QStringLiteral("empback"), QStringLiteral("emptrials"), QStringLiteral("relationship"),
        QStringLiteral("workstory"), QStringLiteral("education"), QStringLiteral("postmove"),
        QStringLiteral("vacation"), QStringLiteral("contracts"), QStringLiteral("certificates"),
        QStringLiteral("rewards"), QStringLiteral("tests"), QStringLiteral("TrainOrgans"),
        QStringLiteral("TrainCourses"), QStringLiteral("Trains"), QStringLiteral("Zpjobs"),
        QStringLiteral("Zpapply"), QStringLiteral("photo"), QStringLiteral("empimages"),
        QStringLiteral("gz_monthemp")};
    return tables;
}

int tableIndex(const QString &name)
{
    // Case-insensitive linear search; -1 for unknown names. "trains" gives 15, so its stream tag
    // is 115.
    const QStringList &tables = optionalTables();
    for (int i = 0; i < tables.size(); ++i)
        if (tables[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Tables whose rows point into another table bring that table along.
const QHash<QString, QString> &requiredTables()
{
    // One parent per table. Chains are followed because run() appends each parent to the list it
    // is still walking: Trains brings TrainCourses, which brings TrainOrgans.
    static const QHash<QString, QString> parents
        = {{QStringLiteral("empback"), QStringLiteral("empjout")},
            {QStringLiteral("Trains"), QStringLiteral("TrainCourses")},
            {QStringLiteral("TrainCourses"), QStringLiteral("TrainOrgans")},
            {QStringLiteral("Zpapply"), QStringLiteral("Zpjobs")}};
    return parents;
}

} // namespace

// The core stream, tag 1, draws the people themselves. The constructor then fills the weighted
// picks: regions by weight, three diploma mixes from the first eight diplomas with the low, mid
// and high weights, the post and diploma name lists and the leave-type mix.
DataGenerator::Private::Private(TDatabase &database, Options opts)
    : db(database)
    , options(std::move(opts))
    , core(options.seed, 1)
{
    for (const Region &region : regions)
        regionsByWeight.add(region.code, region.weight);
    const int *mixes[3] = {diplomaLow, diplomaMid, diplomaHigh};
    for (int m = 0; m < 3; ++m)
        for (int d = 0; d < 8; ++d)
            diplomaMix[m].add(diplomas[d].text, mixes[m][d]);
    for (const Post &post : posts)
        postNames << u(post.name);
    for (const Diploma &diploma : diplomas)
        diplomaNames << u(diploma.text);
    for (const LeaveType &leave : leaveTypes)
        leaveMix.add(leave.text, leave.weight);
}

// Each table draws from its own stream, so leaving one out changes no
// other, and how many people are made ahead of writing changes nothing.
Random &DataGenerator::Private::stream(const QString &table)
{
    // The reference into the hash inserts a null entry on first lookup, which is then filled.
    // employee, empjoin and career have tags 2 to 4; other tables get 100 plus their index.
    Random *&r = streams[table];
    if (!r) {
        const quint32 tag = table == QLatin1String("employee") ? 2
            : table == QLatin1String("empjoin")                ? 3
            : table == QLatin1String("career")                 ? 4
                                               : 100 + static_cast<quint32>(tableIndex(table));
        // streamStore owns the generators; the hash holds raw pointers, which stay valid as the
        // vector grows because each Random lives on the heap.
        streamStore.push_back(std::make_unique<Random>(options.seed, tag));
        r = streamStore.back().get();
    }
    return *r;
}

// The first request for a table asks Conventions::NextId for its next free key; later ones count
// up from the cache without reading the database. The id is returned before the increment: if
// NextId gives 301, the calls return 301, 302 and so on. This cache is one reason a second run()
// is refused.
int DataGenerator::Private::nextId(const QString &table, const QString &key)
{
    auto it = nextIds.find(table);
    if (it == nextIds.end())
        it = nextIds.insert(table, Conventions::NextId(table, key, &db));
    return (*it)++;
}

RowWriter &DataGenerator::Private::writer(const QString &table)
{
    // Created once per table and reused by every chunk.
    RowWriter *w = writerByTable.value(table);
    if (w)
        return *w;
    static const QHash<QString, QString> columns = {
        {QStringLiteral("employee"),
            QStringLiteral("Id,JoutId,Name,NickName,Sex,BirthPlace,Birthday,Native,Hukou,"
                           "Address,Milivice,IsMry,"
                           "Stature,Bloodtype,Religion,Folk,Diploma,Degree,Party,JobTitle,"
                           "IdCode,Tel,School,"
                           "GraduateDate,Specialty,Biography,SocialRelation,Rewards,Techtitles,"
                           "Training,OtherNote,"
                           "S1,S2,S3,S4,S5,S6,S7,S8,S9,S10,S11,S12,F1,F2,F3,D1,D2,D3")},
        {QStringLiteral("empjoin"),
            QStringLiteral("EmpId,Code,BankId,YangBaoId,YiBaoId,Jointype,JoinDate,EmployType,"
                           "ComeFrom,JoinDeptId,"
                           "JoinDuty,Joinmarks,DutyDeptId,DutyName,DutyDate,Gangchi,GangchiBZ,"
                           "Jineng,JinengBZ")},
        {QStringLiteral("department"), QStringLiteral("Code,Name,Manager,Tel,Fax,Address,Note")},
        {QStringLiteral("empjout"),
            QStringLiteral(
                "Id,EmpId,OutDutyDate,OutDeptId,OutDuty,Disdate,Distype,Disman,Dismarks")},
        {QStringLiteral("empback"),
            QStringLiteral("JoutId,Backdate,BackDeptId,BackDuty,Backman,Backmarks")},
        {QStringLiteral("emptrials"),
            QStringLiteral(
                "EmpId,TryJob,TryDate1,TryDate2,TryWage,TryPlan,TestDate,Testman,TryResult")},
        {QStringLiteral("relationship"),
            QStringLiteral("Id,EmpId,Name,Relation,Birthday,CompanyDuty,Note")},
        {QStringLiteral("workstory"),
            QStringLiteral("Id,EmpId,BeginDate,EndDate,Company,Duty,Attester,Note")},
        {QStringLiteral("education"),
            QStringLiteral("Id,EmpId,BeginDate,EndDate,School,Major,Attester,Note")},
        {QStringLiteral("postmove"),
            QStringLiteral(
                "Id,EmpId,MoveDate,DeptId1,DeptName1,DeptId2,DeptName2,Duty1,Duty2,Sanctionman,"
                "MoveReason,MoveNote")},
        {QStringLiteral("vacation"),
            QStringLiteral("Id,EmpId,Appdate,Typ,Bgndate,Endate,Sanctionman,Remarks,Termdate")},
        {QStringLiteral("contracts"),
            QStringLiteral("ContractId,EmpId,ContractNo,ContractName,ContractType,Signdate,"
                           "Validate,Invalidate,"
                           "Contractmarks")},
        {QStringLiteral("certificates"),
            QStringLiteral(
                "Id,EmpId,CertCode,CertName,CertOrgan,ValidateFrom,ValidateTo,Notes,CertImage")},
        {QStringLiteral("rewards"),
            QStringLiteral("Id,EmpId,Title,Contents,Reasons,GrantDate,CancelDate,CancelReason,"
                           "SanctionDept,"
                           "Sanctionman,Notes")},
        {QStringLiteral("tests"),
            QStringLiteral(
                "Id,EmpId,TesType,TesTerm,Testday,Tesmark,Tesgrade,TesOpinion,Tesman,Tesnote")},
        {QStringLiteral("TrainOrgans"),
            QStringLiteral("OrganId,Organization,Organtype,Tel,Fax,Website,Addr,Linkman,"
                           "LinkmanTel,LinkmanEmail,"
                           "Notes")},
        {QStringLiteral("TrainCourses"),
            QStringLiteral(
                "CourseId,CourseName,CourseType,OrganId,ForDept,ForObject,BeginDate,EndDate,"
                "CourseHours,CourseFund,CourseNotes")},
        {QStringLiteral("Trains"),
            QStringLiteral(
                "TrnId,TrnEmpid,TrnEmpdept,TrnCourseId,TrnPoint,TrnGrade,TrnComment,TrnNotes,"
                "TrnLogdate")},
        {QStringLiteral("Zpjobs"),
            QStringLiteral("Id,JobName,Requirement,InviteWay,ForDept,Amount,Confirmday,"
                           "Beginday,Enday,Notes")},
        {QStringLiteral("photo"), QStringLiteral("EmpId,Ext,Photo")},
        {QStringLiteral("empimages"), QStringLiteral("Id,EmpId,Subject,Ext,Photo")},
        {QStringLiteral("gz_month"), QStringLiteral("Id,YearX,MonthX")},
        {QStringLiteral("gz_account"),
            QStringLiteral("Id,AcountName,AcountNotes,Acountable,Active,Architect,Architime")},
        {QStringLiteral("gz_accountfields"),
            QStringLiteral("Id,AcountId,FieldType,FieldLabel,FieldIndex,FieldFormula,FieldNote,"
                           "IsTotal,Xiaoshu")},
        {QStringLiteral("gz_accountemp"), QStringLiteral("AccountId,EmpId")},
        {QStringLiteral("gz_monthemp"),
            QStringLiteral("Id,MonthId,EmpId,EmpDeptId,EmpDuty,EmployType,Joindate,Gangchi,"
                           "GangchiBZ,Jineng,JinengBZ,Jijian,MonthTotal,MonthPayment")},
        {QStringLiteral("Zpapply"),
            QStringLiteral("EmpId,JobId,Faceday,Faceman,FaceContent,FaceResult,Checkman,"
                           "Checkday,CheckWords,"
                           "Notes")},
    };
    // writers keeps creation order for the counts run() reports; writerByTable only looks them up.
    writers.push_back(
        std::make_unique<RowWriter>(db, table, columns.value(table).split(QLatin1Char(','))));
    writerByTable.insert(table, writers.back().get());
    return *writers.back();
}

// A 22% chance of a one-character name, else two; a second character equal to the first is redrawn
// once only, so a repeat can remain.
QString DataGenerator::Private::givenName(Random &r, bool male)
{
    const Words &chars = male ? maleChars : femaleChars;
    const QString first = chars.pick(r);
    if (r.chance(0.22))
        return first;
    QString second = chars.pick(r);
    if (second == first)
        second = chars.pick(r);
    return first + second;
}

// Texts made of several draws are built statement by statement: the
// operands of one "+" may be evaluated in any order.
QString DataGenerator::Private::fullName(Random &r, bool male)
{
    QString name = surnames.pick(r);
    name += givenName(r, male);
    return name;
}

QString DataGenerator::Private::mobile(Random &r)
{
    QString number = QString::fromLatin1(r.pick(mobilePrefixes));
    number += r.digits(8);
    return number;
}

QString DataGenerator::Private::firm(Random &r, const Region &region)
{
    QString name = u(region.city);
    // A trailing one-character suffix of the city name is dropped before the firm's name and trade
    // are added.
    if (name.endsWith(u("市")))
        name.chop(1);
    name += r.word(firmNames);
    name += r.word(firmTrades);
    return name + u("有限公司");
}

QString DataGenerator::Private::street(Random &r)
{
    QString text = r.word(roads);
    return text + u("%1号").arg(r.between(1, 399));
}

QString DataGenerator::Private::home(Random &r)
{
    // The room is a floor times 100 plus 1 to 4: floor 7 with a draw of 3 gives 703.
    QString text = u("苏州市") + r.word(homeDistricts);
    text += r.word(roads);
    text += r.word(estates);
    const int building = r.between(1, 30);
    const int room = r.between(1, 18) * 100;
    return text + u("%1幢%2室").arg(building).arg(room + r.between(1, 4));
}

void DataGenerator::Private::addDepartment(const QString &code, const QString &name,
    const QString &parentPath, int kind, int weight, int top)
{
    Department d;
    d.code = code;
    d.name = name;
    // The path joins the names from the top level down with slashes.
    d.path = parentPath.isEmpty() ? name : parentPath + QLatin1Char('/') + name;
    d.kind = kind;
    d.weight = weight;
    // A negative top makes the department its own top: the index it is about to get.
    d.top = top < 0 ? static_cast<int>(departments.size()) : top;
    // Marks the rows writeDepartments writes; loaded departments leave this unset.
    d.created = true;
    departments.append(d);
}

void DataGenerator::Private::buildDepartments()
{
    // Office weight counts each plan once per child, or once when it has none.
    int officeWeight = 0;
    for (const DepartmentPlan &plan : departmentPlans) {
        const int children
            = static_cast<int>(u(plan.children).split(QLatin1Char('|'), Qt::SkipEmptyParts).size());
        officeWeight += plan.weight * std::max(1, children);
    }
    // Production holds its share of the head count however many
    // workshops the company's size calls for.
    const int workshops = std::clamp(options.employees / 2000, 2, 50);
    // Sizes production so it holds productionShare percent of the total. With an office weight of
    // 50 and a share of 60, production gets 75, and over 2 workshops of 3 shifts each shift weighs
    // 7500/6 = 1250, in the same hundredfold scale as plan.weight*100.
    const int productionTotal = officeWeight * productionShare / (100 - productionShare);
    const int shiftWeight = std::max(1, productionTotal * 100 / (workshops * 3));
    int t = 0;
    for (const DepartmentPlan &plan : departmentPlans) {
        const QString code = levelCode(t++);
        const int top = static_cast<int>(departments.size());
        const QString name = u(plan.name);
        const QStringList children = u(plan.children).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        // A top-level department with no listed children carries plan.weight*100, otherwise 0;
        // only leaves take people.
        addDepartment(
            code, name, QString(), plan.kind, children.isEmpty() ? plan.weight * 100 : 0, -1);
        if (plan.kind == Production) {
            for (int w = 0; w < workshops; ++w) {
                // Each level appends levelCode to its parent's code; workshops carry no weight,
                // their three shifts do.
                const QString workshopCode = code + levelCode(w);
                const QString workshop = chineseNumber(w + 1) + u("车间");
                addDepartment(workshopCode, workshop, name, Production, 0, top);
                for (int s = 0; s < 3; ++s)
                    addDepartment(workshopCode + levelCode(s), u(shifts[s]),
                        name + QLatin1Char('/') + workshop, Production, shiftWeight, top);
            }
        }
        for (int c = 0; c < children.size(); ++c)
            addDepartment(
                code + levelCode(c), children[c], name, plan.kind, plan.weight * 100, top);
    }
    finishDepartments();
}

// An existing tree is used as it is; kinds are guessed from the names.
void DataGenerator::Private::loadDepartments()
{
    TDataSet set;
    // Ordered by code, so a parent, whose code is the child's without its last two characters, is
    // read before its children.
    db.Fill(set, QStringLiteral("select Code, Name from department order by Code"));
    QHash<QString, int> byCode;
    for (set.First(); !set.Eof(); set.Next()) {
        Department d;
        d.code = set.FieldByName(QStringLiteral("Code"))->AsString().trimmed();
        d.name = set.FieldByName(QStringLiteral("Name"))->AsString();
        if (d.code.isEmpty())
            continue;
        // Path, top and kind come from the parent when it was read; a top-level department starts
        // as Office.
        const int parent = byCode.value(d.code.left(d.code.size() - 2), -1);
        d.path = parent >= 0 ? departments[parent].path + QLatin1Char('/') + d.name : d.name;
        d.top = parent >= 0 ? departments[parent].top : static_cast<int>(departments.size());
        d.kind = parent >= 0 ? departments[parent].kind : Office;
        // A name containing a kind's keyword takes that kind, later kinds winning; the production
        // keyword below wins over all.
        for (int k = 0; k < KindCount; ++k)
            if (d.name.contains(u(kinds[k].keyword)))
                d.kind = k;
        if (d.name.contains(u("生产")))
            d.kind = Production;
        d.weight = d.kind == Production ? 400 : 100;
        byCode.insert(d.code, static_cast<int>(departments.size()));
        departments.append(d);
    }
    // Runs after the loop, so a table of only blank codes counts as empty too.
    if (departments.isEmpty())
        throw QmError(QStringLiteral(
            "the database has no departments and \"department\" is not among the tables "
            "to generate"));
    finishDepartments();
}

void DataGenerator::Private::finishDepartments()
{
    // A leaf is a department whose code no other code extends by two characters.
    QSet<QString> parents;
    for (const Department &d : departments)
        if (d.code.size() > 2)
            parents.insert(d.code.left(d.code.size() - 2));
    for (int i = 0; i < departments.size(); ++i) {
        Department &d = departments[i];
        d.leaf = !parents.contains(d.code);
        if (d.leaf) {
            leaves.append(i);
            // Every leaf weighs at least 1 in leafMix, so a leaf of weight 0 can still take
            // people.
            leafMix.add("", std::max(1, d.weight));
        }
        // The first top-level Office and HumanResources departments name the office and personnel;
        // the fallbacks are the first department and the office.
        if (d.kind == Office && d.code.size() == 2 && officeName.isEmpty())
            officeName = d.name;
        if (d.kind == HumanResources && d.code.size() == 2 && personnelName.isEmpty())
            personnelName = d.name;
    }
    if (officeName.isEmpty())
        officeName = departments.first().name;
    if (personnelName.isEmpty())
        personnelName = officeName;

    // The heads come first: one general manager and three deputies in the
    // first department, a manager and a deputy per top-level department,
    // a supervisor per second-level one.
    managementSlots.append({0, GeneralManager});
    for (int i = 0; i < 3; ++i)
        managementSlots.append({0, DeputyGeneralManager});
    // Two passes put every department manager before any deputy. Index 0 is skipped, as it already
    // holds the general manager. Five top-level and eight second-level departments give 1+3+4+4+8
    // = 20 slots.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i < departments.size(); ++i)
            if (departments[i].code.size() == 2)
                managementSlots.append({i, pass == 0 ? DepartmentManager : DeputyManager});
    for (int i = 0; i < departments.size(); ++i)
        if (departments[i].code.size() == 4)
            managementSlots.append({i, Supervisor});
}

void DataGenerator::Private::writeDepartments()
{
    // Only created departments are written; a loaded tree stays as it is.
    Random &r = stream(QStringLiteral("department"));
    RowWriter &w = writer(QStringLiteral("department"));
    for (int i = 0; i < departments.size(); ++i) {
        const Department &d = departments[i];
        if (!d.created)
            continue;
        // Production buildings cycle through 1 to 9 by the top-level index, office floors through
        // 1 to 6.
        const QString building = d.kind == Production ? chineseNumber(d.top % 9 + 1) + u("号厂房")
                                                      : u("行政楼%1楼").arg(1 + d.top % 6);
        // Since C++17 the operands of a << chain are evaluated left to right, so the landline and
        // fax draws keep their order. The manager is null when no one was made for this
        // department's slot.
        w << d.code << d.name << textOrNull(managerNames.value(i)) << landline(r)
          << (r.chance(0.5) ? QVariant(landline(r)) : QVariant()) << companyAddress() + building
          << QVariant();
        w.write();
    }
}

void DataGenerator::Private::writePerson(const Person &p)
{
    // employee and empjoin are written for every person; the other tables only when asked for, all
    // inside the chunk's transaction.
    writeEmployee(stream(QStringLiteral("employee")), p, false);
    writeJoin(stream(QStringLiteral("empjoin")), p);
    if (p.joutId || p.earlierJoutId)
        writeDismissals(p);
    if (has("emptrials"))
        writeTrial(p);
    if (has("relationship"))
        writeRelations(p);
    if (has("workstory"))
        writeWorkHistory(p);
    if (has("education"))
        writeEducation(p);
    if (has("postmove"))
        writeMoves(p);
    if (has("vacation"))
        writeVacations(p);
    if (has("contracts"))
        writeContracts(p);
    if (has("certificates"))
        writeCertificates(p);
    if (has("rewards"))
        writeRewards(p);
    if (has("tests"))
        writeAssessments(p);
    if (has("Trains"))
        writeTrainings(p);
    if (has("photo"))
        writePhoto(p);
    if (has("empimages"))
        writeAttachments(p);
    if (has("gz_monthemp"))
        writeSalary(p);
}

// Flushes every writer before the commit, so their rows land in this transaction. On any
// exception, including a failing flush, the transaction is rolled back and the exception rethrown,
// leaving no transaction open.
void DataGenerator::Private::inTransaction(const std::function<void()> &work)
{
    db.BeginTrans();
    try {
        work();
        for (const auto &w : writers)
            w->flush();
        db.CommitTrans();
    } catch (...) {
        db.RollbackTrans();
        throw;
    }
}

// ---------------------------------------------------------------- DataGenerator

DataGenerator::DataGenerator(TDatabase &db, Options options)
    : d(std::make_unique<Private>(db, std::move(options)))
{ }

DataGenerator::~DataGenerator() = default;

QStringList DataGenerator::OptionalTables()
{
    return optionalTables();
}

QVector<DataGenerator::TableCount> DataGenerator::run()
{
    Options &o = d->options;
    // The ids and the tree read at the start would be stale the second time.
    if (d->ran)
        throw QmError(QStringLiteral("a DataGenerator runs once; make a new one"));
    d->ran = true;
    if (o.employees < 0)
        throw QmError(QStringLiteral("the number of employees cannot be negative"));
    if (!o.today.isValid())
        throw QmError(QStringLiteral("no valid day to generate the history up to"));
    // A chunk of 0 would end the writing loop after the first chunk, leaving people unmade.
    o.chunk = std::max(1, o.chunk);
    QStringList wanted = o.tables.isEmpty() ? optionalTables() : o.tables;
    // Indexed, because parents appended while walking are checked the same way. The set gets the
    // canonical spelling, so "PostMove" becomes "postmove"; repeats are harmless.
    for (int i = 0; i < wanted.size(); ++i) {
        const int known = tableIndex(wanted[i]);
        if (known < 0)
            throw QmError(QStringLiteral("unknown table \"%1\"; the generator fills %2")
                              .arg(wanted[i], optionalTables().join(QStringLiteral(", "))));
        d->tables.insert(optionalTables()[known]);
        const QString parent = requiredTables().value(optionalTables()[known]);
        if (!parent.isEmpty())
            wanted.append(parent);
    }

    TDataSet existing;
    d->db.Fill(existing, QStringLiteral("select count(*) from department"));
    // A new tree only when department is asked for and the table is empty. Otherwise the existing
    // tree is loaded, which throws when it is empty.
    const bool newTree = d->has("department") && existing.Fields(0)->AsInteger() == 0;
    if (newTree)
        d->buildDepartments();
    else
        d->loadDepartments();

    // The heads are made first so that the departments can name them.
    const int firstChunk = std::max(o.chunk, static_cast<int>(d->managementSlots.size()));
    int made = 0;
    // Continues from made across calls. People are drawn from the core stream in id order, so
    // chunk sizes do not change them.
    auto makeChunk = [&](int size) {
        QVector<Person> people;
        const int end = std::min(o.employees, made + size);
        for (; made < end; ++made) {
            // The slot of a head is the person's position in the run.
            const int slot = made < d->managementSlots.size() ? made : -1;
            Person p = d->makePerson(
                d->core, d->nextId(QStringLiteral("employee"), QStringLiteral("Id")), slot, false);
            // The earlier dismissal takes an id before the later one, so ids follow the order of
            // events.
            if (p.earlierLeft.isValid())
                p.earlierJoutId = d->nextId(QStringLiteral("empjout"), QStringLiteral("Id"));
            if (p.left.isValid())
                p.joutId = d->nextId(QStringLiteral("empjout"), QStringLiteral("Id"));
            // Only the first holder of a department's slots names it; with the pass order that is
            // its manager.
            if (slot >= 0 && !d->managerNames.contains(d->managementSlots[slot].first))
                d->managerNames.insert(d->managementSlots[slot].first, p.name);
            people.append(std::move(p));
        }
        return people;
    };

    QVector<Person> people = makeChunk(firstChunk);
    // Every table asked for is reported, also where it got no rows.
    d->writer(QStringLiteral("employee"));
    d->writer(QStringLiteral("empjoin"));
    for (const QString &table : optionalTables())
        if (d->tables.contains(table) && (table != QLatin1String("department") || newTree))
            d->writer(table);
    // The tree, training catalogue, jobs and salary setup are committed before any people, so a
    // failing person chunk leaves them in place.
    d->inTransaction([&] {
        if (newTree)
            d->writeDepartments();
        if (d->has("TrainOrgans"))
            d->writeTrainingCatalogue();
        if (d->has("Zpjobs"))
            d->writeJobs();
        if (d->has("gz_monthemp"))
            d->prepareSalary();
    });
    // Each chunk is committed before the next is made. With 600 employees, a chunk of 250 and
    // fewer slots than that, progress reports 250, 500 and 600.
    while (!people.isEmpty()) {
        d->inTransaction([&] {
            for (const Person &p : people)
                d->writePerson(p);
        });
        if (OnProgress)
            OnProgress(made, o.employees);
        people = makeChunk(o.chunk);
    }
    // Applicants come after all people, in a transaction of their own.
    if (d->has("Zpapply"))
        d->inTransaction([&] { d->writeApplicants(); });

    QVector<TableCount> counts;
    // rows() accumulates across chunks, so each count covers the whole run.
    for (const auto &w : d->writers)
        counts.append({w->table(), w->rows()});
    return counts;
}
