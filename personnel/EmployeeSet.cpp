/*
 * Backs the employee list and the statements that store an employee and the records hanging off
 * it. TEmployeeSet defines the list's fields and reads the current row into REmployee or
 * REmployees through employeeLayout plus the extra fields cached in m_rowFields. WriteRow writes a
 * record back into a row with its derived age, working years and retirement date. The statement
 * methods write employee, empjoin, photo and the dependent tables. Each ...AndSync method runs its
 * statement first and, only when that succeeds, mirrors the new values into the list by Id. The
 * two hook builders wrap these in callbacks that fall back to the plain statements once the owning
 * object is gone.
 */
#include "EmployeeSet.h"

#include "DepartmentSet.h"
#include "EmpjoutSet.h"
#include "EmployeeWhere.h"
#include "EntitySet.h"
#include "Error.h"
#include "FieldLabels.h"
#include "Operator.h"
#include "Retirement.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TrialSet.h"
#include "Utils.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <iterator>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Every member of REmployee that maps one to one onto a field of the set,
// except JoutId (read only) and the free numbers (variants holding numbers,
// which the layout would read as dates).
const TRecordLayout<REmployee> &employeeLayout()
{
    static const TRecordLayout<REmployee> layout = [] {
        TRecordLayout<REmployee> l;
        l.integer(S("Id"), &REmployee::Id)
            .text(S("Name"), &REmployee::Name)
            .text(S("NickName"), &REmployee::NickName)
            .text(S("Sex"), &REmployee::Sex)
            .text(S("IsMry"), &REmployee::IsMry)
            .text(S("Folk"), &REmployee::Folk)
            .text(S("Diploma"), &REmployee::Diploma)
            .text(S("Degree"), &REmployee::Degree)
            .text(S("Party"), &REmployee::Party)
            .text(S("JobTitle"), &REmployee::JobTitle)
            .text(S("Native"), &REmployee::Native)
            .text(S("BirthPlace"), &REmployee::BirthPlace)
            .text(S("Hukou"), &REmployee::Hukou)
            .text(S("Bloodtype"), &REmployee::Bloodtype)
            .text(S("Religion"), &REmployee::Religion)
            .text(S("Milivice"), &REmployee::Milivice)
            .text(S("IdCode"), &REmployee::IdCode)
            .date(S("Birthday"), &REmployee::Birthday)
            .date(S("GraduateDate"), &REmployee::GraduateDate)
            .integer(S("Stature"), &REmployee::Stature)
            .text(S("Tel"), &REmployee::Tel)
            .text(S("Address"), &REmployee::Address)
            .text(S("School"), &REmployee::School)
            .text(S("Specialty"), &REmployee::Specialty)
            .text(S("Biography"), &REmployee::Biography)
            .text(S("SocialRelation"), &REmployee::SocialRelation)
            .text(S("Rewards"), &REmployee::Rewards)
            .text(S("Techtitles"), &REmployee::Techtitles)
            .text(S("Training"), &REmployee::Training)
            .text(S("OtherNote"), &REmployee::OtherNote)
            .text(S("S1"), &REmployee::S1)
            .text(S("S2"), &REmployee::S2)
            .text(S("S3"), &REmployee::S3)
            .text(S("S4"), &REmployee::S4)
            .text(S("S5"), &REmployee::S5)
            .text(S("S6"), &REmployee::S6)
            .text(S("S7"), &REmployee::S7)
            .text(S("S8"), &REmployee::S8)
            .text(S("S9"), &REmployee::S9)
            .text(S("S10"), &REmployee::S10)
            .text(S("S11"), &REmployee::S11)
            .text(S("S12"), &REmployee::S12)
            .date(S("D1"), &REmployee::D1)
            .date(S("D2"), &REmployee::D2)
            .date(S("D3"), &REmployee::D3)
            .text(S("Code"), &REmployee::Code)
            .text(S("BankId"), &REmployee::BankId)
            .text(S("YangBaoId"), &REmployee::YangBaoId)
            .text(S("YiBaoId"), &REmployee::YiBaoId)
            .date(S("JoinDate"), &REmployee::JoinDate)
            .text(S("EmployType"), &REmployee::EmployType)
            .text(S("ComeFrom"), &REmployee::ComeFrom)
            .text(S("DutyDeptId"), &REmployee::DutyDeptId)
            .text(S("DutyDeptName"), &REmployee::DutyDeptName)
            .text(S("DutyName"), &REmployee::DutyName)
            .text(S("JoinDeptId"), &REmployee::JoinDeptId)
            .text(S("JoinDuty"), &REmployee::JoinDuty)
            .text(S("Joinmarks"), &REmployee::Joinmarks)
            .text(S("Jointype"), &REmployee::Jointype)
            .text(S("Gangchi"), &REmployee::Gangchi)
            .text(S("Jineng"), &REmployee::Jineng);
        return l;
    }();
    return layout;
}

struct NumberMember
{
    const char *name;
    QVariant REmployee::*member;
};
// These are read and written apart from the layout. ReadEmployee finds their fields at
// RowFieldCount plus their index here, so this order and the constructor's second loop must agree.
const NumberMember numberMembers[]
    = {{"F1", &REmployee::F1}, {"F2", &REmployee::F2}, {"F3", &REmployee::F3},
        {"GangchiBZ", &REmployee::GangchiBZ}, {"JinengBZ", &REmployee::JinengBZ}};

// The fields a row is read through besides the layout's, in the order of
// TEmployeeSet::m_rowFields; the number members follow them.
enum RowField {
    JoutIdField,
    RetireBaseField,
    DisDateField,
    DisTypeField,
    DismarksField,
    DismanField,
    TryIdField,
    TryJobField,
    TryDate1Field,
    TryDate2Field,
    TryWageField,
    TryPlanField,
    TestDateField,
    TestmanField,
    TryResultField,
    RowFieldCount
};
// Names must stand in exactly the order of RowField. The constructor pushes them into m_rowFields
// in this order, and the readers index it by the enum.
const char *const rowFieldNames[RowFieldCount]
    = {"JoutId", "RetireBase", "DisDate", "DisType", "Dismarks", "Disman", "TryId", "TryJob",
        "TryDate1", "TryDate2", "TryWage", "TryPlan", "TestDate", "Testman", "TryResult"};

// A null field becomes an invalid QVariant rather than 0, so an empty number stays distinct from
// zero.
QVariant numberOf(const TField *field)
{
    return field->IsNull() ? QVariant() : QVariant(field->AsFloat());
}

QVariant dateOf(const TField *field)
{
    return field->IsNull() ? QVariant() : QVariant(field->AsDateTime());
}

