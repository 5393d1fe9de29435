#pragma once

#include "Caption.h"
#include "ColumnInfo.h"
#include "EntitySet.h"
#include "Error.h"
#include "RecordSet.h"
#include "WhereBuilder.h"
#include "qmRep.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>

// What every HR event module (post moves, vacations, contracts, ...) is made
// of, written once: the criteria record, the module's description, the
// class operations and the entity set with its list operations. A module
// supplies data (a TModuleSpec) and its row record R. The spec names R's int
// members that hold the record id (Id unless the module says otherwise:
// ContractId; 0 for a record not stored yet) and the employee (EmpId, or
// none for a catalogue such as training courses); records of an employee are
// never stored without one.

// How PostRecord keeps a list in step with a save.
enum class TPostStyle {
    // Store the record; then update its row in the list, or append one.
    StoreFirst,
    // Put the record into its row (appending one when the record is new or
    // its row has gone), store the row's values, then post or cancel the row.
    RowFirst,
};

// How a criterion adds its clause when it is set.
enum class TClause {
    IntegerEquals, // " and column=N", set when above 0
    IntegerIs, // " and column=N", set whenever not null: 0 is a real value
    Contains, // " and column like '%text%'"
    TextEquals, // " and column='text'"
    DateFrom, // " and column>=day"
    DateTo, // " and column<day+1": the whole day
    NumberFrom, // " and column>=n", n bound as typed; 0 is a real bound
    NumberTo, // " and column<=n"
    State, // a validity state of the column's expiry date (TExpiry), by word
};

// A word of a state criterion and the state it selects.
struct TStateWord
{
    QString Word;
    TExpiry State;
};

// One criterion of a module beyond the four every module has.
struct TCriterion
{
    QString Field;
    TClause Clause;
    // The column it tests, as the list query names it ("p.Duty1").
    QString Column;
    // For TClause::State: its words (any other text, "不限" included, adds
    // nothing) and the settings key of the reminder days of TExpiry::Soon.
    QVector<TStateWord> States = {};
    int DaysKey = -1;
};

// A control of a list window's find panel, bound to a criteria field.
enum class TFindControl {
    Edit,
    PickList, // an editable drop-down of pick list PickList
    PickLabel, // the same for the pick list called PickLabel
    Distinct, // an editable drop-down of the values Sql selects (one column)
    Fixed, // a drop-down of Items only
    Date,
    Number,
};
struct TFindItem
{
    QString Field;
    QString Caption;
    TFindControl Control = TFindControl::Edit;
    int PickList = -1;
    QString PickLabel = {};
    QString Sql = {};
    QStringList Items = {};
};

// Where the four criteria every module has look, in the list query: the
// record id's column and the employee's ("c.ContractId", "c.EmpId"; no
// employee column for a catalogue, which then has no employee criteria).
// By default an id counts when above 0; with IdsWhenNotNull whenever set,
// so that 0 selects nothing.
struct TWhereColumns
{
    QString Id;
    QString EmpId;
    bool IdsWhenNotNull = false;
};

// The criteria record of a module: one in-memory row with Id, EmpId,
// EmpCode and EmpName first, then the module's own criteria. A text is
// blank when it holds nothing but spaces, a date or a number when it is
// null and an integer when it is 0 or less (unless its clause says 0
// counts); blank criteria add nothing, so a blank record selects every row.
class TModuleWhere : public TCustomWhere
{
public:
    TModuleWhere(const TWhereColumns &columns, const QVector<TCriterion> &own);

    TField *IdFld;
    TField *EmpIdFld;
    TField *EmpCodeFld;
    TField *EmpNameFld;

    TField *Criterion(const QString &name) const { return m_data->FieldByName(name); }
    // Takes what the bound controls hold, then the condition: empty or
    // " and ...", typed values bound as parameters.
    TWhereBuilder Condition();

private:
    struct Item
    {
        TField *Field;
        TClause Clause;
        QString Column;
    };
    QVector<Item> m_items;
    QHash<TField *, TCriterion> m_states;
};

