/*
 * Binds editing widgets to one field of a TDataSet and turns their text back into field values.
 * TqmDataLink keeps the set, the field name and the value it last showed. attach connects the
 * set's navigation, reset, row-change and updatingRecord signals, so each move re-reads the field
 * and each UpdateRecord writes back only a changed control. A DataLinkHub child of the set passes
 * RefreshDataControls on to every link of that set. The four control classes supply ShowField,
 * WriteField and ControlValue; the text-based ones share fieldText, fieldLimit and
 * FieldValueFromText, which throws QmError on text that does not fit the field's kind.
 */
#include "qmDBCtrls.h"

#include "ColumnLimit.h"
#include "DataSet.h"
#include "Error.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace {

// Lets RefreshDataControls reach every control bound to one set; it lives
// as a child of the set, so it goes with it.
class DataLinkHub : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Only direct children are searched, so every link of a set finds the same hub; with create
    // false the result is null when no link has attached to the set yet.
    static DataLinkHub *of(TDataSet *set, bool create)
    {
        auto *hub = set->findChild<DataLinkHub *>(QString(), Qt::FindDirectChildrenOnly);
        if (!hub && create)
            hub = new DataLinkHub(set);
        return hub;
    }

signals:
    // Emitted by RefreshDataControls; every link attached to the set re-reads its field on it.
    void refreshRequested();
};

// Accepts what can still become a number of the field's kind, so that typing
// is held back early and UpdateRecord sees few bad texts.
class NumberTextValidator : public QValidator
{
public:
    // The integer pattern allows surrounding spaces, a sign and digits. The float pattern adds a
    // point and an exponent whose digits may still be missing, so partial input such as "1e" or
    // "-." is accepted while typing.
    NumberTextValidator(bool integer, QObject *parent)
        : QValidator(parent)
        , m_pattern(integer ? QStringLiteral("^\\s*[+-]?\\d*\\s*$")
                            : QStringLiteral("^\\s*[+-]?\\d*\\.?\\d*(?:[eE][+-]?\\d*)?\\s*$"))
    { }

    State validate(QString &input, int &) const override
    {
        // A text that breaks the pattern is Invalid rather than Intermediate, so the keystroke is
        // refused outright; an empty text matches and stays allowed.
        return m_pattern.match(input).hasMatch() ? Acceptable : Invalid;
    }

private:
    QRegularExpression m_pattern;
};

// Empty for no field or a null value, so an unbound control and a null field look the same.
QString fieldText(const TField *field)
{
    if (!field || field->IsNull())
        return QString();
    if (field->Kind() == FieldKind::DateTime) {
        const QDateTime value = field->AsDateTime();
        // Only a value exactly at midnight, to the millisecond, shows with DateFormat; one
        // millisecond later the value uses DateTimeFormat.
        return value.time().msecsSinceStartOfDay() == 0 ? value.toString(QmText::DateFormat)
                                                        : value.toString(QmText::DateTimeFormat);
    }
    return field->AsString();
}

// How many characters a control bound to field may take: the length of the
// database column the field was read from, else (for a criteria record and
// other sets made in memory) the field's declared size; 0 for no limit.
int fieldLimit(const TField *field)
{
    if (!field)
        return 0;
    // The column length wins over the declared size: a column of 20 read into a field declared 50
    // limits input to 20.
    if (field->MaxLength() > 0)
        return field->MaxLength();
    const bool text = field->Kind() == FieldKind::String || field->Kind() == FieldKind::WideString;
    // Size counts only for the two string kinds, so a numeric field gets 0, no limit.
    return text && field->Size() > 0 ? field->Size() : 0;
}

// The data-aware controls colour only while they can be edited.
void enterColour(QWidget *control, bool readOnly)
{
    // A read-only control keeps its colour on entry and on exit.
    if (!readOnly)
        QmColors::SetBackground(control, QmColors::Aqua);
}

void leaveColour(QWidget *control, bool readOnly, const QFocusEvent *event)
{
    // A focus loss to a popup keeps the tint, since focus comes back to the control afterwards.
    if (!readOnly && event->reason() != Qt::PopupFocusReason)
        QmColors::SetBackground(control, QmColors::Window());
}

} // namespace

// ---------------------------------------------------------------- TqmDataLink

TqmDataLink::TqmDataLink(QWidget *control)
    : m_control(control)
{ }

TqmDataLink::~TqmDataLink()
{
    // The control's QObject part outlives this one for a moment.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        QObject::disconnect(c);
}

void TqmDataLink::SetDataSet(TDataSet *set)
{
    m_set = set;
    // attach drops the old connections first, so rebinding to another set leaves the old set
    // without links to this control.
    attach();
}

void TqmDataLink::SetDataField(const QString &fieldName)
{
    m_fieldName = fieldName;
    // Only a re-read is needed; the connections do not depend on the field name.
    ReadField();
}

