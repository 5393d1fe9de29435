#pragma once

#include "ModuleSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A training organisation of the catalogue.
struct RTrainOrgan
{
    int OrganId = 0;
    QString Organization;
    QString Organtype;
    QString Tel;
    QString Fax;
    QString Website;
    QString Addr;
    QString Linkman;
    QString LinkmanTel;
    QString LinkmanEmail;
    QString Notes;
};

// A training course, run by one organisation (OrganId 0: none; an id whose
// organisation was deleted lists without one). Hours and cost may be empty.
struct RTrainCourse
{
    int CourseId = 0;
    QString CourseName;
    QString CourseType;
    int OrganId = 0;
    QString OrganName;
    QString ForDept;
    QString ForObject;
    QVariant BeginDate;
    QVariant EndDate;
    QVariant CourseHours;
    QVariant CourseFund;
    QString CourseNotes;
};

// One employee's attendance of one course. The employee's name and code and
// the course's columns are read with the record, never stored with it; the
// department is the employee's at the time, stored. An empty score stays
// NULL.
struct RTrain
{
    int TrnId = 0;
    int TrnEmpid = 0;
    QString TrnEmpname;
    QString TrnEmpcode;
    QString TrnEmpdept;
    int TrnCourseId = 0;
    QString TrnCourseName;
    QString TrnOrgan;
    QString CrsForDept;
    QVariant CrsBeginDate;
    QVariant CrsEndDate;
    QVariant CrsHours;
    QVariant CrsFund;
    QVariant TrnPoint;
    QString TrnGrade;
    QString TrnComment;
    QString TrnNotes;
    QVariant TrnLogdate;
};

// The criteria of the organisations: texts as substrings, the type whole.
class TTrainOrganWhere : public TModuleWhere
{
public:
    TTrainOrganWhere();

    TField *OrganizationFld;
    TField *OrgantypeFld;
    TField *TelFld;
    TField *FaxFld;
    TField *WebsiteFld;
    TField *AddrFld;
    TField *LinkmanFld;
    TField *LinkmanTelFld;
    TField *LinkmanEmailFld;
    TField *NotesFld;
};

// The criteria of the courses: texts as substrings, dates as ranges that take
// in their last day, hours and cost as ranges bound as typed.
class TTrainCourseWhere : public TModuleWhere
{
public:
    TTrainCourseWhere();

    TField *CourseNameFld;
    TField *CourseTypeFld;
    TField *ForDeptFld;
    TField *ForObjectFld;
    TField *BeginDate1Fld;
    TField *BeginDate2Fld;
    TField *EndDate1Fld;
    TField *EndDate2Fld;
    TField *CourseHours1Fld;
    TField *CourseHours2Fld;
    TField *CourseFund1Fld;
    TField *CourseFund2Fld;
    TField *CourseNotesFld;
};

// The criteria of the training records. TrnIdFld restricts the result to one
// record (printing it), TrnEmpidFld to one employee; the score bounds are
// compared as typed, decimals included.
class TTrainWhere : public TModuleWhere
{
public:
    TTrainWhere();

    TField *TrnIdFld;
    TField *TrnEmpidFld;
    TField *TrnEmpnameFld;
    TField *TrnEmpdeptFld;
    TField *TrnCourseFld;
    TField *TrnOrganFld;
    TField *TrnPoint1Fld;
    TField *TrnPoint2Fld;
    TField *TrnGradeFld;
    TField *TrnCommentFld;
    TField *TrnNotesFld;
    TField *TrnLogdate1Fld;
    TField *TrnLogdate2Fld;
};

const TModuleSpec<RTrainOrgan> &TrainOrganModule();
const TModuleSpec<RTrainCourse> &TrainCourseModule();
const TModuleSpec<RTrain> &TrainModule();

// The training organisations. Deleting one that courses name asks first,
// naming how many; the courses stay, without an organisation.
class TTrainOrganSet : public TModuleSetOf<RTrainOrgan, TrainOrganModule>
{
public:
    // The organisation types as the table holds them now.
    static QStringList OrganTypes();
    // Every organisation, for the course dialog's drop-down.
    static QVector<RTrainOrgan> AllOrgans();
    // How many courses name organisation id.
    static int CourseCount(int id);
};

// The training courses. A course that training records name is not deleted.
class TTrainCourseSet : public TModuleSetOf<RTrainCourse, TrainCourseModule>
{
public:
    static QStringList CourseTypes();
    // How many training records name course id.
    static int TrainCount(int id);
};

// The training records, with their employee's code and name and the
// course's columns.
class TTrainSet : public TModuleSetOf<RTrain, TrainModule>
{
public:
    // The grades given so far.
    static QStringList Grades();
};
