/*
 * The database side of the report catalogue, and the step from an entry to previewing and
 * designing it. TRepSet lists a group's entries by Id and Title. TRep gathers the named variables
 * and the data sets ("d0", "d1", ...) a report reads through m_data. It loads an entry's template
 * from the Fr3File column into m_report and remembers the entry in m_tag, which StoreTemplate
 * writes back to. Static members add, rename, delete and copy entries, and insert or replace
 * shipped templates, through SharedRecordSet and TheDatabase. Preview or Design must load an entry
 * before the designer's save callback can store it.
 */
#include "qmRep.h"

#include "ColumnInfo.h"
#include "Configer.h"
#include "Database.h"
#include "Error.h"
#include "GridExport.h"
#include "ReportDesigner.h"
#include "ReportPreview.h"
#include "Utils.h"
#include "a.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

namespace {

// An empty title is stored as '' rather than NULL, so that it lists first on
// both engines (PostgreSQL sorts NULL last, SQLite first).
QString storedTitle(const QString &title)
{
    // Only a null string is replaced; an empty non-null string is already stored as ''.
    return title.isNull() ? QStringLiteral("") : title;
}

QString askOpenFile(QWidget *parent, const QString &filter)
{
    // The parent is ignored, and the chooser is given no starting folder.
    Q_UNUSED(parent)
    return fileChooser().openFile(QStringLiteral("打开报表模板"), filter, QString());
}

// While the designer runs, windows that stay on top would cover it and its
// dialogs; they become normal windows and get their flag back afterwards,
// whatever way the designer ends.
class TopMostReleaser
{
public:
    // Only visible top-level windows that carry the flag are changed. Setting a window flag hides
    // a visible widget, which is why each one is shown again.
    TopMostReleaser()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
                m_windows.append(w);
                w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
                w->show();
            }
        }
    }
    ~TopMostReleaser()
    {
        // QPointer turns windows destroyed while the designer ran into null, and those are
        // skipped.
        for (const QPointer<QWidget> &w : m_windows) {
            if (w) {
                w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
                w->show();
            }
        }
    }
    TopMostReleaser(const TopMostReleaser &) = delete;
    TopMostReleaser &operator=(const TopMostReleaser &) = delete;

private:
    QList<QPointer<QWidget>> m_windows;
};

} // namespace

// ---------------------------------------------------------------- TRepSet

TRepSet::TRepSet()
{
    m_id = AddField(FieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral("Id"));
    m_title = AddField(
        FieldKind::WideString, QStringLiteral("Title"), TitleSize, true, QStringLiteral("标题"));
}

void TRepSet::OpenGroup(int group)
{
    // Ordering by Title, together with storedTitle, puts entries with an empty title at the top of
    // the list.
    Open(QStringLiteral("select Id,Title from report where GrpId=:GroupId order by Title"),
        {MakeParameter(QStringLiteral("GroupId"), group)});
}

// ---------------------------------------------------------------- TRep

TRep::TRep()
{
    // The lookups capture this and read m_names and m_values each time a report asks for a
    // variable or a user field.
    m_data.setVariables(
        m_names, [this](const QString &name, QString *value) { return VariableValue(name, value); },
        [this](const QString &field) { return UserFieldValue(field); });
}

TRep::~TRep() = default;

void TRep::AddVariable(const QString &name, const QString &value)
{
    // An unnamed variable is dropped, and an empty value is kept as a single space.
    if (name.isEmpty())
        return;
    m_names << name;
    m_values << (value.isEmpty() ? QStringLiteral(" ") : value);
    // The variables are registered again after each addition, so m_data is given the list with the
    // new name in it.
    m_data.setVariables(
        m_names, [this](const QString &n, QString *v) { return VariableValue(n, v); },
        [this](const QString &field) { return UserFieldValue(field); });
}

bool TRep::VariableValue(const QString &name, QString *value) const
{
    // The match ignores case and the first one wins, so a later variable whose name differs only
    // in case is never found.
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) {
            *value = m_values[i];
            return true;
        }
    }
    return false;
}

QString TRep::UserFieldValue(const QString &fieldName) const
{
    QString value;
    // An unknown field name is returned as its own value.
    return VariableValue(fieldName, &value) ? value : fieldName;
}

void TRep::AddDataSet(const QString &name, TDataSet *set)
{
    m_data.addDataSet(name, set);
}

void TRep::AddDataSets(const QList<TDataSet *> &sets)
{
    // Sets are named by position: {a, b} become "d0" and "d1", the names that band dataSet fields
    // refer to.
    for (int i = 0; i < sets.size(); ++i)
        AddDataSet(QStringLiteral("d%1").arg(i), sets[i]);
}

