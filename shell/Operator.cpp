/*
 * Keeps the operator accounts of table operator and what each may do. It holds the numbered rights
 * catalogue and the ",n," rights strings tested against it, PBKDF2 password hashes, and the
 * logged-in operator, whose password and rights are checked here. TOperatorSet is the cached
 * operator list: its writes go to the database first and are then mirrored in the cached rows.
 * Department visibility is kept as lines in column XRights, and TheOperatorRight's copy becomes an
 * SQL condition through DeptRestriction. Several functions share SharedRecordSet, and each opens
 * and closes it within one call.
 */
#include "Operator.h"

#include "EntitySet.h"
#include "Error.h"
#include "Utils.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

// ---------------------------------------------------------------- rights

const QList<TRightEntry> &FunctionRights()
{
    // Built once on first call and returned by reference. The order here is the order the editor's
    // check list shows, because RightsCatalogue puts this list before AdminRights.
    static const QList<TRightEntry> rights{
        {9, QStringLiteral("职员记录增加,修改权限")},
        {10, QStringLiteral("职员删除权限")},
        {11, QStringLiteral("部门设置")},
        {13, QStringLiteral("调职增加,修改权限")},
        {14, QStringLiteral("调职删除")},
        {22, QStringLiteral("离职增加,修改权限")},
        {23, QStringLiteral("离职记录删除")},
        {39, QStringLiteral("入职信息删除")},
        {43, QStringLiteral("证照增加,修改权限")},
        {42, QStringLiteral("证照删除")},
        {16, QStringLiteral("奖惩增加, 修改权限")},
        {17, QStringLiteral("奖惩删除")},
        {25, QStringLiteral("休假增加,修改权限")},
        {26, QStringLiteral("休假删除")},
        {27, QStringLiteral("合同增加,修改权限")},
        {28, QStringLiteral("合同删除")},
        {33, QStringLiteral("培训机构增加,修改权限")},
        {29, QStringLiteral("培训机构删除")},
        {34, QStringLiteral("培训课程增加,修改权限")},
        {30, QStringLiteral("培训课程删除")},
        {32, QStringLiteral("培训记录增加,修改权限")},
        {31, QStringLiteral("培训记录删除")},
        {36, QStringLiteral("招聘项目增加,修改权限")},
        {35, QStringLiteral("招聘项目删除")},
        {37, QStringLiteral("应聘增加,修改权限")},
        {38, QStringLiteral("应聘删除")},
        {50, QStringLiteral("试用信息增加修改")},
        {49, QStringLiteral("试用信息删除")},
        {51, QStringLiteral("工资明细")},
        {41, QStringLiteral("考核增加,修改权限")},
        {40, QStringLiteral("考核删除")},
        {0, QStringLiteral("清除数据")},
        {6, QStringLiteral("选项设置")},
        {53, QStringLiteral("操作员高级权限设置")},
    };
    return rights;
}

const QList<TRightEntry> &AdminRights()
{
    // Appended after the function rights in RightsCatalogue. These numbers differ from all those
    // in FunctionRights, so one rights string can hold both kinds without a clash.
    static const QList<TRightEntry> rights{
        {10000, QStringLiteral("公司信息设置")},
        {100001, QStringLiteral("操作员及权限管理")},
        {10002, QStringLiteral("打印")},
        {10003, QStringLiteral("打印设计")},
        {10004, QStringLiteral("数据导出")},
        {10008, QStringLiteral("列选择")},
        {10006, QStringLiteral("列样式保存")},
        {10005, QStringLiteral("备份设置")},
        {10007, QStringLiteral("工具菜单设置")},
    };
    return rights;
}

QList<TRightEntry> RightsCatalogue()
{
    // A new list on each call, with the function rights first and then the administration rights.
    return FunctionRights() + AdminRights();
}

QString RightsText(const QList<int> &numbers)
{
    QString text;
    // Each number gets its own pair of commas, so [9, 10] gives ",9,,10,". The doubled comma lets
    // RightsContain find ",10," without also matching ",100,".
    for (int n : numbers)
        text += QStringLiteral(",%1,").arg(n);
    // An empty list gives an empty string, which grants no right.
    return text;
}

QString CatalogueRightsText(const QSet<int> &granted)
{
    QList<int> ordered;
    // Walking the catalogue instead of the set fixes the order, since QSet has none, and drops
    // unknown numbers. For example, granted {10000, 9, 999} gives ",9,,10000,".
    for (const TRightEntry &entry : RightsCatalogue())
        if (granted.contains(entry.Number))
            ordered << entry.Number;
    return RightsText(ordered);
}

