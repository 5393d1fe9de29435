#pragma once

#include "Caption.h"
#include "ColumnLimit.h"
#include "EntitySet.h"
#include "PickListCombo.h"
#include "PickListSet.h"
#include "qmCtrls.h"
#include "qmDateTimePicker.h"
#include "qmProj.h"

#include <QByteArray>
#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QPushButton;
class QWidget;
class TqmImage;

// Opens bytes (a picture's file, or none) for viewing and changing over
// parent; true when the user accepted a changed picture, now in bytes. The
// image dialog unless a test installs another; nullptr shows pictures that
// cannot be opened.
using TPictureEditor = std::function<bool(QByteArray &bytes, QWidget *parent)>;
void SetPictureEditor(TPictureEditor editor);

// A picture of a record in a form: a thumbnail and "图像..." opening it in
// the installed picture editor (a double click does the same). The bytes are
// kept as given, never re-encoded, so showing and storing a record again
// leaves its picture byte for byte as it was.
class TRecordPicture : public QWidget
{
    Q_OBJECT
public:
    explicit TRecordPicture(QWidget *parent = nullptr);

    QByteArray Picture() const { return m_bytes; }
    void SetPicture(const QByteArray &bytes);
    // Opens the picture in the editor; false when there is none or nothing changed.
    bool OpenPicture();

    TqmImage *Image1;
    QPushButton *btnImage1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QByteArray m_bytes;
};

// Offers the pick list called label in combo (the assessment lists), and
// again whenever the pick lists are saved, as FillPickCombo does by index.
void FillPickComboByLabel(QComboBox *combo, const QString &label);

// A failed check of an entry: the information box "\r" + message + "\t",
// then the focus to control (when given). Always false.
bool RejectEntry(const QString &message, QWidget *control = nullptr);