void TqmDataLink::Bind(TDataSet *set, const QString &fieldName)
{
    m_fieldName = fieldName;
    // The name is set before SetDataSet, so attach's ReadField shows the new field once instead of
    // the old field and then the new one.
    SetDataSet(set);
}

TField *TqmDataLink::Field() const
{
    // FindField gives null for an unknown name, so a field the set does not have yet shows as
    // unbound.
    if (!m_set || m_fieldName.isEmpty())
        return nullptr;
    return m_set->FindField(m_fieldName);
}

void TqmDataLink::attach()
{
    // Without this, a second SetDataSet would leave two sets of connections and each signal would
    // re-read or write twice.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    if (TDataSet *set = m_set) {
        // The control is the context object of every connection, so they end with the widget.
        auto reread = [this] {
            ReadField();
        };
        m_connections << QObject::connect(set, &TDataSet::currentRowChanged, m_control, reread)
                      << QObject::connect(set, &TDataSet::dataReset, m_control, reread)
                      << QObject::connect(set, &TDataSet::rowChanged, m_control,
                             [this](int row) {
                                 // A change on some other row leaves the control alone; m_set is a
                                 // QPointer, so a deleted set reads as null here.
                                 if (m_set && row == m_set->CurrentRow())
                                     ReadField();
                             })
                      << QObject::connect(set, &TDataSet::updatingRecord, m_control,
                             [this] { writeIfModified(); })
                      << QObject::connect(DataLinkHub::of(set, true),
                             &DataLinkHub::refreshRequested, m_control, reread);
    }
    // Also runs with no set, so the control is cleared to show nothing.
    ReadField();
}

void TqmDataLink::ReadField()
{
    ShowField(Field());
    // The control's own value, not the field's, is remembered, so Modified compares like with like
    // even where the control reshapes the text.
    m_shown = ControlValue();
}

bool TqmDataLink::Modified() const
{
    return ControlValue() != m_shown;
}

void TqmDataLink::writeIfModified()
{
    // An unchanged control writes nothing, so a value set on the row by code in the meantime
    // survives.
    if (!m_set || m_fieldName.isEmpty() || !Modified())
        return;
    // A control bound to a field the set lacks must not pass for saved.
    TField *field = m_set->FieldByName(m_fieldName);
    // On a bad value focus moves to the failing control and the error is rethrown to whoever asked
    // for the values.
    try {
        WriteField(field);
    } catch (const QmError &) {
        m_control->setFocus(Qt::OtherFocusReason);
        throw;
    }
    // m_shown moves only after a successful write, so a control that failed stays modified and is
    // written again next time.
    m_shown = ControlValue();
}

void RefreshDataControls(TDataSet *set)
{
    if (!set)
        return;
    // The hub is not created here: without one, no link was ever attached to this set.
    if (DataLinkHub *hub = DataLinkHub::of(set, false))
        emit hub->refreshRequested();
}

QVariant FieldValueFromText(const TField *field, const QString &text)
{
    // The trimmed text decides emptiness and is parsed; the untrimmed text goes into error
    // messages and into string fields.
    const QString trimmed = text.trimmed();
    switch (field->Kind()) {
    case FieldKind::Integer: {
        if (trimmed.isEmpty())
            return QVariant();
        bool ok = false;
        // toInt also fails on overflow, so "3000000000" raises NotAnInteger.
        const int value = trimmed.toInt(&ok);
        if (!ok)
            throw QmError(QmText::NotAnInteger(text));
        return value;
    }
    case FieldKind::Float: {
        if (trimmed.isEmpty())
            return QVariant();
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        // The finiteness check rejects an infinite or NaN result even when the conversion reports
        // success.
        if (!ok || !std::isfinite(value))
            throw QmError(QmText::NotANumber(text));
        return value;
    }
    case FieldKind::DateTime: {
        if (trimmed.isEmpty())
            return QVariant();
        QDateTime value;
        if (!QmText::ParseDateTime(trimmed, &value))
            throw QmError(QmText::NotADate(text));
        return value;
    }
    case FieldKind::Boolean: {
        // Any other text would read as true.
        if (trimmed.isEmpty())
            return QVariant();
        // Comparison ignores case, so "TRUE" and "True" both count; the yes words are tried before
        // the no words.
        for (const char *yes : {"是", "true", "1"})
            if (trimmed.compare(QString::fromUtf8(yes), Qt::CaseInsensitive) == 0)
                return true;
        for (const char *no : {"否", "false", "0"})
            if (trimmed.compare(QString::fromUtf8(no), Qt::CaseInsensitive) == 0)
                return false;
        throw QmError(QStringLiteral("\"%1\" 不是有效的是/否值, 请输入 是 或 否.").arg(text));
    }
    default:
        // Strings and the other kinds get the untrimmed text, so leading and trailing spaces are
        // kept.
        return text;
    }
}

void WriteTextToField(TField *field, const QString &text)
{
    // The text is parsed before SetValue, so a bad text throws and leaves the field untouched.
    field->SetValue(FieldValueFromText(field, text));
}