void TRep::LoadTemplate(int id)
{
    // Untagged until the entry has been read: a failed read must not leave
    // the report saving into the entry loaded before.
    m_report.clear();
    // If the query throws, m_tag stays 0. A missing row still sets m_tag to id and leaves the
    // template empty; StoreTemplate later finds the row gone.
    m_tag = 0;
    SharedRecordSet->Open(QStringLiteral("select * from report where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), id)});
    QByteArray blob;
    if (!SharedRecordSet->DataSet()->IsEmpty())
        blob = SharedRecordSet->FieldByName(QStringLiteral("Fr3File"))->AsBytes();
    SharedRecordSet->Close();
    m_tag = id;
    // An entry without template bytes, such as one made by AddReport, opens as the cleared, empty
    // template.
    if (blob.isEmpty())
        return;
    QString error;
    // When reading fails, m_report stays the cleared template while m_tag already names this
    // entry, which Design relies on.
    if (!m_report.fromJson(blob, &error))
        throw QmError(QStringLiteral("报表模板无法读取: %1").arg(error));
}

void TRep::Preview(int id)
{
    LoadTemplate(id);
    ReportPreview preview(m_report, m_data, QApplication::activeWindow());
    RunModal(preview);
}

void TRep::Design(int id)
{
    // The two failures are told apart by m_tag. If the row could not be read, m_tag is still 0 and
    // the error propagates. If the bytes could not be parsed, m_tag equals id, the message is
    // shown and an empty template is designed.
    try {
        LoadTemplate(id);
    } catch (const QmError &e) {
        // An entry that could not be read is not designed at all: saving
        // would overwrite what nobody saw.
        if (m_tag != id)
            throw;
        // An unreadable template stays designable: it is replaced by
        // whatever the user designs or loads from a file now.
        ShowInfo(e.message());
    }
    // The releaser lives until Design returns or throws, so on-top windows get their flag back
    // either way.
    TopMostReleaser release;
    ReportDesigner designer(m_report, m_data, QApplication::activeWindow());
    // The designer is passed on as the parent for the file dialogs that loading and saving open.
    designer.OnLoad = [this, &designer] {
        return DesignerLoad(&designer);
    };
    designer.OnSave = [this, &designer](bool saveAs) {
        return DesignerSave(saveAs, &designer);
    };
    RunModal(designer);
}

namespace {

int nextReportId()
{
    // The next Id is the highest Id plus one, or 1 in an empty table; Ids 3 and 7 give 8, and gaps
    // are not reused.
    SharedRecordSet->Open(QStringLiteral("select top 1 Id from report order by Id desc"));
    const int id = SharedRecordSet->DataSet()->IsEmpty()
        ? 1
        : SharedRecordSet->DataSet()->Fields(0)->AsInteger() + 1;
    SharedRecordSet->Close();
    return id;
}

void insertReport(int id, int group, const QString &title, const QByteArray &blob)
{
    // The template bytes go in the separate binary parameter list, not with the plain parameters.
    TheDatabase->Execute(
        QStringLiteral(
            "insert into report(Id,GrpId,Title,Fr3File)values(:Id,:GrpId,:Title,:Fr3File)"),
        {MakeParameter(QStringLiteral("Id"), id), MakeParameter(QStringLiteral("GrpId"), group),
            MakeParameter(QStringLiteral("Title"), storedTitle(title))},
        {TxDBParameter{QStringLiteral("Fr3File"), blob}});
}

} // namespace

int TRep::AddReport(const QString &title, int group)
{
    const int id = nextReportId();
    // No Fr3File is written, so the new entry loads as an empty template.
    TheDatabase->Execute(
        QStringLiteral("insert into report(Id,GrpId,Title)values(:Id,:GroupId,:Title)"),
        {MakeParameter(QStringLiteral("Id"), id), MakeParameter(QStringLiteral("GroupId"), group),
            MakeParameter(QStringLiteral("Title"), storedTitle(title))});
    return id;
}

void TRep::DeleteReport(int id)
{
    TheDatabase->Execute(QStringLiteral("delete from report where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), id)});
}

void TRep::RenameReport(int id, const QString &title)
{
    TheDatabase->Execute(QStringLiteral("update report set Title=:Title where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), id),
            MakeParameter(QStringLiteral("Title"), storedTitle(title))});
}

int TRep::CopyReport(int id, const QString &title, int group)
{
    SharedRecordSet->Open(QStringLiteral("select Fr3File from report where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), id)});
    const bool found = !SharedRecordSet->DataSet()->IsEmpty();
    QByteArray blob = found ? SharedRecordSet->DataSet()->Fields(0)->AsBytes() : QByteArray();
    SharedRecordSet->Close();
    // A source entry deleted since the list was filled raises an error before anything is written.
    if (!found)
        throw QmError(QStringLiteral("要复制的报表已不在报表列表中(可能已被删除)."));
    // The copy carries the new title in the preview and the designer too; a
    // template this program cannot read is copied as it is.
    ReportTemplate t;
    QString error;
    // Readable bytes get the new name and are written again; empty or unreadable bytes are copied
    // unchanged.
    if (!blob.isEmpty() && t.fromJson(blob, &error)) {
        t.name = title;
        blob = t.toJson();
    }
    const int copy = nextReportId();
    insertReport(copy, group, title, blob);
    return copy;
}

QString TRep::ShippedTemplatesDir()
{
    return QDir(Schema::ScriptsFolder()).filePath(QStringLiteral("reports"));
}

QVector<Schema::DefaultReport> TRep::ShippedTemplates(int group)
{
    QVector<Schema::DefaultReport> all;
    QString error;
    // The declared Title length is passed to the reader, and the result is then filtered to the
    // one group.
    if (!Schema::ReadDefaultReports(ShippedTemplatesDir(),
            ColumnInfo::Length(QStringLiteral("report"), QStringLiteral("Title")), &all, &error))
        throw QmError(QStringLiteral("无法读取程序自带的报表模板: %1").arg(error));
    QVector<Schema::DefaultReport> ofGroup;
    for (const Schema::DefaultReport &r : all)
        if (r.group == group)
            ofGroup.append(r);
    return ofGroup;
}

int TRep::FindReport(int group, const QString &title)
{
    // Ordering by Id returns the smallest Id when titles repeat in a group; 0 means no match.
    SharedRecordSet->Open(
        QStringLiteral("select Id from report where GrpId=:GroupId and Title=:Title order by Id"),
        {MakeParameter(QStringLiteral("GroupId"), group),
            MakeParameter(QStringLiteral("Title"), storedTitle(title))});
    const int id = SharedRecordSet->DataSet()->IsEmpty()
        ? 0
        : SharedRecordSet->DataSet()->Fields(0)->AsInteger();
    SharedRecordSet->Close();
    return id;
}

TRep::ShippedLoad TRep::LoadShippedTemplates(
    const QVector<Schema::DefaultReport> &templates, bool replace)
{
    ShippedLoad done;
    // Any exception rolls back every insert and update made so far and propagates, and the lists
    // of titles are discarded.
    TheDatabase->BeginTrans();
    try {
        for (const Schema::DefaultReport &t : templates) {
            const int existing = FindReport(t.group, t.title);
            if (existing == 0) {
                insertReport(nextReportId(), t.group, t.title, t.bytes);
                done.added << t.title;
            } else if (replace) {
                // A replacement overwrites only the template bytes; the entry keeps its Id and
                // title.
                TheDatabase->Execute(
                    QStringLiteral("update report set Fr3File=:Fr3File where Id=:Id"),
                    {MakeParameter(QStringLiteral("Id"), existing)},
                    {TxDBParameter{QStringLiteral("Fr3File"), t.bytes}});
                done.replaced << t.title;
            }
        }
        TheDatabase->CommitTrans();
    } catch (...) {
        TheDatabase->RollbackTrans();
        throw;
    }
    return done;
}

bool TRep::StoreTemplate()
{
    QString error;
    // Checking first keeps bytes that fromJson would refuse out of the database.
    if (!m_report.canStore(&error)) {
        ShowInfo(error);
        return false;
    }
    const QByteArray blob = m_report.toJson();
    // An update of a deleted entry would change no row and report no error, so the entry's
    // existence is checked first.
    SharedRecordSet->Open(QStringLiteral("select 1 from report where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), m_tag)});
    const bool exists = !SharedRecordSet->DataSet()->IsEmpty();
    SharedRecordSet->Close();
    if (!exists) {
        ShowInfo(QStringLiteral("这个报表已不在报表列表中(可能已被删除), 模板没有保存.\r\n"
                                "您可以用\"另存为\"把它保存为模板文件."));
        return false;
    }
    TheDatabase->Execute(QStringLiteral("update report set Fr3File=:Fr3File where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), m_tag)},
        {TxDBParameter{QStringLiteral("Fr3File"), blob}});
    return true;
}

QString TRep::TemplateFileFilter()
{
    return QStringLiteral("报表模板 (*.qmr);;所有文件 (*)");
}

bool TRep::DesignerLoad(QWidget *parent)
{
    const QString path = askOpenFile(parent, TemplateFileFilter());
    if (path.isEmpty())
        return false;
    QString error;
    if (!m_report.loadFromFile(path, &error)) {
        ShowInfo(error);
        return false;
    }
    return true;
}

bool TRep::DesignerSave(bool saveAs, QWidget *parent)
{
    if (!saveAs) {
        try {
            // A database error is shown, and the save counts as failed.
            return StoreTemplate();
        } catch (const QmError &e) {
            ShowInfo(e.message());
            return false;
        }
    }
    // The chosen path gets the "qmr" extension by default.
    const QString path
        = GridExport::AskSaveFileName(parent, TemplateFileFilter(), QStringLiteral("qmr"));
    if (path.isEmpty())
        return false;
    QString error;
    if (!m_report.saveToFile(path, &error)) {
        ShowInfo(error);
        return false;
    }
    return true;
}
