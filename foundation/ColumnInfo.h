#pragma once

#include "Database.h"

#include <QHash>
#include <QString>

// How many characters each text column of a database holds, as the database
// itself declares it (VARCHAR(n), CHAR(n)). PostgreSQL refuses a longer text
// where SQLite would keep it, so the program holds both engines to the
// declared length. The lengths are read from the connected database, not from
// the shipped scripts, so a column that an upgrade step widened is known at
// its new width. TDatabase keeps one instance per connection
// (TDatabase::ColumnLengths) and reads it again after a statement that
// changed the tables.
class TColumnLengths
{
public:
    // Every column of every table of db that declares a length, in one
    // statement.
    static TColumnLengths Read(TDatabase &db);

    // 0 when the column declares no length (memo, number, date, blob) or is
    // not known. Names compare without regard to letter case.
    int Of(const QString &table, const QString &column) const;
    bool IsEmpty() const { return m_lengths.isEmpty(); }

    void Set(const QString &table, const QString &column, int length);

private:
    QHash<QString, int> m_lengths;
};

namespace ColumnInfo {

// The length in a declared type as SQLite keeps it: "VARCHAR(50)" and
// "character varying(50)" give 50; a type without one ("TEXT") gives 0.
int LengthOfDeclaredType(const QString &type);
// A PostgreSQL result column's length from its type and type modifier
// (varchar and char only); 0 otherwise.
int LengthOfPostgresType(unsigned type, int modifier);

// Characters as both engines count them: one for each code point, so a
// character outside the basic plane counts once, not as its two UTF-16 halves.
int TextLength(const QString &text);

// The length of table.column in the connected database (TheDatabase); 0 for
// no limit, also when there is no connection.
int Length(const QString &table, const QString &column);

// The caption users know a column by ("企业名称" for Company.CompanyName); the
// column's own name for one the program has no caption for.
QString Caption(const QString &table, const QString &column);

// "“企业名称”最多只能填写 100 个字(现在是 120 个字), 请删减后再保存."
QString TooLongMessage(const QString &caption, int limit, int length);

// Raises QmError with TooLongMessage when value is longer than table.column
// holds in db (TheDatabase when null); caption defaults to Caption().
void Check(const QString &table, const QString &column, const QString &value,
    const QString &caption = QString(), TDatabase *db = nullptr);

// For the statement layer, before an insert or update runs: every text
// parameter that the statement puts straight into a column (written
// "column=:Name" in an update's set list, or at the same position in an
// insert's column and values lists) is checked against that column, so no
// path (an import, a value set in code, a future module) gets the engine's
// "value too long" instead of a message. Other statements pass unchecked.
void CheckWrite(TDatabase &db, const QString &sql, const TDBParameters &params);

// True for a statement that creates, changes or drops a table (after which
// the column lengths are read again).
bool ChangesTables(const QString &sql);

} // namespace ColumnInfo