// Only the two base ages are stored; anything else means the company's.
QVariant retireBaseValue(const QVariant &value)
{
    // Example: 55 stays 55, 60 gives null, and a null value is taken as 0 and also gives null.
    const int base = value.isNull() ? 0 : value.toInt();
    return base == 50 || base == 55 ? QVariant(base) : QVariant();
}

QDate retirementDateOf(const REmployee &e, int womenDefault)
{
    return RetirementDateOf(e.Birthday.toDate(), e.Sex, e.RetireBase, womenDefault);
}

// Used for department codes, so that an empty code is stored as null rather than as an empty
// string.
QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The choice fields come from fixed lists and pick lists; a stray blank in a
// list entry ("天主教 ") would otherwise make the value unequal to itself
// typed by hand.
void trimChoices(REmployee &e)
{
    for (QString *text :
        {&e.Sex, &e.IsMry, &e.Folk, &e.Diploma, &e.Degree, &e.Party, &e.JobTitle, &e.Bloodtype,
            &e.Religion, &e.Milivice, &e.EmployType, &e.ComeFrom, &e.DutyName, &e.JoinDuty})
        *text = text->trimmed();
}

TDBParameters employeeParameters(const REmployee &e, const QString &sql)
{
    // Only placeholders that occur in sql get a parameter, matched without regard to case. This
    // lets one builder serve the insert, the update and SaveOtherFields, whose statements name
    // different fields.
    const QStringList names = SqlDialect::placeholders(sql);
    TDBParameters params = employeeLayout().parameters(e, names);
    for (const NumberMember &n : numberMembers)
        if (names.contains(QLatin1String(n.name), Qt::CaseInsensitive))
            params.append(MakeParameter(QLatin1String(n.name), e.*n.member));
    // RetireBase goes through retireBaseValue, so this path writes only 50, 55 or null.
    if (names.contains(S("RetireBase"), Qt::CaseInsensitive))
        params.append(MakeParameter(S("RetireBase"), retireBaseValue(e.RetireBase)));
    return params;
}

TDatabase &db()
{
    if (!TheDatabase)
        throw QmError(S("没有数据库连接"));
    return *TheDatabase;
}

// Callers use this to choose between insert and update. The statements address empjoin rows by
// EmpId.
bool joinRowExists(int empId)
{
    TDataSet probe;
    db().Fill(probe, S("select EmpId from empjoin where EmpId=:EmpId"),
        {MakeParameter(S("EmpId"), empId)});
    return !probe.IsEmpty();
}

// An empty code, or a code with no department row, gives an empty name.
QString departmentName(const QString &code)
{
    if (code.isEmpty())
        return QString();
    TDataSet set;
    db().Fill(
        set, S("select Name from department where Code=:Code"), {MakeParameter(S("Code"), code)});
    return set.IsEmpty() ? QString() : set.Fields(0)->AsString();
}

// Used on every failure path of the transaction methods below, after the failure has been caught.
void rollbackQuietly()
{
    try {
        db().RollbackTrans();
    } catch (...) {
        // The failure that led here says more than a failed rollback would.
    }
}

} // namespace

QStringList salarySheetTables()
{
    // DeleteEmployeeCascade pastes each returned name into a delete statement. So a name passes
    // only when it is shaped like a plain identifier, is not already taken (ignoring case), and
    // its lower-case form is among the schema's table names.
    static const QRegularExpression identifier(S("^[A-Za-z_][A-Za-z0-9_]*$"));
    TDataSet set;
    db().Fill(set, S("select distinct Acountable from gz_account"));
    const QStringList present = Schema::TableNames(db());
    QStringList tables;
    for (int row = 0; row < set.RecordCount(); ++row) {
        // Trimmed so that a stored name with stray blanks still matches the identifier pattern and
        // the table list.
        const QString name = set.DisplayTextAt(row, 0).trimmed();
        if (identifier.match(name).hasMatch() && !tables.contains(name, Qt::CaseInsensitive)
            && present.contains(name.toLower()))
            tables << name;
    }
    return tables;
}

// ---------------------------------------------------------------- the set

