/*
 * Answers three questions about the schema's text columns: how long each may be, what caption a
 * window shows for it, and whether a statement changes tables. TColumnLengths::Read fills one
 * table of declared lengths per database from the engine's catalogue. Check and CheckWrite compare
 * text values against that table, counting characters the way TextLength does. CheckWrite first
 * picks the column/parameter pairs out of an insert or update with a small parser: parseWrite,
 * splitList, closingParenthesis. Captions come from a fixed table that is built once, with
 * lower-cased keys, and falls back to the bare column name.
 */
#include "ColumnInfo.h"

#include "Error.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Lower-cases both parts, so lookups ignore case: Employee and NAME give "employee.name".
QString keyOf(const QString &table, const QString &column)
{
    return table.toLower() + QLatin1Char('.') + column.toLower();
}

// Trims the name first, then strips one pair of square brackets: " [Name] " gives "Name".
QString unbracketed(QString name)
{
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// The captions of the text columns that declare a length, as the windows
// and lists name them; S1..S12 are added in captions().
const char *const CaptionTable[][3] = {
    {"employee", "Name", "姓名"},
    {"employee", "NickName", "曾用名"},
    {"employee", "Sex", "性别"},
    {"employee", "BirthPlace", "出生地"},
    {"employee", "Native", "籍贯"},
    {"employee", "Hukou", "户口地址"},
    {"employee", "Address", "居住地址"},
    {"employee", "Milivice", "兵役状况"},
    {"employee", "IsMry", "婚否"},
    {"employee", "Bloodtype", "血型"},
    {"employee", "Religion", "宗教信仰"},
    {"employee", "Folk", "民族"},
    {"employee", "Diploma", "学历"},
    {"employee", "Degree", "学位"},
    {"employee", "Party", "政貌"},
    {"employee", "JobTitle", "职称"},
    {"employee", "IdCode", "身份证号"},
    {"employee", "Tel", "联系电话"},
    {"employee", "School", "毕业学校"},
    {"employee", "Specialty", "所学专业"},
    {"empjoin", "Code", "档案号"},
    {"empjoin", "BankId", "工资帐号"},
    {"empjoin", "YangBaoId", "养保帐号"},
    {"empjoin", "YiBaoId", "医保帐号"},
    {"empjoin", "Jointype", "入职类型"},
    {"empjoin", "EmployType", "用工形式"},
    {"empjoin", "ComeFrom", "聘用来源"},
    {"empjoin", "JoinDeptId", "入职部门"},
    {"empjoin", "JoinDuty", "入职岗位"},
    {"empjoin", "DutyDeptId", "部门"},
    {"empjoin", "DutyName", "岗位"},
    {"empjoin", "Gangchi", "岗次"},
    {"empjoin", "Jineng", "技能"},
    {"empjout", "OutDeptId", "离职部门"},
    {"empjout", "OutDuty", "离职岗位"},
    {"empjout", "Distype", "离职原因"},
    {"empjout", "Disman", "离职批准人"},
    {"empback", "BackDeptId", "复职部门"},
    {"empback", "BackDuty", "复职岗位"},
    {"empback", "Backman", "复职批准人"},
    {"emptrials", "TryJob", "试用职位"},
    {"emptrials", "Testman", "考核人"},
    {"photo", "Ext", "文件扩展名"},
    {"empimages", "Subject", "标题"},
    {"empimages", "Ext", "文件扩展名"},
    {"relationship", "Name", "姓名"},
    {"relationship", "Relation", "关系"},
    {"relationship", "CompanyDuty", "工作单位及职务"},
    {"workstory", "Company", "工作单位"},
    {"workstory", "Duty", "职务"},
    {"workstory", "Attester", "证明人"},
    {"education", "School", "所在学校"},
    {"education", "Major", "学历"},
    {"education", "Attester", "证明人"},
    {"empimages", "Subject", "图片名称"},
    {"department", "Code", "部门编码"},
    {"department", "Name", "部门名称"},
    {"department", "Manager", "联系人"},
    {"department", "Tel", "电话"},
    {"department", "Fax", "传真"},
    {"department", "Address", "地址"},
    {"department", "Note", "描述"},
    {"postmove", "DeptId1", "调前部门编码"},
    {"postmove", "DeptName1", "调前部门"},
    {"postmove", "DeptId2", "调后部门编码"},
    {"postmove", "DeptName2", "调后部门"},
    {"postmove", "Duty1", "调前岗位"},
    {"postmove", "Duty2", "调后岗位"},
    {"postmove", "Sanctionman", "批准人"},
    {"postmove", "MoveReason", "调动原因"},
    {"vacation", "Typ", "休假类型"},
    {"vacation", "Sanctionman", "批准人"},
    {"contracts", "ContractNo", "合同编号"},
    {"contracts", "ContractName", "合同名称"},
    {"contracts", "ContractType", "合同类型"},
    {"certificates", "CertCode", "证件号码"},
    {"certificates", "CertName", "证件名称"},
    {"certificates", "CertOrgan", "发放机关"},
    {"rewards", "Title", "奖惩类别"},
    {"rewards", "Reasons", "奖惩原因"},
    {"rewards", "CancelReason", "撤消原因"},
    {"rewards", "SanctionDept", "批准部门"},
    {"rewards", "Sanctionman", "批准人"},
    {"rewards", "Notes", "备注"},
    {"tests", "TesType", "考核类别"},
    {"tests", "TesTerm", "考核期间"},
    {"tests", "Tesgrade", "考核等级"},
    {"tests", "Tesman", "考核人"},
    {"tests", "Tesnote", "备注"},
    {"TrainOrgans", "Organization", "机构名称"},
    {"TrainOrgans", "Organtype", "机构类型"},
    {"TrainOrgans", "Tel", "电话号码"},
    {"TrainOrgans", "Fax", "传真号码"},
    {"TrainOrgans", "Website", "网址"},
    {"TrainOrgans", "Addr", "机构地址"},
    {"TrainOrgans", "Linkman", "联系人"},
    {"TrainOrgans", "LinkmanTel", "联系人电话"},
    {"TrainOrgans", "LinkmanEmail", "联系人电邮"},
    {"TrainCourses", "CourseName", "课程名称"},
    {"TrainCourses", "CourseType", "课程类别"},
    {"TrainCourses", "ForDept", "主办部门"},
    {"TrainCourses", "ForObject", "培训对象"},
    {"Trains", "TrnEmpdept", "培训部门"},
    {"Trains", "TrnGrade", "考核等级"},
    {"Zpjobs", "JobName", "岗位名称"},
    {"Zpjobs", "InviteWay", "招聘渠道"},
    {"Zpjobs", "ForDept", "需求部门"},
    {"Zpapply", "Faceman", "面试人"},
    {"Zpapply", "Checkman", "审核人"},
    {"Zpapply", "CheckWords", "审核意见"},
    {"gz_account", "AcountName", "账套名称"},
    {"gz_account", "Acountable", "账套表名"},
    {"gz_account", "Architect", "创建人"},
    {"gz_accountfields", "FieldLabel", "项目名称"},
    {"gz_monthemp", "EmpDeptId", "部门"},
    {"gz_monthemp", "EmpDuty", "岗位"},
    {"gz_monthemp", "EmployType", "用工形式"},
    {"gz_monthemp", "Gangchi", "岗次"},
    {"gz_monthemp", "Jineng", "技能"},
    {"gz_operatorights", "LoginId", "登陆名"},
    {"gz_operatordepts", "LoginId", "登陆名"},
    {"gz_operatordepts", "DeptId", "部门编码"},
    {"operator", "LoginId", "登陆名"},
    {"operator", "Password", "密码"},
    {"operator", "Name", "姓名"},
    {"operator", "Contact", "联系方式"},
    {"operator", "Note", "备注"},
    {"Company", "CompanyName", "企业名称"},
    {"Company", "Manager", "负责人"},
    {"Company", "Tel", "联系电话"},
    {"Company", "Fax", "传真号码"},
    {"Company", "Address", "地址"},
    {"Company", "Zip", "邮编"},
    {"options", "Label", "列表名称"},
    {"report", "Title", "报表名称"},
    {"agecount", "ItemName", "年龄段"},
    {"backup", "BackDir", "备份文件夹"},
};

const QHash<QString, QString> &captions()
{
    // Built on first use. A table/column pair that appears twice keeps the caption of its later
    // row, because insert replaces the earlier one.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> map;
        for (const auto &row : CaptionTable)
            map.insert(
                keyOf(QLatin1String(row[0]), QLatin1String(row[1])), QString::fromUtf8(row[2]));
        for (int i = 1; i <= 12; ++i)
            map.insert(keyOf(QStringLiteral("employee"), QStringLiteral("S%1").arg(i)),
                QStringLiteral("自定义字段S%1").arg(i));
        return map;
    }();
    return table;
}

