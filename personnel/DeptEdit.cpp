/*
 * Implements the department edit box. SetDepartment is the single place that stores the record,
 * refreshes the text and tool tip, and emits departmentChanged; SetCode, ClearDepartment and
 * Choose all go through it. The trailing button, a double click, F4 and Alt+Down each run Choose
 * inside RunUserAction. A user edit of the text drops the held record.
 */
#include "DeptEdit.h"

#include "DeptPick.h"
#include "Pub.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>

TDeptEdit::TDeptEdit(QWidget *parent)
    : TqmEdit(parent)
    , m_picker([](const QString &code, RDepartment *picked, QWidget *owner) {
        return PickDepartment(code, picked, owner);
    })
{
    QAction *choose = addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    choose->setObjectName(QStringLiteral("ChooseAction1"));
    choose->setToolTip(QStringLiteral("选择部门"));
    connect(choose, &QAction::triggered, this, [this] { RunUserAction([this] { Choose(); }); });
    // Only the first edit after a department was set clears it. Later edits find the code empty
    // and return, so departmentChanged fires once per lost department.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!HasDepartment())
            return;
        m_department = RDepartment();
        setToolTip(QString());
        emit departmentChanged();
    });
}

QString TDeptEdit::shownText() const
{
    // An empty code means no department, so the text clears even if the record carries a name.
    if (m_department.Code.isEmpty())
        return QString();
    // With ShowPath on but an empty path, the name is shown instead.
    return m_showPath && !m_department.Path.isEmpty() ? m_department.Path : m_department.Name;
}

void TDeptEdit::SetDepartment(const RDepartment &record)
{
    m_department = record;
    setText(shownText());
    setToolTip(record.Code);
    emit departmentChanged();
}

void TDeptEdit::SetCode(const QString &code)
{
    RDepartment record;
    // The result of Find is not checked; whatever record holds afterwards is shown. An empty code
    // or a missing TheDepartments skips the lookup and clears the box.
    if (!code.isEmpty() && TheDepartments)
        TheDepartments->Find(code, &record);
    SetDepartment(record);
}

void TDeptEdit::ClearDepartment()
{
    SetDepartment(RDepartment());
}

void TDeptEdit::SetShowPath(bool showPath)
{
    m_showPath = showPath;
    setText(shownText());
}

void TDeptEdit::SetChooseOnly(bool chooseOnly)
{
    m_chooseOnly = chooseOnly;
    setReadOnly(chooseOnly);
}

bool TDeptEdit::Choose()
{
    // A disabled box never opens the picker, and neither does a read-only one that is not
    // ChooseOnly. ChooseOnly boxes are read-only but may still choose.
    if (!m_picker || !isEnabled() || (isReadOnly() && !m_chooseOnly))
        return false;
    RDepartment picked;
    // A picker that returns false (window closed) leaves the box unchanged. A true with an empty
    // record clears it.
    if (!m_picker(Code(), &picked, this))
        return false;
    SetDepartment(picked);
    return true;
}

void TDeptEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler runs first, so the usual double-click behaviour still happens before the
    // picker opens.
    TqmEdit::mouseDoubleClickEvent(event);
    RunUserAction([this] { Choose(); });
}

void TDeptEdit::keyPressEvent(QKeyEvent *event)
{
    // Only F4 with no modifier, or Down with Alt alone, opens the picker; Shift+F4, for instance,
    // goes to the base handler.
    const bool chooseKey = (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)
        || (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier);
    if (chooseKey) {
        event->accept();
        RunUserAction([this] { Choose(); });
        return;
    }
    TqmEdit::keyPressEvent(event);
}