// ---------------------------------------------------------------- TqmDBEdit

TqmDBEdit::TqmDBEdit(QWidget *parent)
    : QLineEdit(parent)
    , TqmDataLink(this)
{ }

void TqmDBEdit::ShowField(const TField *field)
{
    // -1 stands for no field, so unbinding also drops the validator.
    const int kind = field ? static_cast<int>(field->Kind()) : -1;
    // The validator is swapped only when the kind changes, not on every row.
    if (kind != m_validatorKind) {
        m_validatorKind = kind;
        // The old validator is deleted only after the new one is installed, so the edit never
        // refers to a freed one.
        QValidator *old = const_cast<QValidator *>(validator());
        // Only numeric fields get a validator: Integer uses the integer pattern, every other
        // numeric kind the float pattern.
        setValidator(field && field->IsNumeric()
                ? new NumberTextValidator(field->Kind() == FieldKind::Integer, this)
                : nullptr);
        delete old;
    }
    LimitLength(this, fieldLimit(field));
    SetLimitedText(this, fieldText(field));
}

void TqmDBEdit::WriteField(TField *field)
{
    // Goes through FieldValueFromText, so a text that is not a number raises QmError here.
    WriteTextToField(field, text());
}

void TqmDBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    enterColour(this, isReadOnly());
}

void TqmDBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    leaveColour(this, isReadOnly(), event);
}

// ---------------------------------------------------------------- TqmDBComboBox

TqmDBComboBox::TqmDBComboBox(QWidget *parent)
    : QComboBox(parent)
    , TqmDataLink(this)
{
    // Typed text never becomes a new item; it is only written to the field.
    setInsertPolicy(QComboBox::NoInsert);
}

void TqmDBComboBox::ShowField(const TField *field)
{
    const QString text = fieldText(field);
    if (isEditable()) {
        LimitLength(this, fieldLimit(field));
        SetLimitedText(this, text);
    } else {
        // MatchFixedString compares without case. An empty value or one not among the items gives
        // -1, no selection, whose empty currentText is then remembered as shown.
        setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString));
    }
}

void TqmDBComboBox::WriteField(TField *field)
{
    WriteTextToField(field, currentText());
}

void TqmDBComboBox::focusInEvent(QFocusEvent *event)
{
    // QComboBox gives an editable box a completer of its own; it is removed here and on show, so
    // no completion is offered.
    if (isEditable() && completer())
        setCompleter(nullptr);
    QComboBox::focusInEvent(event);
    // For the tint a disabled box counts as read-only.
    enterColour(this, !isEnabled());
}

void TqmDBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    leaveColour(this, !isEnabled(), event);
}

void TqmDBComboBox::showEvent(QShowEvent *event)
{
    if (isEditable() && completer())
        setCompleter(nullptr);
    QComboBox::showEvent(event);
}

// ---------------------------------------------------------------- TqmDBMemo

TqmDBMemo::TqmDBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , TqmDataLink(this)
{
    // Tab moves focus instead of typing a tab into the value.
    setTabChangesFocus(true);
}

void TqmDBMemo::ShowField(const TField *field)
{
    LimitLength(this, fieldLimit(field));
    SetLimitedText(this, fieldText(field));
}

void TqmDBMemo::WriteField(TField *field)
{
    // The text is stored as a string directly, without FieldValueFromText.
    field->SetAsString(toPlainText());
}

void TqmDBMemo::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    enterColour(this, isReadOnly());
}

void TqmDBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    leaveColour(this, isReadOnly(), event);
}

// ---------------------------------------------------------------- TqmDBDateTimeEdit

TqmDBDateTimeEdit::TqmDBDateTimeEdit(QWidget *parent)
    : TqmDateTimePicker(parent)
    , TqmDataLink(this)
{
    // The check box lets the user leave the date empty.
    SetShowCheckbox(true);
}

void TqmDBDateTimeEdit::ShowField(const TField *field)
{
    // A null QVariant unticks the box.
    if (!field || field->IsNull())
        SetAsDate(QVariant());
    else
        SetAsDateTime(field->AsDateTime());
}

void TqmDBDateTimeEdit::WriteField(TField *field)
{
    // A time the picker does not show must not slip into a date column,
    // where it would put the row outside "up to that day" criteria.
    const bool showsTime = displayedSections() & QDateTimeEdit::TimeSections_Mask;
    const QVariant value = showsTime ? AsDateTime() : AsDate();
    // An unticked box clears the field.
    if (value.isNull())
        field->Clear();
    else
        field->SetAsDateTime(value.toDateTime());
}

QColor TqmDBDateTimeEdit::FocusedColor() const
{
    // An invalid colour for a read-only picker, matching the other controls, which never tint
    // while read-only.
    return isReadOnly() ? QColor() : QmColors::Aqua;
}

QColor TqmDBDateTimeEdit::LeftColor() const
{
    return isReadOnly() ? QColor() : QmColors::Window();
}

#include "qmDBCtrls.moc"