TEmployeeSet::TEmployeeSet()
{
    // Fields are added in display order. Size is the text width, with -1 for kinds without one,
    // and a hidden field still carries data. Every name in rowFieldNames and numberMembers must be
    // added here, because the lookups at the end resolve them by name.
    const TFieldLabels &L = FieldLabels;
    auto add = [this](FieldKind kind, const char *name, int size, const QString &label,
                   bool visible = true) {
        AddField(kind, QLatin1String(name), size, visible, label);
    };
    const FieldKind W = FieldKind::WideString;
    add(FieldKind::Integer, "Id", -1, S("Id"));
    add(FieldKind::Integer, "JoutId", -1, QString());
    add(W, "Name", 30, L.Name);
    add(W, "NickName", 30, L.NickName);
    add(W, "Sex", 4, S("性别"));
    add(W, "BirthPlace", 50, S("出生地"));
    add(FieldKind::DateTime, "Birthday", -1, S("出生日期"));
    add(W, "Native", 40, S("籍贯"));
    add(W, "Hukou", 50, S("户口地址"));
    add(W, "Address", 50, S("居住地址"));
    add(W, "Milivice", 20, S("兵役状况"));
    add(W, "IsMry", 4, S("婚否"));
    add(FieldKind::Integer, "Stature", -1, S("身高"));
    add(W, "Bloodtype", 10, S("血型"));
    add(W, "Religion", 20, S("宗教信仰"));
    add(W, "Folk", 20, S("民族"));
    add(W, "Diploma", 10, S("学历"));
    add(W, "Degree", 10, S("学位"));
    add(W, "Party", 20, L.Party);
    add(W, "JobTitle", 20, S("职称"));
    add(W, "IdCode", 50, L.IdCode);
    // Age, AgeOfWork and RetireDate appear in no employee statement. WriteRow fills all three, and
    // Opened recomputes RetireDate for the loaded rows.
    add(FieldKind::Integer, "Age", -1, S("年龄"));
    add(FieldKind::DateTime, "RetireDate", -1, S("退休日期"));
    add(FieldKind::Integer, "RetireBase", -1, QString(), false);
    add(FieldKind::Integer, "AgeOfWork", -1, L.WorkAge);
    add(W, "Tel", 50, L.Tel);
    add(W, "School", 50, S("毕业学校"));
    add(FieldKind::DateTime, "GraduateDate", -1, S("毕业日期"));
    add(W, "Specialty", 50, L.Specialty);
    add(FieldKind::Memo, "Biography", -1, S("个人简历"), false);
    add(FieldKind::Memo, "SocialRelation", -1, S("社会关系"), false);
    add(FieldKind::Memo, "Rewards", -1, S("奖惩记录"), false);
    add(FieldKind::Memo, "Techtitles", -1, S("职称评定"), false);
    add(FieldKind::Memo, "Training", -1, S("培训记录"), false);
    add(FieldKind::Memo, "OtherNote", -1, S("备注"), false);
    // The labels come from FieldLabels arrays indexed from 0, while the field names count from 1:
    // L.S[0] labels S1.
    for (int i = 0; i < 12; ++i)
        AddField(W, QStringLiteral("S%1").arg(i + 1), 50, true, L.S[i]);
    for (int i = 0; i < 3; ++i)
        AddField(FieldKind::Float, QStringLiteral("F%1").arg(i + 1), -1, true, L.F[i]);
    for (int i = 0; i < 3; ++i)
        AddField(FieldKind::DateTime, QStringLiteral("D%1").arg(i + 1), -1, true, L.D[i]);
    add(W, "Code", 20, L.Code);
    add(W, "BankId", 50, L.BankId);
    add(W, "YangBaoId", 50, L.YangBaoId);
    add(W, "YiBaoId", 50, L.YiBaoId);
    add(FieldKind::DateTime, "Joindate", -1, S("入职日期"));
    add(W, "EmployType", 20, L.EmployType);
    add(W, "ComeFrom", 50, S("聘用来源"));
    add(FieldKind::String, "DutyDeptId", 50, QString(), false);
    add(W, "DutyDeptName", 50, S("部门"));
    add(W, "DutyName", 50, L.DutyName);
    add(W, "Gangchi", 50, S("岗次"));
    add(FieldKind::Float, "GangchiBZ", -1, S("岗次标准"));
    add(W, "Jineng", 50, S("技能"));
    add(FieldKind::Float, "JinengBZ", -1, S("技能标准"));
    add(FieldKind::DateTime, "DisDate", -1, S("离职日期"));
    add(W, "DisType", 20, S("离职原因"));
    add(FieldKind::Memo, "Dismarks", -1, S("离职描述"));
    add(W, "Disman", 20, S("离职批准人"));
    add(FieldKind::Integer, "TryId", -1, QString(), false);
    add(W, "TryJob", 50, S("试用职位"));
    add(FieldKind::DateTime, "TryDate1", -1, S("试用日期"));
    add(FieldKind::DateTime, "TryDate2", -1, S("试用截止"));
    add(FieldKind::Float, "TryWage", -1, S("试用工资"));
    add(FieldKind::Memo, "TryPlan", -1, S("试用计划"));
    add(FieldKind::DateTime, "TestDate", -1, S("考核日期"));
    add(W, "Testman", 30, S("考核人"));
    add(FieldKind::Memo, "TryResult", -1, S("考核结果"));
    // Carried so that saving a listed employee writes back the joining
    // department, post and remarks it holds instead of blanking them.
    add(W, "JoinDeptId", 50, QString(), false);
    add(W, "JoinDuty", 50, QString(), false);
    add(FieldKind::Memo, "Joinmarks", -1, QString(), false);
    add(W, "Jointype", 20, QString(), false);

    // Resolving the fields once here lets the readers take values by pointer instead of looking
    // each name up on every row.
    m_layoutFields = employeeLayout().fieldsIn(*Query());
    for (const char *name : rowFieldNames)
        m_rowFields.push_back(FieldByName(QLatin1String(name)));
    for (const NumberMember &n : numberMembers)
        m_rowFields.push_back(FieldByName(QLatin1String(n.name)));
}

REmployee TEmployeeSet::ReadEmployee() const
{
    REmployee e;
    // Reads the row under the set's cursor. JoutId, RetireBase and the number members come from
    // m_rowFields, since the layout leaves them out.
    employeeLayout().read(m_layoutFields, e);
    e.JoutId = m_rowFields[JoutIdField]->AsInteger();
    e.RetireBase = retireBaseValue(m_rowFields[RetireBaseField]->Value());
    for (size_t i = 0; i < std::size(numberMembers); ++i)
        e.*numberMembers[i].member = numberOf(m_rowFields[RowFieldCount + i]);
    e.EmpId = e.Id;
    return e;
}

REmployees TEmployeeSet::ReadEmployees() const
{
    REmployees all;
    // The dismissal and probation parts are built from the same row's extra fields. Back.Id is the
    // employee's JoutId, and each part repeats the employee's code and name.
    all.Employee = ReadEmployee();
    const REmployee &e = all.Employee;
    all.Id = e.Id;
    auto text = [this](RowField field) {
        return m_rowFields[field]->AsString();
    };
    auto date = [this](RowField field) {
        return dateOf(m_rowFields[field]);
    };

    REmpback &back = all.Back;
    back.Id = e.JoutId;
    back.EmpId = e.Id;
    back.EmpCode = e.Code;
    back.EmpName = e.Name;
    back.Disdate = date(DisDateField);
    back.Distype = text(DisTypeField);
    back.Dismarks = text(DismarksField);
    back.Disman = text(DismanField);

    REmpTrial &trial = all.Trial;
    trial.EmpId = e.Id;
    trial.TryId = m_rowFields[TryIdField]->AsInteger();
    trial.EmpCode = e.Code;
    trial.EmpName = e.Name;
    trial.TryJob = text(TryJobField);
    trial.TryDate1 = date(TryDate1Field);
    trial.TryDate2 = date(TryDate2Field);
    trial.TryWage = numberOf(m_rowFields[TryWageField]);
    trial.TryPlan = text(TryPlanField);
    trial.TestDate = date(TestDateField);
    trial.Testman = text(TestmanField);
    trial.TryResult = text(TryResultField);

    // Images and photo are queried from the database for this employee rather than taken from the
    // row, so every call costs extra queries.
    all.Images = TEmpimgSet::ReadImages(e.Id);
    all.Photo = LoadPhoto(e.Id);
    return all;
}

void TEmployeeSet::WriteRow(const REmployee &employee)
{
    TDataSet &q = *Query();
    employeeLayout().write(employee, q);
    for (const NumberMember &n : numberMembers)
        q.FieldByName(QLatin1String(n.name))->SetValue(employee.*n.member);
    // Ages count calendar years only. A birth year 30 years back gives Age 30 even before the
    // birthday, and joining in the current year gives AgeOfWork 1 because of the + 1.
    const QDate today = QDate::currentDate();
    const QDateTime birthday = employee.Birthday.toDateTime();
    const QDateTime joined = employee.JoinDate.toDateTime();
    q.FieldByName(S("Age"))->SetValue(
        birthday.isValid() ? QVariant(today.year() - birthday.date().year()) : QVariant());
    q.FieldByName(S("AgeOfWork"))
        ->SetValue(
            joined.isValid() ? QVariant(today.year() - joined.date().year() + 1) : QVariant());
    q.FieldByName(S("RetireBase"))->SetValue(retireBaseValue(employee.RetireBase));
    // An invalid date from retirementDateOf is stored as null.
    const QDate retires = retirementDateOf(employee, WomenRetireBase());
    q.FieldByName(S("RetireDate"))
        ->SetValue(retires.isValid() ? QVariant(retires.startOfDay()) : QVariant());
}