bool RightsContain(const QString &rights, int number)
{
    // A plain substring test. In ",9,,43,", number 4 looks for ",4," and fails, while 43 finds
    // ",43,". A number listed twice still just counts as granted.
    return rights.contains(QStringLiteral(",%1,").arg(number));
}

// ---------------------------------------------------------------- passwords

namespace {

// The prefix that marks a stored password as a hash. IsHash tests it, and Verify requires it as
// the first $-separated part.
const QString HashScheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
// Applies to new hashes only. Stored hashes carry their own count, which Verify reads back, so
// changing this never invalidates existing passwords.
int hashIterations = PasswordHash::DefaultIterations;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    // The same password, salt and count always give the same 32-byte key, which is what Verify
    // relies on.
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, KeyBytes);
}

// The time taken depends only on the lengths, never on where the first
// difference is.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // A length mismatch sets a bit up front, so equal prefixes of different lengths, such as "abc"
    // and "abcd", still compare unequal.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

namespace PasswordHash {

QString Make(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // A fresh salt on every call, so hashing the same password twice gives two different stored
    // strings.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = derive(password, salt, hashIterations);
    // '$' appears in neither the scheme name, a decimal count nor base64 text, so Verify can split
    // the value into exactly four parts.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(HashScheme)
        .arg(hashIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool IsHash(const QString &stored)
{
    // Only the prefix is tested. A malformed value that starts like a hash is still treated as
    // one, so it fails Verify instead of being compared as plain text.
    return stored.startsWith(HashScheme + QLatin1Char('$'));
}

bool Verify(const QString &stored, const QString &password)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Any other number of parts, or another scheme, matches no password.
    if (parts.size() != 4 || parts[0] != HashScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The upper bound keeps a damaged row from stalling the login for hours.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const auto decode = [](const QString &text, QByteArray *out) {
        const auto result = QByteArray::fromBase64Encoding(
            text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        *out = result.decoded;
        // A part that is empty is refused as well as one with bad base64, so a row with an empty
        // salt or key matches nothing.
        return result.decodingStatus == QByteArray::Base64DecodingStatus::Ok && !out->isEmpty();
    };
    QByteArray salt;
    QByteArray key;
    if (!decode(parts[2], &salt) || !decode(parts[3], &key))
        return false;
    // Re-derives the key with the stored salt and count, then compares it against the stored key.
    return equalInConstantTime(derive(password, salt, iterations), key);
}

void SetIterations(int iterations)
{
    // Zero or a negative count falls back to the default; for example, SetIterations(0) restores
    // 120000.
    hashIterations = iterations > 0 ? iterations : DefaultIterations;
}

} // namespace PasswordHash

// ---------------------------------------------------------------- operator

namespace {

// The storage TheOperator points at. It lives as long as the program, which is why TheOperator is
// never null.
TOperator loggedIn;

// The built-in administrator's name. Every comparison with it below ignores letter case.
const QString SuperUser = QStringLiteral("sa");

TDBParameter param(const char *name, const QVariant &value)
{
    return MakeParameter(QLatin1String(name), value);
}

} // namespace

TOperator *TheOperator = &loggedIn;
ROperatorRight TheOperatorRight;

void TOperator::Clear()
{
    *this = TOperator();
}

bool TOperator::Load(const QString &loginId)
{
    Clear();
    SharedRecordSet->Open(
        QStringLiteral("select LoginId,Password,Name,Contact,[Note],Rights from operator "
                       "where lower(LoginId)=lower(:LoginId)"),
        {param("LoginId", loginId)});
    TDataSet *rows = SharedRecordSet->DataSet();
    // Two rows differing only in letter case (possible in an old database)
    // identify nobody.
    const bool found = rows->RecordCount() == 1;
    if (found) {
        rows->First();
        // The name is copied as stored, not as typed. SetPassword's update compares LoginId
        // without lower(), so it needs this stored spelling.
        LoginId = rows->Fields(0)->AsString();
        Password = rows->Fields(1)->AsString();
        Name = rows->Fields(2)->AsString();
        Contact = rows->Fields(3)->AsString();
        Note = rows->Fields(4)->AsString();
        Rights = rows->Fields(5)->AsString();
    }
    // Closed before returning so the next caller can use the shared record set.
    SharedRecordSet->Close();
    return found;
}

bool TOperator::CheckPassword(const QString &text)
{
    // An operator that was never loaded, or whose Load failed, accepts no password.
    if (LoginId.isEmpty())
        return false;
    // Hashed values go to Verify. Anything else is taken as a plain password kept from an older
    // database.
    if (PasswordHash::IsHash(Password))
        return PasswordHash::Verify(Password, text);
    // The plain case is compared as UTF-8 bytes through the same length-only-timed comparison.
    if (!equalInConstantTime(Password.toUtf8(), text.toUtf8()))
        return false;
    // The plain value is replaced by its hash at once. If SetPassword throws, the check ends
    // without returning true.
    SetPassword(text);
    return true;
}

bool TOperator::IsSuperUser() const
{
    // The comparison ignores letter case, so "SA" and "Sa" are the super user too.
    return LoginId.compare(SuperUser, Qt::CaseInsensitive) == 0;
}

bool TOperator::HasRight(int number) const
{
    // For example, Rights ",9,,10," grants 9 and 10. For sa every number passes, even with an
    // empty rights string.
    return IsSuperUser() || RightsContain(Rights, number);
}

bool TOperator::CheckRight(int number, bool stop) const
{
    if (HasRight(number))
        return true;
    // The user is told in both modes. With stop, SilentAbort then unwinds the caller's action
    // instead of returning false.
    ShowInfo(QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).").arg(number));
    if (stop)
        throw SilentAbort();
    return false;
}

void TOperator::SetPassword(const QString &password)
{
    if (LoginId.isEmpty())
        throw QmError(QStringLiteral("没有登陆的操作员,无法更改密码."));
    // Hashed once, and the same string goes to the row and then to the member. Password changes
    // only after the update call returns, so the object keeps matching the stored row.
    const QString hash = PasswordHash::Make(password);
    Conventions::ExecExpectOne(
        QStringLiteral("update operator set [Password]=:Password where LoginId=:LoginId"),
        {param("Password", hash), param("LoginId", LoginId)},
        QStringLiteral("没有返回operator的成功标记,操作员%1可能已被其他用户删除.").arg(LoginId));
    Password = hash;
}

// ---------------------------------------------------------------- operator set

TOperatorSet::TOperatorSet()
{
    UserIdField = AddField(
        FieldKind::String, QStringLiteral("LoginId"), 20, true, QStringLiteral("登陆名"));
    PasswdField = AddField(
        FieldKind::String, QStringLiteral("Password"), 200, false, QStringLiteral("密码"));
    NameField
        = AddField(FieldKind::String, QStringLiteral("Name"), 20, true, QStringLiteral("姓名"));
    ContactField = AddField(
        FieldKind::String, QStringLiteral("Contact"), 20, true, QStringLiteral("联系方式"));
    NoteField
        = AddField(FieldKind::String, QStringLiteral("Note"), 20, true, QStringLiteral("备注"));
    RightsField
        = AddField(FieldKind::Memo, QStringLiteral("Rights"), -1, true, QStringLiteral("权限"));
    // The super user is left out in any letter case, so this list never shows or edits it. Rows
    // come in LoginId order.
    Open(QStringLiteral("select * from operator where lower(LoginId)<>'sa' order by LoginId"));
}

bool TOperatorSet::LoginIdExists(const QString &loginId)
{
    TDataSet count;
    TheDatabase->Fill(count,
        QStringLiteral("select count(*) from operator where lower(LoginId)=lower(:LoginId)"),
        {param("LoginId", loginId)});
    // An empty result counts as "does not exist"; otherwise the count decides, whatever the letter
    // case.
    return !count.IsEmpty() && count.Fields(0)->AsInteger() > 0;
}

bool TOperatorSet::LocateOperator(const QString &loginId)
{
    // Searches the cached rows only, not the database.
    return DataSet()->Locate(QStringLiteral("LoginId"), loginId);
}

void TOperatorSet::AddOperator(const QString &loginId, const QString &password,
    const QString &rights, const QString &note, const QString &contact, const QString &name,
    const std::optional<RDeptRit> &depts)
{
    // Blank names, including names of only spaces, are refused before any database access.
    if (loginId.trimmed().isEmpty())
        throw QmError(QStringLiteral("必须填写登陆名."));
    // sa is refused even when no row for it exists. LoginIdExists covers every other name, in any
    // letter case.
    if (loginId.compare(SuperUser, Qt::CaseInsensitive) == 0 || LoginIdExists(loginId))
        throw QmError(QStringLiteral("登陆名\"%1\"已经存在,请使用其他登陆名.").arg(loginId));
    // Hashing before the transaction keeps the slow key derivation from running while the
    // transaction is open.
    const QString hash = PasswordHash::Make(password);
    // SaveDeptRights reads the row back and throws when it is missing, so it must follow the
    // insert inside the same transaction.
    Conventions::InTransaction([&] {
        Conventions::ExecExpectOne(
            QStringLiteral("insert into operator(LoginId,[Password],Name,Contact,[Note],Rights)"
                           "values(:LoginId,:Password,:Name,:Contact,:Note,:Rights)"),
            {param("LoginId", loginId), param("Password", hash), param("Name", name),
                param("Contact", contact), param("Note", note), param("Rights", rights)},
            QStringLiteral("没有返回operator的成功标记,操作员%1未能保存.").arg(loginId));
        if (depts)
            SaveDeptRights(loginId, *depts);
    });
    // Reached only after the transaction returns, so the cached rows gain the operator only once
    // it is stored. The hash, not the password, is cached.
    TDataSet *rows = DataSet();
    rows->Append();
    UserIdField->SetAsString(loginId);
    PasswdField->SetAsString(hash);
    NameField->SetAsString(name);
    ContactField->SetAsString(contact);
    NoteField->SetAsString(note);
    RightsField->SetAsString(rights);
    rows->Post();
}

void TOperatorSet::UpdateOperator(const QString &loginId, const QString &password,
    const QString &rights, const QString &note, const QString &contact, const QString &name,
    const std::optional<RDeptRit> &depts)
{
    // LoginId appears only in the where clause, so this method never renames an operator.
    TDBParameters params{param("Name", name), param("Contact", contact), param("Note", note),
        param("Rights", rights), param("LoginId", loginId)};
    QString hash;
    QString sets = QStringLiteral("Name=:Name,Contact=:Contact,[Note]=:Note,Rights=:Rights");
    // With an empty password the update sets only Name, Contact, [Note] and Rights. A typed
    // password prepends "[Password]=:Password," and adds its hash as a parameter.
    if (!password.isEmpty()) {
        hash = PasswordHash::Make(password);
        sets.prepend(QStringLiteral("[Password]=:Password,"));
        params << param("Password", hash);
    }
    Conventions::InTransaction([&] {
        Conventions::ExecExpectOne(
            QStringLiteral("update operator set %1 where lower(LoginId)=lower(:LoginId)").arg(sets),
            params,
            QStringLiteral("没有返回operator的成功标记,操作员%1可能已被其他用户删除.")
                .arg(loginId));
        if (depts)
            SaveDeptRights(loginId, *depts);
    });
    // If the cached rows lack this operator, the database change still stands and only the mirror
    // is skipped.
    if (!LocateOperator(loginId))
        return;
    TDataSet *rows = DataSet();
    rows->Edit();
    // The cached hash changes only when a new password was given.
    if (!hash.isEmpty())
        PasswdField->SetAsString(hash);
    NameField->SetAsString(name);
    ContactField->SetAsString(contact);
    NoteField->SetAsString(note);
    RightsField->SetAsString(rights);
    rows->Post();
}

void TOperatorSet::CheckDeletable(const QString &loginId)
{
    if (loginId.compare(SuperUser, Qt::CaseInsensitive) == 0)
        throw QmError(QStringLiteral("系统管理员sa不能删除."));
    // While nobody is logged in, TheOperator's LoginId is empty and only sa is refused.
    if (!TheOperator->LoginId.isEmpty()
        && loginId.compare(TheOperator->LoginId, Qt::CaseInsensitive) == 0)
        throw QmError(QStringLiteral(
            "操作员%1是当前登陆的用户,不能删除.\r\n请用其他有管理权限的操作员登陆后再删除.")
                          .arg(loginId));
}

void TOperatorSet::DeleteOperator(const QString &loginId)
{
    // Refusals happen before any SQL runs.
    CheckDeletable(loginId);
    Conventions::ExecExpectOne(
        QStringLiteral("delete from operator where lower(LoginId)=lower(:LoginId)"),
        {param("LoginId", loginId)},
        QStringLiteral("没有返回operator的成功标记,操作员%1可能已被其他用户删除.").arg(loginId));
    // The cached row is removed only after the database delete succeeded.
    if (LocateOperator(loginId))
        DataSet()->Delete();
}

// ---------------------------------------------------------------- departments

namespace {

// Numbers (non-zero is true) or True/False in any letter case; anything else
// is not a boolean and counts as false, so one damaged line cannot lock the
// operator out.
bool textToBool(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    // For example, "1", "2.5" and "-1" are true and "0" is false. "yes" and "" are not numbers and
    // do not equal "true", so they are false.
    if (ok)
        return number != 0;
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString valueOf(const QString &line)
{
    // Splits at the first '=', so a value may itself contain '='. A line without '=' yields an
    // empty value.
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
}

} // namespace

RDeptRit ParseDeptRights(const QString &xrights)
{
    // Accepts CRLF, LF or CR line ends. CRLF is listed first, so one CRLF does not become two
    // breaks with an empty line between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    RDeptRit rights;
    for (const QString &line : xrights.split(lineBreak)) {
        // Keys are found anywhere in a line. When EmpViewAllDept repeats, the last line wins,
        // while every EmpViewDept line adds a code.
        if (line.contains(QLatin1String("EmpViewAllDept"))) {
            rights.AllDepts = textToBool(valueOf(line));
        } else if (line.contains(QLatin1String("EmpViewDept"))) {
            // An empty code would match every department.
            const QString code = valueOf(line);
            if (!code.isEmpty())
                rights.Depts.append(RShortDept{code});
        }
    }
    // With no lines at all, the result has AllDepts false and no codes, which DeptRestriction
    // reads as all departments.
    return rights;
}

void SaveDeptRights(const QString &loginId, const RDeptRit &rights)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QString failMessage
        = QStringLiteral("没有返回operator的成功标记,操作员%1可能已被其他用户删除.").arg(loginId);
    SharedRecordSet->Open(
        QStringLiteral("select XRights from [operator] where lower(LoginId)=lower(:LoginId)"),
        {param("LoginId", loginId)});
    // A missing operator raises failMessage instead of the update later changing no row.
    const bool found = !SharedRecordSet->DataSet()->IsEmpty();
    const QString old = found ? SharedRecordSet->DataSet()->Fields(0)->AsString() : QString();
    // Closed before any throw, so the shared record set is never left open.
    SharedRecordSet->Close();
    if (!found)
        throw QmError(failMessage);

    // Drop every line the reader would take as visibility, so no stale one
    // can override the new values.
    QStringList lines;
    for (const QString &line : old.split(lineBreak)) {
        // Empty lines are dropped too, so the rewritten text has no blank lines.
        if (line.isEmpty() || line.contains(QLatin1String("EmpViewAllDept"))
            || line.contains(QLatin1String("EmpViewDept")))
            continue;
        lines << line;
    }
    // For example, AllDepts false with codes 01 and 0203 appends "EmpViewAllDept=0",
    // "EmpViewDept=01" and "EmpViewDept=0203". textToBool reads 0 back as false.
    lines << QStringLiteral("EmpViewAllDept=%1").arg(rights.AllDepts ? 1 : 0);
    for (const RShortDept &dept : rights.Depts)
        lines << QStringLiteral("EmpViewDept=%1").arg(dept.Code);
    // The lines are joined with CRLF, which ParseDeptRights splits again.
    Conventions::ExecExpectOne(
        QStringLiteral("update operator set XRights=:XRights where lower(LoginId)=lower(:LoginId)"),
        {param("XRights", lines.join(QStringLiteral("\r\n"))), param("LoginId", loginId)},
        failMessage);
}

ROperatorRights LoadOperatorRight(const QString &loginId)
{
    // An empty name reads every operator's row, sa included.
    if (loginId.isEmpty())
        SharedRecordSet->Open(QStringLiteral("select XRights, LoginId from [operator]"));
    else
        SharedRecordSet->Open(
            QStringLiteral(
                "select XRights, LoginId from [operator] where lower(LoginId)=lower(:LoginId)"),
            {param("LoginId", loginId)});
    ROperatorRights result;
    TDataSet *rows = SharedRecordSet->DataSet();
    // One entry per row, in the order the database returns the rows.
    for (rows->First(); !rows->Eof(); rows->Next())
        result.append(ROperatorRight{
            rows->Fields(1)->AsString(), ParseDeptRights(rows->Fields(0)->AsString())});
    SharedRecordSet->Close();
    return result;
}

QString DeptRestriction(const RDeptRit &rights)
{
    // All departments and no codes both give an empty condition, so such an operator sees every
    // employee.
    if (rights.AllDepts || rights.Depts.isEmpty())
        return QString();
    QStringList terms;
    for (const RShortDept &dept : rights.Depts) {
        QString code = dept.Code;
        // Doubling single quotes keeps a code containing a quote inside its SQL string literal.
        code.replace(QLatin1Char('\''), QLatin1String("''"));
        // A prefix match, so code 01 also covers 0101 and 010203. Codes 01 and 03 give " and
        // (DutyDeptId like '01%' or DutyDeptId like '03%')".
        terms << QStringLiteral("DutyDeptId like '%1%'").arg(code);
    }
    return QStringLiteral(" and (%1)").arg(terms.join(QStringLiteral(" or ")));
}

QString DeptRestriction()
{
    // Uses whatever TheOperatorRight holds at the time of the call.
    return DeptRestriction(TheOperatorRight.EmpRight);
}