// Binds the members of a record R to the editable controls of a form: each
// control shows its member and collects it back. The edit panel of the edit
// windows and the record dialogs build their controls through it, so every
// module edits a text, a pick, a date or a number the same way. Controls are
// made with parent owner and handed to addRow with their caption; a text box
// takes at most what limitOf gives for its member (ColumnLimit.h).
template <typename R> class TRecordBinder
{
public:
    using TAddRow = std::function<void(const TCaption &caption, QWidget *control)>;
    // The characters the box of a text member may hold (0: no limit).
    using TLimitOf = std::function<int(QString R::*member)>;

    TRecordBinder(QWidget *owner, TAddRow addRow, TLimitOf limitOf = {})
        : m_owner(owner)
        , m_addRow(std::move(addRow))
        , m_limitOf(std::move(limitOf))
    { }

    void Show(const R &record) const
    {
        for (const Editor &editor : m_editors)
            editor.show(record);
    }
    // The controls' values on top of record (whose other members stay).
    void Collect(R &record) const
    {
        for (const Editor &editor : m_editors)
            editor.collect(record);
    }

    void AddEditor(std::function<void(const R &)> show, std::function<void(R &)> collect)
    {
        m_editors.push_back({std::move(show), std::move(collect)});
    }
    // A control of the module's own, in the form.
    void AddRow(const TCaption &caption, QWidget *control) { m_addRow(caption, control); }

    // The employee's code and name, shown but never edited: the record keeps
    // the employee it has.
    void EditEmployee(const TCaption &codeCaption, const TCaption &nameCaption,
        QString R::*code = &R::EmpCode, QString R::*name = &R::EmpName)
    {
        auto *codeBox = new TqmEdit(m_owner);
        codeBox->setObjectName(QStringLiteral("edtEmpCode1"));
        codeBox->setEnabled(false);
        auto *nameBox = new TqmEdit(m_owner);
        nameBox->setObjectName(QStringLiteral("edtEmpName1"));
        nameBox->setEnabled(false);
        AddRow(codeCaption, codeBox);
        AddRow(nameCaption, nameBox);
        AddEditor(
            [codeBox, nameBox, code, name](const R &r) {
                codeBox->setText(r.*code);
                nameBox->setText(r.*name);
            },
            [](R &) {});
    }

    TqmEdit *EditText(const QString &name, const TCaption &caption, QString R::*member)
    {
        auto *edit = new TqmEdit(m_owner);
        edit->setObjectName(name);
        LimitLength(edit, limitOf(member));
        AddRow(caption, edit);
        AddEditor([edit, member](const R &r) { SetLimitedText(edit, r.*member); },
            [edit, member](R &r) { r.*member = edit->text().trimmed(); });
        return edit;
    }

    // An editable drop-down offering pick list index; a typed text is kept.
    TPickListComboBox *EditPick(
        const QString &name, const TCaption &caption, QString R::*member, int pickList)
    {
        auto *combo = editCombo<TPickListComboBox>(name, caption, member);
        combo->SetListIndex(pickList);
        return combo;
    }
    // The same for the pick list called label.
    TqmComboBox *EditPickByLabel(
        const QString &name, const TCaption &caption, QString R::*member, const QString &label)
    {
        TqmComboBox *combo = editCombo(name, caption, member);
        FillPickComboByLabel(combo, label);
        return combo;
    }
    // An editable drop-down offering values, the distinct values of a
    // column as the window read them when it was made.
    TqmComboBox *EditChoice(
        const QString &name, const TCaption &caption, QString R::*member, const QStringList &values)
    {
        TqmComboBox *combo = editCombo(name, caption, member);
        combo->addItems(values);
        combo->setCurrentIndex(-1);
        return combo;
    }

    // A date picker giving whole days; optional ones carry a check box for
    // "no date".
    TqmDateTimePicker *EditDate(
        const QString &name, const TCaption &caption, QVariant R::*member, bool optional)
    {
        auto *picker = new TqmDateTimePicker(m_owner);
        picker->setObjectName(name);
        picker->SetShowCheckbox(optional);
        picker->setDisplayFormat(QmText::DateFormat);
        AddRow(caption, picker);
        AddEditor([picker, member](const R &r) { picker->SetAsDate(r.*member); },
            [picker, member](R &r) { r.*member = picker->AsDate(); });
        return picker;
    }

    TqmMemo *EditMemo(const QString &name, const TCaption &caption, QString R::*member)
    {
        auto *memo = new TqmMemo(m_owner);
        memo->setObjectName(name);
        LimitLength(memo, limitOf(member));
        AddRow(caption, memo);
        AddEditor([memo, member](const R &r) { SetLimitedText(memo, r.*member); },
            [memo, member](R &r) { r.*member = memo->toPlainText(); });
        return memo;
    }

    // A picture kept as its file's bytes; an empty one is stored as NULL.
    TRecordPicture *EditPicture(const QString &name, const TCaption &caption, QByteArray R::*member)
    {
        auto *picture = new TRecordPicture(m_owner);
        picture->setObjectName(name);
        AddRow(caption, picture);
        AddEditor([picture, member](const R &r) { picture->SetPicture(r.*member); },
            [picture, member](R &r) { r.*member = picture->Picture(); });
        return picture;
    }

    // A number that may be left empty (NULL); type etInteger for whole
    // numbers. A text that is no number raises QmError when collected.
    TqmEdit *EditNumber(const QString &name, const TCaption &caption, QVariant R::*member,
        TEditType type = TEditType::etNumber)
    {
        TqmEdit *edit = numberEdit(name, caption, type);
        AddEditor([edit, member](const R &r) { edit->SetAsVariant(r.*member); },
            [edit, member](R &r) { r.*member = edit->AsVariant(); });
        return edit;
    }
    // A number that is 0 when left empty.
    TqmEdit *EditNumber(const QString &name, const TCaption &caption, double R::*member)
    {
        TqmEdit *edit = numberEdit(name, caption, TEditType::etNumber);
        AddEditor([edit, member](const R &r) { edit->SetAsDouble(r.*member); },
            [edit, member](R &r) { r.*member = edit->AsDouble(); });
        return edit;
    }

private:
    struct Editor
    {
        std::function<void(const R &)> show;
        std::function<void(R &)> collect;
    };

    template <typename Combo = TqmComboBox>
    Combo *editCombo(const QString &name, const TCaption &caption, QString R::*member)
    {
        auto *combo = new Combo(m_owner);
        combo->setObjectName(name);
        combo->setEditable(true);
        LimitLength(combo, limitOf(member));
        AddRow(caption, combo);
        AddEditor(
            [combo, member](const R &r) {
                combo->setCurrentIndex(-1);
                SetLimitedText(combo, r.*member);
            },
            [combo, member](R &r) { r.*member = combo->currentText().trimmed(); });
        return combo;
    }

    TqmEdit *numberEdit(const QString &name, const TCaption &caption, TEditType type)
    {
        auto *edit = new TqmEdit(m_owner);
        edit->setObjectName(name);
        edit->SetEditType(type);
        edit->setAlignment(Qt::AlignRight);
        AddRow(caption, edit);
        return edit;
    }

    int limitOf(QString R::*member) const { return m_limitOf ? m_limitOf(member) : 0; }

    QWidget *m_owner;
    TAddRow m_addRow;
    TLimitOf m_limitOf;
    std::vector<Editor> m_editors;
};
