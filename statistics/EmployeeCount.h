#pragma once

#include "RecordSet.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <climits>
#include <functional>

// The rows of one text column grouped by value: for each row (in the set's
// order) the index of its group, and the value of each group as first met.
// Values are read by position into a hash, so the set's cursor never moves.
struct TGroupedColumn
{
    QVector<int> GroupOfRow;
    QStringList Values;

    static TGroupedColumn Read(const TDataSet &set, int field);
};

// An integer column by position; NullAge where the value is NULL.
struct TIntColumn
{
    static constexpr int NullAge = INT_MIN;
    QVector<int> Values;

    static TIntColumn Read(const TDataSet &set, int field);
};

// One age bracket: the ages a with Agemin <= a < Agemax.
struct RAgeBracket
{
    int Id = 0;
    QString ItemName;
    int Agemin = 0;
    int Agemax = 0;

    bool Holds(int age) const { return Agemin <= age && age < Agemax; }
};
using RAgeBrackets = QVector<RAgeBracket>;

// Head counts of a list of employees by one attribute at a time.
//
// SourceSet takes a snapshot of the attributes of every row of the list
// (grouped values, ages and employee ids) and keeps no pointer to the list,
// so the counts stay those of the list it was given even when its owner
// refills it. The count rows (ItmCde, Itm, Cnt, Rate and the hidden GrpNo)
// always add up: people without a value are counted under "未填", people
// whose age lies in no bracket under "其他", so the counts sum to the number
// of people and the shares to 100%. Rate is the share as a number (0.5 is
// shown "50.00%").
class TEmployeeCount : public TQmClientDataSet
{
public:
    TEmployeeCount();

    TField *ItmCdeField;
    TField *ItemField;
    TField *CountField;
    TField *RateField;
    TField *GrpNoField;

    // The attributes: Id, AlName (caption), FldName (the caption field),
    // FldCode (the key field); one row per attribute the list has, in the
    // fixed order (sex, marriage, department, post, ..., age).
    TDataSet *Attributes() const { return m_attributes.DataSet(); }

    // Empties the counts and the attribute list, then reads the list.
    void SetSourceSet(const TDataSet &set);
    int SourceCount() const { return static_cast<int>(m_ids.size()); }

    // The captions of the attributes, in order, with their Ids alongside;
    // captions may repeat (custom labels), Ids do not.
    QStringList AttributeCaptions() const;
    QVector<int> AttributeIds() const;

    // Counts by the first attribute with this caption; nothing when none has it.
    void CountBy(const QString &caption);
    // Counts by the attribute with this Id; false when there is none. The
    // age brackets are read from table agecount (or the bracket reader).
    bool CountAttribute(int id);
    int CountedAttribute() const { return m_counted; }
    QString CountedCaption() const;
    bool CountedAges() const;

    // The ids of the employees counted in the count row (in the rows' present
    // order), in list order.
    QVector<int> EmployeeIdsAt(int row) const;

    // Where the age brackets come from (table agecount by default), for tests
    // and benchmarks.
    using BracketReader = std::function<RAgeBrackets()>;
    void SetBracketReader(BracketReader reader) { m_brackets = std::move(reader); }

    static QString OtherCaption() { return QStringLiteral("其他"); }
    static QString BlankCaption() { return QStringLiteral("未填"); }

private:
    struct Attribute
    {
        int Id;
        QString Caption;
        QString CaptionField;
        QString KeyField;
        bool Ages;
        // Filled by SetSourceSet.
        QVector<int> GroupOfRow;
        QStringList Keys;
        QStringList Captions;
    };

    const Attribute *find(int id) const;
    void readAttribute(const TDataSet &set, Attribute &a);
    void countGroups(const Attribute &a);
    void countAges();
    void appendRow(const QString &key, const QString &caption, int count, int group);

    TQmClientDataSet m_attributes;
    QVector<Attribute> m_list;
    QVector<int> m_ids;
    TIntColumn m_ages;
    // Group of each row for the age count last made.
    QVector<int> m_ageGroups;
    int m_counted = 0;
    BracketReader m_brackets;
};
