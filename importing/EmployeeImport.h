#pragma once

#include "SheetReader.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class TDatabase;
struct TCheckedValues;

// One employee field an import can fill: where it is stored and how a value
// is read.
struct TImportField
{
    enum class Kind { Text, Integer, Float, Date, IdentityNumber, Department };

    QString Name;
    // "employee" or "empjoin", and the column there.
    QString Table;
    QString Column;
    Kind Type = Kind::Text;

    // The caption users know the field by (custom labels included); the
    // field's name for a free field nobody named.
    QString Caption() const;
};

// The 55 fields, in the order the mapping shows them.
const QVector<TImportField> &ImportFields();
// The index of a field by its name; -1 when there is none.
int ImportFieldIndex(const QString &name);

// One row to import: the text of each field (ImportFields() order) and the
// row of the worksheet it came from, so every message can name it.
struct TImportRow
{
    // 1-based, as the spreadsheet numbers its rows; 0 for a row made by hand.
    int SheetRow = 0;
    QVector<QString> Values;
    // Fields whose worksheet cell was a number too long to keep every digit
    // (an identity number typed into a General cell): the text it gave. The
    // value is refused while it still reads so.
    QHash<int, QString> LostDigits;

    bool IsEmpty() const;
};

// What is wrong with one value; Field is -1 for the row as a whole.
struct TImportProblem
{
    int Field = -1;
    QString Text;
};

// The outcome of checking every row: the values ready to write for the rows
// that passed, and the problems of the rows that did not.
struct TImportCheck
{
    // Per row of the input (same index): its problems; empty for a good row.
    QVector<QVector<TImportProblem>> Problems;
    // Per row: true when the row holds no value at all and is left out.
    QVector<bool> Skipped;
    int Good = 0;
    int Refused = 0;
    int SkippedCount = 0;

    // The values as they are written, made by CheckRows, and the rows they
    // were made of.
    std::shared_ptr<const TCheckedValues> Values;

    bool AllGood() const { return Refused == 0; }
    // "第 3 行 “身份证号”: ..." for the first few problems, one a line.
    QString Summary(const QVector<TImportRow> &rows, int maxLines = 10) const;
};

// The employee import without its window: a worksheet's columns matched to
// the employee fields, the rows turned into texts, every value checked
// against its column before anything is written, and the rows written in one
// transaction with ids allocated once and two prepared statements.
class TEmployeeImport
{
public:
    // Sheet rows up to and including the header: the first row holding a
    // value. -1 for an empty sheet.
    static int HeaderRow(const TSheet &sheet);
    // The header's titles, one per column; an untitled column is named by its
    // letter ("列C").
    static QStringList ColumnTitles(const TSheet &sheet);

    // For each field the source column it is filled from (-1 for none): a
    // column remembered from the last import when this sheet has one of that
    // title, else a column titled exactly as the field's caption (or name).
    static QVector<int> BuildMapping(const QStringList &titles, const QStringList &remembered);
    // The mapping as "Field=Title" lines, for the settings store, and back.
    static QStringList MappingLines(const QVector<int> &mapping, const QStringList &titles);
    static QString LoadRememberedMapping();
    static void RememberMapping(const QVector<int> &mapping, const QStringList &titles);

    // The sheet's rows below the header as import rows; rows without any
    // value are left out.
    static QVector<TImportRow> RowsOf(const TSheet &sheet, const QVector<int> &mapping);
    // A cell as the text a field takes: dates as yyyy-MM-dd, numbers in plain
    // notation. Sets *lostDigits for a number that kept no more than 15 of
    // its digits in a text field.
    static QString CellText(const TSheetCell &cell, const TImportField &field, bool *lostDigits);

    // Checks every row against the connected database (TheDatabase): the
    // columns' lengths, numbers, dates, identity numbers, department codes
    // (existing and visible to the operator) and duplicate archive and
    // identity numbers, within the rows and against the stored employees.
    // Writes nothing.
    static TImportCheck CheckRows(const QVector<TImportRow> &rows);

    using Progress = std::function<void(int done, int total)>;
    // Checks and, when every row passes, writes them all in one transaction;
    // returns the number of employees added. Raises QmError naming the row
    // (and the column, for a refused value); nothing is written then.
    static int ImportRows(const QVector<TImportRow> &rows, const Progress &progress = {});
    // The same with the check the rows were given (CheckRows): while they
    // are as they were then, their values are not checked again, only what
    // the database may have gained since (departments gone, archive or
    // identity numbers stored).
    static int ImportRows(const QVector<TImportRow> &rows, const TImportCheck &checked,
        const Progress &progress = {});

    // Writes the worksheet back as an .xlsx with every refused cell marked
    // red with its reason as a comment, and a last column "检查结果" holding
    // each row's reasons, so the user corrects the workbook and imports again.
    static bool WriteAnnotated(const QString &path, const TSheet &sheet,
        const QVector<TImportRow> &rows, const TImportCheck &check, const QVector<int> &mapping,
        QString *error);

    // Writes the import template: the fields' captions as the header and one
    // example row, archive, identity and account numbers as text.
    static bool WriteTemplate(const QString &path, QString *error);
};

// The settings key holding the last import's mapping.
constexpr int ImportMappingKey = 150;
