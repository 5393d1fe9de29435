/*
 * Builds three module specs, for training records, their courses and the organisations running
 * them, together with the queries behind their set and criteria classes. Each spec is made on the
 * first call of its accessor. It bundles the declared grid columns, the find panel, the written
 * table and columns, a column-to-member layout, the list and single-row SQL, and the delete rule.
 * A find item name must equal a criterion name its Where constructor registers. Each Layout name
 * pairs a declared column, returned under that name by the select, with a record member. The
 * static set helpers run count and distinct-value queries directly.
 */
#include "TrainSet.h"

#include "Database.h"
#include "Error.h"
#include "FieldLabels.h"
#include "TrainList.h"
#include "Utils.h"

#include <initializer_list>
#include <utility>

namespace {

// Decodes a UTF-8 literal, so the Chinese captions and messages in this file reach Qt intact.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

using TWidths = std::initializer_list<std::pair<const char *, int>>;

void setWidths(TQuerySet &set, TWidths widths)
{
    // Each name must already be declared by AddField, because the field FieldByName returns is
    // used at once. Columns left out of the list keep their default width.
    for (const auto &[name, chars] : widths)
        set.FieldByName(QLatin1String(name))->SetDisplayWidth(chars);
}

int countOf(const char *sql, const char *param, int id)
{
    // Without a connection the count is not taken as zero. It throws instead, so a delete that
    // depends on it stops.
    if (!TheDatabase)
        throw QmError(S("没有数据库连接"));
    TDataSet count;
    // Binds id to the single named parameter. For example, CourseCount(5) runs the TrainCourses
    // count with :OrganId set to 5.
    TheDatabase->Fill(count, S(sql), {MakeParameter(S(param), id)});
    // An empty result set yields 0 rather than reading a row that is not there.
    return count.IsEmpty() ? 0 : count.Fields(0)->AsInteger();
}

// Grouping yields each stored value once, in sorted order. The same text feeds the find panel's
// Distinct drop-down and the static OrganTypes list, so both offer the same choices.
const QString OrganTypesSql
    = QStringLiteral("select Organtype from TrainOrgans group by Organtype order by Organtype");
const QString CourseTypesSql
    = QStringLiteral("select CourseType from TrainCourses group by CourseType order by CourseType");
const QString GradesSql
    = QStringLiteral("select TrnGrade from Trains group by TrnGrade order by TrnGrade");

// ---------------------------------------------------------------- organisations

void declareOrganFields(TQuerySet &set)
{
    // These names are the grid's columns and must match the names the list SQL returns and the
    // Layout names below. OrganId is declared with no caption.
    set.AddField(FieldKind::Integer, QStringLiteral("OrganId"), -1, false);
    set.AddField(FieldKind::WideString, QStringLiteral("Organization"), 50, true, S("机构名称"));
    set.AddField(FieldKind::WideString, QStringLiteral("Organtype"), 50, true, S("机构类型"));
    set.AddField(FieldKind::WideString, QStringLiteral("Tel"), 50, true, S("电话号码"));
    set.AddField(FieldKind::WideString, QStringLiteral("Fax"), 50, true, S("传真号码"));
    set.AddField(FieldKind::WideString, QStringLiteral("Website"), 50, true, S("机构网站"));
    set.AddField(FieldKind::WideString, QStringLiteral("Addr"), 50, true, S("机构地址"));
    set.AddField(FieldKind::WideString, QStringLiteral("Linkman"), 50, true, S("联系人"));
    set.AddField(FieldKind::WideString, QStringLiteral("LinkmanTel"), 50, true, S("联系人电话"));
    set.AddField(FieldKind::WideString, QStringLiteral("LinkmanEmail"), 50, true, S("联系人电邮"));
    set.AddField(FieldKind::Memo, QStringLiteral("Notes"), -1, true, S("机构备注"));
    // Widths are in characters, and only the text columns get one.
    setWidths(set,
        {{"Organization", 20}, {"Organtype", 10}, {"Tel", 12}, {"Fax", 12}, {"Website", 16},
            {"Addr", 20}, {"Linkman", 8}, {"LinkmanTel", 12}, {"LinkmanEmail", 16}, {"Notes", 20}});
}

QVector<TFindItem> organFindPanel()
{
    // Item names are the criterion names of TTrainOrganWhere. Only the type is offered as a
    // drop-down of the distinct stored values; the other texts are typed freely.
    return {
        {QStringLiteral("Organization"), S("机构名称")},
        {QStringLiteral("Organtype"), S("机构类型"), TFindControl::Distinct, -1, {}, OrganTypesSql},
        {QStringLiteral("Tel"), S("电话号码")},
        {QStringLiteral("Fax"), S("传真号码")},
        {QStringLiteral("Website"), S("机构网站")},
        {QStringLiteral("Addr"), S("机构地址")},
        {QStringLiteral("Linkman"), S("联系人")},
        {QStringLiteral("LinkmanTel"), S("联系人电话")},
        {QStringLiteral("LinkmanEmail"), S("联系人电邮")},
        {QStringLiteral("Notes"), S("备    注")},
    };
}

// The courses an organisation runs stay when it goes (they list without an
// organisation), so the user is told how many first.
bool deleteOrgan(int id)
{
    // The count is taken first. With no courses, no question is asked and the row goes at once.
    const int courses = TTrainOrganSet::CourseCount(id);
    // Cancel is the default button, so dismissing the question keeps the organisation. Any answer
    // but Ok throws SilentAbort before the row is touched.
    if (courses > 0
        && prompter().message(MessageKind::Confirmation, messageCaption(MessageKind::Confirmation),
               S("\r该培训机构开设了%1门培训课程, 删除后这些课程将没有培训机构.\r\n确定要删除吗?\t")
                   .arg(courses),
               MessageButton::Ok | MessageButton::Cancel, MessageButton::Cancel)
            != MessageButton::Ok)
        throw SilentAbort();
    // Deletes from the table and key column named in the spec's Writes, and passes back the flag
    // DeleteRowById returns.
    return Conventions::DeleteRowById(TrainOrganModule().Writes, id);
}

TModuleSpec<RTrainOrgan> makeOrganSpec()
{
    // Built once by TrainOrganModule. New and save share one right, and delete has a right of its
    // own.
    TModuleSpec<RTrainOrgan> spec;
    spec.Name = QStringLiteral("TrainOrgan");
    spec.ListCaption = S("培训机构");
    spec.EditCaption = S("培训机构");
    spec.ListTag = 16;
    spec.ListReportGroup = 22;
    spec.NewRight = 33;
    spec.SaveRight = 33;
    spec.DeleteRight = 29;
    spec.DeleteFailed = S("没有成功删除该记录");
    spec.SaveFailed = S("\r保存失败, 记录不存在或被删除\t");
    spec.CloseQuestion = S("\r培训机构已修改, 是否保存?\t\t");
    spec.FindPanel = organFindPanel;
    // The written columns leave out OrganId, which only locates the row. The failure message
    // travels with the write description.
    spec.Writes = {QStringLiteral("TrainOrgans"), QStringLiteral("OrganId"),
        {QStringLiteral("Organization"), QStringLiteral("Organtype"), QStringLiteral("Tel"),
            QStringLiteral("Fax"), QStringLiteral("Website"), QStringLiteral("Addr"),
            QStringLiteral("Linkman"), QStringLiteral("LinkmanTel"), QStringLiteral("LinkmanEmail"),
            QStringLiteral("Notes")},
        S("保存失败, 记录不存在或被删除")};
    spec.KeyMember = &RTrainOrgan::OrganId;
    // Maps each column name to the RTrainOrgan member it fills, in the same order
    // declareOrganFields declares the columns.
    spec.Layout.integer(QStringLiteral("OrganId"), &RTrainOrgan::OrganId)
        .text(QStringLiteral("Organization"), &RTrainOrgan::Organization)
        .text(QStringLiteral("Organtype"), &RTrainOrgan::Organtype)
        .text(QStringLiteral("Tel"), &RTrainOrgan::Tel)
        .text(QStringLiteral("Fax"), &RTrainOrgan::Fax)
        .text(QStringLiteral("Website"), &RTrainOrgan::Website)
        .text(QStringLiteral("Addr"), &RTrainOrgan::Addr)
        .text(QStringLiteral("Linkman"), &RTrainOrgan::Linkman)
        .text(QStringLiteral("LinkmanTel"), &RTrainOrgan::LinkmanTel)
        .text(QStringLiteral("LinkmanEmail"), &RTrainOrgan::LinkmanEmail)
        .text(QStringLiteral("Notes"), &RTrainOrgan::Notes);
    // The %s follows the table alias directly, so the condition placed there must bring its own
    // where, which ConditionStartsWhere records.
    spec.ListSql = QStringLiteral("select o.* from TrainOrgans o %s order by o.OrganId");
    spec.ConditionStartsWhere = true;
    // FetchSql writes where itself and keeps only the first row. KeyExpression spells the key with
    // the same alias o that both queries use.
    spec.FetchSql = QStringLiteral("select top 1 o.* from TrainOrgans o where %s");
    spec.KeyExpression = QStringLiteral("o.OrganId");
    // The list's row changes only once the organisation is stored.
    spec.Style = TPostStyle::StoreFirst;
    spec.DeclareFields = declareOrganFields;
    spec.MakeWhere = [] {
        // Makes a fresh criteria object on each call, owned by the unique_ptr it returns.
        return std::make_unique<TTrainOrganWhere>();
    };
    spec.DeleteById = deleteOrgan;
    return spec;
}

// ---------------------------------------------------------------- courses

const QString CourseSelect
    = QStringLiteral("select tc.*, to1.Organization as OrganName from TrainCourses tc "
                     "left join TrainOrgans to1 on tc.OrganId=to1.OrganId ");

void declareCourseFields(TQuerySet &set)
{
    // Alongside the stored course columns, OrganName comes from the joined organisation. OrganId
    // stays in the set but has no caption.
    set.AddField(FieldKind::Integer, QStringLiteral("CourseId"), -1, true, QString());
    set.AddField(FieldKind::WideString, QStringLiteral("CourseName"), 50, true, S("课程名称"));
    set.AddField(FieldKind::WideString, QStringLiteral("CourseType"), 50, true, S("课程类别"));
    set.AddField(FieldKind::Integer, QStringLiteral("OrganId"), -1, false);
    set.AddField(FieldKind::WideString, QStringLiteral("OrganName"), 50, true, S("培训机构"));
    set.AddField(FieldKind::WideString, QStringLiteral("ForDept"), 50, true, S("主办部门"));
    set.AddField(FieldKind::WideString, QStringLiteral("ForObject"), 50, true, S("培训对象"));
    set.AddField(FieldKind::DateTime, QStringLiteral("BeginDate"), -1, true, S("开课时间"));
    set.AddField(FieldKind::DateTime, QStringLiteral("EndDate"), -1, true, S("结束时间"));
    set.AddField(FieldKind::Integer, QStringLiteral("CourseHours"), -1, true, S("课时"));
    set.AddField(FieldKind::Float, QStringLiteral("CourseFund"), -1, true, S("费用"));
    set.AddField(FieldKind::Memo, QStringLiteral("CourseNotes"), -1, true, S("课程备注"));
    // The dates, hours and cost get no width here.
    setWidths(set,
        {{"CourseId", 5}, {"CourseName", 20}, {"CourseType", 10}, {"OrganName", 20},
            {"ForDept", 12}, {"ForObject", 12}, {"CourseNotes", 20}});
}

QVector<TFindItem> courseFindPanel()
{
    // Each range is a pair of items: suffix 1 is the lower bound and suffix 2 the upper. They
    // match From and To clauses on one column in TTrainCourseWhere; for example, BeginDate1 and
    // BeginDate2 both test tc.BeginDate.
    return {
        {QStringLiteral("CourseName"), S("课程名称")},
        {QStringLiteral("CourseType"), S("课程类别"), TFindControl::Distinct, -1, {},
            CourseTypesSql},
        {QStringLiteral("ForDept"), S("主办部门")},
        {QStringLiteral("ForObject"), S("培训对象")},
        {QStringLiteral("BeginDate1"), S("开课时间"), TFindControl::Date},
        {QStringLiteral("BeginDate2"), S("至"), TFindControl::Date},
        {QStringLiteral("EndDate1"), S("结束时间"), TFindControl::Date},
        {QStringLiteral("EndDate2"), S("至"), TFindControl::Date},
        {QStringLiteral("CourseHours1"), S("课时"), TFindControl::Number},
        {QStringLiteral("CourseHours2"), S("至"), TFindControl::Number},
        {QStringLiteral("CourseFund1"), S("费用"), TFindControl::Number},
        {QStringLiteral("CourseFund2"), S("至"), TFindControl::Number},
        {QStringLiteral("CourseNotes"), S("备    注")},
    };
}

// Deleting a course its records name would hide them from every list: it is
// refused, naming how many there are.
bool deleteCourse(int id)
{
    // With zero records the row is deleted. Otherwise nothing is deleted and the QmError carries
    // the count; for example, 3 records give a message naming 3.
    const int used = TTrainCourseSet::TrainCount(id);
    if (used > 0)
        throw QmError(S("有%1条培训记录属于该培训课程, 不能删除.").arg(used));
    return Conventions::DeleteRowById(TrainCourseModule().Writes, id);
}

TModuleSpec<RTrainCourse> makeCourseSpec()
{
    // Built once by TrainCourseModule. As with the organisations, new and save share a right.
    TModuleSpec<RTrainCourse> spec;
    spec.Name = QStringLiteral("TrainCourse");
    spec.ListCaption = S("培训课程");
    spec.EditCaption = S("培训课程");
    spec.ListTag = 17;
    spec.ListReportGroup = 23;
    spec.NewRight = 34;
    spec.SaveRight = 34;
    spec.DeleteRight = 30;
    spec.DeleteFailed = S("没有成功删除该记录");
    spec.SaveFailed = S("\r保存失败, 记录不存在或被删除\t");
    spec.CloseQuestion = S("\r培训课程已修改, 是否保存?\t\t");
    spec.FindPanel = courseFindPanel;
    // OrganId is written as a plain column. The course therefore keeps the id the dialog set, even
    // after deleteOrgan removes that organisation. OrganName is not written, since it comes only
    // from the join.
    spec.Writes = {QStringLiteral("TrainCourses"), QStringLiteral("CourseId"),
        {QStringLiteral("CourseName"), QStringLiteral("CourseType"), QStringLiteral("OrganId"),
            QStringLiteral("ForDept"), QStringLiteral("ForObject"), QStringLiteral("BeginDate"),
            QStringLiteral("EndDate"), QStringLiteral("CourseHours"), QStringLiteral("CourseFund"),
            QStringLiteral("CourseNotes")},
        S("保存失败, 记录不存在或被删除")};
    spec.KeyMember = &RTrainCourse::CourseId;
    spec.Layout.integer(QStringLiteral("CourseId"), &RTrainCourse::CourseId)
        .text(QStringLiteral("CourseName"), &RTrainCourse::CourseName)
        .text(QStringLiteral("CourseType"), &RTrainCourse::CourseType)
        .integer(QStringLiteral("OrganId"), &RTrainCourse::OrganId)
        .text(QStringLiteral("OrganName"), &RTrainCourse::OrganName)
        .text(QStringLiteral("ForDept"), &RTrainCourse::ForDept)
        .text(QStringLiteral("ForObject"), &RTrainCourse::ForObject)
        .date(QStringLiteral("BeginDate"), &RTrainCourse::BeginDate)
        .date(QStringLiteral("EndDate"), &RTrainCourse::EndDate)
        .number(QStringLiteral("CourseHours"), &RTrainCourse::CourseHours)
        .number(QStringLiteral("CourseFund"), &RTrainCourse::CourseFund)
        .text(QStringLiteral("CourseNotes"), &RTrainCourse::CourseNotes);
    // CourseSelect left-joins the organisation, so a course with OrganId 0, or with an id whose
    // organisation is gone, still lists with OrganName NULL. Its trailing space keeps the appended
    // condition or where apart from the join.
    spec.ListSql = CourseSelect + QStringLiteral("%s order by tc.CourseId");
    spec.ConditionStartsWhere = true;
    // mid(7) drops the leading seven characters, select and its space. The query then reads select
    // top 1 tc.*, to1.Organization as OrganName from TrainCourses tc left join ... where %s.
    spec.FetchSql
        = QStringLiteral("select top 1 ") + CourseSelect.mid(7) + QStringLiteral("where %s");
    // The key is spelled with the tc alias that both queries use.
    spec.KeyExpression = QStringLiteral("tc.CourseId");
    // A failed store cancels the row it changed, so the list never shows
    // what was not stored.
    spec.Style = TPostStyle::RowFirst;
    // The delete rule and the field declarations come from the course functions above, and the
    // criteria from TTrainCourseWhere.
    spec.DeclareFields = declareCourseFields;
    spec.MakeWhere = [] {
        return std::make_unique<TTrainCourseWhere>();
    };
    spec.DeleteById = deleteCourse;
    return spec;
}

// ---------------------------------------------------------------- training records

// Every column the set declares; a record of a course that has gone is
// still listed (without the course's columns), so it can be put right.
const QString TrainSelect = QStringLiteral(
    "select Trains.TrnId, Trains.TrnEmpid, e.Name as TrnEmpname, ej.Code as TrnEmpcode, "
    "Trains.TrnEmpdept, Trains.TrnCourseId, tc.CourseName as TrnCourseName, "
    "to1.Organization as TrnOrgan, tc.ForDept as CrsForDept, tc.BeginDate as CrsBeginDate, "
    "tc.EndDate as CrsEndDate, tc.CourseHours as CrsHours, tc.CourseFund as CrsFund, "
    "Trains.TrnPoint, Trains.TrnGrade, Trains.TrnComment, Trains.TrnNotes, Trains.TrnLogdate "
    "from Trains inner join employee e on e.Id=Trains.TrnEmpid "
    "inner join empjoin ej on ej.EmpId=e.Id "
    "left join TrainCourses tc on tc.CourseId=Trains.TrnCourseId "
    "left join TrainOrgans to1 on to1.OrganId=tc.OrganId ");

void declareTrainFields(TQuerySet &set)
{
    // The stored record columns come first, then the employee and course columns that are only
    // read, each named as TrainSelect aliases it. TrnCourseId is kept without a caption.
    set.AddField(FieldKind::Integer, QStringLiteral("TrnId"), -1, true, QString());
    set.AddField(FieldKind::Integer, QStringLiteral("TrnEmpid"), -1, true, QString());
    set.AddField(FieldKind::WideString, QStringLiteral("TrnEmpname"), 50, true, S("姓名"));
    set.AddField(FieldKind::WideString, QStringLiteral("TrnEmpcode"), 50, true, FieldLabels.Code);
    set.AddField(FieldKind::WideString, QStringLiteral("TrnEmpdept"), 50, true, S("培训部门"));
    set.AddField(FieldKind::Integer, QStringLiteral("TrnCourseId"), -1, false);
    set.AddField(FieldKind::WideString, QStringLiteral("TrnCourseName"), 50, true, S("课程名称"));
    set.AddField(FieldKind::WideString, QStringLiteral("TrnOrgan"), 50, true, S("培训机构"));
    set.AddField(FieldKind::WideString, QStringLiteral("CrsForDept"), 50, true, S("主办部门"));
    set.AddField(FieldKind::DateTime, QStringLiteral("CrsBeginDate"), -1, true, S("开课时间"));
    set.AddField(FieldKind::DateTime, QStringLiteral("CrsEndDate"), -1, true, S("结束时间"));
    set.AddField(FieldKind::Integer, QStringLiteral("CrsHours"), -1, true, S("课时"));
    set.AddField(FieldKind::Float, QStringLiteral("CrsFund"), -1, true, S("费用"));
    set.AddField(FieldKind::Float, QStringLiteral("TrnPoint"), -1, true, S("考核成绩"));
    set.AddField(FieldKind::WideString, QStringLiteral("TrnGrade"), 50, true, S("考核等级"));
    set.AddField(FieldKind::Memo, QStringLiteral("TrnComment"), -1, true, S("评论"));
    set.AddField(FieldKind::Memo, QStringLiteral("TrnNotes"), -1, true, S("备注"));
    set.AddField(FieldKind::DateTime, QStringLiteral("TrnLogdate"), -1, true, S("记录日期"));
    // Dates, scores and amounts keep the default width.
    setWidths(set,
        {{"TrnId", 5}, {"TrnEmpid", 5}, {"TrnEmpname", 10}, {"TrnEmpcode", 10}, {"TrnEmpdept", 12},
            {"TrnCourseName", 20}, {"TrnOrgan", 20}, {"CrsForDept", 12}, {"TrnGrade", 8},
            {"TrnComment", 20}, {"TrnNotes", 20}});
}

QVector<TFindItem> trainFindPanel()
{
    // TrnCourse and TrnOrgan search the joined course and organisation names, not columns of
    // Trains. The grade alone is matched whole, from the distinct grades already given.
    return {
        {QStringLiteral("TrnEmpname"), S("职员姓名")},
        {QStringLiteral("TrnEmpdept"), S("所在部门")},
        {QStringLiteral("TrnCourse"), S("课程名称")},
        {QStringLiteral("TrnOrgan"), S("培训机构")},
        {QStringLiteral("TrnPoint1"), S("考核成绩"), TFindControl::Number},
        {QStringLiteral("TrnPoint2"), S("至"), TFindControl::Number},
        {QStringLiteral("TrnGrade"), S("考核等级"), TFindControl::Distinct, -1, {}, GradesSql},
        {QStringLiteral("TrnComment"), S("评论")},
        {QStringLiteral("TrnNotes"), S("备    注")},
        {QStringLiteral("TrnLogdate1"), S("记录日期"), TFindControl::Date},
        {QStringLiteral("TrnLogdate2"), S("至"), TFindControl::Date},
    };
}

TModuleSpec<RTrain> makeTrainSpec()
{
    // Built once by TrainModule. Unlike the catalogue specs it sets no NewRight. It adds a frame
    // tag, a per-record report group and a delete right for the frame.
    TModuleSpec<RTrain> spec;
    spec.Name = QStringLiteral("Train");
    spec.ListCaption = S("培训记录");
    spec.EditCaption = S("培训");
    spec.ListTag = 18;
    spec.FrameTag = 35;
    spec.ListReportGroup = 24;
    spec.RecordReportGroup = 25;
    spec.SaveRight = 32;
    spec.DeleteRight = 31;
    spec.FrameDeleteRight = 31;
    // Both the question and the failure message word the delete as withdrawing the record.
    spec.DeleteQuestion = S("确定要撤消该记录吗?");
    spec.DeleteFailed = S("没有成功撤消该记录");
    spec.SaveFailed = S("\r保存失败, 记录不存在或被删除\t");
    spec.CloseQuestion = S("\r培训记录已修改, 是否保存?\t\t");
    spec.FindPanel = trainFindPanel;
    // Only columns stored in Trains are listed here. The employee and course ids are not among
    // them.
    spec.BatchFields
        = {QStringLiteral("TrnEmpdept"), QStringLiteral("TrnPoint"), QStringLiteral("TrnGrade"),
            QStringLiteral("TrnComment"), QStringLiteral("TrnNotes"), QStringLiteral("TrnLogdate")};
    // The two setup entries open the organisation and course lists through the functions
    // TrainList.cpp defines, each handed the owner widget.
    spec.SetupEntries = {
        {QStringLiteral("OrganListAction1"), S("培训机构"), OpenTrainOrganList},
        {QStringLiteral("CourseListAction1"), S("培训课程"), OpenTrainCourseList},
    };
    // Writes the employee, department, course id, score, grade, texts and date. The employee's
    // name and code and the course's columns are never written; they come only from the joins.
    // TrnEmpid is named once more after the message.
    spec.Writes = {QStringLiteral("Trains"), QStringLiteral("TrnId"),
        {QStringLiteral("TrnEmpid"), QStringLiteral("TrnEmpdept"), QStringLiteral("TrnCourseId"),
            QStringLiteral("TrnPoint"), QStringLiteral("TrnGrade"), QStringLiteral("TrnComment"),
            QStringLiteral("TrnNotes"), QStringLiteral("TrnLogdate")},
        S("保存失败, 记录不存在或被删除"), QStringLiteral("TrnEmpid")};
    spec.KeyMember = &RTrain::TrnId;
    // EmpMember marks the member that holds the employee, the counterpart of the employee column
    // TTrainWhere is given.
    spec.EmpMember = &RTrain::TrnEmpid;
    spec.Layout.integer(QStringLiteral("TrnId"), &RTrain::TrnId)
        .integer(QStringLiteral("TrnEmpid"), &RTrain::TrnEmpid)
        .text(QStringLiteral("TrnEmpname"), &RTrain::TrnEmpname)
        .text(QStringLiteral("TrnEmpcode"), &RTrain::TrnEmpcode)
        .text(QStringLiteral("TrnEmpdept"), &RTrain::TrnEmpdept)
        .integer(QStringLiteral("TrnCourseId"), &RTrain::TrnCourseId)
        .text(QStringLiteral("TrnCourseName"), &RTrain::TrnCourseName)
        .text(QStringLiteral("TrnOrgan"), &RTrain::TrnOrgan)
        .text(QStringLiteral("CrsForDept"), &RTrain::CrsForDept)
        .date(QStringLiteral("CrsBeginDate"), &RTrain::CrsBeginDate)
        .date(QStringLiteral("CrsEndDate"), &RTrain::CrsEndDate)
        .number(QStringLiteral("CrsHours"), &RTrain::CrsHours)
        .number(QStringLiteral("CrsFund"), &RTrain::CrsFund)
        .number(QStringLiteral("TrnPoint"), &RTrain::TrnPoint)
        .text(QStringLiteral("TrnGrade"), &RTrain::TrnGrade)
        .text(QStringLiteral("TrnComment"), &RTrain::TrnComment)
        .text(QStringLiteral("TrnNotes"), &RTrain::TrnNotes)
        .date(QStringLiteral("TrnLogdate"), &RTrain::TrnLogdate);
    // TrainSelect inner-joins employee and empjoin. A record therefore lists only while its
    // employee has both rows, and once per matching empjoin row. The course and organisation come
    // through left joins.
    spec.ListSql = TrainSelect + QStringLiteral("%s order by Trains.TrnId");
    spec.ConditionStartsWhere = true;
    // The same mid(7) as for courses gives select top 1 Trains.TrnId, Trains.TrnEmpid, ... where
    // %s.
    spec.FetchSql
        = QStringLiteral("select top 1 ") + TrainSelect.mid(7) + QStringLiteral("where %s");
    spec.KeyExpression = QStringLiteral("Trains.TrnId");
    spec.Style = TPostStyle::StoreFirst;
    spec.Prepare = [](RTrain &train) {
        // Changes the record in place, putting only the score through ModuleRows::RoundScore; the
        // other members are left as they are.
        train.TrnPoint = ModuleRows::RoundScore(train.TrnPoint);
    };
    spec.DeclareFields = declareTrainFields;
    spec.MakeWhere = [] {
        return std::make_unique<TTrainWhere>();
    };
    return spec;
}

} // namespace