void TEmployeeSet::Opened()
{
    // Fills RetireDate across the whole loaded list. A row without a valid birthday, or for which
    // RetireBaseOf yields no rule, keeps the value it was loaded with.
    TDataSet &q = *Query();
    const int birthday = q.FieldByName(S("Birthday"))->Index();
    const int sex = q.FieldByName(S("Sex"))->Index();
    const int base = q.FieldByName(S("RetireBase"))->Index();
    const int retireDate = q.FieldByName(S("RetireDate"))->Index();
    // Read once, because it is the same for every row.
    const int womenDefault = WomenRetireBase();
    for (int row = 0; row < q.RecordCount(); ++row) {
        const QDate born = q.DateAt(row, birthday);
        if (!born.isValid())
            continue;
        const std::optional<TRetireBase> rule
            = RetireBaseOf(q.Utf8At(row, sex), q.ValueAt(row, base), womenDefault);
        if (rule)
            q.SetDateAt(row, retireDate, RetirementDate(born, *rule));
    }
}

bool TEmployeeSet::SaveAndSync(REmployee &employee)
{
    // The list is touched only after the transaction has committed, so a failed save leaves the
    // row as it was.
    if (!SaveInTransaction(employee))
        return false;
    // SaveJoinRecord clears DutyDeptName when the stored department differs. The name is looked up
    // again here so that the mirrored row shows one.
    if (employee.DutyDeptName.isEmpty())
        employee.DutyDeptName = departmentName(employee.DutyDeptId);
    Conventions::MirrorSave(
        *Query(), S("Id"), employee.Id, [&](TDataSet &) { WriteRow(employee); });
    return true;
}

bool TEmployeeSet::readAt(int id, int step, REmployees &result)
{
    TDataSet &q = *Query();
    // False only when the list is closed or empty. When id is neither under the cursor nor found,
    // the cursor stays put and the row it rests on is read, so the result need not be a neighbour
    // of id.
    if (!q.Active() || q.IsEmpty())
        return false;
    // Stepping leaves the cursor on the row it read, so the next step
    // starts there without searching the whole list for it.
    const bool here = !q.Eof() && q.FieldByName(S("Id"))->AsInteger() == id;
    if (here || q.Locate(S("Id"), id)) {
        if (step < 0)
            q.Prior();
        else
            q.Next();
    }
    result = ReadEmployees();
    return true;
}

bool TEmployeeSet::ReadPrior(int id, REmployees &result)
{
    return readAt(id, -1, result);
}

bool TEmployeeSet::ReadNext(int id, REmployees &result)
{
    return readAt(id, 1, result);
}

bool TEmployeeSet::DeleteAndSync(const REmployee &employee)
{
    TDataSet &q = *Query();
    // An employee who is not in the list is not deleted here at all. GuardedEmployeeHooks sends
    // that case straight to DeleteEmployeeCascade.
    if (!q.Active() || !q.Locate(S("Id"), employee.Id))
        return false;
    if (!DeleteEmployeeCascade(employee))
        return false;
    // The cascade may have shown a message, but it never moves the cursor;
    // find the row again all the same rather than trust that.
    if (q.Locate(S("Id"), employee.Id))
        q.Delete();
    return true;
}

void TEmployeeSet::mirrorFields(int id, const std::function<void(TDataSet &)> &fill)
{
    TDataSet &q = *Query();
    // Does nothing when the list is closed or lacks the id. The ...AndSync methods below therefore
    // still return true after a stored change that the list cannot show.
    if (!q.Active() || !q.Locate(S("Id"), id))
        return;
    q.Edit();
    fill(q);
    q.Post();
}

bool TEmployeeSet::SaveOtherAndSync(const REmployee &employee)
{
    if (!SaveOtherFields(employee))
        return false;
    mirrorFields(employee.Id, [&](TDataSet &q) {
        const REmployee &e = employee;
        q.FieldByName(S("OtherNote"))->SetValue(e.OtherNote);
        // The same fields that SaveOtherFields has just written, so the row matches the database.
        const QString texts[]
            = {e.S1, e.S2, e.S3, e.S4, e.S5, e.S6, e.S7, e.S8, e.S9, e.S10, e.S11, e.S12};
        for (int i = 0; i < 12; ++i)
            q.FieldByName(QStringLiteral("S%1").arg(i + 1))->SetValue(texts[i]);
        const QVariant numbers[] = {e.F1, e.F2, e.F3};
        const QVariant dates[] = {e.D1, e.D2, e.D3};
        for (int i = 0; i < 3; ++i) {
            q.FieldByName(QStringLiteral("F%1").arg(i + 1))->SetValue(numbers[i]);
            q.FieldByName(QStringLiteral("D%1").arg(i + 1))->SetValue(dates[i]);
        }
    });
    return true;
}

bool TEmployeeSet::SaveJoinFullAndSync(const REmpjoin &join)
{
    if (!SaveJoinFull(join))
        return false;
    // An empty or unknown code puts an empty department name into the row.
    const QString deptName = departmentName(join.DutyDeptId);
    mirrorFields(join.EmpId, [&](TDataSet &q) {
        // Texts are trimmed the way SaveJoinFull trims them before storing, and an empty
        // DutyDeptId goes in as null as it does in the statement, so the row matches what was
        // stored.
        auto set = [&q](const char *name, const QVariant &v) {
            q.FieldByName(QLatin1String(name))->SetValue(v);
        };
        set("Code", join.Code);
        set("BankId", join.BankId);
        set("YangBaoId", join.YangBaoId);
        set("YiBaoId", join.YiBaoId);
        set("Joindate", join.JoinDate);
        set("ComeFrom", join.ComeFrom.trimmed());
        set("EmployType", join.EmployType.trimmed());
        set("JoinDeptId", join.JoinDeptId);
        set("JoinDuty", join.JoinDuty.trimmed());
        set("Joinmarks", join.Joinmarks);
        set("Jointype", join.Jointype);
        set("DutyDeptId", nullIfEmpty(join.DutyDeptId));
        set("DutyDeptName", deptName);
        set("DutyName", join.DutyName.trimmed());
        set("Gangchi", join.Gangchi);
        set("GangchiBZ", join.GangchiBZ);
        set("Jineng", join.Jineng);
        set("JinengBZ", join.JinengBZ);
        // Recomputed as in WriteRow, because the joining date may have changed.
        const QDateTime joined = join.JoinDate.toDateTime();
        set("AgeOfWork",
            joined.isValid() ? QVariant(QDate::currentDate().year() - joined.date().year() + 1)
                             : QVariant());
    });
    return true;
}

