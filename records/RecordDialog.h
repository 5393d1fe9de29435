#pragma once

#include "ModuleSet.h"
#include "RecordBinder.h"
#include "aDlg.h"

class QFormLayout;
struct REmployee;

// The modal dialog of a module whose records are edited in one step, without
// a read-only panel (certificates; training organisations and courses): the
// editable fields, "确定(&O)" and "取消", and one hook that stores the
// record. "确定" checks the save right and the module's entries, then calls
// the hook: on success the dialog closes with OK, on failure it says so and
// stays open with the input. "取消" closes without storing; Esc and the
// close button ask first when the input changed.
class TRecordDialogFrm : public TADlgFrm
{
    Q_OBJECT
public:
    TRecordDialogFrm(const TModuleInfo &info, QWidget *parent);

    const TModuleInfo &Info() const { return m_info; }

    void OkBtn1Click() override;
    void CancelBtn1Click();
    void reject() override;

protected:
    enum class TPostResult { Invalid, Failed, Saved };
    virtual TPostResult PostEdits() = 0;
    virtual bool EditsPending() const = 0;

    QFormLayout *Form() const { return m_form; }
    void AddRow(const QString &caption, QWidget *control);
    // A failed check: the message, then the focus to control.
    bool Reject(const QString &message, QWidget *control = nullptr);

private:
    bool save();

    const TModuleInfo &m_info;
    QFormLayout *m_form;
};

// The dialog of the module whose record is R: the record shown, the binding
// of its members to the controls and the store hook (OnPost; a list's or a
// frame's PostRecord).
template <typename R> class TModuleDialogFrm : public TRecordDialogFrm
{
public:
    TModuleDialogFrm(const TModuleSpec<R> &spec, QWidget *parent)
        : TRecordDialogFrm(spec, parent)
        , m_spec(spec)
        , m_binder(
              ClientArea(),
              [this](
                  const TCaption &caption, QWidget *control) { AddRow(caption.Text(), control); },
              [&spec](QString R::*member) { return ColumnLimitOf(spec, member); })
    { }

    const TModuleSpec<R> &Spec() const { return m_spec; }
    const R &Record() const { return m_record; }

    TDataEvent<R> OnPost;

    // A new record for the employee (an empty one for a catalogue).
    virtual void NewFor(const REmployee &employee) = 0;

    void ShowRecord(const R &record)
    {
        m_record = record;
        m_binder.Show(record);
        m_shown = Collect();
    }

    // The controls' values on top of the record shown (whose id and
    // employee they keep).
    R Collect() const
    {
        R record = m_record;
        m_binder.Collect(record);
        return record;
    }

protected:
    // The module's checks, in its order; false after telling the user (Reject).
    virtual bool Validate(const R &) { return true; }
    TRecordBinder<R> &Editors() { return m_binder; }

    TPostResult PostEdits() override
    {
        R record = Collect();
        if (!Validate(record))
            return TPostResult::Invalid;
        if (!OnPost || !OnPost(record))
            return TPostResult::Failed;
        m_record = record;
        m_shown = record;
        return TPostResult::Saved;
    }

    bool EditsPending() const override
    {
        const TDBParameters now = m_spec.Layout.parameters(Collect());
        const TDBParameters then = m_spec.Layout.parameters(m_shown);
        for (int i = 0; i < now.size(); ++i)
            if (now.at(i).Value != then.at(i).Value)
                return true;
        return false;
    }

private:
    const TModuleSpec<R> &m_spec;
    R m_record;
    R m_shown;
    TRecordBinder<R> m_binder;
};
