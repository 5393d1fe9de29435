/*
 * Implements the training forms: a dialog for training organisations, a dialog for courses that
 * can create an organisation on the spot, a course picker, and the edit window for one employee's
 * training record. In the edit window, the "..." button opens the picker, and the picked course is
 * copied into m_course and shown in read-only boxes. Saving copies those course fields back into
 * the RTrain. Each form registers editors as load/store pairs on its binder, so what a record
 * shows and what it saves are defined side by side.
 */
#include "TrainEdit.h"

#include "EmployeeSet.h"
#include "FieldLabels.h"
#include "Pub.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Null shows as empty; otherwise up to 12 significant digits with no trailing zeros, so 2.50 gives
// "2.5" and 40 gives "40".
QString numberText(const QVariant &value)
{
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 12);
}

// Null or unconvertible values become an invalid QDateTime and show as empty text; valid ones use
// QmText::DateFormat.
QString dateText(const QVariant &value)
{
    const QDateTime d = QmText::ToDateTime(value);
    return d.isValid() ? d.toString(QmText::DateFormat) : QString();
}

// Read-only, so the user can see the text but cannot type into it; the forms fill these boxes
// themselves.
QLineEdit *readOnlyLine(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// A box with a "..." button on its right, as one row of a form.
QWidget *withButton(QWidget *parent, QWidget *box, QPushButton *button)
{
    // Zero margins let the row line up with single-widget rows, and the box takes all the stretch.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 1);
    layout->addWidget(button);
    // The button is as wide as the text "...." plus 12 pixels, which leaves room for its "..."
    // caption.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    return row;
}

} // namespace

// ---------------------------------------------------------------- organisation dialog

TTrainOrganEditFrm::TTrainOrganEditFrm(QWidget *parent)
    : TModuleDialogFrm<RTrainOrgan>(TrainOrganModule(), parent)
{
    // Building the dialog checks the organisation module's save right.
    CheckModuleRight(TrainOrganModule().SaveRight);
    TRecordBinder<RTrainOrgan> &edit = Editors();
    // An editor with an empty store part: on load it only sets the title, "修改" for an organisation
    // whose OrganId is above 0 and "新建机构" otherwise.
    edit.AddEditor(
        [this](const RTrainOrgan &organ) {
            setWindowTitle(organ.OrganId > 0 ? S("修改") : S("新建机构"));
        },
        [](RTrainOrgan &) {});
    edtOrganization1 = edit.EditText(
        QStringLiteral("edtOrganization1"), S("机构名称"), &RTrainOrgan::Organization);
    // The organisation type is chosen from TTrainOrganSet::OrganTypes.
    cmbOrgantype1 = edit.EditChoice(QStringLiteral("cmbOrgantype1"), S("机构类型"),
        &RTrainOrgan::Organtype, TTrainOrganSet::OrganTypes());
    edit.EditText(QStringLiteral("edtTel1"), S("电话号码"), &RTrainOrgan::Tel);
    edit.EditText(QStringLiteral("edtFax1"), S("传真号码"), &RTrainOrgan::Fax);
    edit.EditText(QStringLiteral("edtWebsite1"), S("机构网站"), &RTrainOrgan::Website);
    edit.EditText(QStringLiteral("edtAddr1"), S("机构地址"), &RTrainOrgan::Addr);
    edit.EditText(QStringLiteral("edtLinkman1"), S("联系人"), &RTrainOrgan::Linkman);
    edit.EditText(QStringLiteral("edtLinkmanTel1"), S("联系人电话"), &RTrainOrgan::LinkmanTel);
    edit.EditText(QStringLiteral("edtLinkmanEmail1"), S("联系人电邮"), &RTrainOrgan::LinkmanEmail);
    edit.EditMemo(QStringLiteral("edtNotes1"), S("备注"), &RTrainOrgan::Notes);
    resize(420, 460);
}

void TTrainOrganEditFrm::NewFor(const REmployee &)
{
    // The employee is ignored, because an organisation belongs to no one; a blank RTrainOrgan has
    // OrganId 0, so the title becomes "新建机构".
    ShowRecord(RTrainOrgan());
}

bool TTrainOrganEditFrm::Validate(const RTrainOrgan &organ)
{
    // Only the organisation name is required.
    if (organ.Organization.isEmpty())
        return Reject(S("机构名称必须填写"), edtOrganization1);
    return true;
}

// ---------------------------------------------------------------- course dialog

