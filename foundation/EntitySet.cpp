/*
 * Implements the shared entity-set conventions on top of TDatabase: the text of a table's write
 * statements, max-plus-one ids, transaction wrappers, keyed row fetches and mirroring a save into
 * cached rows. Each helper takes an optional database and falls back to TheDatabase through dbOr,
 * raising QmError when neither exists. Saves and deletes open their own transaction (a savepoint
 * when one is already open) and commit only when the statement changed exactly one row. They roll
 * back on any other count, and on an exception they roll back and rethrow.
 */
#include "EntitySet.h"

#include "Error.h"

#include <algorithm>

namespace {

// Pictures go as streams, untouched; an empty one as NULL.
void moveBytesToBlobs(TDBParameters &params, TxDBParameters &blobs)
{
    // Each non-empty QByteArray parameter is copied into blobs under its name, and its name here
    // is cleared to mark it for the single erase pass below.
    for (TDBParameter &p : params) {
        if (p.Value.typeId() != QMetaType::QByteArray)
            continue;
        const QByteArray bytes = p.Value.toByteArray();
        // An empty picture stays an ordinary parameter, bound as NULL.
        if (bytes.isEmpty()) {
            p.Value = QVariant();
            continue;
        }
        blobs.append(TxDBParameter{p.Name, bytes});
        p.Name.clear();
    }
    // Drops every entry with an empty name, which includes any parameter passed in without a name.
    params.erase(std::remove_if(params.begin(), params.end(),
                     [](const TDBParameter &p) { return p.Name.isEmpty(); }),
        params.end());
}

TDatabase &dbOr(TDatabase *db)
{
    TDatabase *d = db ? db : TheDatabase;
    if (!d)
        throw QmError(QStringLiteral("没有数据库连接"));
    return *d;
}

} // namespace

