/*
 * Holds the rows of table agecount in an editable dataset and stores them back. The rows are read
 * with an extra constant Qty column. Grid edits, AppendBracket and DeleteBracket mark the set as
 * modified, and DeleteBracket queues the Id of each stored row it removes. SaveBrackets validates,
 * then in one transaction deletes the queued ids, updates rows with a positive Id and inserts new
 * ones with ids from NextId. Only after that does it write the new ids into the rows and clear the
 * modified state. A new row keeps Id 0 until it is saved.
 */
#include "AgecountSet.h"

#include "EntitySet.h"
#include "Error.h"

#include <algorithm>

namespace {

const char *const selectAll
    = "select Id, ItemName, Agemin, Agemax, 0 as Qty from agecount order by Agemin, Id";

// Names a bracket by its trimmed name in quotes, or by its 1-based row when the name is blank;
// index 2 with a blank name gives "第 3 行".
QString bracketName(const RAgeBracket &b, int row)
{
    return b.ItemName.trimmed().isEmpty() ? QStringLiteral("第 %1 行").arg(row + 1)
                                          : QStringLiteral("\"%1\"").arg(b.ItemName.trimmed());
}

} // namespace

TAgecountSet::TAgecountSet()
{
    IdField = AddField(FieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral(" "));
    ItemNameField = AddField(
        FieldKind::WideString, QStringLiteral("ItemName"), 50, true, QStringLiteral("年龄段"));
    AgeminField = AddField(
        FieldKind::Integer, QStringLiteral("Agemin"), -1, true, QStringLiteral("年龄下限"));
    AgemaxField = AddField(
        FieldKind::Integer, QStringLiteral("Agemax"), -1, true, QStringLiteral("年龄上限"));
    // Never stored; counted only where the brackets are used.
    QtyField
        = AddField(FieldKind::Integer, QStringLiteral("Qty"), -1, false, QStringLiteral("人数"));
    // A cell edited in a grid is posted straight into the row.
    QObject::connect(
        m_data.get(), &TDataSet::rowChanged, m_data.get(), [this] { m_modified = true; });
}

void TAgecountSet::OpenAll()
{
    // Opening again drops the queued deletions and the modified flag, so unsaved work is
    // discarded.
    Open(QString::fromUtf8(selectAll));
    m_deleted.clear();
    m_modified = false;
}

RAgeBrackets TAgecountSet::ReadBrackets()
{
    // Uses a separate, temporary set, so the stored brackets can be read without touching any open
    // editor.
    TAgecountSet set;
    set.OpenAll();
    return set.Brackets();
}

RAgeBrackets TAgecountSet::Brackets() const
{
    RAgeBrackets list;
    const TDataSet &rows = *Query();
    if (!rows.Active())
        return list;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        RAgeBracket b;
        b.Id = rows.ValueAt(r, IdField->Index()).toInt();
        b.ItemName = rows.DisplayTextAt(r, ItemNameField->Index());
        // A null age becomes NullAge, so that Validate can report the missing value instead of
        // reading it as 0.
        b.Agemin = rows.IsNullAt(r, AgeminField->Index())
            ? TIntColumn::NullAge
            : rows.ValueAt(r, AgeminField->Index()).toInt();
        b.Agemax = rows.IsNullAt(r, AgemaxField->Index())
            ? TIntColumn::NullAge
            : rows.ValueAt(r, AgemaxField->Index()).toInt();
        list.append(b);
    }
    return list;
}

void TAgecountSet::AppendBracket()
{
    TDataSet &rows = *Query();
    rows.Append();
    // Id 0 marks the row as not stored yet, so SaveBrackets inserts it. The default 20–30 range is
    // not checked here; if it overlaps another bracket, Validate reports it at save time.
    IdField->SetValue(0);
    ItemNameField->SetValue(QStringLiteral("新的年龄段"));
    AgeminField->SetValue(20);
    AgemaxField->SetValue(30);
    QtyField->SetValue(0);
    rows.Post();
    m_modified = true;
}

void TAgecountSet::DeleteBracket()
{
    TDataSet &rows = *Query();
    if (!rows.Active() || rows.IsEmpty())
        return;
    rows.Cancel();
    const int id = IdField->AsInteger();
    // Only stored rows are queued for deletion; a new row (Id 0) just disappears.
    if (id > 0)
        m_deleted.append(id);
    rows.Delete();
    m_modified = true;
}

