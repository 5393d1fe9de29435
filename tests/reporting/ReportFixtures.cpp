/*
 * Builds in-memory TDataSet fixtures and reads back what the report engine wrote, using external
 * tools and a zip reader. makeSet is the one path by which rows reach a set: employees and the
 * barcode tests hand it a column list and value rows, and it returns the set positioned on its
 * first row. The PDF and picture helpers run pdftotext, pdfimages, pdftoppm and zbarimg through
 * QProcess. On failure each writes *error and returns an empty string, an empty list or -1. None
 * clears *error on success, so callers pass an empty string and test it afterwards. zipEntry pulls
 * one member out of an archive with minizip.
 */
#include "ReportFixtures.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <unzip.h>

namespace ReportFixtures {

std::unique_ptr<TDataSet> makeSet(const QList<Column> &columns, const QList<QVariantList> &rows)
{
    // All fields are declared before CreateDataSet, and the set is created before any row is
    // appended. Values are matched to fields by position in the columns list.
    auto set = std::make_unique<TDataSet>();
    for (const Column &c : columns)
        set->AddField(c.kind, c.name, -1, true, c.label);
    set->CreateDataSet();
    for (const QVariantList &row : rows) {
        set->Append();
        // A row shorter than the column list leaves its trailing fields unset. A longer row has
        // its extra values ignored, so a mismatch never indexes past the last field.
        for (int i = 0; i < row.size() && i < columns.size(); ++i)
            set->Fields(i)->SetValue(row[i]);
        set->Post();
    }
    // Rewinds to the first row so the caller starts reading at row one rather than at the last row
    // posted.
    set->First();
    return set;
}

QVariant date(int y, int m, int d)
{
    // Midnight is used so DateTime fields receive a full date-time value. For example, date(1993,
    // 2, 14) gives 1993-02-14 00:00.
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

std::unique_ptr<TDataSet> employees(int count)
{
    static const char *const names[]
        = {"王晓明", "李娜", "张伟", "刘洋", "陈静", "杨帆", "赵磊", "黄敏", "周杰", "吴芳"};
    static const char *const depts[]
        = {"总经理办公室", "人力资源部", "财务部", "生产一车间", "销售部"};
    // The fields of the employee list, with the captions its set gives them.
    const QList<Column> columns{{QStringLiteral("Id"), FieldKind::Integer, QStringLiteral("Id")},
        {QStringLiteral("Code"), FieldKind::WideString, QStringLiteral("档案号")},
        {QStringLiteral("Name"), FieldKind::WideString, QStringLiteral("姓名")},
        {QStringLiteral("NickName"), FieldKind::WideString, QStringLiteral("曾用名")},
        {QStringLiteral("Sex"), FieldKind::WideString, QStringLiteral("性别")},
        {QStringLiteral("Birthday"), FieldKind::DateTime, QStringLiteral("出生日期")},
        {QStringLiteral("Native"), FieldKind::WideString, QStringLiteral("籍贯")},
        {QStringLiteral("Folk"), FieldKind::WideString, QStringLiteral("民族")},
        {QStringLiteral("IsMry"), FieldKind::WideString, QStringLiteral("婚否")},
        {QStringLiteral("Stature"), FieldKind::Integer, QStringLiteral("身高")},
        {QStringLiteral("Bloodtype"), FieldKind::WideString, QStringLiteral("血型")},
        {QStringLiteral("Diploma"), FieldKind::WideString, QStringLiteral("学历")},
        {QStringLiteral("Degree"), FieldKind::WideString, QStringLiteral("学位")},
        {QStringLiteral("Party"), FieldKind::WideString, QStringLiteral("政貌")},
        {QStringLiteral("JobTitle"), FieldKind::WideString, QStringLiteral("职称")},
        {QStringLiteral("IdCode"), FieldKind::WideString, QStringLiteral("身份证号")},
        {QStringLiteral("Tel"), FieldKind::WideString, QStringLiteral("联系电话")},
        {QStringLiteral("Hukou"), FieldKind::WideString, QStringLiteral("户口地址")},
        {QStringLiteral("Address"), FieldKind::WideString, QStringLiteral("居住地址")},
        {QStringLiteral("School"), FieldKind::WideString, QStringLiteral("毕业学校")},
        {QStringLiteral("GraduateDate"), FieldKind::DateTime, QStringLiteral("毕业日期")},
        {QStringLiteral("Specialty"), FieldKind::WideString, QStringLiteral("所学专业")},
        {QStringLiteral("Biography"), FieldKind::Memo, QStringLiteral("个人简历")},
        {QStringLiteral("SocialRelation"), FieldKind::Memo, QStringLiteral("社会关系")},
        {QStringLiteral("OtherNote"), FieldKind::Memo, QStringLiteral("备注")},
        {QStringLiteral("BankId"), FieldKind::WideString, QStringLiteral("工资帐号")},
        {QStringLiteral("YangBaoId"), FieldKind::WideString, QStringLiteral("养保帐号")},
        {QStringLiteral("YiBaoId"), FieldKind::WideString, QStringLiteral("医保帐号")},
        {QStringLiteral("Joindate"), FieldKind::DateTime, QStringLiteral("入职日期")},
        {QStringLiteral("EmployType"), FieldKind::WideString, QStringLiteral("用工形式")},
        {QStringLiteral("ComeFrom"), FieldKind::WideString, QStringLiteral("聘用来源")},
        {QStringLiteral("DutyDeptName"), FieldKind::WideString, QStringLiteral("部门")},
        {QStringLiteral("DutyName"), FieldKind::WideString, QStringLiteral("岗位")},
        {QStringLiteral("GangchiBZ"), FieldKind::Float, QStringLiteral("岗次标准")}};
    // Each row lists 34 values in the same order as the 34 columns above, because makeSet assigns
    // them by index. Adding or moving a column means doing the same here.
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) {
        // Values are derived from i so rows differ predictably. For i = 0 the Code is "A0001"
        // (zero-padded to four digits). For i = 23 the name is names[3] with "2" appended, so
        // names stay unique past ten rows, and the birthday is date(1980 + 3, 1 + 11, 1 + 23),
        // which is 1983-12-24.
        rows << QVariantList{i + 1, QStringLiteral("A%1").arg(i + 1, 4, 10, QLatin1Char('0')),
            QString::fromUtf8(names[i % 10]) + (i >= 10 ? QString::number(i / 10) : QString()),
            QString(), i % 2 ? QStringLiteral("女") : QStringLiteral("男"),
            date(1980 + i % 20, 1 + i % 12, 1 + i % 28), QStringLiteral("山东济南"),
            QStringLiteral("汉族"), QStringLiteral("已婚"), 170 + i % 10, QStringLiteral("A"),
            QStringLiteral("本科"), QStringLiteral("学士"), QStringLiteral("群众"),
            QStringLiteral("工程师"),
            QStringLiteral("11010819800101%1").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("山东省济南市历下区"),
            QStringLiteral("北京市海淀区学院路%1号").arg(i + 1), QStringLiteral("山东大学"),
            date(2002, 7, 1), QStringLiteral("机械工程"),
            QStringLiteral("个人简历第%1行").arg(i + 1), QStringLiteral("父亲: 退休"), QString(),
            QStringLiteral("6222%1").arg(i, 8, 10, QLatin1Char('0')), QString(), QString(),
            date(2010 + i % 10, 3, 1), QStringLiteral("合同制"), QStringLiteral("社会招聘"),
            QString::fromUtf8(depts[i % 5]), QStringLiteral("职员"), 3000.5 + i};
    }
    return makeSet(columns, rows);
}

QByteArray pngBytes(int width, int height, Qt::GlobalColor color)
{
    // The image is filled with one solid colour and encoded as PNG into memory through a QBuffer,
    // so no file is written.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void addCompanyVariables(ReportData &data, const QString &company)
{
    // These six names are the only ones the lookups below answer for.
    const QHash<QString, QString> values{{QStringLiteral("u_Company"), company},
        {QStringLiteral("u_Tel"), QStringLiteral("010-12345678")},
        {QStringLiteral("u_Fax"), QStringLiteral(" ")},
        {QStringLiteral("u_Address"), QStringLiteral("北京市海淀区")},
        {QStringLiteral("u_Zip"), QStringLiteral("100080")},
        {QStringLiteral("u_Operator"), QStringLiteral("sa")}};
    // Both lambdas capture the hash by value, so they keep their own copy after this function
    // returns and the local hash is destroyed.
    data.setVariables(
        values.keys(),
        [values](const QString &name, QString *value) {
            // Unknown names return false and leave *value untouched.
            if (!values.contains(name))
                return false;
            *value = values.value(name);
            return true;
        },
        [values](const QString &field) { return values.value(field, field); });
}

QString pdfText(const QString &path, QString *error)
{
    QProcess p;
    // The "-layout" flag keeps the column positions of the text. The "-" argument sends the text
    // to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Fails on a 30-second timeout, a crash, a non-zero exit code or a failure to start. In every
    // case the message joins the tool's stderr with QProcess's error string.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError())
            + p.errorString();
        return QString();
    }
    // Qt's PDF writer maps a glyph that a character shares with a radical to
    // the radical ("⽇期" for "日期", "第1⻚" for "第1页"). Compatibility
    // normalisation folds the Kangxi radicals back; the radicals supplement
    // has no such decomposition, so the ones these templates meet are mapped
    // here. Tests then compare the text a reader sees.
    static const QHash<QChar, QChar> supplement{{QChar(0x2EA0), QChar(0x6C11)},
        {QChar(0x2EAE), QChar(0x7AF9)}, {QChar(0x2EB6), QChar(0x7F8A)},
        {QChar(0x2EBC), QChar(0x8089)}, {QChar(0x2EC4), QChar(0x897F)},
        {QChar(0x2EC5), QChar(0x89C1)}, {QChar(0x2EC8), QChar(0x8BA0)},
        {QChar(0x2EC9), QChar(0x8D1D)}, {QChar(0x2ECB), QChar(0x8F66)},
        {QChar(0x2ED3), QChar(0x957F)}, {QChar(0x2ED4), QChar(0x95E8)},
        {QChar(0x2ED8), QChar(0x9752)}, {QChar(0x2EDA), QChar(0x9875)},
        {QChar(0x2EDB), QChar(0x98CE)}, {QChar(0x2EDC), QChar(0x98DE)},
        {QChar(0x2EDD), QChar(0x98DF)}, {QChar(0x2EE2), QChar(0x9A6C)},
        {QChar(0x2EE3), QChar(0x9AA8)}, {QChar(0x2EE5), QChar(0x9C7C)},
        {QChar(0x2EE6), QChar(0x9E1F)}, {QChar(0x2EE9), QChar(0x9EC4)},
        {QChar(0x2EEC), QChar(0x9F50)}, {QChar(0x2EEE), QChar(0x9F7F)}};
    // Compatibility normalisation runs before the table lookup. It leaves the supplement radicals
    // untouched, so they are still there for the loop below to replace.
    QString text
        = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Each character that is not a key in the table maps to itself, so everything else in the text
    // passes through unchanged.
    for (QChar &c : text)
        c = supplement.value(c, c);
    return text;
}

int pdfPageCount(const QString &text)
{
    // pdftotext ends every page with a form feed.
    return static_cast<int>(text.count(QLatin1Char('\f')));
}

namespace {

// Runs a tool and gives its standard output; false with *error set when it
// could not start or failed.
bool runTool(const QString &program, const QStringList &arguments, QByteArray *output,
    QString *error, const QList<int> &okCodes = {0})
{
    // Shared by the tools below. Unlike pdfText it waits up to 60 seconds and accepts any exit
    // code in okCodes, and it fills *output only on success.
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit
        || !okCodes.contains(p.exitCode())) {
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError())
            + p.errorString();
        return false;
    }
    *output = p.readAllStandardOutput();
    return true;
}

} // namespace