// The position of the parenthesis that closes the one at open, skipping
// string literals; -1 when there is none.
int closingParenthesis(const QString &sql, int open)
{
    // Counts depth from the opening parenthesis itself. In "f(a,(b))" with open at 1, depth goes
    // 1, 2, 1, 0, and the last ")" is returned. A doubled quote toggles twice, so it leaves the
    // quoted state unchanged.
    int depth = 0;
    bool quoted = false;
    for (int i = open; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The parts of a list separated by commas outside parentheses and string
// literals; with stopAtWhere, the list ends before a "where" at its own level.
QStringList splitList(const QString &text, bool stopAtWhere = false)
{
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    int start = 0;
    int i = 0;
    // In "a, f(b,c), 'x,y'", only the two top-level commas split, which gives three parts.
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && c == QLatin1Char(',')) {
            parts << text.mid(start, i - start);
            start = i + 1;
        } else if (stopAtWhere && depth == 0 && (i == 0 || !isWordChar(text.at(i - 1)))
            && text.mid(i, 5).compare(QLatin1String("where"), Qt::CaseInsensitive) == 0
            && (i + 5 >= text.size() || !isWordChar(text.at(i + 5)))) {
            break;
        }
    }
    // After a break, i still points at "where", so the last part stops just before it.
    parts << text.mid(start, i - start);
    return parts;
}

