/*
 * Holds rows in memory column by column and lets code and bound views browse, filter, sort and
 * edit them. Each field's values live in a Column of its kind: 32-bit integers, doubles, packed
 * date-time stamps, variants, or text and blob bytes laid end to end in one arena, each with a
 * null bitmap. Rows are numbered physically in load order, and m_order maps visible positions to
 * physical rows; while a filter is on, m_allRows keeps the unfiltered order. Loader fills the
 * columns row by row (beginRow, set calls, endRow, then finish). Edits go through m_buffer until
 * Post writes them back, and signals tell bound views what changed.
 */
#include "DataSet.h"

#include "Error.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// A date-time stamp packs the Julian day times msPerDay plus milliseconds since midnight into one
// qint64; for day J at 1.5 s past midnight the stamp is J*86400000+1500.
constexpr qint64 msPerDay = 86400000;

// Division gives back the day and the remainder the time of day, so the stamp carries no time
// zone.
QDateTime unpackDateTime(qint64 stamp)
{
    return QDateTime(QDate::fromJulianDay(stamp / msPerDay),
        QTime::fromMSecsSinceStartOfDay(static_cast<int>(stamp % msPerDay)));
}

bool isTextKind(FieldKind kind)
{
    return kind == FieldKind::WideString || kind == FieldKind::String || kind == FieldKind::Memo;
}

// Text and blob kinds keep their bytes in the arena; the other kinds use their typed vectors.
bool usesArena(FieldKind kind)
{
    return isTextKind(kind) || kind == FieldKind::Blob;
}

