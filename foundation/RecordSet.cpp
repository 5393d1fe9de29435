/*
 * Implements the set bases. TSetBase fills its owned TDataSet from a select on the chosen
 * database, and turns a failed fill into a message box and a SilentAbort. The derived sets add
 * field declaration, reopening, row removal and text joining. TCustomWhere keeps a single
 * insert-state row of criteria. Open stores the statement and parameters before filling, so Reopen
 * can replay them, and subclasses hook Opened to work out their own columns once the rows are in
 * place.
 */
#include "RecordSet.h"

#include "Error.h"
#include "Utils.h"

#include <algorithm>

// ---------------------------------------------------------------- TSetBase

TSetBase::TSetBase()
    : m_data(std::make_unique<TDataSet>())
{ }

TSetBase::~TSetBase() = default;

TDatabase &TSetBase::database() const
{
    // The set's own database takes precedence; with neither it nor TheDatabase set, the caller
    // gets a QmError.
    TDatabase *db = m_db ? m_db : TheDatabase;
    if (!db)
        throw QmError(QStringLiteral("没有数据库连接"));
    return *db;
}

int TSetBase::Open(const QString &sql, const TDBParameters &params)
{
    // Closing first means a failed fill never leaves the previous statement's rows showing.
    m_data->Close();
    m_sql = sql;
    // Stored even when the fill then fails, so Reopen still has a statement to run.
    m_params = params;
    try {
        database().Fill(*m_data, sql, params);
    } catch (const QmError &e) {
        m_data->Close();
        // The error's text ends with the SQL; show the statement and the
        // engine's words apart, as the box has always done.
        QString message = e.message();
        // E.g. a message "no such table: x\r\nselect * from x" for sql "select * from x" is cut to
        // "no such table: x"; a message without that ending is shown whole.
        const QString tail = QStringLiteral("\r\n") + sql;
        if (message.endsWith(tail))
            message.chop(tail.size());
        ShowInfo(QStringLiteral("SQL语句错误,原文如下:\r\n") + sql
            + QStringLiteral("\r\n\r\n错误提示:\r\n") + message);
        // Thrown after the box, so callers up the stack stop without showing a second message.
        throw SilentAbort();
    }
    Opened();
    return m_data->RecordCount();
}

void TSetBase::Close()
{
    m_data->Close();
}

bool TSetBase::PriorRecord()
{
    if (!m_data->Active() || m_data->IsEmpty())
        return false;
    m_data->Prior();
    return true;
}

bool TSetBase::NextRecord()
{
    if (!m_data->Active() || m_data->IsEmpty())
        return false;
    m_data->Next();
    return true;
}

// ---------------------------------------------------------------- TQuerySet

TField *TQuerySet::AddField(
    FieldKind kind, const QString &name, int size, bool visible, const QString &label)
{
    TField *field = m_data->AddField(kind, name, size, visible, label);
    field->SetDisplayWidth(75);
    return field;
}

void TQuerySet::Reopen(const QString &keyField)
{
    QVariant key;
    // The key is read before Open closes the data and loses the current row; a closed or empty set
    // leaves it invalid, so no Locate follows.
    if (!keyField.isEmpty() && m_data->Active() && !m_data->IsEmpty())
        key = m_data->FieldByName(keyField)->Value();
    // A set that is neither open nor holding a stored statement stays closed.
    if (m_data->Active() || !m_sql.isEmpty())
        Open(m_sql, m_params);
    if (!keyField.isEmpty() && key.isValid())
        m_data->Locate(keyField, key);
}

void TQuerySet::PostEdit()
{
    m_data->UpdateRecord();
    m_data->Post();
}

// ---------------------------------------------------------------- TRecordSet

TField *TRecordSet::AddField(
    FieldKind kind, const QString &name, int size, bool visible, const QString &label)
{
    return m_data->AddField(kind, name, size, visible, label);
}

void TRecordSet::RemoveCurrent()
{
    if (m_data->Active() && !m_data->IsEmpty())
        m_data->Delete();
}

void TRecordSet::RemoveAll()
{
    // Each pass deletes the current row until none remain.
    while (m_data->Active() && !m_data->IsEmpty())
        m_data->Delete();
}

QString TRecordSet::JoinValues(const QString &fieldName, const QString &separator) const
{
    if (!m_data->Active() || m_data->IsEmpty())
        return QString();
    // The field index is resolved once, then each row's display text is read by position, without
    // moving the cursor.
    const int field = m_data->FieldByName(fieldName)->Index();
    QStringList parts;
    for (int row = 0; row < m_data->RecordCount(); ++row)
        parts << m_data->DisplayTextAt(row, field);
    return parts.join(separator);
}

// ---------------------------------------------------------------- TQmClientDataSet

TQmClientDataSet::TQmClientDataSet()
    : m_data(std::make_unique<TDataSet>())
{ }

TQmClientDataSet::~TQmClientDataSet() = default;

TField *TQmClientDataSet::AddField(
    FieldKind kind, const QString &name, bool visible, const QString &label)
{
    return m_data->AddField(kind, name, -1, visible, label);
}

TField *TQmClientDataSet::AddFieldDef(
    FieldKind kind, const QString &name, int size, bool visible, const QString &label)
{
    // E.g. size 10 becomes 20, 50 stays 50, 300 becomes 140.
    return m_data->AddField(kind, name, size > 20 ? std::min(size, 140) : 20, visible, label);
}

// ---------------------------------------------------------------- TCustomWhere

void TCustomWhere::CreateCriteria()
{
    m_data->CreateDataSet();
    Reset();
}

void TCustomWhere::Reset()
{
    // Cancel drops the pending insert row first, so the loop deletes only posted rows, and Append
    // then opens a fresh blank one.
    m_data->Cancel();
    while (!m_data->IsEmpty())
        m_data->Delete();
    // The single row stays in insert state so that bound controls can write
    // into it and the criteria are read from it directly.
    m_data->Append();
}

std::unique_ptr<TDataSet> TCustomWhere::Snapshot()
{
    // Pulls pending edits into the criteria row before its values are copied.
    UpdateRecord();
    auto copy = std::make_unique<TDataSet>();
    // Field definitions are copied before CreateDataSet, which builds the copy from the declared
    // fields.
    for (int i = 0; i < m_data->FieldCount(); ++i) {
        const TField *f = m_data->Fields(i);
        copy->AddField(f->Kind(), f->FieldName(), f->Size(), f->Visible(), f->DisplayLabel());
    }
    copy->CreateDataSet();
    copy->Append();
    for (int i = 0; i < m_data->FieldCount(); ++i)
        copy->Fields(i)->SetValue(m_data->Fields(i)->Value());
    // Posting makes the copied values a real row of the copy, unlike the open insert row of the
    // source.
    copy->Post();
    return copy;
}

bool TCustomWhere::IsSet(const TField *criterion)
{
    if (criterion->IsNull())
        return false;
    // E.g. Integer 0, Float 0.0, an invalid date, false and an empty string all count as not set.
    switch (criterion->Kind()) {
    case FieldKind::Integer:
        return criterion->AsInteger() != 0;
    case FieldKind::Float:
        return criterion->AsFloat() != 0;
    case FieldKind::DateTime:
        return criterion->AsDateTime().isValid();
    case FieldKind::Boolean:
        return criterion->AsBoolean();
    default:
        return !criterion->AsString().isEmpty();
    }
}
