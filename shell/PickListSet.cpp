/*
 * Caches the options table through TRecordSet. Load opens it lazily, ordered by Key. Reads and
 * index checks go to the cache. Writes take one of three paths: the cache only, the cache plus an
 * immediate update, or a transaction followed by a cache update. New rows take keys after the
 * database's current maximum Key, read fresh each time. The free functions split a list's text
 * into trimmed, non-blank entries and get a list from ThePickLists or from a temporary set.
 */
#include "PickListSet.h"

#include "EntitySet.h"
#include "Error.h"
#include "qmProj.h"

#include <QRegularExpression>
#include <memory>

namespace {
// This is the single update statement, keyed by Key, that SetList, SaveAll and SaveLists share.
const QString UpdateList = QStringLiteral("update options set List=:List where [Key]=:Key");
}

TPickListSet::TPickListSet()
{
    AddField(FieldKind::Integer, QStringLiteral("Key"));
    AddField(FieldKind::WideString, QStringLiteral("Label"), 20);
    AddField(FieldKind::Memo, QStringLiteral("List"));
}

void TPickListSet::Load(bool force)
{
    if (force || !Active())
        Open(QStringLiteral("select * from options order by [Key]"));
}

int TPickListSet::Count()
{
    Load();
    return DataSet()->RecordCount();
}

QString TPickListSet::GetList(int index)
{
    Load();
    // The index is a row position in Key order. For example, with keys 3, 7 and 9, index 1 reads
    // the list with key 7.
    if (index < 0 || index >= DataSet()->RecordCount())
        return QString();
    DataSet()->SetCurrentRow(index);
    return FieldByName(QStringLiteral("List"))->AsString();
}

QString TPickListSet::GetListByLabel(const QString &label)
{
    Load();
    // An empty label would match the unnamed lists that SetCount adds.
    if (label.isEmpty() || !DataSet()->Locate(QStringLiteral("Label"), label))
        return QString();
    return FieldByName(QStringLiteral("List"))->AsString();
}

void TPickListSet::SetList(int index, const QString &text, bool writeThrough)
{
    Load();
    if (index < 0 || index >= DataSet()->RecordCount())
        throw QmError(QStringLiteral("选项列表%1不存在,共有%2个列表.")
                          .arg(index)
                          .arg(DataSet()->RecordCount()));
    TDataSet *rows = DataSet();
    // The row is made current first, so both the Key parameter and the cache edit below refer to
    // it.
    rows->SetCurrentRow(index);
    // The database first, so that a failing write leaves the cache as it was.
    if (writeThrough)
        database().Execute(UpdateList,
            {MakeParameter(QStringLiteral("List"), text),
                MakeParameter(
                    QStringLiteral("Key"), FieldByName(QStringLiteral("Key"))->AsInteger())});
    rows->Edit();
    FieldByName(QStringLiteral("List"))->SetAsString(text);
    rows->Post();
}

void TPickListSet::SetListByLabel(const QString &label, const QString &text)
{
    if (label.isEmpty())
        throw QmError(QStringLiteral("选项列表的名称不能为空."));
    Load();
    TDataSet *rows = DataSet();
    if (rows->Locate(QStringLiteral("Label"), label)) {
        rows->Edit();
        FieldByName(QStringLiteral("List"))->SetAsString(text);
        rows->Post();
        return;
    }
    // The key comes from the database's maximum rather than from the cache. With a maximum of 12,
    // the new row gets 13.
    const int key = maxKey() + 1;
    database().Execute(
        QStringLiteral("insert into options([Key], [Label], List) values (:Key, :Label, :List)"),
        {MakeParameter(QStringLiteral("Key"), key), MakeParameter(QStringLiteral("Label"), label),
            MakeParameter(QStringLiteral("List"), text)});
    // Without the row in the cache the next call with this label would insert
    // a second list of the same name, and reads would not see the text.
    appendCached(key, label, text);
}

void TPickListSet::SaveAll()
{
    Load();
    TDataSet *rows = DataSet();
    // Column indexes are looked up once. ValueAt reads by row without moving the current row.
    const int keyField = FieldByName(QStringLiteral("Key"))->Index();
    const int listField = FieldByName(QStringLiteral("List"))->Index();
    // Half the lists saved is worse than none: the option editor saves them as one.
    Conventions::InTransaction(
        [&] {
            // Every cached row is written, changed or not.
            for (int row = 0; row < rows->RecordCount(); ++row)
                database().Execute(UpdateList,
                    {MakeParameter(
                         QStringLiteral("List"), rows->ValueAt(row, listField).toString()),
                        MakeParameter(
                            QStringLiteral("Key"), rows->ValueAt(row, keyField).toInt())});
        },
        &database());
}

