/*
 * Describes the certificate module as data: the list SQL joined to the employee, the grid's fields
 * and widths, the find panel and its criteria, the stored columns and the record layout. makeSpec
 * gathers all of these into one spec that is built on first use. Pictures stay out of the list
 * query. ReadCertImage fetches one picture by id, and the spec's LoadDetails uses it for a record
 * taken from the list. CertNames and the "证照名称" find choice share one query of distinct names.
 */
#include "CertificateSet.h"

#include "Database.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "FieldLabels.h"
#include "OptionOpener.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Every column but the picture: a list of thousands of certificates reads
// no picture bytes.
const QString SelectList = QStringLiteral(
    "select certificates.Id, certificates.EmpId, ej.Code as EmpCode, e.Name as EmpName, "
    "certificates.CertCode, certificates.CertName, certificates.CertOrgan, "
    "certificates.ValidateFrom, certificates.ValidateTo, certificates.Notes "
    "from certificates, employee e, empjoin ej where certificates.EmpId=e.Id and ej.EmpId=e.Id ");

// Grouping by the name yields each stored name once. The dialog's choices and the find panel's
// Distinct control both read it.
const QString NamesSql = QStringLiteral("select CertName from certificates group by CertName");

// Declares the grid's columns in the list query's order, giving each its kind, a size for text
// columns and a caption; EmpCode takes the custom code label. The loop then sets display widths in
// characters. Every name in the loop must be one declared above; the two dates keep the default
// width.
void declareFields(TQuerySet &set)
{
    set.AddField(FieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral("Id"));
    set.AddField(FieldKind::Integer, QStringLiteral("EmpId"), -1, false);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpCode"), 20, true, FieldLabels.Code);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpName"), 30, true, S("姓名"));
    set.AddField(FieldKind::WideString, QStringLiteral("CertCode"), 50, true, S("证件号码"));
    set.AddField(FieldKind::WideString, QStringLiteral("CertName"), 50, true, S("证件名称"));
    set.AddField(FieldKind::WideString, QStringLiteral("CertOrgan"), 50, true, S("发放机关"));
    set.AddField(FieldKind::DateTime, QStringLiteral("ValidateFrom"), -1, true, S("生效日期"));
    set.AddField(FieldKind::DateTime, QStringLiteral("ValidateTo"), -1, true, S("失效日期"));
    set.AddField(FieldKind::Memo, QStringLiteral("Notes"), -1, true, S("备注"));
    for (const auto &[name, chars] :
        std::initializer_list<std::pair<const char *, int>>{{"Id", 6}, {"EmpCode", 12},
            {"EmpName", 10}, {"CertCode", 14}, {"CertName", 16}, {"CertOrgan", 16}, {"Notes", 20}})
        set.FieldByName(QLatin1String(name))->SetDisplayWidth(chars);
}

// Each date column gets a pair of items. For example, "ValidateFrom1" and "ValidateFrom2" become
// the DateFrom and DateTo criteria of certificates.ValidateFrom in TCertificateWhere.
QVector<TFindItem> findPanel()
{
    // Splitting at the commas gives five words. Four of them match CertificateStates, and "不限"
    // matches none.
    const QString states = QStringLiteral("失效,有效,永久有效,提醒,不限");
    return {
        {QStringLiteral("CertCode"), S("证照号码")},
        {QStringLiteral("CertName"), S("证照名称"), TFindControl::Distinct, -1, {}, NamesSql},
        {QStringLiteral("CertOrgan"), S("发放机关")},
        {QStringLiteral("Notes"), S("备    注")},
        {QStringLiteral("ValidateFrom1"), S("生效日期"), TFindControl::Date},
        {QStringLiteral("ValidateFrom2"), S("至"), TFindControl::Date},
        {QStringLiteral("EmpName"), S("姓    名")},
        {QStringLiteral("ValidateTo1"), S("失效日期"), TFindControl::Date},
        {QStringLiteral("ValidateTo2"), S("至"), TFindControl::Date},
        {QStringLiteral("ValidHint"), S("有效期"), TFindControl::Fixed, -1, {}, {},
            states.split(QLatin1Char(','))},
    };
}