QStringList barcodesIn(const QString &imagePath, QString *error)
{
    // zbarimg ends with 4 when the picture holds no barcode.
    QByteArray output;
    // Accepting 4 alongside 0 makes "no barcode found" a success with empty output, so *error
    // stays empty and the caller gets an empty list.
    if (!runTool(QStringLiteral("zbarimg"),
            {QStringLiteral("--quiet"), QStringLiteral("--nodbus"), imagePath}, &output, error,
            {0, 4}))
        return {};
    // zbarimg ends each result with a newline, and SkipEmptyParts drops the empty piece after the
    // last one. Tabs inside a decoded value survive because only '\n' splits.
    return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int pdfImageCount(const QString &path, QString *error)
{
    QByteArray output;
    if (!runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}, &output, error))
        return -1;
    // Two header lines, then one line per picture.
    return qMax(0, static_cast<int>(output.trimmed().count('\n')) - 1);
}

QString pdfPagePicture(const QString &path, int page, int dpi, const QString &dir, QString *error)
{
    // Every call writes to the same "page" name in dir, so a later call overwrites an earlier
    // picture.
    const QString root = QDir(dir).filePath(QStringLiteral("page"));
    QByteArray output;
    // With -f and -l set to the same number, only that page is rendered. -singlefile writes
    // root.png with no page-number suffix.
    if (!runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), QStringLiteral("-singlefile"), path, root},
            &output, error))
        return QString();
    // The path is built from root and not checked for existence. It relies on pdftoppm having
    // exited successfully.
    return root + QStringLiteral(".png");
}

QByteArray zipEntry(const QString &archive, const QString &member)
{
    QByteArray content;
    // The archive path is converted with QFile::encodeName so minizip receives the file system's
    // encoding. The member name is passed as UTF-8.
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    // An archive that cannot be opened gives an empty array, the same as a missing member.
    if (!zip)
        return content;
    if (unzLocateFile(zip, member.toUtf8().constData(), 0) == UNZ_OK
        && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[8192];
        int read;
        // Reads in 8 KB chunks until unzReadCurrentFile returns 0 at the end or a negative error
        // code. After an error the bytes read so far are returned.
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            content.append(buffer, read);
        // The current member is closed only when it was opened, but the archive is always closed
        // once unzOpen64 has succeeded.
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return content;
}

QString reportsDir()
{
    // The "reports" subfolder of EngineFixture::scriptsDir().
    return QDir(EngineFixture::scriptsDir()).filePath(QStringLiteral("reports"));
}

} // namespace ReportFixtures