// What the shared windows read about a module: captions, rights, layout
// keys, report groups and messages.
struct TModuleInfo
{
    // The windows' object names are built from it: "Postmove" gives
    // PostmoveListFrm, PostmoveEditFrm and EmpPostmoveFra.
    QString Name;
    QString ListCaption;
    QString EditCaption;
    int ListTag = 0;
    int FrameTag = 0;
    int ListReportGroup = 0;
    // 0: the module prints no single record.
    int RecordReportGroup = 0;
    // Rights (-1: none) for new records, saves, and deletes in the list and
    // the edit window, and for deletes in the profile frame.
    int NewRight = -1;
    int SaveRight = -1;
    int DeleteRight = -1;
    int FrameDeleteRight = -1;
    // The edit window's delete question, its delete failure, its save
    // failure (an error box) and the question asked when it closes, or Esc
    // is pressed, with unsaved edits; texts exactly as shown.
    QString DeleteQuestion;
    QString DeleteFailed;
    QString SaveFailed;
    QString CloseQuestion = QStringLiteral("\r信息已修改, 是否保存?\t\t");
    // After a delete the edit window shows the next (else the previous)
    // record; without it, it closes.
    bool NeighbourAfterDelete = true;
    // Whether the edit window falls back to the class operations for a
    // hook that is not bound.
    bool ClassFallbacks = true;
    // The list's fields a batch update may change, each stored through the
    // module's own save; none when empty. A column that only makes sense
    // with another (a department's name with its code) is left out.
    QStringList BatchFields;
    // The find panel of the list window, built when a window is created (so
    // that it shows the custom labels of that moment).
    std::function<QVector<TFindItem>()> FindPanel;
    // The list's delete question naming the employee of the row ("%1"), from
    // the row's field EmpNameField; empty: the common question.
    QString ListDeleteQuestion;
    QString EmpNameField = QStringLiteral("EmpName");
    // The list's grid menu as on the profile pages: 添加, 修改 at the top,
    // 删除... at the bottom.
    bool FrameStyleMenu = false;
    // Entries the list's "设置" drop-down ends with, after a separator
    // ("选项" of the modules with an option page); each gets the list window.
    struct TEntry
    {
        QString Name;
        QString Caption;
        std::function<void(QWidget *list)> Run;
    };
    QVector<TEntry> SetupEntries;
};

// Announces that records of a module were stored or deleted (by its name),
// so that what counts them (the main window's reminders) counts again.
class TModuleNotifier : public QObject
{
    Q_OBJECT
public:
    static TModuleNotifier &instance();

signals:
    void changed(const QString &module);
};

// The caption of a duty column: "调前" or "调后" and the custom duty label.
QString DutyCaption(const QString &prefix);

// A module's right (-1: none): tells the user and ends the action when the
// operator lacks it.
void CheckModuleRight(int right);

// R's members Id and EmpId, where it has them: the defaults of a spec's
// key and employee members.
template <typename R, typename = void> struct TIdMember
{
    static constexpr int R::*value = nullptr;
};
template <typename R> struct TIdMember<R, std::void_t<decltype(&R::Id)>>
{
    static constexpr int R::*value = &R::Id;
};
template <typename R, typename = void> struct TEmpIdMember
{
    static constexpr int R::*value = nullptr;
};
template <typename R> struct TEmpIdMember<R, std::void_t<decltype(&R::EmpId)>>
{
    static constexpr int R::*value = &R::EmpId;
};

struct REmployee;

namespace ModuleRows {

// Refuses a record without an employee.
void RequireEmployee(int empId);
// The condition that keeps a query of employee records to the employees of
// the departments the logged-in operator may see, as the employee list is
// kept: " and (...)" on the joining row's DutyDeptId, or empty for an
// operator who sees every department.
QString DeptScope();
// The employee's present post as empjoin holds it now: one row (or none)
// with DutyDeptId, DutyDeptName, DutyName and DutyDate.
void ReadPresentPost(int empId, TDataSet &post);
// Gives employee the present department (code and name) and duty it has in
// the database now.
void TakePresentPost(REmployee &employee);
// Copies every value of from's current row into the row being edited in
// to, where to has a field of the same name.
void CopyMatching(const TDataSet &from, TDataSet &to);
// The number of rows select gives.
int CountOf(const QString &select, const TDBParameters &params);
// Whether the day of expiry lies before the day of start; false when either
// date is missing.
bool ExpiresBefore(const QVariant &expiry, const QVariant &start);
// Gives the fields of to the display labels of from's fields of the same name.
void CopyDisplayLabels(const TDataSet &from, TDataSet &to);
// A score as it is stored: to two decimals (86.456 is 86.46); no score
// stays none.
QVariant RoundScore(const QVariant &score);

} // namespace ModuleRows

