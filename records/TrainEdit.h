#pragma once

#include "RecordDialog.h"
#include "RecordEdit.h"
#include "RecordPick.h"
#include "TrainSet.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TqmComboBox;
class TqmEdit;

// The dialog "培训机构" over one organisation, opened modally by the
// organisation list (and by the course dialog for a new organisation) with
// a store as its hook. Opening it needs right 33; a name is required.
class TTrainOrganEditFrm : public TModuleDialogFrm<RTrainOrgan>
{
    Q_OBJECT
public:
    explicit TTrainOrganEditFrm(QWidget *parent = nullptr);

    void NewFor(const REmployee &employee) override;

    TqmEdit *edtOrganization1;
    TqmComboBox *cmbOrgantype1;

protected:
    bool Validate(const RTrainOrgan &organ) override;
};

// The dialog "培训课程" over one course. Opening it needs right 34; a name is
// required, and a course does not end before it begins. "..." next to the
// organisation adds a new organisation, which the drop-down offers once it
// is stored.
class TTrainCourseEditFrm : public TModuleDialogFrm<RTrainCourse>
{
    Q_OBJECT
public:
    explicit TTrainCourseEditFrm(QWidget *parent = nullptr);

    // A new course, beginning and ending today.
    void NewFor(const REmployee &employee) override;

    TqmEdit *edtCourseName1;
    TqmComboBox *cmbCourseType1;
    QComboBox *cmbOrgan1;
    QPushButton *btnOrgan1;
    TqmDateTimePicker *edtBeginDate1;
    TqmDateTimePicker *edtEndDate1;
    TqmEdit *edtCourseHours1;
    TqmEdit *edtCourseFund1;

    // "...": a new organisation in its dialog.
    void btnOrgan1Click();

protected:
    bool Validate(const RTrainCourse &course) override;

private:
    void selectOrgan(int organId);
};

// The course picker "课程查找": every course, with a grid layout of its own
// (the course list keeps another).
class TTrainCoursePickFrm : public TModulePickFrm<RTrainCourse, TTrainCourseSet>
{
    Q_OBJECT
public:
    explicit TTrainCoursePickFrm(QWidget *parent = nullptr);
};

// The layout key of the course picker's grid.
constexpr int TrainCoursePickLayoutKey = 37;

// The edit window "培训" of one training record. The course is chosen in the
// course picker ("..."), which also shows the course's organisation, dates,
// hours and cost; the score is kept to two decimals and may stay empty.
class TTrainEditFrm : public TModuleEditFrm<RTrain>
{
    Q_OBJECT
public:
    explicit TTrainEditFrm(QWidget *parent = nullptr);

    // A new record of the employee in the department the employee is in
    // now, recorded today, without a course.
    void NewFor(const REmployee &employee) override;

    QLineEdit *edtTrnEmpdept1;
    QLineEdit *edtCourseName1;
    QPushButton *btnCourse1;
    QLineEdit *edtOrgan1;
    QLineEdit *edtCourseInfo1;
    TqmEdit *edtTrnPoint1;
    TqmComboBox *cmbTrnGrade1;
    TqmDateTimePicker *edtTrnLogdate1;

    // "...": the course picker on the current course.
    void btnCourse1Click();
    // Takes the course into the edit panel.
    void TakeCourse(const RTrainCourse &course);

protected:
    bool Validate(const RTrain &train) override;

private:
    void showCourse();

    // The course the edit panel shows, until it is collected.
    RTrain m_course;
};