const TModuleSpec<RTrainOrgan> &TrainOrganModule()
{
    // As a function-local static, makeOrganSpec runs on the first call only, and later calls
    // return the same object. C++ makes that first initialisation thread-safe. deleteOrgan reaches
    // this spec only during a delete, long after it is built.
    static const TModuleSpec<RTrainOrgan> spec = makeOrganSpec();
    return spec;
}

const TModuleSpec<RTrainCourse> &TrainCourseModule()
{
    static const TModuleSpec<RTrainCourse> spec = makeCourseSpec();
    return spec;
}

const TModuleSpec<RTrain> &TrainModule()
{
    static const TModuleSpec<RTrain> spec = makeTrainSpec();
    return spec;
}

QStringList TTrainOrganSet::OrganTypes()
{
    return Conventions::DistinctValues(OrganTypesSql);
}

QVector<RTrainOrgan> TTrainOrganSet::AllOrgans()
{
    TTrainOrganSet set;
    TTrainOrganWhere where;
    // Loads with a criteria object nobody filled in. The loop then moves the current row before
    // each ReadRecord, and an empty table gives an empty vector.
    set.Load(where);
    QVector<RTrainOrgan> organs;
    for (int row = 0; row < set.Query()->RecordCount(); ++row) {
        set.Query()->SetCurrentRow(row);
        RTrainOrgan organ;
        set.ReadRecord(organ);
        organs.append(organ);
    }
    return organs;
}