bool TEmployeeSet::SaveSalaryAndSync(const REmployee &employee)
{
    if (!SaveSalaryInfo(employee))
        return false;
    mirrorFields(employee.Id, [&](TDataSet &q) {
        q.FieldByName(S("BankId"))->SetValue(employee.BankId);
        q.FieldByName(S("Gangchi"))->SetValue(employee.Gangchi);
        q.FieldByName(S("GangchiBZ"))->SetValue(employee.GangchiBZ);
        q.FieldByName(S("Jineng"))->SetValue(employee.Jineng);
        q.FieldByName(S("JinengBZ"))->SetValue(employee.JinengBZ);
    });
    return true;
}

bool TEmployeeSet::SaveDismissalAndSync(REmpjout &dismissal, const DismissalSave &save)
{
    // The statement is supplied by the caller. A missing callback counts as failure and leaves the
    // list untouched.
    if (!save || !save(dismissal))
        return false;
    mirrorFields(dismissal.EmpId, [&](TDataSet &q) {
        // For a new dismissal this is the Id that the save callback set on success.
        q.FieldByName(S("JoutId"))->SetValue(dismissal.Id);
        q.FieldByName(S("DisDate"))->SetValue(dismissal.Disdate);
        q.FieldByName(S("DisType"))->SetValue(dismissal.Distype);
        q.FieldByName(S("Dismarks"))->SetValue(dismissal.Dismarks);
        q.FieldByName(S("Disman"))->SetValue(dismissal.Disman);
    });
    return true;
}

bool TEmployeeSet::DeleteDismissalAndSync(const REmpback &dismissal, const DismissalDelete &remove)
{
    if (!remove || !remove(dismissal))
        return false;
    // Clearing these fields mirrors the unlinking, so the listed employee no longer shows a
    // dismissal.
    mirrorFields(dismissal.EmpId, [](TDataSet &q) {
        for (const char *name : {"JoutId", "DisDate", "DisType", "Dismarks", "Disman"})
            q.FieldByName(QLatin1String(name))->Clear();
    });
    return true;
}

namespace {
// Shared by the probation save and delete mirrors. The order must match the values array in
// SaveProbationAndSync.
const char *const trialFields[]
    = {"TryJob", "TryDate1", "TryDate2", "TryWage", "TryPlan", "TestDate", "Testman", "TryResult"};
}

bool TEmployeeSet::SaveProbationAndSync(REmpTrial &trial, const ProbationSave &save)
{
    if (!save || !save(trial))
        return false;
    mirrorFields(trial.EmpId, [&](TDataSet &q) {
        const QVariant values[] = {trial.TryJob, trial.TryDate1, trial.TryDate2, trial.TryWage,
            trial.TryPlan, trial.TestDate, trial.Testman, trial.TryResult};
        q.FieldByName(S("TryId"))->SetValue(trial.EmpId);
        // Eight is the length of both trialFields and values.
        for (int i = 0; i < 8; ++i)
            q.FieldByName(QLatin1String(trialFields[i]))->SetValue(values[i]);
    });
    return true;
}

bool TEmployeeSet::DeleteProbationAndSync(const REmpTrial &trial, const ProbationDelete &remove)
{
    if (!remove || !remove(trial))
        return false;
    mirrorFields(trial.EmpId, [](TDataSet &q) {
        q.FieldByName(S("TryId"))->Clear();
        for (const char *name : trialFields)
            q.FieldByName(QLatin1String(name))->Clear();
    });
    return true;
}

// ---------------------------------------------------------------- statements

bool TEmployeeSet::SaveEmployeeRecord(REmployee &employee)
{
    // The update leaves out Code and the other joining fields, which live in empjoin and are
    // written by SaveJoinRecord. It also leaves out OtherNote and the S, F and D fields, which
    // SaveOtherFields writes.
    static const QString updateSql
        = S("update Employee set "
            "Name=:Name,NickName=:NickName,Sex=:Sex,IsMry=:IsMry,Folk=:Folk,Diploma=:Diploma,"
            "Degree=:Degree,Party=:Party,JobTitle=:JobTitle,Native=:Native,BirthPlace=:BirthPlace,"
            "IdCode=:IdCode,"
            "Birthday=:Birthday,Tel=:Tel,Hukou=:Hukou, Address=:Address, Milivice=:Milivice, "
            "Stature=:Stature, "
            "Bloodtype=:Bloodtype, "
            "Religion=:Religion,School=:School,GraduateDate=:GraduateDate,Specialty=:Specialty,"
            "Biography=:Biography,SocialRelation=:SocialRelation,Rewards=:Rewards,Techtitles=:"
            "Techtitles,"
            "Training=:Training,RetireBase=:RetireBase where Id=:Id");
    // A new employee starts unlinked (JoutId null), with empty F numbers and D dates.
    static const QString insertSql = S(
        "insert into Employee(JoutId, "
        "Name,NickName,Sex,IsMry,Folk,Diploma,Degree,Party,JobTitle,Native,BirthPlace,"
        "IdCode,Birthday,Tel, Hukou, Address, Milivice, Stature, Bloodtype, Religion, "
        "School,GraduateDate,Specialty,"
        "Biography,SocialRelation,Rewards,Techtitles,Training,F1, F2, F3, D1, D2, "
        "D3,RetireBase,Id)values(null, :Name,"
        ":NickName,:Sex,:IsMry,:Folk,:Diploma,:Degree,:Party,:JobTitle,:Native,:BirthPlace,:IdCode,"
        ":Birthday,:Tel,"
        ":Hukou,:Address,:Milivice,:Stature,:Bloodtype,:Religion,:School,:GraduateDate,:Specialty,:"
        "Biography,"
        ":SocialRelation,:Rewards,:Techtitles,:Training,null, null, null, null, null, null, "
        ":RetireBase,:Id)");
    // Trimming changes the caller's record too, so the mirrored row shows the trimmed texts.
    trimChoices(employee);
    const bool inserting = employee.Id <= 0;
    REmployee e = employee;
    // The new id is written into the copy only. The caller's record receives it only after the
    // statement has affected exactly one row.
    if (inserting)
        e.Id = Conventions::NextId(S("employee"), S("Id"));
    const QString &sql = inserting ? insertSql : updateSql;
    if (db().ExecSQL(sql, employeeParameters(e, sql)) != 1)
        return false;
    // Brings the caller's record in line with what the insert stored, so the mirrored row shows no
    // values the database lacks.
    if (inserting) {
        employee.Id = e.Id;
        employee.EmpId = e.Id;
        employee.JoutId = 0;
        employee.F1 = employee.F2 = employee.F3 = QVariant();
        employee.D1 = employee.D2 = employee.D3 = QVariant();
    }
    return true;
}

