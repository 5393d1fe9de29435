#pragma once

#include "EntitySet.h"
#include "Error.h"
#include "RecordSet.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// An employee's own lists of what came before: family and social relations,
// work history and education. The three are one kind of list described three
// times: each a table with its own id, linked to the employee by EmpId, with
// text, date and memo columns, a grid and an editor. What differs is data in
// one THistorySpec per kind; the set, the editor and the profile page are
// written once over it.

struct TRelationshipData
{
    int Id = 0;
    int EmpId = 0;
    QString Name;
    QString Relation;
    QVariant Birthday;
    QString CompanyDuty;
    QString Note;
};

struct TWorkstoryData
{
    int Id = 0;
    int EmpId = 0;
    QVariant BeginDate;
    QVariant EndDate;
    QString Company;
    QString Duty;
    QString Attester;
    QString Note;
};

struct TEducationData
{
    int Id = 0;
    int EmpId = 0;
    QVariant BeginDate;
    QVariant EndDate;
    QString School;
    QString Major;
    QString Attester;
    QString Note;
};

// What the windows of a kind read without knowing its record.
struct THistoryInfo
{
    // The editor is named Name + "EditorFrm", the profile page "pnl" + Name + "1".
    QString Name;
    // The editor's caption, also the tab's.
    QString Caption;
    // The key of the page grid's stored layout.
    int LayoutKey = 0;
    // The work-history editor may be resized; the others keep their size.
    bool Sizeable = false;
    // The question when an editor with changes is closed other than by "取消".
    QString CloseQuestion;
    // Shown when a save or delete changed no row.
    QString SaveFailed;
    QString DeleteFailed;
    // Shown when the end of a period lies before its start.
    QString EndBeforeBegin;
};

// One column after Id and EmpId: a text of Size characters (a memo when
// Size is -1) or a date, with its grid label and its editor box.
template <typename R> struct THistoryColumn
{
    QString Name;
    QString Label;
    QString Control;
    QString Caption;
    QString R::*Text = nullptr;
    QVariant R::*Date = nullptr;
    int Size = -1;

    bool IsDate() const { return Date != nullptr; }
    bool IsMemo() const { return !Date && Size < 0; }
};

template <typename R> struct THistorySpec : THistoryInfo
{
    QVector<THistoryColumn<R>> Columns;
    // The period's ends, for the kinds that have one.
    QVariant R::*Begin = nullptr;
    QVariant R::*End = nullptr;
    TTableWrites Writes;
    TRecordLayout<R> Layout;

    // Fills Writes and Layout from the columns; called once the columns are set.
    void Finish()
    {
        Writes.key = QStringLiteral("Id");
        Writes.columns = {QStringLiteral("EmpId")};
        Writes.failMessage = SaveFailed;
        Layout.integer(QStringLiteral("Id"), &R::Id).integer(QStringLiteral("EmpId"), &R::EmpId);
        for (const THistoryColumn<R> &c : Columns) {
            Writes.columns << c.Name;
            if (c.IsDate())
                Layout.date(c.Name, c.Date);
            else
                Layout.text(c.Name, c.Text);
        }
    }

    QString LoadSql() const
    {
        return QStringLiteral("select * from %1 where EmpId=:EmpId order by Id").arg(Writes.table);
    }

    // Why the record cannot be stored; empty when it can.
    QString Check(const R &record) const
    {
        if (record.EmpId <= 0)
            return QStringLiteral("没有指定所属的职员.");
        if (Begin && End) {
            const QDateTime begin = (record.*Begin).toDateTime();
            const QDateTime end = (record.*End).toDateTime();
            if (begin.isValid() && end.isValid() && end.date() < begin.date())
                return EndBeforeBegin;
        }
        return QString();
    }

    // Inserts (Id 0, which then receives the new id) or updates the record.
    // True when exactly one row changed; a record Check refuses raises.
    bool StoreRecord(R &record) const
    {
        const QString why = Check(record);
        if (!why.isEmpty())
            throw QmError(why);
        int id = record.Id;
        if (!Conventions::TryStoreRow(Writes, id, Layout.parameters(record, Writes.columns)))
            return false;
        record.Id = id;
        return true;
    }

    // True when exactly one row went.
    bool DeleteRecordById(int id) const { return Conventions::DeleteRowById(Writes, id); }
};

const THistorySpec<TRelationshipData> &RelationshipHistory();
const THistorySpec<TWorkstoryData> &WorkstoryHistory();
const THistorySpec<TEducationData> &EducationHistory();

// Stores a record for an editor (the profile page binds PostRecord of its
// set); true when it was stored.
template <typename R> using THistorySave = std::function<bool(R &record)>;

// The rows of one kind for one employee, changed in memory after every store
// and delete so the grid follows without a new select.
template <typename R> class THistorySet : public TQuerySet
{
public:
    explicit THistorySet(const THistorySpec<R> &spec)
        : m_spec(spec)
    {
        AddField(FieldKind::Integer, QStringLiteral("Id"), -1, false);
        AddField(FieldKind::Integer, QStringLiteral("EmpId"), -1, false);
        for (const THistoryColumn<R> &c : spec.Columns) {
            const FieldKind kind = c.IsDate() ? FieldKind::DateTime
                : c.IsMemo()                  ? FieldKind::Memo
                                              : FieldKind::WideString;
            AddField(kind, c.Name, c.Size, true, c.Label);
        }
    }

    const THistorySpec<R> &Spec() const { return m_spec; }

    int Load(int empId)
    {
        return Open(m_spec.LoadSql(), {MakeParameter(QStringLiteral("EmpId"), empId)});
    }

    R ReadRecord() const
    {
        R record;
        m_spec.Layout.read(*Query(), record);
        return record;
    }
    // Into the row being edited or appended.
    void WriteRecord(const R &record) { m_spec.Layout.write(record, *Query()); }

    // Stores the record, then shows it in its row (a new one for a new
    // record); after a failure the rows stay as they were.
    bool PostRecord(R &record)
    {
        if (!m_spec.StoreRecord(record))
            return false;
        Conventions::MirrorSave(*Query(), QStringLiteral("Id"), record.Id,
            [this, &record](TDataSet &) { WriteRecord(record); });
        return true;
    }

    // Deletes the current row's record; its row goes only when the table
    // reported exactly one row.
    bool DeleteCurrent()
    {
        TDataSet &rows = *Query();
        if (!rows.Active() || rows.IsEmpty())
            return false;
        if (!m_spec.DeleteRecordById(rows.FieldByName(QStringLiteral("Id"))->AsInteger()))
            return false;
        rows.Delete();
        return true;
    }

private:
    const THistorySpec<R> &m_spec;
};

// The set of one kind with its class operations.
template <typename R, const THistorySpec<R> &(*Spec)()> class THistorySetOf : public THistorySet<R>
{
public:
    THistorySetOf()
        : THistorySet<R>(Spec())
    { }

    static bool StoreRecord(R &record) { return Spec().StoreRecord(record); }
    static bool DeleteRecordById(int id) { return Spec().DeleteRecordById(id); }
};

class TRelationshipSet : public THistorySetOf<TRelationshipData, RelationshipHistory>
{ };
class TWorkstorySet : public THistorySetOf<TWorkstoryData, WorkstoryHistory>
{ };
class TEducationSet : public THistorySetOf<TEducationData, EducationHistory>
{ };
