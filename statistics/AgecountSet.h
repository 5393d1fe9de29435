#pragma once

#include "EmployeeCount.h"
#include "RecordSet.h"

#include <QString>
#include <QVector>

// The age brackets of table agecount as one editable list. Edits, new rows
// and deletions stay in memory until SaveBrackets writes all of them in one
// transaction, so leaving the editor without saving changes nothing.
class TAgecountSet : public TQuerySet
{
public:
    TAgecountSet();

    TField *IdField;
    TField *ItemNameField;
    TField *AgeminField;
    TField *AgemaxField;
    TField *QtyField;

    // Every bracket, by lower bound; Qty is always 0 here (agecount has no
    // such column: it is only counted in memory).
    void OpenAll();
    // The brackets of table agecount by lower bound.
    static RAgeBrackets ReadBrackets();
    RAgeBrackets Brackets() const;

    // Appends "新的年龄段", 20 to 30, in memory.
    void AppendBracket();
    // Removes the current row; a stored one is deleted by the next save.
    void DeleteBracket();
    bool Modified() const { return m_modified; }
    void SetModified() { m_modified = true; }

    // Empty when the brackets can be saved, else why not, naming the row:
    // every bracket needs a name, both bounds, a lower bound of at least 0
    // below its upper bound, and no two brackets may share an age.
    QString Validate() const;
    // Validates, then deletes, updates and inserts in one transaction (new
    // rows get the highest Id plus 1). Raises QmError naming the row that
    // failed; the table is then as before.
    void SaveBrackets();

private:
    QVector<int> m_deleted;
    bool m_modified = false;
};