bool TEmployeeSet::SaveJoinRecord(REmployee &employee)
{
    trimChoices(employee);
    // empjoin rows are addressed by the employee's id. After an insert by SaveEmployeeRecord, Id
    // already holds the new id.
    employee.EmpId = employee.Id;
    const bool exists = joinRowExists(employee.EmpId);
    QString sql;
    if (!exists)
        sql = S("insert into empjoin(Code, JoinDate, EmployType, ComeFrom, JoinDeptId, JoinDuty, "
                "Joinmarks, YangBaoId, YiBaoId, EmpId)"
                "values(:Code,:JoinDate,:EmployType,:ComeFrom,:JoinDeptId,:JoinDuty, "
                ":Joinmarks,:YangBaoId,:YiBaoId,:EmpId)");
    else
        sql = S("update empjoin set "
                "Code=:Code,JoinDate=:JoinDate,EmployType=:EmployType,ComeFrom=:ComeFrom, "
                "JoinDeptId=:JoinDeptId, JoinDuty=:JoinDuty, Joinmarks=:Joinmarks, "
                "YangBaoId=:YangBaoId, YiBaoId=:YiBaoId")
            + (employee.WritePost ? S(", DutyDeptId=:DutyDeptId, DutyName=:DutyName") : QString())
            + S(" where EmpId=:EmpId");
    TDBParameters params{MakeParameter(S("Code"), employee.Code),
        MakeParameter(S("JoinDate"), employee.JoinDate),
        MakeParameter(S("EmployType"), employee.EmployType),
        MakeParameter(S("ComeFrom"), employee.ComeFrom),
        MakeParameter(S("JoinDeptId"), nullIfEmpty(employee.JoinDeptId)),
        MakeParameter(S("JoinDuty"), employee.JoinDuty),
        MakeParameter(S("Joinmarks"), employee.Joinmarks),
        MakeParameter(S("YangBaoId"), employee.YangBaoId),
        MakeParameter(S("YiBaoId"), employee.YiBaoId), MakeParameter(S("EmpId"), employee.EmpId)};
    // The post is written only on an existing row, and only when WritePost asks for it. A new row
    // takes its post from the joining fields below.
    if (exists && employee.WritePost) {
        params.append(MakeParameter(S("DutyDeptId"), nullIfEmpty(employee.DutyDeptId)));
        params.append(MakeParameter(S("DutyName"), employee.DutyName));
    }
    if (db().ExecSQL(sql, params) != 1)
        return false;
    const TDBParameters byEmp{MakeParameter(S("EmpId"), employee.EmpId)};
    if (!exists) {
        // A new joining row starts with its present post equal to the joining post, and its post
        // date equal to the joining date.
        db().Execute(
            S("update empjoin set DutyDate=JoinDate, DutyDeptId=JoinDeptId, DutyName=JoinDuty "
              "where EmpId=:EmpId"),
            byEmp);
        // The record now says what the row says, so a list that mirrors it
        // shows the new employee where the database has them.
        employee.DutyDeptId = employee.JoinDeptId;
        employee.DutyName = employee.JoinDuty;
        employee.DutyDeptName.clear();
    } else if (!employee.WritePost) {
        TDataSet post;
        db().Fill(post, S("select DutyDeptId, DutyName from empjoin where EmpId=:EmpId"), byEmp);
        if (!post.IsEmpty()) {
            const QString deptId = post.Fields(0)->AsString();
            if (deptId != employee.DutyDeptId)
                employee.DutyDeptName.clear();
            employee.DutyDeptId = deptId;
            employee.DutyName = post.Fields(1)->AsString();
        }
    }
    // WritePost applies to one save only.
    employee.WritePost = false;
    return true;
}

bool TEmployeeSet::SaveJoinFull(const REmpjoin &join)
{
    const bool exists = joinRowExists(join.EmpId);
    // The post date belongs to the post moves once the row exists: only a new
    // row (or one without a date yet) takes the joining date.
    const QString sql = exists
        ? S("update empjoin set "
            "Code=:Code,BankId=:BankId,YangBaoId=:YangBaoId,YiBaoId=:YiBaoId,JoinDate=:JoinDate,"
            "EmployType=:EmployType,ComeFrom=:ComeFrom, JoinDeptId=:JoinDeptId, "
            "JoinDuty=:JoinDuty, "
            "Joinmarks=:Joinmarks, Jointype=:Jointype, Dutydate=coalesce(Dutydate, :Dutydate), "
            "DutyDeptId=:DutyDeptId, DutyName=:DutyName, Gangchi=:Gangchi, GangchiBZ=:GangchiBZ, "
            "Jineng=:Jineng, "
            "JinengBZ=:JinengBZ where EmpId=:EmpId")
        : S("insert into empjoin(Code, BankId, YangBaoId, YiBaoId, JoinDate, EmployType, ComeFrom, "
            "JoinDeptId, "
            "JoinDuty, Joinmarks, Jointype, Dutydate, DutyDeptId, DutyName, Gangchi, GangchiBZ, "
            "Jineng, JinengBZ, "
            "EmpId)values(:Code,:BankId,:YangBaoId,:YiBaoId,:JoinDate,:EmployType,:ComeFrom,:"
            "JoinDeptId,:JoinDuty,"
            ":Joinmarks,:Jointype,:Dutydate,:DutyDeptId,:DutyName,:Gangchi,:GangchiBZ,:Jineng,:"
            "JinengBZ,:EmpId)");
    // Choice texts are trimmed and empty department codes go in as null. This matches what
    // SaveJoinFullAndSync puts into the list row.
    const TDBParameters params{MakeParameter(S("Code"), join.Code),
        MakeParameter(S("BankId"), join.BankId), MakeParameter(S("YangBaoId"), join.YangBaoId),
        MakeParameter(S("YiBaoId"), join.YiBaoId), MakeParameter(S("JoinDate"), join.JoinDate),
        MakeParameter(S("EmployType"), join.EmployType.trimmed()),
        MakeParameter(S("ComeFrom"), join.ComeFrom.trimmed()),
        MakeParameter(S("JoinDeptId"), nullIfEmpty(join.JoinDeptId)),
        MakeParameter(S("JoinDuty"), join.JoinDuty.trimmed()),
        MakeParameter(S("Joinmarks"), join.Joinmarks), MakeParameter(S("Jointype"), join.Jointype),
        MakeParameter(S("Dutydate"), join.JoinDate),
        MakeParameter(S("DutyDeptId"), nullIfEmpty(join.DutyDeptId)),
        MakeParameter(S("DutyName"), join.DutyName.trimmed()),
        MakeParameter(S("Gangchi"), join.Gangchi), MakeParameter(S("GangchiBZ"), join.GangchiBZ),
        MakeParameter(S("Jineng"), join.Jineng), MakeParameter(S("JinengBZ"), join.JinengBZ),
        MakeParameter(S("EmpId"), join.EmpId)};
    // True only when exactly one row was inserted or updated.
    return db().ExecSQL(sql, params) == 1;
}

