#pragma once

#include "DepartmentSet.h"
#include "qmCtrls.h"

#include <functional>

// Opens the department window as a picker on code; true with *picked set when
// the user chose (an empty record for "不选"), false when they closed it.
using TDeptPicker = std::function<bool(const QString &code, RDepartment *picked, QWidget *parent)>;

// An edit box holding one chosen department: its name (or, with ShowPath, its
// path) is the text and its code the hint (tool tip). Choosing (double click,
// F4, Alt+Down or the button in the box) opens the department picker on the
// current code. Typing into the box or clearing it forgets the department, so
// the text never shows one department while the box holds another. A
// read-only box never opens the picker, unless it is ChooseOnly: then the
// text cannot be typed and the picker is the only way in.
class TDeptEdit : public TqmEdit
{
    Q_OBJECT
public:
    explicit TDeptEdit(QWidget *parent = nullptr);

    // The chosen department; an empty record when none is.
    const RDepartment &Department() const { return m_department; }
    QString Code() const { return m_department.Code; }
    bool HasDepartment() const { return !m_department.Code.isEmpty(); }
    // Shows record (an empty record clears the box).
    void SetDepartment(const RDepartment &record);
    // Shows the department of code from TheDepartments; an unknown code
    // clears the box.
    void SetCode(const QString &code);
    void ClearDepartment();

    bool ShowPath() const { return m_showPath; }
    void SetShowPath(bool showPath);
    bool ChooseOnly() const { return m_chooseOnly; }
    void SetChooseOnly(bool chooseOnly);

    // Opens the picker; true when the box changed.
    bool Choose();

    // The picker Choose opens (PickDepartment unless replaced).
    void SetPicker(TDeptPicker picker) { m_picker = std::move(picker); }

signals:
    void departmentChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString shownText() const;

    RDepartment m_department;
    TDeptPicker m_picker;
    bool m_showPath = false;
    bool m_chooseOnly = false;
};