struct ColumnParameter
{
    QString column;
    QString parameter;
};

// The table and the column = parameter pairs of an insert or update written
// in the common dialect; false for any other statement.
bool parseWrite(const QString &sql, QString *table, QList<ColumnParameter> *pairs)
{
    static const QRegularExpression insertHead(
        QStringLiteral("^\\s*insert\\s+into\\s+(\\[?\\w+\\]?)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression valuesHead(
        QStringLiteral("^\\s*values\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression updateHead(
        QStringLiteral("^\\s*update\\s+(\\[?\\w+\\]?)\\s+set\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameter(QStringLiteral("^\\s*:(\\w+)\\s*$"));
    static const QRegularExpression assignment(
        QStringLiteral("^\\s*(\\[?\\w+\\]?)\\s*=\\s*:(\\w+)\\s*$"));

    if (const QRegularExpressionMatch m = insertHead.match(sql); m.hasMatch()) {
        *table = unbracketed(m.captured(1));
        // The head pattern ends with "(", so capturedEnd() - 1 is the position of the column
        // list's opening parenthesis.
        const int open = m.capturedEnd() - 1;
        const int close = closingParenthesis(sql, open);
        if (close < 0)
            return false;
        const QStringList columns = splitList(sql.mid(open + 1, close - open - 1));
        const QRegularExpressionMatch v = valuesHead.match(sql.mid(close + 1));
        if (!v.hasMatch())
            return false;
        // The values match is made on the text after close, so close + 1 + capturedEnd() - 1 is
        // the position of its "(".
        const int valuesOpen = close + v.capturedEnd();
        const int valuesClose = closingParenthesis(sql, valuesOpen);
        if (valuesClose < 0)
            return false;
        const QStringList values = splitList(sql.mid(valuesOpen + 1, valuesClose - valuesOpen - 1));
        // Differing counts mean columns and values cannot be paired, so the whole insert is
        // treated as unparsed.
        if (values.size() != columns.size())
            return false;
        // Values that are not a lone :name, such as literals or expressions, are skipped. The
        // statement still counts as parsed.
        for (int i = 0; i < columns.size(); ++i)
            if (const QRegularExpressionMatch p = parameter.match(values.at(i)); p.hasMatch())
                pairs->append({unbracketed(columns.at(i)), p.captured(1)});
        return true;
    }
    if (const QRegularExpressionMatch m = updateHead.match(sql); m.hasMatch()) {
        *table = unbracketed(m.captured(1));
        // Only the set list is split, ending before its own "where". Items not of the form column
        // = :name are skipped.
        for (const QString &item : splitList(sql.mid(m.capturedEnd()), true))
            if (const QRegularExpressionMatch a = assignment.match(item); a.hasMatch())
                pairs->append({unbracketed(a.captured(1)), a.captured(2)});
        return true;
    }
    return false;
}

QString firstWord(const QString &sql)
{
    const QString trimmed = sql.trimmed();
    int end = 0;
    // Takes the leading letters only. "  INSERT into t" gives "insert", and a statement starting
    // with "(" gives an empty word.
    while (end < trimmed.size() && trimmed.at(end).isLetter())
        ++end;
    return trimmed.left(end).toLower();
}

} // namespace

// ---------------------------------------------------------------- TColumnLengths

TColumnLengths TColumnLengths::Read(TDatabase &db)
{
    // Both statements give one row per column that declares a length, with
    // the length as the engine declares it; the PostgreSQL catalogue types are
    // cast to plain ones for the reader.
    TDataSet rows;
    // When IsSqlServer is true, the lengths come from information_schema; otherwise they are
    // parsed from SQLite's declared column types.
    if (db.IsSqlServer()) {
        db.Fill(rows,
            QStringLiteral("select cast(table_name as varchar(128)) as TableName, "
                           "cast(column_name as varchar(128)) as ColumnName, "
                           "cast(character_maximum_length as integer) as Length "
                           "from information_schema.columns where table_schema=current_schema() "
                           "and character_maximum_length is not null"));
    } else {
        db.Fill(rows,
            QStringLiteral("select m.name as TableName, p.name as ColumnName, p.type as Type "
                           "from sqlite_master m, pragma_table_info(m.name) p "
                           "where m.type='table'"));
    }
    TColumnLengths lengths;
    // Columns whose length is 0, such as integers or unsized text, are dropped by Set. They
    // therefore never get a limit.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const int length = db.IsSqlServer()
            ? rows.Fields(2)->AsInteger()
            : ColumnInfo::LengthOfDeclaredType(rows.Fields(2)->AsString());
        lengths.Set(rows.Fields(0)->AsString(), rows.Fields(1)->AsString(), length);
    }
    return lengths;
}

int TColumnLengths::Of(const QString &table, const QString &column) const
{
    // Returns 0 for a column with no recorded length. Check treats 0 as no limit.
    return m_lengths.value(keyOf(unbracketed(table), unbracketed(column)), 0);
}

void TColumnLengths::Set(const QString &table, const QString &column, int length)
{
    // A positive length is stored. Zero or a negative value removes any earlier entry, so the
    // column then has no limit.
    if (length > 0)
        m_lengths.insert(keyOf(table, column), length);
    else
        m_lengths.remove(keyOf(table, column));
}

// ---------------------------------------------------------------- ColumnInfo

namespace ColumnInfo {

int LengthOfDeclaredType(const QString &type)
{
    // Matches any type containing "char" followed by a size. "varchar(50)" gives 50, "character
    // varying(10)" gives 10, and "decimal(10,2)" or "text" gives 0.
    static const QRegularExpression sized(QStringLiteral("char[a-z ]*\\(\\s*(\\d+)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = sized.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int LengthOfPostgresType(unsigned type, int modifier)
{
    // bpchar and varchar keep the length plus the 4-byte header size.
    constexpr unsigned Bpchar = 1042;
    constexpr unsigned Varchar = 1043;
    constexpr int HeaderSize = 4;
    // Any other type, or a modifier below the header size (for example an unsized -1), has no
    // length. varchar(20) arrives as 24 and gives 20.
    if ((type != Bpchar && type != Varchar) || modifier < HeaderSize)
        return 0;
    return modifier - HeaderSize;
}

int TextLength(const QString &text)
{
    int count = 0;
    // Counts UTF-16 units but skips each low surrogate, so a surrogate pair counts as one
    // character. "a😀" has three units and a length of 2.
    for (const QChar c : text)
        if (!c.isLowSurrogate())
            ++count;
    return count;
}

int Length(const QString &table, const QString &column)
{
    // Without a current database there are no lengths, and 0 is returned.
    return TheDatabase ? TheDatabase->ColumnLengths().Of(table, column) : 0;
}

QString Caption(const QString &table, const QString &column)
{
    const QString caption = captions().value(keyOf(unbracketed(table), unbracketed(column)));
    // Unknown columns show their own name with the brackets stripped.
    return caption.isEmpty() ? unbracketed(column) : caption;
}

QString TooLongMessage(const QString &caption, int limit, int length)
{
    return QStringLiteral("“%1”最多只能填写 %2 个字(现在是 %3 个字), 请删减后再保存.")
        .arg(caption)
        .arg(limit)
        .arg(length);
}

void Check(const QString &table, const QString &column, const QString &value,
    const QString &caption, TDatabase *db)
{
    // An explicit db takes precedence over the global one. With neither, nothing is checked.
    TDatabase *d = db ? db : TheDatabase;
    if (!d)
        return;
    const int limit = d->ColumnLengths().Of(table, column);
    const int length = TextLength(value);
    // Example: a limit of 10 and a value of 12 characters throw a QmError. The message uses the
    // given caption, or the table caption when none is given.
    if (limit > 0 && length > limit)
        throw QmError(
            TooLongMessage(caption.isEmpty() ? Caption(table, column) : caption, limit, length));
}

void CheckWrite(TDatabase &db, const QString &sql, const TDBParameters &params)
{
    // Without parameters there are no values to check, so the statement is not parsed.
    if (params.isEmpty())
        return;
    const QString verb = firstWord(sql);
    if (verb != QLatin1String("insert") && verb != QLatin1String("update"))
        return;
    QString table;
    QList<ColumnParameter> pairs;
    // A statement the parser cannot read passes unchecked rather than raising an error.
    if (!parseWrite(sql, &table, &pairs))
        return;
    for (const ColumnParameter &pair : std::as_const(pairs)) {
        // Parameter names match case-insensitively, and only the first parameter with that name is
        // checked. Values that are not strings, such as numbers or dates, are never measured.
        for (const TDBParameter &p : params) {
            if (p.Name.compare(pair.parameter, Qt::CaseInsensitive) != 0)
                continue;
            if (p.Value.typeId() == QMetaType::QString)
                Check(table, pair.column, p.Value.toString(), QString(), &db);
            break;
        }
    }
}

bool ChangesTables(const QString &sql)
{
    const QString verb = firstWord(sql);
    // True for statements starting with create, alter or drop in any case, so "ALTER TABLE t …"
    // gives true and "insert …" gives false.
    return verb == QLatin1String("create") || verb == QLatin1String("alter")
        || verb == QLatin1String("drop");
}

} // namespace ColumnInfo