int TTrainOrganSet::CourseCount(int id)
{
    // The parameter name in the SQL and the name bound must agree; both are OrganId here.
    return countOf("select count(*) from TrainCourses where OrganId=:OrganId", "OrganId", id);
}

QStringList TTrainCourseSet::CourseTypes()
{
    return Conventions::DistinctValues(CourseTypesSql);
}

int TTrainCourseSet::TrainCount(int id)
{
    // The SQL's :CourseId is bound to id and compared with Trains.TrnCourseId.
    return countOf("select count(*) from Trains where TrnCourseId=:CourseId", "CourseId", id);
}

QStringList TTrainSet::Grades()
{
    return Conventions::DistinctValues(GradesSql);
}

// The first argument gives the key expression and an empty employee expression, since
// organisations belong to no employee. Only Organtype is compared whole.
TTrainOrganWhere::TTrainOrganWhere()
    : TModuleWhere({QStringLiteral("o.OrganId"), QString()},
        {
            {QStringLiteral("Organization"), TClause::Contains, QStringLiteral("o.Organization")},
            {QStringLiteral("Organtype"), TClause::TextEquals, QStringLiteral("o.Organtype")},
            {QStringLiteral("Tel"), TClause::Contains, QStringLiteral("o.Tel")},
            {QStringLiteral("Fax"), TClause::Contains, QStringLiteral("o.Fax")},
            {QStringLiteral("Website"), TClause::Contains, QStringLiteral("o.Website")},
            {QStringLiteral("Addr"), TClause::Contains, QStringLiteral("o.Addr")},
            {QStringLiteral("Linkman"), TClause::Contains, QStringLiteral("o.Linkman")},
            {QStringLiteral("LinkmanTel"), TClause::Contains, QStringLiteral("o.LinkmanTel")},
            {QStringLiteral("LinkmanEmail"), TClause::Contains, QStringLiteral("o.LinkmanEmail")},
            {QStringLiteral("Notes"), TClause::Contains, QStringLiteral("o.Notes")},
        })
{
    // Criterion looks fields up by name, so each name here must be one the clause list registered,
    // and the find panel must use the same name.
    OrganizationFld = Criterion(QStringLiteral("Organization"));
    OrgantypeFld = Criterion(QStringLiteral("Organtype"));
    TelFld = Criterion(QStringLiteral("Tel"));
    FaxFld = Criterion(QStringLiteral("Fax"));
    WebsiteFld = Criterion(QStringLiteral("Website"));
    AddrFld = Criterion(QStringLiteral("Addr"));
    LinkmanFld = Criterion(QStringLiteral("Linkman"));
    LinkmanTelFld = Criterion(QStringLiteral("LinkmanTel"));
    LinkmanEmailFld = Criterion(QStringLiteral("LinkmanEmail"));
    NotesFld = Criterion(QStringLiteral("Notes"));
}