TTrainCourseEditFrm::TTrainCourseEditFrm(QWidget *parent)
    : TModuleDialogFrm<RTrainCourse>(TrainCourseModule(), parent)
{
    CheckModuleRight(TrainCourseModule().SaveRight);
    TRecordBinder<RTrainCourse> &edit = Editors();
    edtCourseName1
        = edit.EditText(QStringLiteral("edtCourseName1"), S("课程名称"), &RTrainCourse::CourseName);
    cmbCourseType1 = edit.EditChoice(QStringLiteral("cmbCourseType1"), S("课程类别"),
        &RTrainCourse::CourseType, TTrainCourseSet::CourseTypes());

    // Built by hand because it shows a name but stands for an id: each entry's data is the
    // OrganId.
    cmbOrgan1 = new QComboBox(ClientArea());
    cmbOrgan1->setObjectName(QStringLiteral("cmbOrgan1"));
    // The first entry is "no organisation".
    cmbOrgan1->addItem(QString(), 0);
    // The organisations are read once, when the dialog is built; later additions appear only
    // through the "..." button.
    for (const RTrainOrgan &organ : TTrainOrganSet::AllOrgans())
        cmbOrgan1->addItem(organ.Organization, organ.OrganId);
    btnOrgan1 = new QPushButton(QStringLiteral("..."), ClientArea());
    btnOrgan1->setObjectName(QStringLiteral("btnOrgan1"));
    btnOrgan1->setToolTip(S("新建培训机构"));
    connect(btnOrgan1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { btnOrgan1Click(); }); });
    edit.AddRow(S("培训机构"), withButton(ClientArea(), cmbOrgan1, btnOrgan1));
    // On load, the course's OrganId selects its entry. On save, the current entry's data becomes
    // OrganId and its text OrganName, with an empty name when the id is 0.
    edit.AddEditor([this](const RTrainCourse &course) { selectOrgan(course.OrganId); },
        [this](RTrainCourse &course) {
            // A currentIndex of -1 (no entry current) is saved as 0, the same as the blank first
            // entry.
            course.OrganId = cmbOrgan1->currentIndex() < 0 ? 0 : cmbOrgan1->currentData().toInt();
            course.OrganName = course.OrganId > 0 ? cmbOrgan1->currentText() : QString();
        });

    edit.EditText(QStringLiteral("edtForDept1"), S("主办部门"), &RTrainCourse::ForDept);
    edit.EditText(QStringLiteral("edtForObject1"), S("培训对象"), &RTrainCourse::ForObject);
    edtBeginDate1 = edit.EditDate(
        QStringLiteral("edtBeginDate1"), S("开课时间"), &RTrainCourse::BeginDate, true);
    edtEndDate1
        = edit.EditDate(QStringLiteral("edtEndDate1"), S("结束时间"), &RTrainCourse::EndDate, true);
    // Hours are edited as an integer; the fee is edited as a general number.
    edtCourseHours1 = edit.EditNumber(QStringLiteral("edtCourseHours1"), S("课时"),
        &RTrainCourse::CourseHours, TEditType::etInteger);
    edtCourseFund1
        = edit.EditNumber(QStringLiteral("edtCourseFund1"), S("费用"), &RTrainCourse::CourseFund);
    edit.EditMemo(QStringLiteral("edtCourseNotes1"), S("备注"), &RTrainCourse::CourseNotes);
    resize(440, 480);
}

void TTrainCourseEditFrm::NewFor(const REmployee &)
{
    RTrainCourse course;
    // A new course starts and ends today at midnight.
    const QDateTime today = QDate::currentDate().startOfDay();
    course.BeginDate = today;
    course.EndDate = today;
    ShowRecord(course);
}

void TTrainCourseEditFrm::selectOrgan(int organId)
{
    // Ids of 0 or below select the blank first entry. An id missing from the list makes findData
    // return -1, which leaves no entry current, and the store part then saves 0.
    cmbOrgan1->setCurrentIndex(organId > 0 ? cmbOrgan1->findData(organId) : 0);
}

void TTrainCourseEditFrm::btnOrgan1Click()
{
    // The organisation dialog stores its record directly through TTrainOrganSet::StoreRecord when
    // posted.
    TTrainOrganEditFrm dialog(this);
    dialog.OnPost = [](RTrainOrgan &organ) {
        return TTrainOrganSet::StoreRecord(organ);
    };
    dialog.NewFor(REmployee());
    // Only a stored organisation can be named by a course.
    if (RunModal(dialog) != QDialog::Accepted || dialog.Record().OrganId <= 0)
        return;
    // The new organisation is appended last and made current, so a saved course links to it; the
    // list is not re-sorted.
    cmbOrgan1->addItem(dialog.Record().Organization, dialog.Record().OrganId);
    cmbOrgan1->setCurrentIndex(cmbOrgan1->count() - 1);
}

bool TTrainCourseEditFrm::Validate(const RTrainCourse &course)
{
    if (course.CourseName.isEmpty())
        return Reject(S("课程名称必须填写"), edtCourseName1);
    // ModuleRows::ExpiresBefore decides whether the end lies before the beginning; if so, the end
    // date box is passed to Reject.
    if (ModuleRows::ExpiresBefore(course.EndDate, course.BeginDate))
        return Reject(S("结束时间不能早于开课时间"), edtEndDate1);
    return true;
}