// A value at exactly midnight shows only its date, so date-only columns do not carry a trailing
// 00:00:00.
QString dateTimeDisplay(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    if (value.time().msecsSinceStartOfDay() == 0)
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Fifteen significant digits hide binary rounding noise: 0.1+0.2 shows as 0.3.
QString floatDisplay(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

QString FormatNumber(const QString &format, double value)
{
    QString pattern = format.section(QLatin1Char(';'), 0, 0).trimmed();
    if (pattern.endsWith(QLatin1Char('%'))) {
        pattern.chop(1);
        return FormatNumber(pattern, value * 100) + QLatin1Char('%');
    }
    const int point = static_cast<int>(pattern.indexOf(QLatin1Char('.')));
    const QString whole = point < 0 ? pattern : pattern.left(point);
    const QString fraction = point < 0 ? QString() : pattern.mid(point + 1);
    const int minDecimals = static_cast<int>(fraction.count(QLatin1Char('0')));
    const int maxDecimals = minDecimals + static_cast<int>(fraction.count(QLatin1Char('#')));
    const int minWhole = std::max(1, static_cast<int>(whole.count(QLatin1Char('0'))));
    const bool thousands = whole.contains(QLatin1Char(','));

    const double scale = std::pow(10.0, maxDecimals);
    // The magnitude is rounded half away from zero, and the sign is added only at the end, so
    // -0.004 with "0.00" shows "0.00" rather than "-0.00".
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    QString text = QString::number(rounded, 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        int keep = static_cast<int>(text.size());
        const int firstOptional
            = static_cast<int>(text.indexOf(QLatin1Char('.'))) + 1 + minDecimals;
        while (keep > firstOptional && text[keep - 1] == QLatin1Char('0'))
            --keep;
        text.truncate(keep);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    const int dot = static_cast<int>(text.indexOf(QLatin1Char('.')));
    QString integer = dot < 0 ? text : text.left(dot);
    const QString decimals = dot < 0 ? QString() : text.mid(dot);
    while (integer.size() < minWhole)
        integer.prepend(QLatin1Char('0'));
    if (thousands)
        for (int i = static_cast<int>(integer.size()) - 3; i > 0; i -= 3)
            integer.insert(i, QLatin1Char(','));
    const bool negative = value < 0 && rounded != 0;
    return (negative ? QStringLiteral("-") : QString()) + integer + decimals;
}

// One field's values for every physical row; only the storage that matches kind is used, and
// Integer and Boolean share ints. For text and blob, ends[r] is the offset one past row r's bytes,
// so row r spans ends[r-1] to ends[r]. A value stored after loading goes into replaced and is
// never written into the arena. nulls holds one bit per row, 64 rows to a word.
struct TDataSet::Column
{
    FieldKind kind;
    std::vector<qint32> ints;
    std::vector<double> reals;
    std::vector<qint64> stamps;
    QByteArray arena;
    std::vector<quint32> ends;
    std::unordered_map<int, QByteArray> replaced;
    std::vector<QVariant> variants;
    std::vector<quint64> nulls;

    explicit Column(FieldKind k)
        : kind(k)
    { }

    // row>>6 picks the word and row&63 the bit: row 70 is bit 6 of word 1.
    bool isNull(int row) const { return (nulls[static_cast<size_t>(row) >> 6] >> (row & 63)) & 1u; }
    void setNullBit(int row, bool null)
    {
        quint64 &word = nulls[static_cast<size_t>(row) >> 6];
        const quint64 bit = quint64(1) << (row & 63);
        word = null ? (word | bit) : (word & ~bit);
    }
    // A word is added exactly when a row starts a new group of 64, so slots must be appended for
    // rows 0, 1, 2, and so on in order.
    void growNulls(int row)
    {
        if ((row & 63) == 0)
            nulls.push_back(0);
    }

    // replaced is checked first because a later store overrides the arena bytes without removing
    // them; the result is a copy.
    QByteArray bytes(int row) const
    {
        if (!replaced.empty()) {
            const auto it = replaced.find(row);
            if (it != replaced.end())
                return it->second;
        }
        const quint32 begin = row == 0 ? 0 : ends[static_cast<size_t>(row) - 1];
        const quint32 end = ends[static_cast<size_t>(row)];
        return QByteArray(arena.constData() + begin, static_cast<int>(end - begin));
    }

    // Appends one slot holding NULL.
    void appendSlot(int row)
    {
        growNulls(row);
        switch (kind) {
        case FieldKind::Integer:
        case FieldKind::Boolean:
            ints.push_back(0);
            break;
        case FieldKind::Float:
            reals.push_back(0);
            break;
        case FieldKind::DateTime:
            stamps.push_back(0);
            break;
        case FieldKind::Variant:
            variants.emplace_back();
            break;
        default:
            // A new text or blob slot ends where the previous one ends, so it is empty until
            // Loader::setBytes extends the arena and moves this end.
            ends.push_back(static_cast<quint32>(arena.size()));
            break;
        }
        setNullBit(row, true);
    }

    // Counts reserved capacity rather than used size, adds an estimate of 32 bytes for each
    // replaced entry, and counts only sizeof(QVariant) for each variant.
    qint64 memoryBytes() const
    {
        qint64 total = static_cast<qint64>(ints.capacity() * sizeof(qint32)
            + reals.capacity() * sizeof(double) + stamps.capacity() * sizeof(qint64)
            + ends.capacity() * sizeof(quint32) + nulls.capacity() * sizeof(quint64)
            + variants.capacity() * sizeof(QVariant));
        total += arena.capacity();
        for (const auto &r : replaced)
            total += r.second.capacity() + 32;
        return total;
    }

    // Called by Loader::finish once all rows are in; replaced is left as it is.
    void squeeze()
    {
        ints.shrink_to_fit();
        reals.shrink_to_fit();
        stamps.shrink_to_fit();
        ends.shrink_to_fit();
        nulls.shrink_to_fit();
        variants.shrink_to_fit();
        arena.squeeze();
    }
};

// ---------------------------------------------------------------- TField

TField::TField(
    TDataSet *set, int index, FieldKind kind, QString name, int size, bool visible, QString label)
    : m_set(set)
    , m_index(index)
    , m_kind(kind)
    , m_name(std::move(name))
    , m_size(size)
    , m_visible(visible)
    , m_label(std::move(label))
{ }

bool TField::IsText() const
{
    return isTextKind(m_kind);
}

bool TField::IsNumeric() const
{
    return m_kind == FieldKind::Integer || m_kind == FieldKind::Float;
}

// Reads through currentValue, so while editing it reports the buffer, not the stored row.
bool TField::IsNull() const
{
    const QVariant v = m_set->currentValue(m_index);
    return !v.isValid() || v.isNull();
}

QVariant TField::Value() const
{
    return m_set->currentValue(m_index);
}

// Booleans give "True"/"False" here, unlike the 是/否 of DisplayText; date-times use the same
// display as the grid.
QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeDisplay(v.toDateTime());
    case QMetaType::Double:
        return floatDisplay(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// A double is truncated toward zero; a string is trimmed and gives 0 when it is not an integer.
int TField::AsInteger() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toInt();
    if (v.typeId() == QMetaType::Double)
        return static_cast<int>(v.toDouble());
    return v.toInt();
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

// Strings are parsed with Loader::parseDateTime, so only the yyyy-MM-dd[ HH:mm:ss[.fff]] form
// gives a value and anything else gives an invalid QDateTime.
QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return QDateTime();
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QByteArray text = v.toString().toUtf8();
        qint64 stamp = 0;
        return TDataSet::Loader::parseDateTime(text.constData(), text.size(), &stamp)
            ? unpackDateTime(stamp)
            : QDateTime();
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

// For a string, "true" in any letter case or any nonzero integer text is true; other words such as
// "yes" are false.
bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toInt() != 0;
    }
    return v.toBool();
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

// Matches the grid's physicalDisplayText for most kinds, but reads the current value, which
// includes unposted edits.
QString TField::DisplayText() const
{
    if (m_kind == FieldKind::Boolean && !IsNull())
        return AsBoolean() ? QStringLiteral("是") : QStringLiteral("否");
    if (m_kind == FieldKind::Blob)
        return IsNull() ? QString() : QStringLiteral("(BLOB)");
    if (IsNumeric() && !m_displayFormat.isEmpty() && !IsNull())
        return FormatNumber(m_displayFormat, AsFloat());
    return AsString();
}

void TField::SetValue(const QVariant &value)
{
    m_set->setBufferValue(m_index, value);
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(QObject *parent)
    : QObject(parent)
{ }

TDataSet::~TDataSet() = default;

// Fields can only be declared while the set is closed. A negative size means 20 for text and 0
// otherwise. Setting m_declared makes the Loader match result columns to these fields by name
// instead of replacing them.
TField *TDataSet::AddField(
    FieldKind kind, const QString &name, int size, bool visible, const QString &label)
{
    if (Active())
        throw QmError(QStringLiteral("数据集已打开,不能再添加字段 %1").arg(name));
    if (size < 0)
        size = isTextKind(kind) ? 20 : 0;
    const int index = FieldCount();
    m_fields.push_back(
        std::unique_ptr<TField>(new TField(this, index, kind, name, size, visible, label)));
    m_declared = true;
    fieldsChanged();
    return m_fields.back().get();
}

// Close keeps the fields because m_declared is still set, so they are cleared here and the flag is
// reset; the next load then builds its fields from the result.
void TDataSet::ClearFields()
{
    Close();
    m_fields.clear();
    fieldsChanged();
    m_declared = false;
}

// Each field goes in under its case-folded name and its exact name, so FindField can try an exact
// hit first and a folded one second. Only the first field of a name, ignoring letter case, is
// entered.
void TDataSet::indexFields() const
{
    m_fieldIndex.clear();
    m_fieldIndex.reserve(static_cast<qsizetype>(m_fields.size()) * 2);
    for (int i = 0; i < FieldCount(); ++i) {
        const QString &name = m_fields[static_cast<size_t>(i)]->FieldName();
        const QString folded = name.toCaseFolded();
        if (m_fieldIndex.contains(folded))
            continue; // a later field of a name already taken is found by no lookup
        m_fieldIndex.insert(folded, i);
        m_fieldIndex.insert(name, i);
    }
}

TField *TDataSet::FindField(const QString &name) const
{
    // The index is built lazily on the first lookup made after it has been emptied.
    if (m_fieldIndex.isEmpty()) {
        if (m_fields.empty())
            return nullptr;
        indexFields();
    }
    auto found = m_fieldIndex.constFind(name);
    if (found == m_fieldIndex.constEnd())
        found = m_fieldIndex.constFind(name.toCaseFolded());
    return found == m_fieldIndex.constEnd() ? nullptr : m_fields[static_cast<size_t>(*found)].get();
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        throw QmError(QStringLiteral("字段 '%1' 不存在").arg(name));
    return f;
}

QList<TField *> TDataSet::VisibleFields() const
{
    QList<TField *> list;
    for (const auto &f : m_fields)
        if (f->Visible())
            list.append(f.get());
    return list;
}

void TDataSet::resetColumns()
{
    m_columns.clear();
    for (const auto &f : m_fields)
        m_columns.push_back(std::make_unique<Column>(f->Kind()));
    m_order.clear();
    dropFilter();
    m_physicalRows = 0;
    m_current = 0;
    m_bof = m_eof = true;
    m_buffer.clear();
}

void TDataSet::CreateDataSet()
{
    resetColumns();
    m_state = State::Browse;
    emit dataReset();
}

// Fields that were not declared came from the last result, so they go with the data; declared
// fields stay.
void TDataSet::Close()
{
    if (m_state == State::Inactive)
        return;
    m_columns.clear();
    m_order.clear();
    dropFilter();
    m_physicalRows = 0;
    m_current = 0;
    m_buffer.clear();
    m_state = State::Inactive;
    if (!m_declared) {
        m_fields.clear();
        fieldsChanged();
    }
    emit dataReset();
}

void TDataSet::requireBrowse(const char *operation) const
{
    if (m_state == State::Inactive)
        throw QmError(QStringLiteral("数据集未打开,不能执行 %1").arg(QLatin1String(operation)));
}

// Posts any pending edit first, then clamps the row into 0 to RecordCount()-1, so -5 becomes 0. It
// always clears bof and eof but signals only when the row actually changes.
void TDataSet::SetCurrentRow(int row)
{
    if (m_order.isEmpty())
        return;
    if (IsEditing())
        Post();
    row = std::clamp(row, 0, RecordCount() - 1);
    m_bof = m_eof = false;
    if (row != m_current) {
        m_current = row;
        emit currentRowChanged(row);
    }
}

// Bof is set even when the current row is already 0; eof is set only for an empty set.
void TDataSet::First()
{
    if (IsEditing())
        Post();
    m_bof = true;
    m_eof = m_order.isEmpty();
    if (!m_order.isEmpty() && m_current != 0) {
        m_current = 0;
        emit currentRowChanged(0);
    }
}

void TDataSet::Last()
{
    if (IsEditing())
        Post();
    m_eof = true;
    m_bof = m_order.isEmpty();
    if (!m_order.isEmpty() && m_current != RecordCount() - 1) {
        m_current = RecordCount() - 1;
        emit currentRowChanged(m_current);
    }
}

// On the last row it does not move and only sets eof, so a loop reading until Eof processes the
// last row once and then stops.
void TDataSet::Next()
{
    if (IsEditing())
        Post();
    if (m_current + 1 < RecordCount()) {
        ++m_current;
        m_bof = m_eof = false;
        emit currentRowChanged(m_current);
    } else {
        m_eof = true;
    }
}

void TDataSet::Prior()
{
    if (IsEditing())
        Post();
    if (m_current > 0 && !m_order.isEmpty()) {
        --m_current;
        m_bof = m_eof = false;
        emit currentRowChanged(m_current);
    } else {
        m_bof = true;
    }
}

// Searches the visible rows first, then rows the filter hides, and shows a hidden match. A string
// value is compared case-insensitively with each row's value as text, whatever the column's kind.
bool TDataSet::Locate(const QString &fieldName, const QVariant &value)
{
    const TField *field = FieldByName(fieldName);
    const int f = field->Index();
    const bool text = value.typeId() == QMetaType::QString;
    // A number sought in an integer column (an id, mostly) is compared with
    // the stored integers as they are: a list of 100,000 rows is searched
    // without making a value of every row.
    const Column *column = static_cast<size_t>(f) < m_columns.size()
        ? m_columns[static_cast<size_t>(f)].get()
        : nullptr;
    const bool integers = column && column->kind == FieldKind::Integer && !text && value.isValid();
    const qint64 wanted = integers ? value.toLongLong() : 0;
    auto matches = [&](int physical) {
        if (integers)
            return !column->isNull(physical)
                && column->ints[static_cast<size_t>(physical)] == wanted;
        const QVariant v = storedValue(physical, f);
        if (text)
            return v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
        if (!v.isValid() || !value.isValid())
            return !v.isValid() && !value.isValid();
        // Int and LongLong compare as 64-bit numbers, so a qint64 5 matches a stored int 5.
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            return v.toLongLong() == value.toLongLong();
        return v == value;
    };
    for (int row = 0; row < RecordCount(); ++row) {
        if (matches(m_order[row])) {
            SetCurrentRow(row);
            return true;
        }
    }
    // A row the filter hides is still the caller's row: a save that did not
    // find it would append a second copy of it.
    for (int physical : std::as_const(m_allRows)) {
        if (matches(physical)) {
            SetCurrentRow(showHiddenRow(physical));
            return true;
        }
    }
    return false;
}

// Puts a filtered-out physical row back into the visible order at the position it would have had
// in the unfiltered order. The position is the count of shown rows that precede it in m_allRows:
// with m_allRows [3,0,5,1], shown rows {3,1} and physical 5, it goes to row 1. The row is not
// tested against the filter keyword.
int TDataSet::showHiddenRow(int physical)
{
    QVector<bool> shown(m_physicalRows, false);
    for (int p : std::as_const(m_order))
        shown[p] = true;
    int row = 0;
    for (int p : std::as_const(m_allRows)) {
        if (p == physical)
            break;
        if (shown[p])
            ++row;
    }
    if (IsEditing())
        Post();
    emit rowAboutToBeInserted(row);
    m_order.insert(row, physical);
    // The current row moves down with the rows it sits among; the size test keeps it at 0 when the
    // list was empty before the insert.
    if (row <= m_current && m_order.size() > 1)
        ++m_current;
    emit rowInserted(row);
    return row;
}

QString TDataSet::FilterField() const
{
    return Filtered() ? Fields(m_filterField)->FieldName() : QString();
}

void TDataSet::dropFilter()
{
    m_allRows.clear();
    m_filterField = -1;
    m_filterKeyword.clear();
}

// An empty keyword brings back the saved unfiltered order. Otherwise the filter always starts from
// the full list, so a new keyword replaces the old one rather than narrowing it. A row matches
// when its display text contains the keyword in any letter case. The current physical row is kept
// when it stays visible; otherwise the current row becomes 0.
void TDataSet::SetFilter(const QString &fieldName, const QString &keyword)
{
    if (keyword.isEmpty()) {
        if (!Filtered())
            return;
        if (IsEditing())
            Post();
        const int physical = m_order.isEmpty() ? -1 : m_order[m_current];
        m_order = m_allRows;
        dropFilter();
        m_current = std::max(0, static_cast<int>(m_order.indexOf(physical)));
    } else {
        const int field = FieldByName(fieldName)->Index();
        requireBrowse("SetFilter");
        if (IsEditing())
            Post();
        const int physical = m_order.isEmpty() ? -1 : m_order[m_current];
        if (!Filtered())
            m_allRows = m_order;
        m_filterField = field;
        m_filterKeyword = keyword;
        m_order.clear();
        for (int p : std::as_const(m_allRows))
            if (physicalDisplayText(p, field).contains(keyword, Qt::CaseInsensitive))
                m_order.append(p);
        m_current = std::max(0, static_cast<int>(m_order.indexOf(physical)));
    }
    m_bof = m_order.isEmpty();
    m_eof = m_order.isEmpty();
    emit filterChanged();
    emit currentRowChanged(CurrentRow());
}

// Copies the current row into the buffer; changes reach the columns only on Post, and Cancel
// discards them.
void TDataSet::Edit()
{
    requireBrowse("Edit");
    if (IsEditing())
        return;
    if (m_order.isEmpty())
        throw QmError(QStringLiteral("数据集为空,不能编辑"));
    m_buffer.resize(FieldCount());
    for (int f = 0; f < FieldCount(); ++f)
        m_buffer[f] = storedValue(m_order[m_current], f);
    m_state = State::Edit;
    emit currentRowChanged(CurrentRow());
}

// The buffer starts all NULL; the new row exists only in the buffer until Post, and currentValue
// reads from it meanwhile.
void TDataSet::Append()
{
    requireBrowse("Append");
    if (IsEditing())
        Post();
    m_buffer = QVector<QVariant>(FieldCount());
    m_state = State::Insert;
    // Bound controls show the new, empty row.
    emit currentRowChanged(CurrentRow());
}

// Handlers of updatingRecord write what bound controls hold into the buffer. A handler may itself
// Post or Cancel, hence the second check. An edit writes back in place. A new row always gets a
// fresh physical row at the end of the visible order, whatever the sort or filter, and is added to
// the unfiltered list too.
void TDataSet::Post()
{
    if (!IsEditing())
        return;
    // What bound controls hold belongs to the row, also when a move posts it.
    emit updatingRecord();
    if (!IsEditing())
        return;
    if (m_state == State::Edit) {
        const int physical = m_order[m_current];
        for (int f = 0; f < FieldCount(); ++f)
            storeValue(physical, f, m_buffer[f]);
        m_state = State::Browse;
        m_buffer.clear();
        emit rowChanged(m_current);
        return;
    }
    emit rowAboutToBeInserted(RecordCount());
    const int physical = appendPhysicalRow();
    for (int f = 0; f < FieldCount(); ++f)
        storeValue(physical, f, m_buffer[f]);
    m_order.append(physical);
    if (Filtered())
        m_allRows.append(physical);
    m_current = RecordCount() - 1;
    m_bof = m_eof = false;
    m_state = State::Browse;
    m_buffer.clear();
    emit rowInserted(m_current);
    emit currentRowChanged(m_current);
}

void TDataSet::Cancel()
{
    if (!IsEditing())
        return;
    m_state = State::Browse;
    m_buffer.clear();
    emit currentRowChanged(CurrentRow());
}

// Drops the current row from the visible and unfiltered orders only; its physical slots stay in
// the columns until they are next reset.
void TDataSet::Delete()
{
    requireBrowse("Delete");
    Cancel();
    if (m_order.isEmpty())
        return;
    const int row = m_current;
    emit rowAboutToBeRemoved(row);
    if (Filtered())
        m_allRows.removeOne(m_order[row]);
    m_order.remove(row);
    if (m_current >= RecordCount())
        m_current = std::max(0, RecordCount() - 1);
    m_eof = m_order.isEmpty();
    emit rowRemoved(row);
    emit currentRowChanged(CurrentRow());
}

bool TDataSet::IsNullAt(int row, int field) const
{
    return valueIsNull(m_order[row], field);
}

QVariant TDataSet::ValueAt(int row, int field) const
{
    return storedValue(m_order[row], field);
}

// Returns a view into the arena or the replaced entry without copying, empty for NULL or a
// non-text field; it stays valid only until that column's storage changes.
QByteArrayView TDataSet::Utf8At(int row, int field) const
{
    const int physical = m_order[row];
    const Column &c = *m_columns[static_cast<size_t>(field)];
    if (!isTextKind(c.kind) || c.isNull(physical))
        return {};
    if (!c.replaced.empty()) {
        const auto it = c.replaced.find(physical);
        if (it != c.replaced.end())
            return QByteArrayView(it->second);
    }
    const quint32 begin = physical == 0 ? 0 : c.ends[static_cast<size_t>(physical) - 1];
    const quint32 end = c.ends[static_cast<size_t>(physical)];
    return QByteArrayView(c.arena.constData() + begin, static_cast<qsizetype>(end - begin));
}

// Takes the day straight from the stamp without building a QDateTime.
QDate TDataSet::DateAt(int row, int field) const
{
    const int physical = m_order[row];
    const Column &c = *m_columns[static_cast<size_t>(field)];
    if (c.kind != FieldKind::DateTime)
        return storedValue(physical, field).toDate();
    if (c.isNull(physical))
        return QDate();
    return QDate::fromJulianDay(c.stamps[static_cast<size_t>(physical)] / msPerDay);
}

// Writes into the columns directly, bypassing the edit buffer and state, with the time set to
// midnight; other kinds and an invalid day go through storeValue.
void TDataSet::SetDateAt(int row, int field, const QDate &day)
{
    const int physical = m_order[row];
    Column &c = *m_columns[static_cast<size_t>(field)];
    if (c.kind != FieldKind::DateTime || !day.isValid()) {
        storeValue(physical, field, day.isValid() ? QVariant(day.startOfDay()) : QVariant());
        return;
    }
    c.stamps[static_cast<size_t>(physical)] = day.toJulianDay() * msPerDay;
    c.setNullBit(physical, false);
}

QString TDataSet::DisplayTextAt(int row, int field) const
{
    return physicalDisplayText(m_order[row], field);
}

// Used by the grid and by SetFilter. Integers and floats follow the field's DisplayFormat when it
// is set, and booleans show as 是/否.
QString TDataSet::physicalDisplayText(int physical, int field) const
{
    if (valueIsNull(physical, field))
        return QString();
    const Column &c = *m_columns[static_cast<size_t>(field)];
    const QString &format = m_fields[static_cast<size_t>(field)]->DisplayFormat();
    switch (c.kind) {
    case FieldKind::Integer:
        if (!format.isEmpty())
            return FormatNumber(format, c.ints[static_cast<size_t>(physical)]);
        return QString::number(c.ints[static_cast<size_t>(physical)]);
    case FieldKind::Boolean:
        return c.ints[static_cast<size_t>(physical)] ? QStringLiteral("是") : QStringLiteral("否");
    case FieldKind::Float:
        if (!format.isEmpty())
            return FormatNumber(format, c.reals[static_cast<size_t>(physical)]);
        return floatDisplay(c.reals[static_cast<size_t>(physical)]);
    case FieldKind::DateTime:
        return dateTimeDisplay(unpackDateTime(c.stamps[static_cast<size_t>(physical)]));
    case FieldKind::Blob:
        return QStringLiteral("(BLOB)");
    case FieldKind::Variant: {
        const QVariant &v = c.variants[static_cast<size_t>(physical)];
        if (v.typeId() == QMetaType::QDateTime)
            return dateTimeDisplay(v.toDateTime());
        if (v.typeId() == QMetaType::Double)
            return floatDisplay(v.toDouble());
        return v.toString();
    }
    default:
        return QString::fromUtf8(c.bytes(physical));
    }
}

qint64 TDataSet::MemoryBytes() const
{
    qint64 total = (m_order.capacity() + m_allRows.capacity()) * static_cast<qint64>(sizeof(int));
    for (const auto &c : m_columns)
        total += c->memoryBytes();
    return total;
}

bool TDataSet::valueIsNull(int physical, int field) const
{
    return m_columns[static_cast<size_t>(field)]->isNull(physical);
}

// Booleans stored as 0/1 come back as bool; text is decoded from UTF-8 on every call.
QVariant TDataSet::storedValue(int physical, int field) const
{
    const Column &c = *m_columns[static_cast<size_t>(field)];
    if (c.isNull(physical))
        return QVariant();
    const auto p = static_cast<size_t>(physical);
    switch (c.kind) {
    case FieldKind::Integer:
        return c.ints[p];
    case FieldKind::Boolean:
        return c.ints[p] != 0;
    case FieldKind::Float:
        return c.reals[p];
    case FieldKind::DateTime:
        return unpackDateTime(c.stamps[p]);
    case FieldKind::Blob:
        return c.bytes(physical);
    case FieldKind::Variant:
        return c.variants[p];
    default:
        return QString::fromUtf8(c.bytes(physical));
    }
}

// NULL only sets the bit and drops any replacement, leaving the old typed value hidden behind the
// bit. A double stored into an Integer is truncated, and a date-time string that does not parse
// becomes NULL. Text and blob values go into replaced, so the arena never changes after loading.
void TDataSet::storeValue(int physical, int field, const QVariant &value)
{
    Column &c = *m_columns[static_cast<size_t>(field)];
    const bool null = !value.isValid() || value.isNull();
    const auto p = static_cast<size_t>(physical);
    if (null) {
        c.setNullBit(physical, true);
        c.replaced.erase(physical);
        return;
    }
    switch (c.kind) {
    case FieldKind::Integer:
        c.ints[p] = value.typeId() == QMetaType::Double ? static_cast<qint32>(value.toDouble())
                                                        : value.toInt();
        break;
    case FieldKind::Boolean:
        c.ints[p] = value.toBool() ? 1 : 0;
        break;
    case FieldKind::Float:
        c.reals[p] = value.toDouble();
        break;
    case FieldKind::DateTime: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QString) {
            const QByteArray text = value.toString().toUtf8();
            qint64 stamp = 0;
            if (!Loader::parseDateTime(text.constData(), text.size(), &stamp)) {
                c.setNullBit(physical, true);
                return;
            }
            c.stamps[p] = stamp;
            break;
        }
        dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!dt.isValid()) {
            c.setNullBit(physical, true);
            return;
        }
        c.stamps[p] = Loader::packDateTime(dt);
        break;
    }
    case FieldKind::Variant:
        c.variants[p] = value;
        break;
    case FieldKind::Blob:
        c.replaced[physical] = value.toByteArray();
        break;
    default:
        c.replaced[physical] = value.toString().toUtf8();
        break;
    }
    c.setNullBit(physical, false);
}

// Adds one NULL slot to every column and returns the new physical row number; numbers rise in the
// order rows are added.
int TDataSet::appendPhysicalRow()
{
    const int row = m_physicalRows++;
    for (auto &c : m_columns)
        c->appendSlot(row);
    return row;
}

// While editing or appending, the buffer wins even though m_current still points at a stored row.
QVariant TDataSet::currentValue(int field) const
{
    if (IsEditing())
        return m_buffer[field];
    if (m_state == State::Inactive || m_order.isEmpty())
        return QVariant();
    return storedValue(m_order[m_current], field);
}

// Converts to the field's kind as the value arrives: "12" set on an Integer field is held as 12,
// and text that parseDateTime rejects becomes NULL on a DateTime field. Outside Edit or Insert it
// throws.
void TDataSet::setBufferValue(int field, const QVariant &value)
{
    if (!IsEditing())
        throw QmError(
            QStringLiteral("数据集不在编辑状态,不能修改字段 %1").arg(Fields(field)->FieldName()));
    QVariant v = value;
    // Keep the buffer in the field's own kind so reads before Post agree with
    // reads after it.
    if (v.isValid() && !v.isNull()) {
        switch (Fields(field)->Kind()) {
        case FieldKind::Integer:
            v = v.toInt();
            break;
        case FieldKind::Boolean:
            v = v.toBool();
            break;
        case FieldKind::Float:
            v = v.toDouble();
            break;
        case FieldKind::DateTime:
            if (v.typeId() == QMetaType::QDate) {
                v = v.toDate().startOfDay();
            } else if (v.typeId() == QMetaType::QString) {
                const QByteArray text = v.toString().toUtf8();
                qint64 stamp = 0;
                v = Loader::parseDateTime(text.constData(), text.size(), &stamp)
                    ? QVariant(unpackDateTime(stamp))
                    : QVariant();
            } else if (!v.toDateTime().isValid()) {
                v = QVariant();
            }
            break;
        case FieldKind::Blob:
            v = v.toByteArray();
            break;
        case FieldKind::Variant:
            break;
        default:
            v = v.toString();
            break;
        }
    }
    m_buffer[field] = v;
}

// With no keys, sorting by physical number restores load and append order. With keys, NULLs come
// first ascending and last descending, and the stable sort keeps the previous order among equal
// rows.
void TDataSet::Sort(const QVector<SortKey> &keys)
{
    // With fewer than two rows there is nothing to order.
    if (UnfilteredCount() < 2)
        return;
    if (IsEditing())
        Post();
    const int currentPhysical = m_order.isEmpty() ? -1 : m_order[m_current];
    if (keys.isEmpty()) {
        // No keys: the order the rows were loaded and appended in.
        std::sort(m_order.begin(), m_order.end());
        std::sort(m_allRows.begin(), m_allRows.end());
        m_current = std::max(0, static_cast<int>(m_order.indexOf(currentPhysical)));
        emit dataReset();
        return;
    }

    // Texts sort by the collation people expect (pinyin for Chinese); the
    // collation keys are built once per row rather than once per comparison.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    // Indexed by key and then by physical row; keys on non-text columns leave their list empty.
    std::vector<std::vector<QCollatorSortKey>> textKeys(static_cast<size_t>(keys.size()));
    for (int k = 0; k < keys.size(); ++k) {
        const Column &c = *m_columns[static_cast<size_t>(keys[k].field)];
        if (!isTextKind(c.kind) && c.kind != FieldKind::Variant)
            continue;
        auto &list = textKeys[static_cast<size_t>(k)];
        list.reserve(static_cast<size_t>(m_physicalRows));
        for (int p = 0; p < m_physicalRows; ++p) {
            const QString text = c.isNull(p)   ? QString()
                : c.kind == FieldKind::Variant ? c.variants[static_cast<size_t>(p)].toString()
                                               : QString::fromUtf8(c.bytes(p));
            list.push_back(collator.sortKey(text));
        }
    }

    // Text and Variant columns compare through their collation keys in the default case; numeric
    // mode puts "item2" before "item10".
    auto compare = [&](int a, int b) {
        for (int k = 0; k < keys.size(); ++k) {
            const Column &c = *m_columns[static_cast<size_t>(keys[k].field)];
            const bool na = c.isNull(a), nb = c.isNull(b);
            int r = 0;
            if (na || nb) {
                r = na == nb ? 0 : (na ? -1 : 1);
            } else {
                const auto pa = static_cast<size_t>(a), pb = static_cast<size_t>(b);
                switch (c.kind) {
                case FieldKind::Integer:
                case FieldKind::Boolean:
                    r = c.ints[pa] < c.ints[pb] ? -1 : (c.ints[pa] > c.ints[pb] ? 1 : 0);
                    break;
                case FieldKind::Float:
                    r = c.reals[pa] < c.reals[pb] ? -1 : (c.reals[pa] > c.reals[pb] ? 1 : 0);
                    break;
                case FieldKind::DateTime:
                    r = c.stamps[pa] < c.stamps[pb] ? -1 : (c.stamps[pa] > c.stamps[pb] ? 1 : 0);
                    break;
                case FieldKind::Blob: {
                    const QByteArray x = c.bytes(a), y = c.bytes(b);
                    r = x < y ? -1 : (y < x ? 1 : 0);
                    break;
                }
                default:
                    r = textKeys[static_cast<size_t>(k)][pa].compare(
                        textKeys[static_cast<size_t>(k)][pb]);
                    break;
                }
            }
            if (r != 0)
                return keys[k].descending ? r > 0 : r < 0;
        }
        return false;
    };
    std::stable_sort(m_order.begin(), m_order.end(), compare);
    // The hidden rows take their place too, so ending the filter keeps the sort.
    std::stable_sort(m_allRows.begin(), m_allRows.end(), compare);
    // The current row follows its physical row to its new position.
    if (currentPhysical >= 0)
        m_current = static_cast<int>(m_order.indexOf(currentPhysical));
    emit dataReset();
}

// ---------------------------------------------------------------- Loader

TDataSet::Loader::Loader(TDataSet &set, const QVector<ResultColumn> &columns)
    : m_set(set)
{
    // Closes the set first. Without declared fields, one field is made for each result column,
    // with size 20 for text, and the result's length is recorded. With declared fields, each
    // result column is matched to a field by name and unmatched result columns are skipped, but a
    // declared field the result lacks throws.
    set.Close();
    m_fieldForColumn.fill(-1, columns.size());
    if (!set.m_declared) {
        // Every result column becomes the field of the same position.
        set.m_fields.clear();
        set.fieldsChanged();
        for (const auto &column : columns) {
            const int index = set.FieldCount();
            set.m_fields.push_back(std::unique_ptr<TField>(new TField(&set, index, column.kind,
                column.name, isTextKind(column.kind) ? 20 : 0, true, QString())));
            set.m_fields.back()->m_maxLength = column.length;
            m_fieldForColumn[index] = index;
        }
        set.resetColumns();
        return;
    }
    // A result column fills the first field of its name not filled yet (a
    // name the result holds twice fills only one field).
    QVector<bool> found(set.FieldCount(), false);
    for (int c = 0; c < columns.size(); ++c) {
        const TField *first = set.FindField(columns[c].name);
        if (!first)
            continue;
        int f = first->Index();
        if (found[f]) {
            // Only a set declaring one name twice gets here.
            for (f = f + 1; f < set.FieldCount(); ++f)
                if (!found[f]
                    && set.Fields(f)->FieldName().compare(columns[c].name, Qt::CaseInsensitive)
                        == 0)
                    break;
            if (f >= set.FieldCount())
                continue;
        }
        m_fieldForColumn[c] = f;
        found[f] = true;
        set.Fields(f)->m_maxLength = columns[c].length;
    }
    for (int f = 0; f < set.FieldCount(); ++f) {
        if (!found[f])
            throw QmError(
                QStringLiteral("字段 '%1' 在查询结果中不存在").arg(set.Fields(f)->FieldName()));
    }
    set.resetColumns();
}

// If finish was never reached, for instance because a load threw, the rows added so far are
// discarded and the set stays closed.
TDataSet::Loader::~Loader()
{
    if (!m_finished)
        m_set.resetColumns();
}

FieldKind TDataSet::Loader::kindOf(int field) const
{
    return m_set.m_columns[static_cast<size_t>(field)]->kind;
}

// Every row is bracketed by beginRow and endRow, and the set calls in between write into m_row;
// the row becomes visible only when endRow adds it to the order.
void TDataSet::Loader::beginRow()
{
    m_row = m_set.appendPhysicalRow();
}

void TDataSet::Loader::setNull(int)
{
    // appendPhysicalRow left every slot NULL.
}

// An Integer column keeps only the low 32 bits; kinds without a direct path go through
// storeValue's conversions.
void TDataSet::Loader::setInt(int field, qint64 value)
{
    Column &c = *m_set.m_columns[static_cast<size_t>(field)];
    const auto r = static_cast<size_t>(m_row);
    switch (c.kind) {
    case FieldKind::Integer:
        c.ints[r] = static_cast<qint32>(value);
        break;
    case FieldKind::Boolean:
        c.ints[r] = value != 0;
        break;
    case FieldKind::Float:
        c.reals[r] = static_cast<double>(value);
        break;
    default:
        m_set.storeValue(m_row, field, QVariant(value));
        return;
    }
    c.setNullBit(m_row, false);
}

void TDataSet::Loader::setDouble(int field, double value)
{
    Column &c = *m_set.m_columns[static_cast<size_t>(field)];
    if (c.kind == FieldKind::Float) {
        c.reals[static_cast<size_t>(m_row)] = value;
        c.setNullBit(m_row, false);
        return;
    }
    m_set.storeValue(m_row, field, QVariant(value));
}

void TDataSet::Loader::setStamp(int field, qint64 stamp)
{
    Column &c = *m_set.m_columns[static_cast<size_t>(field)];
    if (c.kind == FieldKind::DateTime) {
        c.stamps[static_cast<size_t>(m_row)] = stamp;
        c.setNullBit(m_row, false);
        return;
    }
    m_set.storeValue(m_row, field, unpackDateTime(stamp));
}

// A DateTime column parses the text and stays NULL if it does not parse; other kinds store it as a
// string through storeValue.
void TDataSet::Loader::setBytes(int field, const char *data, int size)
{
    Column &c = *m_set.m_columns[static_cast<size_t>(field)];
    if (usesArena(c.kind)) {
        // The slot appended for this row is the last one, so the text can go
        // straight onto the end of the column's buffer.
        c.arena.append(data, size);
        c.ends.back() = static_cast<quint32>(c.arena.size());
        c.setNullBit(m_row, false);
        return;
    }
    if (c.kind == FieldKind::DateTime) {
        qint64 stamp = 0;
        if (parseDateTime(data, size, &stamp))
            setStamp(field, stamp);
        return;
    }
    m_set.storeValue(m_row, field, QString::fromUtf8(data, size));
}

void TDataSet::Loader::setVariant(int field, const QVariant &value)
{
    m_set.storeValue(m_row, field, value);
}

void TDataSet::Loader::endRow()
{
    m_set.m_order.append(m_row);
}

// Shrinks storage to size, opens the set in Browse at row 0 with bof set, and marks the load
// complete so the destructor keeps the rows.
void TDataSet::Loader::finish()
{
    for (auto &c : m_set.m_columns)
        c->squeeze();
    m_set.m_order.squeeze();
    m_set.m_state = State::Browse;
    m_set.m_current = 0;
    m_set.m_bof = true;
    m_set.m_eof = m_set.m_order.isEmpty();
    m_finished = true;
    emit m_set.dataReset();
}

// The inverse of unpackDateTime; only the date and the time of day are kept.
qint64 TDataSet::Loader::packDateTime(const QDateTime &value)
{
    return value.date().toJulianDay() * msPerDay + value.time().msecsSinceStartOfDay();
}

// Accepts yyyy-MM-dd, optionally followed by ' ' or 'T' and HH:mm:ss, and then up to three
// fraction digits padded to milliseconds, so ".5" gives 500. Characters past what is read are
// ignored, and a string shorter than 19 characters is read as a date at midnight.
bool TDataSet::Loader::parseDateTime(const char *s, int n, qint64 *stamp)
{
    auto digits = [&](int at, int count, int *out) {
        if (at + count > n)
            return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const char c = s[at + i];
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        *out = v;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (n < 10 || !digits(0, 4, &y) || s[4] != '-' || !digits(5, 2, &mo) || s[7] != '-'
        || !digits(8, 2, &d))
        return false;
    if (n >= 19 && (s[10] == ' ' || s[10] == 'T')) {
        if (!digits(11, 2, &h) || s[13] != ':' || !digits(14, 2, &mi) || s[16] != ':'
            || !digits(17, 2, &sec))
            return false;
        if (n >= 21 && s[19] == '.') {
            int frac = 0, len = 0;
            while (20 + len < n && len < 3 && s[20 + len] >= '0' && s[20 + len] <= '9') {
                frac = frac * 10 + (s[20 + len] - '0');
                ++len;
            }
            while (len++ < 3)
                frac *= 10;
            ms = frac;
        }
    }
    const QDate date(y, mo, d);
    // QDate rejects a month 13 or a day past the end of its month; hour 24, minute 60 and second
    // 60 are refused here.
    if (!date.isValid() || h > 23 || mi > 59 || sec > 59)
        return false;
    *stamp = date.toJulianDay() * msPerDay + ((h * 60 + mi) * 60 + sec) * 1000 + ms;
    return true;
}
