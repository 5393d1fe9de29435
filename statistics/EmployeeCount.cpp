#include "EmployeeCount.h"

#include "AgecountSet.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <vector>

namespace {

struct AttributeDef
{
    const char *captionField;
    const char *keyField; // empty: the caption field
    bool ages;
};

// The attributes in the order the list offers them.
const AttributeDef attributeDefs[] = {{"Sex", "", false}, {"IsMry", "", false},
    {"DutyDeptName", "DutyDeptId", false}, {"DutyName", "", false}, {"Folk", "", false},
    {"Diploma", "", false}, {"Degree", "", false}, {"Party", "", false}, {"JobTitle", "", false},
    {"Native", "", false}, {"ComeFrom", "", false}, {"Specialty", "", false},
    {"EmployType", "", false}, {"Age", "", true}};

// The groups met so far, found by a cheap multiplicative hash of the value's
// units: Qt's own string hash is keyed against flooding and
// costs several times what reading the value does, and a column's few dozen
// distinct values need no such protection. Open addressing in a power-of-two
// table, kept at most a quarter full so that a probe seldom goes on. Keys are
// the values themselves (QString) or a text column's UTF-8 bytes as the set
// stores them (QByteArrayView), so that a value becomes a string only the
// first time it is met.
template <typename Key> class GroupTable
{
public:
    explicit GroupTable(QStringList &values)
        : m_values(values)
        , m_slots(64, Slot{0, -1})
        , m_mask(63)
    { }

    int groupOf(Key key)
    {
        const quint32 h = hash(key);
        quint32 i = h & m_mask;
        for (;;) {
            const Slot &slot = m_slots[i];
            if (slot.group < 0)
                break;
            if (slot.hash == h && m_keys[static_cast<size_t>(slot.group)] == key)
                return slot.group;
            i = (i + 1) & m_mask;
        }
        const int group = static_cast<int>(m_values.size());
        m_values.append(valueOf(key));
        m_slots[i] = Slot{h, group};
        m_keys.push_back(std::move(key));
        if (4 * m_keys.size() > m_slots.size())
            grow();
        return group;
    }

private:
    struct Slot
    {
        quint32 hash;
        int group;
    };

    template <typename Unit> static quint32 hashUnits(const Unit *p, qsizetype size)
    {
        quint32 h = static_cast<quint32>(size);
        for (qsizetype i = 0; i < size; ++i)
            h = h * 31 + p[i];
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        return h ^ (h >> 12);
    }
    static quint32 hash(const QString &value) { return hashUnits(value.utf16(), value.size()); }
    static quint32 hash(QByteArrayView bytes)
    {
        return hashUnits(reinterpret_cast<const uchar *>(bytes.data()), bytes.size());
    }

    static QString valueOf(const QString &value) { return value; }
    // Bytes that are not UTF-8 may read as a value met before: the counts
    // merge groups that read alike, as they merge " 男 " and "男".
    static QString valueOf(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2, Slot{0, -1});
        old.swap(m_slots);
        m_mask = static_cast<quint32>(m_slots.size() - 1);
        for (const Slot &slot : old) {
            if (slot.group < 0)
                continue;
            quint32 i = slot.hash & m_mask;
            while (m_slots[i].group >= 0)
                i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    QStringList &m_values;
    // The key of each group, by group.
    std::vector<Key> m_keys;
    std::vector<Slot> m_slots;
    quint32 m_mask;
};

} // namespace

TGroupedColumn TGroupedColumn::Read(const TDataSet &set, int field)
{
    TGroupedColumn column;
    const int rows = set.RecordCount();
    column.GroupOfRow.resize(rows);
    int *out = column.GroupOfRow.data();
    if (set.Fields(field)->IsText()) {
        // Straight from the stored bytes: no string made for a value met before.
        GroupTable<QByteArrayView> groups(column.Values);
        for (int r = 0; r < rows; ++r)
            out[r] = groups.groupOf(set.Utf8At(r, field));
        return column;
    }
    GroupTable<QString> groups(column.Values);
    for (int r = 0; r < rows; ++r)
        out[r] = groups.groupOf(set.DisplayTextAt(r, field));
    return column;
}

TIntColumn TIntColumn::Read(const TDataSet &set, int field)
{
    TIntColumn column;
    const int rows = set.RecordCount();
    column.Values.resize(rows);
    int *out = column.Values.data();
    for (int r = 0; r < rows; ++r)
        out[r] = set.IsNullAt(r, field) ? NullAge : set.ValueAt(r, field).toInt();
    return column;
}

TEmployeeCount::TEmployeeCount()
{
    ItmCdeField = AddFieldDef(FieldKind::WideString, QStringLiteral("ItmCde"), 50, false);
    ItemField = AddFieldDef(
        FieldKind::WideString, QStringLiteral("Itm"), 50, true, QStringLiteral("项目"));
    CountField = AddField(FieldKind::Integer, QStringLiteral("Cnt"), true, QStringLiteral("人数"));
    CountField->SetDisplayFormat(QStringLiteral("0"));
    RateField = AddField(FieldKind::Float, QStringLiteral("Rate"), true, QStringLiteral("比例"));
    RateField->SetDisplayFormat(QStringLiteral("0.00%"));
    GrpNoField = AddField(FieldKind::Integer, QStringLiteral("GrpNo"), false);
    CreateDataSet();

    m_attributes.AddField(FieldKind::Integer, QStringLiteral("Id"));
    m_attributes.AddFieldDef(FieldKind::WideString, QStringLiteral("AlName"), 50);
    m_attributes.AddFieldDef(FieldKind::WideString, QStringLiteral("FldName"), 50);
    m_attributes.AddFieldDef(FieldKind::WideString, QStringLiteral("FldCode"), 50);
    m_attributes.CreateDataSet();
    m_brackets = [] {
        return TAgecountSet::ReadBrackets();
    };
}

void TEmployeeCount::SetSourceSet(const TDataSet &set)
{
    m_data->Close();
    m_data->CreateDataSet();
    m_counted = 0;
    m_list.clear();
    m_ageGroups.clear();
    TDataSet &attributes = *m_attributes.DataSet();
    attributes.Close();
    attributes.CreateDataSet();

    const TField *id = set.Active() ? set.FindField(QStringLiteral("Id")) : nullptr;
    m_ids = id ? TIntColumn::Read(set, id->Index()).Values : QVector<int>();
    if (!id)
        return;
    int number = 0;
    for (const AttributeDef &def : attributeDefs) {
        ++number;
        const QString captionField = QLatin1String(def.captionField);
        const QString keyField = *def.keyField ? QLatin1String(def.keyField) : captionField;
        const TField *caption = set.FindField(captionField);
        if (!caption || !set.FindField(keyField))
            continue;
        Attribute a{number, caption->DisplayLabel(), captionField, keyField, def.ages, {}, {}, {}};
        readAttribute(set, a);
        m_list.append(a);
        attributes.Append();
        attributes.Fields(0)->SetValue(a.Id);
        attributes.Fields(1)->SetValue(a.Caption);
        attributes.Fields(2)->SetValue(a.CaptionField);
        attributes.Fields(3)->SetValue(a.KeyField);
        attributes.Post();
    }
    attributes.First();
}

void TEmployeeCount::readAttribute(const TDataSet &set, Attribute &a)
{
    if (a.Ages) {
        m_ages = TIntColumn::Read(set, set.FieldByName(a.KeyField)->Index());
        return;
    }
    const TGroupedColumn column = TGroupedColumn::Read(set, set.FieldByName(a.KeyField)->Index());
    // Values that differ only by blanks around them are one group (the
    // searches compare them trimmed too); blank values form the group "".
    QHash<QString, int> merged;
    QVector<int> remap(column.Values.size());
    bool identity = true;
    for (int g = 0; g < column.Values.size(); ++g) {
        const QString key = column.Values[g].trimmed();
        auto it = merged.constFind(key);
        if (it == merged.constEnd()) {
            it = merged.insert(key, static_cast<int>(a.Keys.size()));
            a.Keys.append(key);
        }
        remap[g] = it.value();
        identity = identity && remap[g] == g;
    }
    a.GroupOfRow = column.GroupOfRow;
    if (!identity)
        for (int &g : a.GroupOfRow)
            g = remap[g];

    // The caption of a group: its key, or where the caption is another
    // field (the department's name for its code) that field's value in the
    // group's first row.
    a.Captions = a.Keys;
    if (a.CaptionField.compare(a.KeyField, Qt::CaseInsensitive) != 0) {
        const int captionField = set.FieldByName(a.CaptionField)->Index();
        QVector<bool> named(a.Keys.size(), false);
        int left = static_cast<int>(a.Keys.size());
        for (int r = 0; r < a.GroupOfRow.size() && left > 0; ++r) {
            const int g = a.GroupOfRow[r];
            if (named[g])
                continue;
            named[g] = true;
            --left;
            const QString name = set.DisplayTextAt(r, captionField).trimmed();
            if (!name.isEmpty())
                a.Captions[g] = name;
        }
    }
}

QStringList TEmployeeCount::AttributeCaptions() const
{
    QStringList captions;
    for (const Attribute &a : m_list)
        if (!a.Caption.isEmpty())
            captions << a.Caption;
    return captions;
}

QVector<int> TEmployeeCount::AttributeIds() const
{
    QVector<int> ids;
    for (const Attribute &a : m_list)
        if (!a.Caption.isEmpty())
            ids << a.Id;
    return ids;
}

const TEmployeeCount::Attribute *TEmployeeCount::find(int id) const
{
    for (const Attribute &a : m_list)
        if (a.Id == id)
            return &a;
    return nullptr;
}

void TEmployeeCount::CountBy(const QString &caption)
{
    for (const Attribute &a : m_list)
        if (a.Caption == caption) {
            CountAttribute(a.Id);
            return;
        }
}

bool TEmployeeCount::CountAttribute(int id)
{
    const Attribute *a = find(id);
    if (!a)
        return false;
    m_data->Close();
    ItemField->SetDisplayLabel(a->Caption);
    m_data->CreateDataSet();
    m_counted = id;
    if (a->Ages)
        countAges();
    else
        countGroups(*a);
    m_data->First();
    return true;
}

QString TEmployeeCount::CountedCaption() const
{
    const Attribute *a = find(m_counted);
    return a ? a->Caption : QString();
}

bool TEmployeeCount::CountedAges() const
{
    const Attribute *a = find(m_counted);
    return a && a->Ages;
}

void TEmployeeCount::appendRow(const QString &key, const QString &caption, int count, int group)
{
    m_data->Append();
    ItmCdeField->SetValue(key);
    ItemField->SetValue(caption);
    CountField->SetValue(count);
    RateField->SetValue(m_ids.isEmpty() ? 0.0 : double(count) / m_ids.size());
    GrpNoField->SetValue(group);
    m_data->Post();
}

void TEmployeeCount::countGroups(const Attribute &a)
{
    QVector<int> counts(a.Keys.size(), 0);
    for (int g : a.GroupOfRow)
        ++counts[g];
    QVector<int> order;
    for (int g = 0; g < a.Keys.size(); ++g)
        if (!a.Keys[g].isEmpty())
            order << g;
    // Department codes sort as the tree does (string order); other values
    // as people read them, by pinyin.
    if (a.CaptionField.compare(a.KeyField, Qt::CaseInsensitive) != 0) {
        std::sort(order.begin(), order.end(), [&](int x, int y) { return a.Keys[x] < a.Keys[y]; });
    } else {
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setNumericMode(true);
        std::sort(order.begin(), order.end(),
            [&](int x, int y) { return collator.compare(a.Keys[x], a.Keys[y]) < 0; });
    }
    for (int g : order)
        appendRow(a.Keys[g], a.Captions[g], counts[g], g);
    const int blank = static_cast<int>(a.Keys.indexOf(QString()));
    if (blank >= 0)
        appendRow(QString(), BlankCaption(), counts[blank], blank);
}

void TEmployeeCount::countAges()
{
    const RAgeBrackets brackets = m_brackets ? m_brackets() : RAgeBrackets();
    const int other = static_cast<int>(brackets.size());
    const int blank = other + 1;
    QVector<int> counts(brackets.size() + 2, 0);
    m_ageGroups.resize(m_ages.Values.size());
    for (int r = 0; r < m_ages.Values.size(); ++r) {
        const int age = m_ages.Values[r];
        int group = blank;
        if (age != TIntColumn::NullAge) {
            // Brackets saved by this program never overlap; older ones may,
            // and then the first holds the age, so nobody is counted twice.
            group = other;
            for (int b = 0; b < brackets.size(); ++b)
                if (brackets[b].Holds(age)) {
                    group = b;
                    break;
                }
        }
        m_ageGroups[r] = group;
        ++counts[group];
    }
    for (int b = 0; b < brackets.size(); ++b)
        appendRow(QString(), brackets[b].ItemName, counts[b], b);
    if (counts[other] > 0)
        appendRow(QString(), OtherCaption(), counts[other], other);
    if (counts[blank] > 0)
        appendRow(QString(), BlankCaption(), counts[blank], blank);
}

QVector<int> TEmployeeCount::EmployeeIdsAt(int row) const
{
    QVector<int> ids;
    const Attribute *a = find(m_counted);
    if (!a || row < 0 || row >= m_data->RecordCount())
        return ids;
    const int group = m_data->ValueAt(row, GrpNoField->Index()).toInt();
    const QVector<int> &groups = a->Ages ? m_ageGroups : a->GroupOfRow;
    for (int r = 0; r < groups.size(); ++r)
        if (groups[r] == group)
            ids << m_ids[r];
    return ids;
}