// ---------------------------------------------------------------- course picker

TTrainCoursePickFrm::TTrainCoursePickFrm(QWidget *parent)
    : TModulePickFrm<RTrainCourse, TTrainCourseSet>(TrainCourseModule(),
        QStringLiteral("TrainCoursePickFrm"), S("课程查找"), TrainCoursePickLayoutKey, parent)
{ }

// ---------------------------------------------------------------- edit window

TTrainEditFrm::TTrainEditFrm(QWidget *parent)
    : TModuleEditFrm<RTrain>(TrainModule(), parent)
{
    // One TCaption for the code label is shared by the code viewer and the employee editor.
    const TCaption code([] { return FieldLabels.Code; });
    // The numbers are QVariants, so they get viewers built here: right-aligned, and empty when
    // null through numberText.
    auto viewNumber = [this](const char *name, const char *caption, QVariant RTrain::*member) {
        QLineEdit *box = AddViewLine(QLatin1String(name), S(caption));
        box->setAlignment(Qt::AlignRight);
        AddViewer([box, member](const RTrain &t) { box->setText(numberText(t.*member)); });
    };
    ViewText(QStringLiteral("vwTrnEmpname1"), S("姓名"), &RTrain::TrnEmpname);
    ViewText(QStringLiteral("vwTrnEmpcode1"), code, &RTrain::TrnEmpcode);
    ViewText(QStringLiteral("vwTrnEmpdept1"), S("培训部门"), &RTrain::TrnEmpdept);
    ViewText(QStringLiteral("vwTrnCourseName1"), S("课程名称"), &RTrain::TrnCourseName);
    ViewText(QStringLiteral("vwTrnOrgan1"), S("培训机构"), &RTrain::TrnOrgan);
    ViewDate(QStringLiteral("vwCrsBeginDate1"), S("开课时间"), &RTrain::CrsBeginDate);
    ViewDate(QStringLiteral("vwCrsEndDate1"), S("结束时间"), &RTrain::CrsEndDate);
    viewNumber("vwCrsHours1", "课时", &RTrain::CrsHours);
    viewNumber("vwCrsFund1", "费用", &RTrain::CrsFund);
    viewNumber("vwTrnPoint1", "考核成绩", &RTrain::TrnPoint);
    ViewText(QStringLiteral("vwTrnGrade1"), S("考核等级"), &RTrain::TrnGrade);
    ViewMemo(QStringLiteral("vwTrnComment1"), S("评论"), &RTrain::TrnComment);
    ViewMemo(QStringLiteral("vwTrnNotes1"), S("备注"), &RTrain::TrnNotes);
    ViewDate(QStringLiteral("vwTrnLogdate1"), S("记录日期"), &RTrain::TrnLogdate);

    TRecordBinder<RTrain> &edit = Editors();
    // The employee editor binds TrnEmpcode and TrnEmpname; the department box below is disabled
    // and only displays.
    edit.EditEmployee(code, S("姓名"), &RTrain::TrnEmpcode, &RTrain::TrnEmpname);
    edtTrnEmpdept1 = readOnlyLine(this, QStringLiteral("edtTrnEmpdept1"));
    edtTrnEmpdept1->setEnabled(false);
    AddEditRow(S("培训部门"), edtTrnEmpdept1);
    // The load part shows the department; the store part leaves the record untouched.
    AddEditor([this](const RTrain &t) { edtTrnEmpdept1->setText(t.TrnEmpdept); }, [](RTrain &) {});

    edtCourseName1 = readOnlyLine(this, QStringLiteral("edtCourseName1"));
    btnCourse1 = new QPushButton(QStringLiteral("..."), this);
    btnCourse1->setObjectName(QStringLiteral("btnCourse1"));
    btnCourse1->setToolTip(S("选择培训课程"));
    connect(btnCourse1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { btnCourse1Click(); }); });
    AddEditRow(S("课程名称"), withButton(this, edtCourseName1, btnCourse1));
    edtOrgan1 = readOnlyLine(this, QStringLiteral("edtOrgan1"));
    AddEditRow(S("培训机构"), edtOrgan1);
    edtCourseInfo1 = readOnlyLine(this, QStringLiteral("edtCourseInfo1"));
    AddEditRow(S("课程信息"), edtCourseInfo1);
    // The course fields live in m_course between load and save. Loading copies the whole record
    // there, picking a course overwrites its course fields, and saving copies only the course
    // fields back, so the other fields come from their own editors.
    AddEditor(
        [this](const RTrain &t) {
            m_course = t;
            showCourse();
        },
        [this](RTrain &t) {
            t.TrnCourseId = m_course.TrnCourseId;
            t.TrnCourseName = m_course.TrnCourseName;
            t.TrnOrgan = m_course.TrnOrgan;
            t.CrsForDept = m_course.CrsForDept;
            t.CrsBeginDate = m_course.CrsBeginDate;
            t.CrsEndDate = m_course.CrsEndDate;
            t.CrsHours = m_course.CrsHours;
            t.CrsFund = m_course.CrsFund;
        });

    edtTrnPoint1
        = edit.EditNumber(QStringLiteral("edtTrnPoint1"), S("考核成绩"), &RTrain::TrnPoint);
    cmbTrnGrade1 = edit.EditChoice(
        QStringLiteral("cmbTrnGrade1"), S("考核等级"), &RTrain::TrnGrade, TTrainSet::Grades());
    edit.EditMemo(QStringLiteral("edtTrnComment1"), S("评论"), &RTrain::TrnComment);
    edit.EditMemo(QStringLiteral("edtTrnNotes1"), S("备注"), &RTrain::TrnNotes);
    edtTrnLogdate1 = edit.EditDate(
        QStringLiteral("edtTrnLogdate1"), S("记录日期"), &RTrain::TrnLogdate, false);
    resize(460, 560);
}