QString TAgecountSet::Validate() const
{
    const RAgeBrackets brackets = Brackets();
    QVector<int> order;
    // The rows are checked in grid order, and the first problem found is returned on its own.
    for (int i = 0; i < brackets.size(); ++i) {
        const RAgeBracket &b = brackets[i];
        const QString name = bracketName(b, i);
        if (b.ItemName.trimmed().isEmpty())
            return QStringLiteral("第 %1 行: 请填写年龄段的名称.").arg(i + 1);
        if (b.ItemName.size() > ItemNameField->Size())
            return QStringLiteral("年龄段 %1: 名称不能超过 %2 个字.")
                .arg(name)
                .arg(ItemNameField->Size());
        if (b.Agemin == TIntColumn::NullAge || b.Agemax == TIntColumn::NullAge)
            return QStringLiteral("年龄段 %1: 年龄下限和年龄上限都必须填写.").arg(name);
        if (b.Agemin < 0)
            return QStringLiteral("年龄段 %1: 年龄下限不能小于 0.").arg(name);
        // Equal bounds are refused too, so 20–20 is invalid.
        if (b.Agemin >= b.Agemax)
            return QStringLiteral("年龄段 %1: 年龄下限(%2)必须小于年龄上限(%3).")
                .arg(name)
                .arg(b.Agemin)
                .arg(b.Agemax);
        order.append(i);
    }
    // The indices are ordered by lower bound. stable_sort keeps grid order for equal lower bounds,
    // so the overlap message names the rows in a predictable order.
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return brackets[a].Agemin < brackets[b].Agemin; });
    for (int k = 1; k < order.size(); ++k) {
        const RAgeBracket &before = brackets[order[k - 1]];
        const RAgeBracket &after = brackets[order[k]];
        // Each bracket must start at or after the upper bound of the one before it: 20–30 followed
        // by 30–40 passes, while 20–30 followed by 25–40 fails. Because each upper bound is
        // greater than its lower bound, checking neighbours is enough to catch every overlap.
        if (after.Agemin < before.Agemax)
            return QStringLiteral(
                "年龄段 %1 (%2-%3) 与 %4 (%5-%6) 重叠: 一个年龄只能属于一个年龄段.")
                .arg(bracketName(after, order[k]))
                .arg(after.Agemin)
                .arg(after.Agemax)
                .arg(bracketName(before, order[k - 1]))
                .arg(before.Agemin)
                .arg(before.Agemax);
    }
    return QString();
}

void TAgecountSet::SaveBrackets()
{
    TDataSet &rows = *Query();
    rows.Cancel();
    const QString invalid = Validate();
    // Validation is repeated here so that a direct call cannot store invalid brackets; the message
    // reaches the caller as a QmError.
    if (!invalid.isEmpty())
        throw QmError(invalid);
    const RAgeBrackets brackets = Brackets();
    QVector<int> newIds(brackets.size(), 0);
    Conventions::InTransaction([&] {
        for (int id : m_deleted)
            TheDatabase->ExecSQL(QStringLiteral("delete from agecount where Id=:Id"),
                {MakeParameter(QStringLiteral("Id"), id)});
        // New rows take consecutive ids: with next = 7, the first insert uses 7 and the second
        // uses 8.
        int next = Conventions::NextId(QStringLiteral("agecount"), QStringLiteral("Id"));
        for (int i = 0; i < brackets.size(); ++i) {
            const RAgeBracket &b = brackets[i];
            const TDBParameters params{
                MakeParameter(QStringLiteral("ItemName"), b.ItemName.trimmed()),
                MakeParameter(QStringLiteral("Agemin"), b.Agemin),
                MakeParameter(QStringLiteral("Agemax"), b.Agemax),
                MakeParameter(QStringLiteral("Id"), b.Id > 0 ? b.Id : next)};
            const QString failed
                = QStringLiteral("年龄段 %1 保存失败: 它已被其他用户删除.").arg(bracketName(b, i));
            if (b.Id > 0) {
                // An update that does not hit exactly one row means another user deleted that
                // bracket, and the failed message is reported.
                Conventions::ExecExpectOne(
                    QStringLiteral("update agecount set ItemName=:ItemName, Agemin=:Agemin, "
                                   "Agemax=:Agemax where Id=:Id"),
                    params, failed);
            } else {
                Conventions::ExecExpectOne(
                    QStringLiteral("insert into agecount(Id, ItemName, Agemin, Agemax)"
                                   "values(:Id,:ItemName,:Agemin,:Agemax)"),
                    params, failed);
                newIds[i] = next++;
            }
        }
    });
    // Only now, with everything stored, do the new rows take their ids.
    const int current = rows.CurrentRow();
    for (int i = 0; i < newIds.size(); ++i) {
        if (newIds[i] == 0)
            continue;
        // Row i matches brackets[i], because Brackets() reads the rows in order.
        rows.SetCurrentRow(i);
        rows.Edit();
        IdField->SetValue(newIds[i]);
        rows.Post();
    }
    rows.SetCurrentRow(current);
    m_deleted.clear();
    // This is cleared last, because posting the new ids above fires rowChanged, which sets
    // m_modified again.
    m_modified = false;
}
