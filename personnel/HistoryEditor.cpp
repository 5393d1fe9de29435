/*
 * Builds the form shared by the history editors, and the functions that open them. The base
 * constructor picks placement and size from THistoryInfo. Sizeable kinds open near the cursor at
 * 460×360. The others are centred on the main form, with a fixed size that follows the layout.
 * AddText, AddDate and AddMemo each create a named box and append it as a labelled row. Each Edit
 * function builds the matching editor, fills it, binds the store and runs it modally. The record
 * is copied back only when the editor was accepted.
 */
#include "HistoryEditor.h"

#include <QVBoxLayout>

THistoryEditorBase::THistoryEditorBase(const THistoryInfo &info, QWidget *parent)
    : TEntryDlg(parent, info.Sizeable ? TFormPosition::NearCursor : TFormPosition::MainFormCenter,
        info.CloseQuestion)
    , m_info(info)
    , m_form(new QFormLayout)
{
    setObjectName(info.Name + QStringLiteral("EditorFrm"));
    setWindowTitle(info.Caption);
    auto *client = new QVBoxLayout(ClientArea());
    // Zero margins line the form up with the client area's own edges.
    client->setContentsMargins(0, 0, 0, 0);
    client->addLayout(m_form);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    if (info.Sizeable)
        resize(460, 360);
    else
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TqmEdit *THistoryEditorBase::AddText(
    const QString &name, const QString &caption, const QString &table, const QString &column)
{
    auto *edit = new TqmEdit(this);
    edit->setObjectName(name);
    LimitToColumn(edit, table, column);
    edit->setMinimumWidth(280);
    m_form->addRow(caption, edit);
    return edit;
}

TqmDateTimePicker *THistoryEditorBase::AddDate(const QString &name, const QString &caption)
{
    auto *picker = new TqmDateTimePicker(this);
    picker->setObjectName(name);
    picker->SetShowCheckbox(true);
    picker->setDisplayFormat(QmText::DateFormat);
    // The picker starts null, i.e. on "no date", until FillForm sets a value.
    picker->SetAsDate(QVariant());
    m_form->addRow(caption, picker);
    return picker;
}

TqmMemo *THistoryEditorBase::AddMemo(const QString &name, const QString &caption)
{
    auto *memo = new TqmMemo(this);
    memo->setObjectName(name);
    // With no wrapping and both scroll bars always shown, long lines keep their layout, and the
    // box never shifts when a bar would appear.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setMinimumHeight(90);
    m_form->addRow(caption, memo);
    return memo;
}

TRelationEditorFrm::TRelationEditorFrm(QWidget *parent)
    : THistoryEditor<TRelationshipData>(RelationshipHistory(), parent)
{ }

TWorkstoryEditorFrm::TWorkstoryEditorFrm(QWidget *parent)
    : THistoryEditor<TWorkstoryData>(WorkstoryHistory(), parent)
{ }

TEducationEditorFrm::TEducationEditorFrm(QWidget *parent)
    : THistoryEditor<TEducationData>(EducationHistory(), parent)
{ }

namespace {

template <typename Editor, typename R>
bool editWith(R &record, const THistorySave<R> &onSave, QWidget *parent)
{
    Editor editor(parent);
    // FillForm also resets the change baseline, so closing an untouched editor asks nothing.
    editor.FillForm(record);
    editor.OnSave = onSave;
    if (RunModal(editor) != QDialog::Accepted)
        return false;
    // Record() is what Save stored, including a new id. The caller's record is therefore
    // overwritten only after a successful store.
    record = editor.Record();
    return true;
}

} // namespace

bool EditRelationship(
    TRelationshipData &record, const THistorySave<TRelationshipData> &onSave, QWidget *parent)
{
    return editWith<TRelationEditorFrm>(record, onSave, parent);
}

bool EditWorkstory(
    TWorkstoryData &record, const THistorySave<TWorkstoryData> &onSave, QWidget *parent)
{
    return editWith<TWorkstoryEditorFrm>(record, onSave, parent);
}

bool EditEducation(
    TEducationData &record, const THistorySave<TEducationData> &onSave, QWidget *parent)
{
    return editWith<TEducationEditorFrm>(record, onSave, parent);
}