// Fills in the picture for a certificate taken from the list, whose query left the picture out.
void loadImage(RCertificate &certificate)
{
    certificate.CertImage = ReadCertImage(certificate.Id);
}

TModuleSpec<RCertificate> makeSpec()
{
    TModuleSpec<RCertificate> spec;
    spec.Name = QStringLiteral("Certificate");
    spec.ListCaption = S("证照库");
    spec.EditCaption = S("证照");
    spec.ListTag = 25;
    spec.FrameTag = 26;
    spec.ListReportGroup = 33;
    spec.RecordReportGroup = 0;
    spec.NewRight = -1;
    spec.SaveRight = 43;
    spec.DeleteRight = 42;
    spec.FrameDeleteRight = 42;
    spec.DeleteFailed = S("没有成功删除该记录");
    spec.SaveFailed = S("\r保存失败, 记录不存在或被删除\t");
    spec.CloseQuestion = S("\r证照信息已修改, 是否保存?\t\t");
    spec.ClassFallbacks = false;
    spec.FrameStyleMenu = true;
    // The setup menu's "选项" entry opens the certificate page of the options. The widget argument
    // is not used.
    spec.SetupEntries = {{QStringLiteral("OptionAction1"), QStringLiteral("选项"), [](QWidget *) {
                              EditOptions(OptionPages::Certificate);
                          }}};
    spec.FindPanel = findPanel;
    // The picture is not in the list, so a batch update stores the row
    // with the picture read afresh (LoadDetails), never without it.
    spec.BatchFields
        = {QStringLiteral("CertCode"), QStringLiteral("CertName"), QStringLiteral("CertOrgan"),
            QStringLiteral("ValidateFrom"), QStringLiteral("ValidateTo"), QStringLiteral("Notes")};

    // The stored columns of table certificates, keyed by Id, are the employee id and the
    // certificate's own values including the picture. The joined code and name are never written.
    spec.Writes = {QStringLiteral("certificates"), QStringLiteral("Id"),
        {QStringLiteral("EmpId"), QStringLiteral("CertCode"), QStringLiteral("CertName"),
            QStringLiteral("CertOrgan"), QStringLiteral("ValidateFrom"),
            QStringLiteral("ValidateTo"), QStringLiteral("Notes"), QStringLiteral("CertImage")},
        S("保存失败, 记录不存在或被删除"), QStringLiteral("EmpId")};
    // Each column name maps to one member. CertImage is in the layout although the list query
    // lacks it; LoadDetails supplies it.
    spec.Layout.integer(QStringLiteral("Id"), &RCertificate::Id)
        .integer(QStringLiteral("EmpId"), &RCertificate::EmpId)
        .text(QStringLiteral("EmpCode"), &RCertificate::EmpCode)
        .text(QStringLiteral("EmpName"), &RCertificate::EmpName)
        .text(QStringLiteral("CertCode"), &RCertificate::CertCode)
        .text(QStringLiteral("CertName"), &RCertificate::CertName)
        .text(QStringLiteral("CertOrgan"), &RCertificate::CertOrgan)
        .date(QStringLiteral("ValidateFrom"), &RCertificate::ValidateFrom)
        .date(QStringLiteral("ValidateTo"), &RCertificate::ValidateTo)
        .text(QStringLiteral("Notes"), &RCertificate::Notes)
        .bytes(QStringLiteral("CertImage"), &RCertificate::CertImage);
    // SelectList already ends with its join condition and a space. The %s comes before the
    // ordering by Id.
    spec.ListSql = SelectList + QStringLiteral("%s order by certificates.Id");
    spec.KeyExpression = QStringLiteral("certificates.Id");
    spec.Style = TPostStyle::RowFirst;
    spec.DeclareFields = declareFields;
    // Creates the criteria type that the list window's Where() casts to.
    spec.MakeWhere = [] {
        return std::make_unique<TCertificateWhere>();
    };
    spec.LoadDetails = loadImage;
    return spec;
}

} // namespace

