#pragma once

#include "SheetReader.h"

// Reads .xls workbooks (BIFF, Excel 97 to 2003) through FreeXL: texts,
// numbers and the cells FreeXL recognises as dates by their format.
class TXlsReader : public TSheetReader
{
public:
    TXlsReader() = default;
    ~TXlsReader() override;
    TXlsReader(const TXlsReader &) = delete;
    TXlsReader &operator=(const TXlsReader &) = delete;

    bool Open(const QString &path) override;
    void Close() override;
    QString ErrorString() const override { return m_error; }
    QStringList SheetNames() const override { return m_names; }
    bool ReadSheet(int index, TSheet *sheet) override;

    // Files above this size are refused before FreeXL reads them whole.
    static qint64 MaxFileSize;

private:
    const void *m_handle = nullptr;
    QString m_error;
    QStringList m_names;
};