void TPickListSet::SaveLists(
    const QList<QPair<int, QString>> &byIndex, const QList<QPair<QString, QString>> &byLabel)
{
    Load();
    TDataSet *rows = DataSet();
    // All arguments are checked before the transaction starts, so bad input writes nothing.
    for (const auto &[index, text] : byIndex)
        if (index < 0 || index >= rows->RecordCount())
            throw QmError(QStringLiteral("选项列表%1不存在,共有%2个列表.")
                              .arg(index)
                              .arg(rows->RecordCount()));
    for (const auto &[label, text] : byLabel)
        if (label.isEmpty())
            throw QmError(QStringLiteral("选项列表的名称不能为空."));

    const int keyField = FieldByName(QStringLiteral("Key"))->Index();
    const int labelField = FieldByName(QStringLiteral("Label"))->Index();
    // The label search scans the cache and returns the first row with that label, or -1.
    auto rowOfLabel = [&](const QString &label) {
        for (int row = 0; row < rows->RecordCount(); ++row)
            if (rows->ValueAt(row, labelField).toString() == label)
                return row;
        return -1;
    };
    auto update = [&](int row, const QString &text, const QString &name) {
        // ExecSQL returns the number of changed rows. Zero means the Key is no longer in the
        // table, and the throw ends the transaction.
        const int changed = database().ExecSQL(UpdateList,
            {MakeParameter(QStringLiteral("List"), text),
                MakeParameter(QStringLiteral("Key"), rows->ValueAt(row, keyField).toInt())});
        if (changed != 1)
            throw QmError(QStringLiteral("选项列表“%1”没有保存成功: 它已不在数据库中.").arg(name));
    };

    // New labels get their keys in the order given, after every existing row.
    QList<int> newKeys;
    Conventions::InTransaction(
        [&] {
            // newKeys holds only the keys that this run of the body inserted.
            newKeys.clear();
            for (const auto &[index, text] : byIndex) {
                const QVariant label = rows->ValueAt(index, labelField);
                // Rows without a label are named by their index in the error, for example "2".
                update(index, text,
                    label.toString().isEmpty() ? QString::number(index) : label.toString());
            }
            // A key of -1 means the maximum has not been read yet. It is read once, at the first
            // new label, and then counted up. With a maximum of 12, two new labels get 13 and 14.
            int key = -1;
            for (const auto &[label, text] : byLabel) {
                const int row = rowOfLabel(label);
                if (row >= 0) {
                    update(row, text, label);
                    continue;
                }
                key = (key < 0 ? maxKey() : key) + 1;
                database().Execute(QStringLiteral("insert into options([Key], [Label], List) "
                                                  "values (:Key, :Label, :List)"),
                    {MakeParameter(QStringLiteral("Key"), key),
                        MakeParameter(QStringLiteral("Label"), label),
                        MakeParameter(QStringLiteral("List"), text)});
                newKeys.append(key);
            }
        },
        &database());

    // The cache changes only after the transaction has finished. A throw above leaves the cache as
    // it was.
    const int listField = FieldByName(QStringLiteral("List"))->Index();
    auto setCached = [&](int row, const QString &text) {
        rows->SetCurrentRow(row);
        rows->Edit();
        rows->Fields(listField)->SetAsString(text);
        rows->Post();
    };
    for (const auto &[index, text] : byIndex)
        setCached(index, text);
    int added = 0;
    for (const auto &[label, text] : byLabel) {
        // The new labels consume newKeys in the order in which they were inserted.
        const int row = rowOfLabel(label);
        if (row >= 0)
            setCached(row, text);
        else
            appendCached(newKeys.at(added++), label, text);
    }
}

void TPickListSet::SetCount(int count)
{
    Load();
    // The table is never shrunk.
    if (DataSet()->RecordCount() >= count)
        return;
    // The added rows get keys after the database maximum and no Label. Because of that,
    // GetListByLabel refuses an empty label.
    int key = maxKey();
    while (DataSet()->RecordCount() < count) {
        ++key;
        database().Execute(QStringLiteral("insert into options([Key], List) values (:Key, :List)"),
            {MakeParameter(QStringLiteral("Key"), key),
                MakeParameter(QStringLiteral("List"), QStringLiteral(""))});
        // Appending to the cache raises RecordCount, which ends the loop.
        appendCached(key, QVariant(), QString());
    }
}

int TPickListSet::maxKey()
{
    TDataSet probe;
    database().Fill(probe, QStringLiteral("select max([Key]) from options"));
    // When no row comes back the result is 0, so the first key handed out is 1.
    return probe.IsEmpty() ? 0 : probe.Fields(0)->AsInteger();
}

void TPickListSet::appendCached(int key, const QVariant &label, const QString &list)
{
    TDataSet *rows = DataSet();
    // The row goes to the end of the cache. New keys exceed every existing key, so the cache stays
    // in Key order.
    rows->Append();
    FieldByName(QStringLiteral("Key"))->SetAsInteger(key);
    FieldByName(QStringLiteral("Label"))->SetValue(label);
    FieldByName(QStringLiteral("List"))->SetAsString(list);
    rows->Post();
}

QStringList PickListLines(const QString &list)
{
    // The pattern is compiled once. "\r\n" is listed first, so a Windows line end counts as one
    // break. For example, "a\r\n\r\n b " gives "a" and "b".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines;
    for (const QString &line : list.split(lineBreak)) {
        const QString entry = line.trimmed();
        if (!entry.isEmpty())
            lines << entry;
    }
    return lines;
}

QString PickListText(const QString &list)
{
    // The result always uses "\n" between lines. For example, " x \r\ny" becomes "x\ny".
    return PickListLines(list).join(QLatin1Char('\n'));
}

QStringList PickListEntries(int index)
{
    // A temporary set is made only when ThePickLists is null. It loads the table for this one call
    // and is freed on return.
    std::unique_ptr<TPickListSet> local;
    TPickListSet *lists = ThePickLists;
    if (!lists) {
        local = std::make_unique<TPickListSet>();
        lists = local.get();
    }
    return PickListLines(lists->GetList(index));
}
