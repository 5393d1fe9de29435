/*
 * Holds the helpers every workbook reader shares: bounds-checked access to a TSheet, the factory
 * that chooses a reader by a file's first bytes, and the conversion of serial dates and numbers to
 * day, time and text. TXlsxSheetReader forwards each TSheetReader call to its XlsxReader, so .xlsx
 * files sit behind the same interface as TXlsReader.
 */
#include "SheetReader.h"

#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// .xlsx through XlsxReader.
class TXlsxSheetReader : public TSheetReader
{
public:
    bool Open(const QString &path) override { return m_reader.Open(path); }
    void Close() override { m_reader.Close(); }
    QString ErrorString() const override { return m_reader.ErrorString(); }
    QStringList SheetNames() const override { return m_reader.SheetNames(); }
    bool ReadSheet(int index, TSheet *sheet) override { return m_reader.ReadSheet(index, sheet); }

private:
    XlsxReader m_reader;
};

} // namespace

int TSheet::ColumnCount() const
{
    int count = 0;
    for (const auto &row : Rows)
        count = std::max(count, static_cast<int>(row.size()));
    return count;
}

const TSheetCell &TSheet::CellAt(int row, int column) const
{
    // A function-local static, so the reference returned for any out-of-range position stays valid
    // after the call.
    static const TSheetCell empty;
    if (row < 0 || row >= Rows.size() || column < 0 || column >= Rows[row].size())
        return empty;
    return Rows[row][column];
}

bool TSheet::RowIsEmpty(int row) const
{
    if (row < 0 || row >= Rows.size())
        return true;
    return std::all_of(Rows[row].cbegin(), Rows[row].cend(), [](const TSheetCell &c) {
        // A text cell holding only blanks counts as empty here, though IsEmpty alone would not
        // call it so.
        return c.IsEmpty() || (c.Type == TSheetCell::Kind::Text && c.Text.trimmed().isEmpty());
    });
}

std::unique_ptr<TSheetReader> TSheetReader::ForFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件无法打开: %1").arg(path);
        return nullptr;
    }
    // Only the first eight bytes decide: "PK" opens a zip, and the .xls case must equal
    // compoundDocument in all eight.
    const QByteArray head = file.read(8);
    file.close();
    static const QByteArray compoundDocument("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.startsWith("PK"))
        return std::make_unique<TXlsxSheetReader>();
    if (head == compoundDocument)
        return std::make_unique<TXlsReader>();
    const QString suffix = QFileInfo(path).suffix().toLower();
    *error = suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx")
        ? QStringLiteral("文件 %1 不是有效的Excel工作簿").arg(path)
        : QStringLiteral("只能导入Excel工作簿(*.xlsx, *.xls): %1").arg(path);
    return nullptr;
}

void SheetSerialToDate(double serial, bool date1904, QDate *date, QTime *time)
{
    // The 1900 system counts 1900-02-29, which never was; from 1900-03-01 on
    // counting from 1899-12-30 gives the right day.
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    if (!date1904 && serial < 61)
        base = QDate(1899, 12, 31);
    // floor, not truncation, so serial -0.25 gives day -1 (from 1899-12-31) and a time of 18:00.
    const double days = std::floor(serial);
    *date = base.addDays(static_cast<qint64>(days));
    // Rounding can reach a whole day, e.g. a fraction of 0.9999999999 gives 86400000 ms; the time
    // is then held at 23:59:59.999.
    const qint64 ms = std::llround((serial - days) * 86400000.0);
    *time = ms >= 86400000 ? QTime(23, 59, 59, 999)
                           : QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QString SheetNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', 15);
}