// A method that takes a module record and returns whether it succeeded; it
// may update the record (a new id, a neighbour).
template <typename R> using TDataEvent = std::function<bool(R &AP)>;

// The four operations an edit window calls; an empty one is not bound.
template <typename R> struct TRecordHooks
{
    TDataEvent<R> OnPost;
    TDataEvent<R> OnPrev;
    TDataEvent<R> OnNext;
    TDataEvent<R> OnDrop;
};

// One module described as data: table, SQL, fields, criteria, the row
// record's mapping and the texts of TModuleInfo. The class operations
// (those that need no list) are its members.
template <typename R> struct TModuleSpec : TModuleInfo
{
    // The table's key and, for records of an employee, its owner column
    // (Writes.owner, "EmpId").
    TTableWrites Writes;
    TRecordLayout<R> Layout;
    // R's members holding the record id and the employee id (none for a
    // catalogue).
    int R::*KeyMember = TIdMember<R>::value;
    int R::*EmpMember = TEmpIdMember<R>::value;
    // The list query with "%s" where the condition goes. A query without a
    // fixed WHERE part (a catalogue's) sets ConditionStartsWhere: the
    // condition's leading " and " becomes " where ".
    QString ListSql;
    bool ConditionStartsWhere = false;
    // The single-record query ("select top 1 ... and %s"), and the key as
    // it names it ("p.Id").
    QString FetchSql;
    QString KeyExpression;
    TPostStyle Style = TPostStyle::StoreFirst;
    // Declares the set's fields (reading the custom labels of the moment).
    std::function<void(TQuerySet &set)> DeclareFields;
    std::function<std::unique_ptr<TModuleWhere>()> MakeWhere;
    // Brings a record to what is stored (a score to two decimals) before
    // every save, whichever window, hook or batch update makes it.
    std::function<void(R &record)> Prepare;
    // Replace the generic store and delete where a module does more.
    std::function<bool(R &record)> Store;
    std::function<bool(int id)> DeleteById;
    // Reads into a record read from a list what the list leaves out (a
    // certificate's picture), before a window shows it.
    std::function<void(R &record)> LoadDetails;

    QString KeyField() const { return Writes.key; }
    bool HasEmployee() const { return EmpMember != nullptr; }
    int &Key(R &record) const { return record.*KeyMember; }
    int Key(const R &record) const { return record.*KeyMember; }
    int EmpIdOf(const R &record) const { return EmpMember ? record.*EmpMember : 0; }

    // Inserts (id 0) or updates the record; a new record's id is written
    // back. True when exactly one row changed; an update finds its row only
    // while it still belongs to the record's employee. A record of an
    // employee without one is refused with a QmError.
    bool StoreRecord(R &record) const
    {
        if (Prepare)
            Prepare(record);
        bool stored = false;
        if (Store) {
            stored = Store(record);
        } else {
            if (HasEmployee())
                ModuleRows::RequireEmployee(EmpIdOf(record));
            int id = Key(record);
            stored
                = Conventions::TryStoreRow(Writes, id, Layout.parameters(record, Writes.columns));
            if (stored)
                Key(record) = id;
        }
        if (stored)
            emit TModuleNotifier::instance().changed(Name);
        return stored;
    }

    // The record with that id (direction 0), the next higher (1) or the next
    // lower (-1) one; true when one came.
    bool FetchRecord(int id, int direction, R &record) const
    {
        TRecordSet set;
        if (!FetchInto(set, id, direction))
            return false;
        Layout.read(*set.DataSet(), record);
        return true;
    }
    bool FetchInto(TRecordSet &set, int id, int direction) const
    {
        if (FetchSql.isEmpty())
            return false;
        QString sql = FetchSql;
        const QString scope = Scope();
        // The key's condition ends with its ordering, so the scope goes first.
        if (!scope.isEmpty())
            sql.replace(QLatin1String("%s"),
                scope.mid(QStringLiteral(" and ").size()) + QStringLiteral(" and %s"));
        return Conventions::FetchRow(set, sql, KeyExpression, id, direction);
    }

    // The list query for condition (empty or " and ..."). Records of
    // employees are listed only for the departments the operator may see,
    // on every path: lists, find panels, prints, counts and single records.
    QString ListStatement(const QString &condition) const
    {
        QString where = Scope() + condition;
        if (ConditionStartsWhere && !where.isEmpty())
            where.replace(0, QStringLiteral(" and ").size(), QStringLiteral(" where "));
        QString sql = ListSql;
        sql.replace(QLatin1String("%s"), where);
        return sql;
    }

    // How many rows the list would show for where, without reading them.
    int CountRows(TModuleWhere &where) const
    {
        const TWhereBuilder condition = where.Condition();
        return ModuleRows::CountOf(ListStatement(condition.text()), condition.params());
    }

    // The department scope of the module's queries: records of an employee
    // are read through the employee's joining row ("ej"), as the employee
    // criteria are.
    QString Scope() const { return HasEmployee() ? ModuleRows::DeptScope() : QString(); }

    // True when exactly one row went.
    bool DeleteRecordById(int id) const
    {
        const bool deleted = DeleteById ? DeleteById(id) : Conventions::DeleteRowById(Writes, id);
        if (deleted)
            emit TModuleNotifier::instance().changed(Name);
        return deleted;
    }

    // Prints the record through the report host with its single-record group.
    void PrintRecord(int id) const;
};

