/*
 * Builds the single description of each of the three history kinds: each accessor fills a
 * THistorySpec once, on its first call, with its texts, table, columns and, where there is one,
 * its period. The order inside each builder matters: setTexts and the columns come before Finish,
 * because Finish copies SaveFailed into the writes and derives the write list and record layout
 * from Columns. The small helpers only fill one THistoryColumn each; a text column sets Text and a
 * date column sets Date, and that choice is what IsDate and IsMemo later read.
 */
#include "HistorySet.h"

namespace {

// Turns the file's UTF-8 literals, the Chinese captions among them, into QString.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

template <typename R> void setTexts(THistorySpec<R> &spec, const char *name, const char *caption)
{
    spec.Name = S(name);
    spec.Caption = S(caption);
    // Built from Caption, so the caption must be set first; for "工作经历" the question reads
    // "\r工作经历已修改, 是否保存?\t\t".
    spec.CloseQuestion = S("\r%1已修改, 是否保存?\t\t").arg(spec.Caption);
    // Must be set before Finish, which copies SaveFailed into Writes.failMessage.
    spec.SaveFailed = S("保存失败, 记录不存在或被删除");
    spec.DeleteFailed = S("删除失败, 记录不存在或已被删除");
    spec.EndBeforeBegin = S("结止日期不能早于开始日期");
}

// Leaves Date null, so IsDate is false; a Size of -1 would make the column a memo, as note does.
template <typename R>
THistoryColumn<R> text(const char *name, int size, const char *label, const char *control,
    const char *caption, QString R::*member)
{
    THistoryColumn<R> c;
    c.Name = S(name);
    c.Label = S(label);
    c.Control = S(control);
    c.Caption = S(caption);
    c.Text = member;
    c.Size = size;
    return c;
}

// Leaves Text null and Size at -1; IsMemo tests Date first, so a date column is never taken for a
// memo.
template <typename R>
THistoryColumn<R> date(const char *name, const char *label, const char *control,
    const char *caption, QVariant R::*member)
{
    THistoryColumn<R> c;
    c.Name = S(name);
    c.Label = S(label);
    c.Control = S(control);
    c.Caption = S(caption);
    c.Date = member;
    return c;
}

// Size -1 makes the note a Memo field in the set while its layout still reads and writes it as
// text.
template <typename R> THistoryColumn<R> note(QString R::*member)
{
    return text<R>("Note", -1, "备注", "edtNote1", "备注", member);
}

} // namespace

const THistorySpec<TRelationshipData> &RelationshipHistory()
{
    // A function-local static is built once, on the first call, and lives to program end, so the
    // reference returned here can be held by sets and pages.
    static const THistorySpec<TRelationshipData> spec = [] {
        using R = TRelationshipData;
        THistorySpec<R> s;
        setTexts(s, "Relation", "社会关系");
        s.LayoutKey = 38;
        s.Writes.table = S("relationship");
        // This order becomes the order of Writes.columns after EmpId and the order of the set's
        // fields after Id and EmpId.
        s.Columns = {text<R>("Name", 30, "姓名", "edtCompellation1", "姓名", &R::Name),
            text<R>("Relation", 20, "关系", "edtRelation1", "关系", &R::Relation),
            date<R>("Birthday", "出生日期", "dtpBirthday1", "出生日期", &R::Birthday),
            text<R>("CompanyDuty", 150, "工作单位及职务", "edtCompanyDuty1", "工作单位及职务",
                &R::CompanyDuty),
            note<R>(&R::Note)};
        // Last, after the texts and columns it reads.
        s.Finish();
        return s;
    }();
    return spec;
}

const THistorySpec<TWorkstoryData> &WorkstoryHistory()
{
    static const THistorySpec<TWorkstoryData> spec = [] {
        using R = TWorkstoryData;
        THistorySpec<R> s;
        setTexts(s, "Workstory", "工作经历");
        s.LayoutKey = 39;
        // Only this kind's editor may be resized.
        s.Sizeable = true;
        s.Writes.table = S("workstory");
        s.Columns = {date<R>("BeginDate", "开始日期", "edtBeginDate1", "开始日期", &R::BeginDate),
            date<R>("EndDate", "截止日期", "edtEndDate1", "结止日期", &R::EndDate),
            text<R>("Company", 50, "工作单位", "edtCompany1", "工作单位", &R::Company),
            text<R>("Duty", 50, "职务", "edtDuty1", "职务", &R::Duty),
            text<R>("Attester", 30, "证明人", "edtAttester1", "证明人", &R::Attester),
            note<R>(&R::Note)};
        // With both ends set, Check refuses an EndDate earlier than BeginDate; the relationship
        // kind leaves them null and skips that test.
        s.Begin = &R::BeginDate;
        s.End = &R::EndDate;
        s.Finish();
        return s;
    }();
    return spec;
}

const THistorySpec<TEducationData> &EducationHistory()
{
    static const THistorySpec<TEducationData> spec = [] {
        using R = TEducationData;
        THistorySpec<R> s;
        setTexts(s, "Education", "学习简历");
        s.LayoutKey = 40;
        s.Writes.table = S("education");
        s.Columns = {date<R>("BeginDate", "开始日期", "edtBeginDate1", "开始日期", &R::BeginDate),
            date<R>("EndDate", "截止日期", "edtEndDate1", "结止日期", &R::EndDate),
            text<R>("School", 50, "所在学校", "edtSchool1", "院校及系", &R::School),
            text<R>("Major", 50, "学历", "edtMajor1", "学历", &R::Major),
            text<R>("Attester", 30, "证明人", "edtAttester1", "证明人", &R::Attester),
            note<R>(&R::Note)};
        s.Begin = &R::BeginDate;
        s.End = &R::EndDate;
        s.Finish();
        return s;
    }();
    return spec;
}