// Paired 1 and 2 names bind the lower and upper ends of one column. For example, BeginDate1
// together with BeginDate2 limits tc.BeginDate from both sides.
TTrainCourseWhere::TTrainCourseWhere()
    : TModuleWhere({QStringLiteral("tc.CourseId"), QString()},
        {
            {QStringLiteral("CourseName"), TClause::Contains, QStringLiteral("tc.CourseName")},
            {QStringLiteral("CourseType"), TClause::Contains, QStringLiteral("tc.CourseType")},
            {QStringLiteral("ForDept"), TClause::Contains, QStringLiteral("tc.ForDept")},
            {QStringLiteral("ForObject"), TClause::Contains, QStringLiteral("tc.ForObject")},
            {QStringLiteral("BeginDate1"), TClause::DateFrom, QStringLiteral("tc.BeginDate")},
            {QStringLiteral("BeginDate2"), TClause::DateTo, QStringLiteral("tc.BeginDate")},
            {QStringLiteral("EndDate1"), TClause::DateFrom, QStringLiteral("tc.EndDate")},
            {QStringLiteral("EndDate2"), TClause::DateTo, QStringLiteral("tc.EndDate")},
            {QStringLiteral("CourseHours1"), TClause::NumberFrom, QStringLiteral("tc.CourseHours")},
            {QStringLiteral("CourseHours2"), TClause::NumberTo, QStringLiteral("tc.CourseHours")},
            {QStringLiteral("CourseFund1"), TClause::NumberFrom, QStringLiteral("tc.CourseFund")},
            {QStringLiteral("CourseFund2"), TClause::NumberTo, QStringLiteral("tc.CourseFund")},
            {QStringLiteral("CourseNotes"), TClause::Contains, QStringLiteral("tc.CourseNotes")},
        })
{
    CourseNameFld = Criterion(QStringLiteral("CourseName"));
    CourseTypeFld = Criterion(QStringLiteral("CourseType"));
    ForDeptFld = Criterion(QStringLiteral("ForDept"));
    ForObjectFld = Criterion(QStringLiteral("ForObject"));
    BeginDate1Fld = Criterion(QStringLiteral("BeginDate1"));
    BeginDate2Fld = Criterion(QStringLiteral("BeginDate2"));
    EndDate1Fld = Criterion(QStringLiteral("EndDate1"));
    EndDate2Fld = Criterion(QStringLiteral("EndDate2"));
    CourseHours1Fld = Criterion(QStringLiteral("CourseHours1"));
    CourseHours2Fld = Criterion(QStringLiteral("CourseHours2"));
    CourseFund1Fld = Criterion(QStringLiteral("CourseFund1"));
    CourseFund2Fld = Criterion(QStringLiteral("CourseFund2"));
    CourseNotesFld = Criterion(QStringLiteral("CourseNotes"));
}