REmpjoin JoinRecordOf(const REmployee &employee)
{
    REmpjoin join;
    join.EmpId = employee.Id;
    join.EmpName = employee.Name;
    join.Code = employee.Code;
    join.BankId = employee.BankId;
    join.YangBaoId = employee.YangBaoId;
    join.YiBaoId = employee.YiBaoId;
    join.JoinDate = employee.JoinDate;
    join.EmployType = employee.EmployType;
    join.ComeFrom = employee.ComeFrom;
    join.JoinDeptId = employee.JoinDeptId;
    join.JoinDeptName = employee.JoinDeptName;
    join.JoinDuty = employee.JoinDuty;
    join.Joinmarks = employee.Joinmarks;
    join.Jointype = employee.Jointype;
    // The joining department's name is looked up only when the record lacks it, a code is present
    // and TheDepartments is set.
    if (join.JoinDeptName.isEmpty() && !join.JoinDeptId.isEmpty() && TheDepartments)
        join.JoinDeptName = TheDepartments->NameOf(join.JoinDeptId);
    // The post and grade fields go along because SaveJoinFull writes them as well; without them an
    // edit would blank them.
    join.DutyDeptId = employee.DutyDeptId;
    join.DutyName = employee.DutyName;
    join.Gangchi = employee.Gangchi;
    join.GangchiBZ = employee.GangchiBZ;
    join.Jineng = employee.Jineng;
    join.JinengBZ = employee.JinengBZ;
    return join;
}

bool TEmployeeSet::SaveSalaryInfo(const REmployee &employee)
{
    // An employee without an empjoin row gets one that holds only these salary fields.
    const bool exists = joinRowExists(employee.Id);
    const QString sql = exists ? S("update empjoin set BankId=:BankId,Gangchi=:Gangchi, "
                                   "GangchiBZ=:GangchiBZ, Jineng=:Jineng, "
                                   "JinengBZ=:JinengBZ where EmpId=:EmpId")
                               : S("insert into empjoin(BankId, Gangchi, GangchiBZ, Jineng, "
                                   "JinengBZ, EmpId)values(:BankId,:Gangchi,"
                                   ":GangchiBZ,:Jineng,:JinengBZ,:EmpId)");
    const TDBParameters params{MakeParameter(S("BankId"), employee.BankId),
        MakeParameter(S("Gangchi"), employee.Gangchi),
        MakeParameter(S("GangchiBZ"), employee.GangchiBZ),
        MakeParameter(S("Jineng"), employee.Jineng),
        MakeParameter(S("JinengBZ"), employee.JinengBZ), MakeParameter(S("EmpId"), employee.Id)};
    return db().ExecSQL(sql, params) == 1;
}

bool TEmployeeSet::SaveOtherFields(const REmployee &employee)
{
    static const QString sql = S("update Employee set OtherNote=:OtherNote, S1=:S1, S2=:S2, "
                                 "S3=:S3, S4=:S4, S5=:S5, S6=:S6, S7=:S7, S8=:S8,"
                                 "S9=:S9, S10=:S10, S11=:S11, S12=:S12, F1=:F1, F2=:F2, F3=:F3, "
                                 "D1=:D1, D2=:D2, D3=:D3 where Id=:Id");
    // employeeParameters supplies the F values from numberMembers and the rest from the layout,
    // for exactly these placeholders.
    return db().ExecSQL(sql, employeeParameters(employee, sql)) == 1;
}

bool TEmployeeSet::SaveWithJoin(REmployee &employee)
{
    // The joining row is written only when the employee row was. SaveJoinRecord relies on the Id
    // that an insert has just set.
    return SaveEmployeeRecord(employee) && SaveJoinRecord(employee);
}

bool TEmployeeSet::SaveInTransaction(REmployee &employee)
{
    // The record is saved as a copy: a new id must not reach the caller when
    // the transaction that allocated it is rolled back.
    REmployee work = employee;
    try {
        db().BeginTrans();
    } catch (const QmError &e) {
        ShowInfo(e.message());
        return false;
    }
    try {
        if (SaveWithJoin(work)) {
            db().CommitTrans();
            employee = work;
            return true;
        }
        // Reached when a statement affected no row without raising an error.
        rollbackQuietly();
        ShowInfo(S("保存失败, 没有返回有效标志"));
    } catch (const QmError &e) {
        rollbackQuietly();
        ShowInfo(e.message());
    } catch (const SilentAbort &) {
        // A SilentAbort rolls back without showing a message.
        rollbackQuietly();
    }
    return false;
}

bool TEmployeeSet::DeleteEmployeeCascade(const REmployee &employee)
{
    // Runs before the transaction begins and outside its handlers, so whatever it raises goes to
    // the caller.
    TheOperator->CheckRight(10);
    // Order matters where a statement selects through another table. empback goes before empjout,
    // and each salary sheet before gz_monthemp, because their subqueries read rows that are
    // deleted after them.
    static const char *const dependents[] = {
        "delete from certificates where EmpId=:EmpId",
        "delete from empimages where EmpId=:EmpId",
        "delete from contracts where EmpId=:EmpId",
        "delete from postmove where EmpId=:EmpId",
        "delete from trains where TrnEmpid=:EmpId",
        "delete from tests where EmpId=:EmpId",
        "delete from vacation where EmpId=:EmpId",
        "delete from rewards where EmpId=:EmpId",
        "delete from Zpapply where EmpId=:EmpId",
        "delete from emptrials where EmpId=:EmpId",
        "delete from empjoin where EmpId=:EmpId",
        "delete from empback where JoutId in (select Id from empjout where EmpId=:EmpId)",
        "delete from empjout where EmpId=:EmpId",
        "delete from photo where EmpId=:EmpId",
        // Ids are reused (max + 1), so whatever is left here would pass to
        // the next employee who receives this id.
        "delete from relationship where EmpId=:EmpId",
        "delete from workstory where EmpId=:EmpId",
        "delete from education where EmpId=:EmpId",
        "delete from gz_accountemp where EmpId=:EmpId",
    };
    const TDBParameters byEmp{MakeParameter(S("EmpId"), employee.Id)};
    try {
        db().BeginTrans();
    } catch (const QmError &e) {
        ShowInfo(e.message());
        return false;
    }
    try {
        for (const char *sql : dependents)
            db().Execute(QLatin1String(sql), byEmp);
        // Each sheet name is pasted into the statement; salarySheetTables admits only identifiers
        // of existing tables.
        for (const QString &sheet : salarySheetTables())
            db().Execute(QStringLiteral(
                             "delete from %1 where MonthempId in (select Id from gz_monthemp where "
                             "EmpId=:EmpId)")
                             .arg(sheet),
                byEmp);
        db().Execute(S("delete from gz_monthemp where EmpId=:EmpId"), byEmp);
        // The employee row is deleted last and decides the outcome. Anything other than one row
        // rolls back all the dependent deletes as well.
        if (db().ExecSQL(
                S("delete from employee where Id=:Id"), {MakeParameter(S("Id"), employee.Id)})
            == 1) {
            db().CommitTrans();
            return true;
        }
        rollbackQuietly();
        ShowInfo(S("没有返回成功删除的标志,记录可能已被其他用户删除."));
    } catch (const QmError &e) {
        rollbackQuietly();
        ShowInfo(e.message());
    }
    return false;
}