// The characters a box editing member of spec's records may hold: the
// length of the member's column in the module's table (0: no limit).
template <typename R, typename M> int ColumnLimitOf(const TModuleSpec<R> &spec, M R::*member)
{
    const QString column = spec.Layout.columnOf(member);
    return column.isEmpty() ? 0 : ColumnInfo::Length(spec.Writes.table, column);
}

// The entity set of a module: the list query's rows, changed in memory by
// the edit windows it serves and written only through the module's
// statements.
template <typename R> class TModuleSet : public TQuerySet
{
public:
    explicit TModuleSet(const TModuleSpec<R> &spec)
        : m_spec(spec)
    {
        spec.DeclareFields(*this);
    }

    const TModuleSpec<R> &Spec() const { return m_spec; }

    // Gives the fields the captions the module declares now, after the
    // custom field labels changed.
    void RefreshLabels()
    {
        TQuerySet declared;
        m_spec.DeclareFields(declared);
        ModuleRows::CopyDisplayLabels(*declared.Query(), *Query());
    }

    // Lists the rows matching where; the number of rows. A failing query is
    // shown and ends the caller's action, leaving the set closed.
    int Load(TModuleWhere &where)
    {
        const TWhereBuilder condition = where.Condition();
        return Open(m_spec.ListStatement(condition.text()), condition.params());
    }

    void ReadRecord(R &record) const { m_spec.Layout.read(*Query(), record); }
    // The row must be being edited or appended.
    void WriteRecord(const R &record) { m_spec.Layout.write(record, *Query()); }

    // OnPost of windows opened from this set's list or frame.
    bool PostRecord(R &record)
    {
        return m_spec.Style == TPostStyle::StoreFirst ? postStoreFirst(record)
                                                      : postRowFirst(record);
    }

    // OnPrev and OnNext: one row back or forward from the record's own row
    // (staying put at either end); false for a closed or empty set.
    bool PriorRecord(R &record) { return step(record, -1); }
    bool NextRecord(R &record) { return step(record, 1); }

    // OnDrop: deletes the record and its row. A record whose row has gone
    // (the list was queried again meanwhile) is still deleted, as a save
    // would still store it.
    bool DropRecord(R &record)
    {
        const int id = m_spec.Key(record);
        if (Active() && Query()->Locate(m_spec.KeyField(), id))
            return DeleteCurrent();
        return id > 0 && m_spec.DeleteRecordById(id);
    }

    // Deletes the current row's record; its row goes only when the table
    // reported exactly one row.
    bool DeleteCurrent()
    {
        TDataSet &rows = *Query();
        if (!rows.Active() || rows.IsEmpty())
            return false;
        const int id = rows.FieldByName(m_spec.KeyField())->AsInteger();
        if (!m_spec.DeleteRecordById(id))
            return false;
        m_droppedId = id;
        m_droppedRow = rows.CurrentRow();
        rows.Delete();
        return true;
    }

    // The four operations bound to this set.
    TRecordHooks<R> Hooks()
    {
        TRecordHooks<R> hooks;
        hooks.OnPost = [this](R &r) {
            return PostRecord(r);
        };
        hooks.OnPrev = [this](R &r) {
            return PriorRecord(r);
        };
        hooks.OnNext = [this](R &r) {
            return NextRecord(r);
        };
        hooks.OnDrop = [this](R &r) {
            return DropRecord(r);
        };
        return hooks;
    }

private:
    bool postStoreFirst(R &record)
    {
        if (!m_spec.StoreRecord(record))
            return false;
        TDataSet &rows = *Query();
        if (!rows.Active())
            return true;
        const int id = m_spec.Key(record);
        if (rows.Locate(m_spec.KeyField(), id))
            rows.Edit();
        else
            rows.Append();
        WriteRecord(record);
        refreshFromTable(id);
        rows.Post();
        return true;
    }

    bool postRowFirst(R &record)
    {
        TDataSet &rows = *Query();
        if (!rows.Active())
            return m_spec.StoreRecord(record);
        // A stored record whose row has gone (the list was queried again)
        // is still saved: it gets a row again rather than losing the edits.
        const int id = m_spec.Key(record);
        if (id > 0 && rows.Locate(m_spec.KeyField(), id))
            rows.Edit();
        else
            rows.Append();
        try {
            WriteRecord(record);
            R fromRow = record;
            ReadRecord(fromRow);
            if (!m_spec.StoreRecord(fromRow)) {
                rows.Cancel();
                return false;
            }
            rows.FieldByName(m_spec.KeyField())->SetValue(m_spec.Key(fromRow));
            refreshFromTable(m_spec.Key(fromRow));
            rows.Post();
        } catch (...) {
            rows.Cancel();
            throw;
        }
        ReadRecord(record);
        return true;
    }

    // The computed and joined columns (days, department, code) as the table
    // now gives them; the written values stay where the row cannot be read.
    void refreshFromTable(int id)
    {
        TRecordSet fresh;
        if (m_spec.FetchInto(fresh, id, 0))
            ModuleRows::CopyMatching(*fresh.DataSet(), *Query());
    }

    bool step(R &record, int direction)
    {
        TDataSet &rows = *Query();
        if (!rows.Active() || rows.IsEmpty())
            return false;
        const int id = m_spec.Key(record);
        if (rows.Locate(m_spec.KeyField(), id)) {
            direction > 0 ? rows.Next() : rows.Prior();
        } else if (id == m_droppedId && m_droppedRow >= 0) {
            // The record was just deleted here: its neighbours are the row
            // that took its place and the one before.
            const int row = direction > 0 ? m_droppedRow : m_droppedRow - 1;
            rows.SetCurrentRow(std::clamp(row, 0, rows.RecordCount() - 1));
        } else {
            direction > 0 ? rows.Next() : rows.Prior();
        }
        ReadRecord(record);
        return true;
    }

    const TModuleSpec<R> &m_spec;
    int m_droppedId = 0;
    int m_droppedRow = -1;
};

template <typename R> void TModuleSpec<R>::PrintRecord(int id) const
{
    if (RecordReportGroup <= 0 || id <= 0)
        return;
    TModuleSet<R> set(*this);
    std::unique_ptr<TModuleWhere> where = MakeWhere();
    where->IdFld->SetValue(id);
    set.Load(*where);
    PrintReports({set.Query()}, RecordReportGroup);
}

// The entity set of one particular module, with the module's class
// operations as static members: class TPostmoveSet : public
// TModuleSetOf<RPostmove, PostmoveModule> {}.
template <typename R, const TModuleSpec<R> &(*Module)()> class TModuleSetOf : public TModuleSet<R>
{
public:
    TModuleSetOf()
        : TModuleSet<R>(Module())
    { }

    static bool StoreRecord(R &record) { return Module().StoreRecord(record); }
    static bool FetchRecord(int id, int direction, R &record)
    {
        return Module().FetchRecord(id, direction, record);
    }
    static void PrintRecord(int id) { Module().PrintRecord(id); }
    static bool DeleteRecordById(int id) { return Module().DeleteRecordById(id); }
};