// Records carry an employee, so the first argument also names Trains.TrnEmpid and a third flag.
// The base then provides IdFld and EmpIdFld.
TTrainWhere::TTrainWhere()
    : TModuleWhere({QStringLiteral("Trains.TrnId"), QStringLiteral("Trains.TrnEmpid"), true},
        {
            {QStringLiteral("TrnEmpname"), TClause::Contains, QStringLiteral("e.Name")},
            {QStringLiteral("TrnEmpdept"), TClause::Contains, QStringLiteral("Trains.TrnEmpdept")},
            {QStringLiteral("TrnCourse"), TClause::Contains, QStringLiteral("tc.CourseName")},
            {QStringLiteral("TrnOrgan"), TClause::Contains, QStringLiteral("to1.Organization")},
            {QStringLiteral("TrnPoint1"), TClause::NumberFrom, QStringLiteral("Trains.TrnPoint")},
            {QStringLiteral("TrnPoint2"), TClause::NumberTo, QStringLiteral("Trains.TrnPoint")},
            {QStringLiteral("TrnGrade"), TClause::TextEquals, QStringLiteral("Trains.TrnGrade")},
            {QStringLiteral("TrnComment"), TClause::Contains, QStringLiteral("Trains.TrnComment")},
            {QStringLiteral("TrnNotes"), TClause::Contains, QStringLiteral("Trains.TrnNotes")},
            {QStringLiteral("TrnLogdate1"), TClause::DateFrom, QStringLiteral("Trains.TrnLogdate")},
            {QStringLiteral("TrnLogdate2"), TClause::DateTo, QStringLiteral("Trains.TrnLogdate")},
        })
{
    // TrnIdFld and TrnEmpidFld are those base fields under record names, not separate criteria.
    TrnIdFld = IdFld;
    TrnEmpidFld = EmpIdFld;
    TrnEmpnameFld = Criterion(QStringLiteral("TrnEmpname"));
    TrnEmpdeptFld = Criterion(QStringLiteral("TrnEmpdept"));
    TrnCourseFld = Criterion(QStringLiteral("TrnCourse"));
    TrnOrganFld = Criterion(QStringLiteral("TrnOrgan"));
    TrnPoint1Fld = Criterion(QStringLiteral("TrnPoint1"));
    TrnPoint2Fld = Criterion(QStringLiteral("TrnPoint2"));
    TrnGradeFld = Criterion(QStringLiteral("TrnGrade"));
    TrnCommentFld = Criterion(QStringLiteral("TrnComment"));
    TrnNotesFld = Criterion(QStringLiteral("TrnNotes"));
    TrnLogdate1Fld = Criterion(QStringLiteral("TrnLogdate1"));
    TrnLogdate2Fld = Criterion(QStringLiteral("TrnLogdate2"));
}
