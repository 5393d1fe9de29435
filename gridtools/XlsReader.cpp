/*
 * Reads .xls workbooks through the FreeXL C library. Open refuses missing, oversized, invalid and
 * password-protected files and keeps the sheet names; ReadSheet selects one worksheet and turns
 * FreeXL's cell values into TSheetCells. The FreeXL handle is owned here: Close releases it and
 * clears the names, and both Open and the destructor call it, so one reader can be opened again
 * and again.
 */
#include "XlsReader.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

qint64 TXlsReader::MaxFileSize = 256LL * 1024 * 1024;

TXlsReader::~TXlsReader()
{
    Close();
}

void TXlsReader::Close()
{
    // Close also runs with no file open (from Open or the destructor), so the handle is checked
    // first.
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_names.clear();
}

bool TXlsReader::Open(const QString &path)
{
    Close();
    m_error.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        m_error = QStringLiteral("文件不存在: %1").arg(path);
        return false;
    }
    // FreeXL loads the whole workbook into memory at once.
    if (info.size() > MaxFileSize) {
        m_error = QStringLiteral("文件 %1 超过 %2 MB, 不予读取")
                      .arg(path)
                      .arg(MaxFileSize / (1024 * 1024));
        return false;
    }
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    // The handle is stored even when opening fails, so the Close below releases whatever
    // freexl_open left in it.
    m_handle = handle;
    if (rc != FREEXL_OK) {
        Close();
        m_error = QStringLiteral("不是有效的Excel(xls)文件: %1").arg(path);
        return false;
    }
    unsigned int info2 = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info2) == FREEXL_OK
        && info2 == FREEXL_BIFF_OBFUSCATED) {
        Close();
        m_error = QStringLiteral("工作簿 %1 有密码保护, 请先取消密码再导入").arg(path);
        return false;
    }
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        Close();
        m_error = QStringLiteral("不是有效的Excel(xls)文件: %1").arg(path);
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        // A sheet whose name FreeXL cannot give is called "Sheet" plus its 1-based position, so
        // names stay in step with indices.
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) == FREEXL_OK
            && name)
            m_names << QString::fromUtf8(name);
        else
            m_names << QStringLiteral("Sheet%1").arg(i + 1);
    }
    return true;
}

bool TXlsReader::ReadSheet(int index, TSheet *sheet)
{
    m_error.clear();
    *sheet = TSheet();
    // Also catches a reader never opened or already closed, since m_names is then empty and
    // m_handle null.
    if (!m_handle || index < 0 || index >= m_names.size()) {
        m_error = QStringLiteral("工作表不存在: %1").arg(index);
        return false;
    }
    sheet->Name = m_names[index];
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        m_error = QStringLiteral("工作表无法读取: %1").arg(sheet->Name);
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        QVector<TSheetCell> row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            // A cell FreeXL cannot read is skipped, leaving an empty cell in its place if a later
            // column is stored.
            if (freexl_get_cell_value(m_handle, r, c, &value) != FREEXL_OK)
                continue;
            TSheetCell cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.Type = TSheetCell::Kind::Number;
                cell.Number = value.value.int_value;
                cell.Text = SheetNumberText(cell.Number);
                break;
            case FREEXL_CELL_DOUBLE:
                cell.Type = TSheetCell::Kind::Number;
                cell.Number = value.value.double_value;
                cell.Text = SheetNumberText(cell.Number);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.Type = TSheetCell::Kind::Text;
                cell.Text = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                const QString text = QString::fromUtf8(value.value.text_value);
                // FreeXL hands dates over as text: the first ten characters are parsed as the ISO
                // day and anything from position 11 as the time; a date alone gets midnight, and
                // text that is no valid day falls back to a text cell.
                cell.Date = QDate::fromString(text.left(10), Qt::ISODate);
                cell.Time
                    = text.size() > 11 ? QTime::fromString(text.mid(11), Qt::ISODate) : QTime(0, 0);
                cell.Type = cell.Date.isValid() ? TSheetCell::Kind::Date : TSheetCell::Kind::Text;
                cell.Text = text;
                break;
            }
            case FREEXL_CELL_TIME:
                cell.Type = TSheetCell::Kind::Text;
                cell.Text = QString::fromUtf8(value.value.text_value);
                break;
            default:
                continue;
            }
            // Rows grow only up to their last stored cell, so a row of empty or skipped cells
            // stays empty and can be trimmed below.
            if (c >= row.size())
                row.resize(c + 1);
            row[c] = cell;
        }
        sheet->Rows.append(row);
    }
    // Trailing rows without a value are formatting only.
    while (!sheet->Rows.isEmpty() && sheet->Rows.last().isEmpty())
        sheet->Rows.removeLast();
    return true;
}
