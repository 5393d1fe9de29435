#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// One cell of a worksheet as every workbook reader hands it on: what kind of
// value the file stored and the value itself. Numbers keep their double and
// their text; dates (numbers the cell's format shows as a date, or a reader's
// own date cells) carry their date and time as well.
struct TSheetCell
{
    enum class Kind { Empty, Text, Number, Date, Boolean, Error };

    Kind Type = Kind::Empty;
    // Text as stored; a number in plain notation ("12.5"); a date as
    // "yyyy-MM-dd" (with " hh:mm:ss" when it has a time of day).
    QString Text;
    double Number = 0;
    // For a date: the day and the time of day (local, no time zone).
    QDate Date;
    QTime Time;
    // The cell is formatted as text, so a number in it was typed as text.
    bool TextFormat = false;

    bool IsEmpty() const { return Type == Kind::Empty || (Type == Kind::Text && Text.isEmpty()); }
};

// A worksheet read whole: rows from the sheet's first row to the last one
// holding a value, each as long as its last cell with a value. A row whose
// cells carry only a format comes out empty.
struct TSheet
{
    QString Name;
    QVector<QVector<TSheetCell>> Rows;

    int RowCount() const { return static_cast<int>(Rows.size()); }
    int ColumnCount() const;
    // 0-based; an empty cell outside the stored area.
    const TSheetCell &CellAt(int row, int column) const;
    bool RowIsEmpty(int row) const;
};

// Reads the worksheets of a workbook file. One interface over the formats the
// program takes in (.xlsx through XlsxReader, .xls through FreeXL), so the
// importer neither knows nor cares which one it reads.
class TSheetReader
{
public:
    virtual ~TSheetReader() = default;

    // False with ErrorString() when the file is missing or not a workbook.
    virtual bool Open(const QString &path) = 0;
    virtual void Close() = 0;
    virtual QString ErrorString() const = 0;
    virtual QStringList SheetNames() const = 0;
    // False with ErrorString() when the sheet cannot be read.
    virtual bool ReadSheet(int index, TSheet *sheet) = 0;

    // The reader for the file's format, told by its first bytes (a zip is an
    // .xlsx, a compound document an .xls), else by its name; nullptr with
    // *error for a file that is neither.
    static std::unique_ptr<TSheetReader> ForFile(const QString &path, QString *error);
};

// A number as a spreadsheet shows it in a General cell: integers without a
// decimal point or exponent, other numbers with up to 15 significant digits.
QString SheetNumberText(double value);
// The day and time of day of a spreadsheet serial date (without the cost of
// a QDateTime in the local time zone).
void SheetSerialToDate(double serial, bool date1904, QDate *date, QTime *time);