// Each word maps to one state of the shared TExpiry rule. The order here differs from that of the
// find panel's words.
const QVector<TStateWord> &CertificateStates()
{
    // Built once, on the first call, and shared by every later criteria object.
    static const QVector<TStateWord> states = {
        {S("有效"), TExpiry::Valid},
        {S("永久有效"), TExpiry::Unlimited},
        {S("失效"), TExpiry::Expired},
        {S("提醒"), TExpiry::Soon},
    };
    return states;
}

const TModuleSpec<RCertificate> &CertificateModule()
{
    // makeSpec runs once, on the first call. C++ guarantees this initialisation happens only once,
    // even with several threads.
    static const TModuleSpec<RCertificate> spec = makeSpec();
    return spec;
}

QStringList CertNames()
{
    // Queries the table on every call, so a name stored since the last call appears the next time.
    return Conventions::DistinctValues(NamesSql);
}

QByteArray ReadCertImage(int id)
{
    // Without a connection this throws rather than returning empty bytes, so a missing picture and
    // a missing database stay distinct.
    if (!TheDatabase)
        throw QmError(S("没有数据库连接"));
    // A certificate not yet saved (Id 0) has nothing stored, so no query runs.
    if (id <= 0)
        return QByteArray();
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select CertImage from certificates where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), id)});
    // An id with no row gives an empty picture. Otherwise the result is the first column's bytes
    // as stored.
    return set.IsEmpty() ? QByteArray() : set.Fields(0)->AsBytes();
}

// Each criterion names a find-panel item, a clause kind and the SQL column it tests. Texts match
// as substrings, each date pair bounds one column from and to, and ValidHint picks certificates by
// the state of ValidateTo, with the reminder days read under CertificateReminderDaysKey.
TCertificateWhere::TCertificateWhere()
    : TModuleWhere({QStringLiteral("certificates.Id"), QStringLiteral("certificates.EmpId"), true},
        {
            {QStringLiteral("CertCode"), TClause::Contains,
                QStringLiteral("certificates.CertCode")},
            {QStringLiteral("CertName"), TClause::Contains,
                QStringLiteral("certificates.CertName")},
            {QStringLiteral("CertOrgan"), TClause::Contains,
                QStringLiteral("certificates.CertOrgan")},
            {QStringLiteral("ValidateFrom1"), TClause::DateFrom,
                QStringLiteral("certificates.ValidateFrom")},
            {QStringLiteral("ValidateFrom2"), TClause::DateTo,
                QStringLiteral("certificates.ValidateFrom")},
            {QStringLiteral("ValidateTo1"), TClause::DateFrom,
                QStringLiteral("certificates.ValidateTo")},
            {QStringLiteral("ValidateTo2"), TClause::DateTo,
                QStringLiteral("certificates.ValidateTo")},
            {QStringLiteral("Notes"), TClause::Contains, QStringLiteral("certificates.Notes")},
            {QStringLiteral("ValidHint"), TClause::State, QStringLiteral("certificates.ValidateTo"),
                CertificateStates(), CertificateReminderDaysKey},
        })
{
    // The fields are looked up by the names given above, after the base has built them. A name
    // changed in one place must change in the other.
    CertCodeFld = Criterion(QStringLiteral("CertCode"));
    CertNameFld = Criterion(QStringLiteral("CertName"));
    CertOrganFld = Criterion(QStringLiteral("CertOrgan"));
    ValidateFrom1Fld = Criterion(QStringLiteral("ValidateFrom1"));
    ValidateForm2Fld = Criterion(QStringLiteral("ValidateFrom2"));
    ValidateTo1Fld = Criterion(QStringLiteral("ValidateTo1"));
    ValidateTo2Fld = Criterion(QStringLiteral("ValidateTo2"));
    NotesFld = Criterion(QStringLiteral("Notes"));
    ValidHintFld = Criterion(QStringLiteral("ValidHint"));
}
