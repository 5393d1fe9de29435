/*
 * Sets up the job application editor on the module edit form. View lines bind read-only fields of
 * RZpapply and Edit lines bind editors, in the order they appear. The applied post is a read-only
 * text with a picker button, and the chosen post's id is held as a dynamic property on that text;
 * a loader and storer pair moves JobId and JobName between the record and this row. Validate
 * refuses a save whose post is unset or no longer in Zpjobs.
 */
#include "ApplyEdit.h"

#include "Database.h"
#include "EmployeeSet.h"
#include "FieldLabels.h"
#include "Pub.h"
#include "ZpjobPick.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Column lengths in Zpapply.

bool positionExists(int id)
{
    // True when Zpjobs still has a row with this Id; the select reads no other column.
    TDataSet probe;
    TheDatabase->Fill(probe, QStringLiteral("select Id from Zpjobs where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), id)});
    return !probe.IsEmpty();
}

} // namespace

TApplyEditFrm::TApplyEditFrm(QWidget *parent)
    : TModuleEditFrm<RZpapply>(ZpapplyModule(), parent)
{
    const QString code = FieldLabels.Code;
    ViewText(QStringLiteral("vwEmpCode1"), code, &RZpapply::EmpCode);
    ViewText(QStringLiteral("vwEmpName1"), S("应聘人"), &RZpapply::EmpName);
    ViewText(QStringLiteral("vwJobName1"), S("应聘岗位"), &RZpapply::JobName);
    ViewDate(QStringLiteral("vwFaceday1"), S("面试日期"), &RZpapply::Faceday);
    ViewText(QStringLiteral("vwFaceman1"), S("面试人"), &RZpapply::Faceman);
    ViewMemo(QStringLiteral("vwFaceContent1"), S("面试内容"), &RZpapply::FaceContent);
    ViewMemo(QStringLiteral("vwFaceResult1"), S("面试结果"), &RZpapply::FaceResult);
    ViewText(QStringLiteral("vwCheckman1"), S("审核人"), &RZpapply::Checkman);
    ViewDate(QStringLiteral("vwCheckday1"), S("审核日期"), &RZpapply::Checkday);
    ViewText(QStringLiteral("vwCheckWords1"), S("审核意见"), &RZpapply::CheckWords);
    ViewMemo(QStringLiteral("vwNotes1"), S("备注"), &RZpapply::Notes);

    // The editors follow the views: the employee row first, then the post, then the rest.
    EditEmployee(code);
    auto *job = new QWidget(this);
    edtJobName1 = new TqmEdit(job);
    edtJobName1->setObjectName(QStringLiteral("edtJobName1"));
    edtJobName1->setReadOnly(true);
    btnJob1 = new QPushButton(QStringLiteral("..."), job);
    btnJob1->setObjectName(QStringLiteral("btnJob1"));
    // Not auto-default, so pressing Enter in the dialog does not open the post picker.
    btnJob1->setAutoDefault(false);
    btnJob1->setFixedWidth(28);
    auto *jobRow = new QHBoxLayout(job);
    jobRow->setContentsMargins(0, 0, 0, 0);
    jobRow->addWidget(edtJobName1, 1);
    jobRow->addWidget(btnJob1);
    AddEditRow(S("应聘岗位"), job);
    // The first function loads a record into the row and the second writes the row back; a row
    // never filled gives JobId 0 from the unset property.
    AddEditor([this](const RZpapply &a) { SetPosition(a.JobId, a.JobName); },
        [this](RZpapply &a) {
            a.JobId = edtJobName1->property("JobId").toInt();
            a.JobName = edtJobName1->text();
        });
    connect(btnJob1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { btnJob1Click(); }); });

    EditDate(QStringLiteral("edtFaceday1"), S("面试日期"), &RZpapply::Faceday, false);
    EditPick(QStringLiteral("cmbFaceman1"), S("面试人"), &RZpapply::Faceman, 9);
    EditMemo(QStringLiteral("edtFaceContent1"), S("面试内容"), &RZpapply::FaceContent);
    EditMemo(QStringLiteral("edtFaceResult1"), S("面试结果"), &RZpapply::FaceResult);
    EditPick(QStringLiteral("cmbCheckman1"), S("审核人"), &RZpapply::Checkman, 9);
    EditDate(QStringLiteral("edtCheckday1"), S("审核日期"), &RZpapply::Checkday, true);
    EditText(QStringLiteral("edtCheckWords1"), S("审核意见"), &RZpapply::CheckWords);
    EditMemo(QStringLiteral("edtNotes1"), S("备注"), &RZpapply::Notes);
}

void TApplyEditFrm::NewFor(const REmployee &employee)
{
    RZpapply application;
    application.EmpId = employee.Id;
    application.EmpName = employee.Name;
    application.EmpCode = employee.Code;
    // A new application is dated today at midnight; the post and the other fields start empty.
    application.Faceday = QDateTime(QDate::currentDate(), QTime(0, 0));
    ShowEdit(application);
}

void TApplyEditFrm::SetPosition(int id, const QString &name)
{
    edtJobName1->setProperty("JobId", id);
    edtJobName1->setText(name);
}

void TApplyEditFrm::btnJob1Click()
{
    RZpjob position;
    // A cancelled pick leaves the current post as it was.
    if (PickZpjob(&position, this))
        SetPosition(position.Id, position.JobName);
}

bool TApplyEditFrm::Validate(const RZpapply &application)
{
    // Focus goes to the button, because the post text itself is read-only.
    if (application.JobId <= 0)
        return Reject(S("应聘岗位必须填写"), btnJob1);
    // A post picked earlier may have been deleted since, so this is checked against the database
    // at save time.
    if (!positionExists(application.JobId))
        return Reject(S("应聘的招聘项目已被删除, 请重新选择应聘岗位"), btnJob1);
    return true;
}