// ---------------------------------------------------------------- photo

TPicture TEmployeeSet::LoadPhoto(int empId)
{
    // The picture tells its format itself; on PostgreSQL the bytes come as
    // they are stored rather than as hex text.
    const QByteArray bytes = db().ReadBytes(
        S("select Photo from photo where EmpId=:EmpId"), {MakeParameter(S("EmpId"), empId)});
    // No row, or a row without bytes, gives an empty picture.
    return bytes.isEmpty() ? TPicture() : TPicture::FromData(bytes);
}

bool TEmployeeSet::SavePhoto(int empId, const TPicture &picture)
{
    const TDBParameters byEmp{MakeParameter(S("EmpId"), empId)};
    if (!picture.HasImage()) {
        // Clearing a photo that is not there leaves what was wanted: none.
        db().Execute(S("delete from photo where EmpId=:EmpId"), byEmp);
        return true;
    }
    TDataSet probe;
    // Decides between insert and update, since photo rows are addressed by EmpId.
    db().Fill(probe, S("select EmpId from photo where EmpId=:EmpId"), byEmp);
    QString ext = picture.Ext();
    QByteArray data = picture.Data();
    if (ext.isEmpty()) {
        // An image decoded from a format we cannot name is stored re-encoded,
        // so the stored bytes and Ext always agree.
        const TPicture encoded = TPicture::FromImage(picture.Image());
        ext = encoded.Ext();
        data = encoded.Data();
    }
    const QString sql = probe.IsEmpty()
        ? S("insert into photo(EmpId, Ext, Photo) values (:EmpId, :Ext, :Photo)")
        : S("update photo set Ext=:Ext, Photo=:Photo where EmpId=:EmpId");
    // The photo bytes travel as a separate binary parameter; EmpId and Ext go as ordinary
    // parameters.
    return db().ExecSQL(sql, {MakeParameter(S("EmpId"), empId), MakeParameter(S("Ext"), ext)},
               {TxDBParameter{S("Photo"), data}})
        == 1;
}

// ---------------------------------------------------------------- hooks

TEmployeeHooks GuardedEmployeeHooks(TEmployeeSet *set, QObject *owner)
{
    // The QPointer becomes null once owner is destroyed. Each hook checks it before touching set
    // and otherwise falls back to the static statements, which need no list.
    const QPointer<QObject> alive(owner);
    TEmployeeHooks hooks;
    hooks.OnSaveEmployee = [set, alive](REmployee &e) {
        return alive ? set->SaveAndSync(e) : TEmployeeSet::SaveInTransaction(e);
    };
    hooks.OnReadPrior = [set, alive](int id, REmployees &r) {
        // Without the list, stepping falls to FindEmployee in the same direction.
        return alive ? set->ReadPrior(id, r) : FindEmployee(id, -1, r);
    };
    hooks.OnReadNext = [set, alive](int id, REmployees &r) {
        return alive ? set->ReadNext(id, r) : FindEmployee(id, 1, r);
    };
    hooks.OnDeleteEmployee = [set, alive](const REmployee &e) {
        // Deletes through the list only when the list holds the employee; otherwise the cascade
        // runs directly, so an employee who is not listed can still be deleted.
        TDataSet *rows = alive ? set->Query() : nullptr;
        if (rows && rows->Active() && rows->Locate(QStringLiteral("Id"), e.Id))
            return set->DeleteAndSync(e);
        return TEmployeeSet::DeleteEmployeeCascade(e);
    };
    return hooks;
}

TEmployeeHooks GuardedAllEmployeeHooks(TEmployeeSet *set, QObject *owner)
{
    const QPointer<QObject> alive(owner);
    // Starts from the basic hooks and adds the partial-record ones, each guarded by the same owner
    // check.
    TEmployeeHooks hooks = GuardedEmployeeHooks(set, owner);
    hooks.OnSaveOther = [set, alive](const REmployee &e) {
        return alive ? set->SaveOtherAndSync(e) : TEmployeeSet::SaveOtherFields(e);
    };
    hooks.OnSaveJoinFull = [set, alive](const REmpjoin &j) {
        return alive ? set->SaveJoinFullAndSync(j) : TEmployeeSet::SaveJoinFull(j);
    };
    hooks.OnSaveSalary = [set, alive](const REmployee &e) {
        return alive ? set->SaveSalaryAndSync(e) : TEmployeeSet::SaveSalaryInfo(e);
    };
    hooks.OnSaveDismissal = [set, alive](REmpjout &d) {
        // The statement is passed in, so the list is mirrored only after
        // TEmpjoutSet::SaveDismissal succeeds.
        return alive ? set->SaveDismissalAndSync(d, TEmpjoutSet::SaveDismissal)
                     : TEmpjoutSet::SaveDismissal(d);
    };
    hooks.OnDeleteDismissal = [set, alive](const REmpback &d) {
        return alive ? set->DeleteDismissalAndSync(d, TEmpjoutSet::DeleteDismissal)
                     : TEmpjoutSet::DeleteDismissal(d);
    };
    hooks.OnSaveProbation = [set, alive](REmpTrial &t) {
        return alive ? set->SaveProbationAndSync(t, TTrialSet::SaveProbation)
                     : TTrialSet::SaveProbation(t);
    };
    hooks.OnDeleteProbation = [set, alive](const REmpTrial &t) {
        return alive ? set->DeleteProbationAndSync(t, TTrialSet::DeleteProbation)
                     : TTrialSet::DeleteProbation(t);
    };
    return hooks;
}