QString TTableWrites::insertSql() const
{
    QStringList names = columns;
    // The key goes last; for example, columns {Name, Age} with key Id give "insert into T(Name,
    // Age, Id)values(:Name, :Age, :Id)".
    names << key;
    QStringList values;
    for (const QString &c : names)
        values << QLatin1Char(':') + c;
    return QStringLiteral("insert into %1(%2)values(%3)")
        .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString TTableWrites::updateSql() const
{
    QStringList sets;
    // The owner column is left out of the set list (letter case ignored) and is matched in the
    // where clause instead.
    for (const QString &c : columns)
        if (c.compare(owner, Qt::CaseInsensitive) != 0)
            sets << QStringLiteral("%1=:%1").arg(c);
    QString sql = QStringLiteral("update %1 set %2 where %3=:%3")
                      .arg(table, sets.join(QStringLiteral(", ")), key);
    if (!owner.isEmpty())
        sql += QStringLiteral(" and %1=:%1").arg(owner);
    return sql;
}

QString TTableWrites::deleteSql() const
{
    return QStringLiteral("delete from %1 where %2=:%2").arg(table, key);
}

QString TTableWrites::maxIdSql() const
{
    return QStringLiteral("select max(%1) from %2").arg(key, table);
}

namespace Conventions {

int NextId(const QString &table, const QString &keyColumn, TDatabase *db)
{
    TDataSet set;
    dbOr(db).Fill(set, QStringLiteral("select max(%1) from %2").arg(keyColumn, table));
    // For example, a maximum of 41 gives 42, and a set without a row gives 1.
    return (set.IsEmpty() ? 0 : set.Fields(0)->AsInteger()) + 1;
}

void InTransaction(const std::function<void()> &work, TDatabase *db)
{
    TDatabase &d = dbOr(db);
    d.BeginTrans();
    try {
        work();
        d.CommitTrans();
    } catch (...) {
        // A failing rollback is swallowed so that the bare rethrow passes on the work's own
        // exception.
        try {
            d.RollbackTrans();
        } catch (...) {
            // The original error says more than a failed rollback would.
        }
        throw;
    }
}

void ExecExpectOne(const QString &sql, const TDBParameters &params, const QString &failMessage,
    const TxDBParameters &blobs, TDatabase *db)
{
    TDatabase &d = dbOr(db);
    InTransaction(
        [&] {
            // A count other than one throws inside the transaction, so InTransaction rolls it back
            // and rethrows failMessage.
            if (d.ExecSQL(sql, params, blobs) != 1)
                throw QmError(failMessage);
        },
        &d);
}

bool TryStoreRow(
    const TTableWrites &writes, int &id, TDBParameters params, TxDBParameters blobs, TDatabase *db)
{
    TDatabase &d = dbOr(db);
    moveBytesToBlobs(params, blobs);
    const bool inserting = id == 0;
    int newId = id;
    bool stored = false;
    d.BeginTrans();
    try {
        // The id is taken after BeginTrans, so reading the maximum and inserting happen in the
        // same transaction.
        if (inserting)
            newId = NextId(writes.table, writes.key, &d);
        // Any key parameter the caller passed (letter case ignored) is replaced by newId, so an
        // update always targets id and an insert uses the new id.
        params.erase(std::remove_if(params.begin(), params.end(),
                         [&](const TDBParameter &p) {
                             return p.Name.compare(writes.key, Qt::CaseInsensitive) == 0;
                         }),
            params.end());
        params.append(MakeParameter(writes.key, newId));
        stored = d.ExecSQL(inserting ? writes.insertSql() : writes.updateSql(), params, blobs) == 1;
        if (stored)
            d.CommitTrans();
        else
            d.RollbackTrans();
    } catch (...) {
        try {
            d.RollbackTrans();
        } catch (...) {
            // The statement's own error says more.
        }
        throw;
    }
    // The id is written back only on success, so after a failed insert the caller's id is still 0.
    if (stored)
        id = newId;
    return stored;
}

int StoreRow(const TTableWrites &writes, int id, TDBParameters params, const TxDBParameters &blobs,
    TDatabase *db)
{
    if (!TryStoreRow(writes, id, std::move(params), blobs, db))
        throw QmError(writes.failMessage);
    return id;
}

bool DeleteRowById(const TTableWrites &writes, int id, TDatabase *db)
{
    TDatabase &d = dbOr(db);
    bool deleted = false;
    d.BeginTrans();
    try {
        // Only a count of exactly one commits; zero or several rows are rolled back and reported
        // as false.
        deleted = d.ExecSQL(writes.deleteSql(), {MakeParameter(writes.key, id)}) == 1;
        if (deleted)
            d.CommitTrans();
        else
            d.RollbackTrans();
    } catch (...) {
        d.RollbackTrans();
        throw;
    }
    return deleted;
}

bool FetchRow(TRecordSet &set, const QString &selectTemplate, const QString &keyExpression, int id,
    int direction)
{
    QString condition;
    // Direction 0 matches the key exactly; 1 sorts ascending so the first row is the next higher
    // key; any other value sorts descending for the next lower key.
    if (direction == 0)
        condition = QStringLiteral("%1=:Id").arg(keyExpression);
    else if (direction == 1)
        condition = QStringLiteral("%1>:Id order by %1").arg(keyExpression);
    else
        condition = QStringLiteral("%1<:Id order by %1 desc").arg(keyExpression);
    QString sql = selectTemplate;
    // Every "%s" in the template is replaced by the condition.
    sql.replace(QLatin1String("%s"), condition);
    set.Open(sql, {MakeParameter(QStringLiteral("Id"), id)});
    if (set.DataSet()->IsEmpty())
        return false;
    // The field name is the last dot-separated part, so "e.Id" is looked up as "Id"; without that
    // field the first column is used.
    const QString keyName = keyExpression.section(QLatin1Char('.'), -1);
    const TField *key = set.FindField(keyName);
    return (key ? key->AsInteger() : set.DataSet()->Fields(0)->AsInteger()) > 0;
}

QStringList DistinctValues(const QString &sql, TDatabase *db)
{
    TDataSet set;
    dbOr(db).Fill(set, sql);
    QStringList values;
    for (int row = 0; row < set.RecordCount(); ++row)
        values << set.DisplayTextAt(row, 0);
    return values;
}

void MirrorSave(
    TDataSet &set, const QString &keyField, int id, const std::function<void(TDataSet &)> &fill)
{
    // An inactive set holds no cached rows, so there is nothing to mirror.
    if (!set.Active())
        return;
    if (set.Locate(keyField, id))
        set.Edit();
    else
        set.Append();
    fill(set);
    // The key is written after fill, so the row always carries id whatever fill wrote;
    // UpdateRecord then precedes Post.
    set.FieldByName(keyField)->SetValue(id);
    set.UpdateRecord();
    set.Post();
}

} // namespace Conventions
