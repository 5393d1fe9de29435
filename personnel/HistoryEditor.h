#pragma once

#include "ColumnLimit.h"
#include "EntryDlg.h"
#include "HistorySet.h"
#include "Utils.h"
#include "qmCtrls.h"
#include "qmDateTimePicker.h"

#include <QFormLayout>
#include <vector>

// What the three history editors share: the caption, the form the boxes go
// into, the size rule and the close question of their kind.
class THistoryEditorBase : public TEntryDlg
{
    Q_OBJECT
public:
    THistoryEditorBase(const THistoryInfo &info, QWidget *parent);

    const THistoryInfo &Info() const { return m_info; }

protected:
    QFormLayout *Form() const { return m_form; }
    // The box of one column: a one-line edit taking at most what
    // table.column holds, a date picker whose check box says "no date", or a
    // memo.
    TqmEdit *AddText(
        const QString &name, const QString &caption, const QString &table, const QString &column);
    TqmDateTimePicker *AddDate(const QString &name, const QString &caption);
    TqmMemo *AddMemo(const QString &name, const QString &caption);

private:
    const THistoryInfo &m_info;
    QFormLayout *m_form;
};

// The editor of the kind whose record is R: one box per column, filled from
// a record and collected back into it. "确定" refuses an end before the
// start, then stores the record through OnSave (the store of the kind when
// none is bound); a store that changed no row says so and keeps the editor
// open with the entries.
template <typename R> class THistoryEditor : public THistoryEditorBase
{
public:
    THistoryEditor(const THistorySpec<R> &spec, QWidget *parent)
        : THistoryEditorBase(spec, parent)
        , m_spec(spec)
    {
        for (const THistoryColumn<R> &c : spec.Columns) {
            Box box{&c, nullptr, nullptr, nullptr};
            if (c.IsDate())
                box.date = AddDate(c.Control, c.Caption);
            else if (c.IsMemo())
                box.memo = AddMemo(c.Control, c.Caption);
            else
                box.edit = AddText(c.Control, c.Caption, spec.Writes.table, c.Name);
            m_boxes.push_back(box);
        }
        MarkUnchanged();
    }

    THistorySave<R> OnSave;

    // Shows the record; its Id and EmpId go with whatever is collected.
    void FillForm(const R &record)
    {
        m_record = record;
        for (const Box &b : m_boxes) {
            if (b.date)
                b.date->SetAsDate(record.*(b.column->Date));
            else if (b.memo)
                b.memo->setPlainText(record.*(b.column->Text));
            else
                SetLimitedText(b.edit, record.*(b.column->Text));
        }
        MarkUnchanged();
    }

    // The boxes as a record: the texts as typed, a date null while unticked.
    R Collect() const
    {
        R record = m_record;
        for (const Box &b : m_boxes) {
            if (b.date)
                record.*(b.column->Date) = b.date->AsDate();
            else if (b.memo)
                record.*(b.column->Text) = b.memo->toPlainText();
            else
                record.*(b.column->Text) = b.edit->text();
        }
        return record;
    }

    // The record as last filled in or stored (with its new id).
    const R &Record() const { return m_record; }

protected:
    bool Save() override
    {
        for (const Box &b : m_boxes)
            if (b.edit
                && !CheckColumn(
                    b.edit, b.edit->text(), m_spec.Writes.table, b.column->Name, b.column->Caption))
                return false;
        R record = Collect();
        const QString why = m_spec.Check(record);
        if (!why.isEmpty())
            return Refuse(why, why == m_spec.EndBeforeBegin ? endBox() : nullptr);
        const bool stored = OnSave ? OnSave(record) : m_spec.StoreRecord(record);
        if (!stored) {
            ShowInfo(m_spec.SaveFailed);
            return false;
        }
        m_record = record;
        return true;
    }

    QVariantList Entries() const override
    {
        QVariantList entries;
        for (const Box &b : m_boxes) {
            if (b.date)
                entries << b.date->AsDate();
            else if (b.memo)
                entries << b.memo->toPlainText();
            else
                entries << b.edit->text();
        }
        return entries;
    }

private:
    struct Box
    {
        const THistoryColumn<R> *column;
        TqmEdit *edit;
        TqmDateTimePicker *date;
        TqmMemo *memo;
    };

    QWidget *endBox() const
    {
        for (const Box &b : m_boxes)
            if (b.date && b.column->Date == m_spec.End)
                return b.date;
        return nullptr;
    }

    const THistorySpec<R> &m_spec;
    std::vector<Box> m_boxes;
    R m_record;
};

// "社会关系": fixed size, centred on the main window.
class TRelationEditorFrm : public THistoryEditor<TRelationshipData>
{
public:
    explicit TRelationEditorFrm(QWidget *parent = nullptr);
};

// "工作经历": may be resized, placed near the pointer like other windows.
class TWorkstoryEditorFrm : public THistoryEditor<TWorkstoryData>
{
public:
    explicit TWorkstoryEditorFrm(QWidget *parent = nullptr);
};

// "学习简历": fixed size, centred on the main window.
class TEducationEditorFrm : public THistoryEditor<TEducationData>
{
public:
    explicit TEducationEditorFrm(QWidget *parent = nullptr);
};

// Open the editor of a kind modally on record with onSave as its store
// (the kind's own store when empty); true when it closed after a store,
// and then record is what was stored.
bool EditRelationship(TRelationshipData &record, const THistorySave<TRelationshipData> &onSave,
    QWidget *parent = nullptr);
bool EditWorkstory(
    TWorkstoryData &record, const THistorySave<TWorkstoryData> &onSave, QWidget *parent = nullptr);
bool EditEducation(
    TEducationData &record, const THistorySave<TEducationData> &onSave, QWidget *parent = nullptr);