void TTrainEditFrm::NewFor(const REmployee &employee)
{
    RTrain train;
    // A new record is dated today, and the employee's id, name, code and duty department are
    // copied in.
    train.TrnLogdate = QDate::currentDate().startOfDay();
    train.TrnEmpid = employee.Id;
    train.TrnEmpname = employee.Name;
    train.TrnEmpcode = employee.Code;
    train.TrnEmpdept = employee.DutyDeptName;
    // For an employee with Id above 0, the department of the present post replaces DutyDeptName
    // when ReadPresentPost yields a row; otherwise DutyDeptName stays.
    if (employee.Id > 0) {
        TDataSet post;
        ModuleRows::ReadPresentPost(employee.Id, post);
        if (!post.IsEmpty())
            train.TrnEmpdept = post.FieldByName(QStringLiteral("DutyDeptName"))->AsString();
    }
    ShowEdit(train);
}

void TTrainEditFrm::btnCourse1Click()
{
    TTrainCoursePickFrm picker(this);
    // The picker opens at the course already chosen; for a record with no course, TrnCourseId is
    // 0.
    picker.LocateRecord(m_course.TrnCourseId);
    // The hook takes the picked course into m_course and returns true.
    picker.SetPickHook([this](const RTrainCourse &course) {
        TakeCourse(course);
        return true;
    });
    RunModal(picker);
}

void TTrainEditFrm::TakeCourse(const RTrainCourse &course)
{
    // Only m_course and the boxes change here; the edited RTrain gets these values at save,
    // through the course editor's store part.
    m_course.TrnCourseId = course.CourseId;
    m_course.TrnCourseName = course.CourseName;
    m_course.TrnOrgan = course.OrganName;
    m_course.CrsForDept = course.ForDept;
    m_course.CrsBeginDate = course.BeginDate;
    m_course.CrsEndDate = course.EndDate;
    m_course.CrsHours = course.CourseHours;
    m_course.CrsFund = course.CourseFund;
    showCourse();
}

void TTrainEditFrm::showCourse()
{
    edtCourseName1->setText(m_course.TrnCourseName);
    edtOrgan1->setText(m_course.TrnOrgan);
    // Builds one line from whichever parts exist, joined by ", ". With no host department, a begin
    // date without an end date, 40 hours and no fee, it reads "<begin> 至 , 课时 40".
    QStringList info;
    if (!m_course.CrsForDept.isEmpty())
        info << S("主办部门 %1").arg(m_course.CrsForDept);
    const QString begin = dateText(m_course.CrsBeginDate);
    const QString end = dateText(m_course.CrsEndDate);
    if (!begin.isEmpty() || !end.isEmpty())
        info << S("%1 至 %2").arg(begin, end);
    if (!m_course.CrsHours.isNull())
        info << S("课时 %1").arg(numberText(m_course.CrsHours));
    if (!m_course.CrsFund.isNull())
        info << S("费用 %1").arg(numberText(m_course.CrsFund));
    edtCourseInfo1->setText(info.join(S(", ")));
    // Moves the caret to the start, so a long line shows its beginning.
    edtCourseInfo1->setCursorPosition(0);
}

bool TTrainEditFrm::Validate(const RTrain &train)
{
    // A course needs both an id above 0 and a name. Reject points at the "..." button because the
    // course name box is read-only.
    if (train.TrnCourseId <= 0 || train.TrnCourseName.isEmpty())
        return Reject(S("课程必须填写"), btnCourse1);
    return true;
}
