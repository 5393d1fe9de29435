/*
 * Builds the edit and list windows of a recruitment position on the shared Zpjob module spec. The
 * edit constructor adds view fields and editors bound to RZpjob members. The number wanted is
 * wired by hand because it is an integer. NewFor fills a fresh record, and Validate checks the
 * name, the number and the date range.
 */
#include "ZpjobList.h"

#include "Error.h"

#include <QAction>
#include <QDateTime>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Column lengths in Zpjobs.

} // namespace

TZpjobEditFrm::TZpjobEditFrm(QWidget *parent)
    : TModuleEditFrm<RZpjob>(ZpjobModule(), parent)
{
    ViewText(QStringLiteral("vwJobName1"), S("岗位名称"), &RZpjob::JobName);
    ViewText(QStringLiteral("vwForDept1"), S("需求部门"), &RZpjob::ForDept);
    ViewText(QStringLiteral("vwInviteWay1"), S("招聘渠道"), &RZpjob::InviteWay);
    // Amount is an int, so it gets a plain line and a viewer that writes out the number.
    QLineEdit *amount = AddViewLine(QStringLiteral("vwAmount1"), S("需求数量"));
    AddViewer([amount](const RZpjob &p) { amount->setText(QString::number(p.Amount)); });
    ViewDate(QStringLiteral("vwConfirmday1"), S("确立日期"), &RZpjob::Confirmday);
    ViewDate(QStringLiteral("vwBeginday1"), S("开始日期"), &RZpjob::Beginday);
    ViewDate(QStringLiteral("vwEnday1"), S("结束日期"), &RZpjob::Enday);
    ViewMemo(QStringLiteral("vwRequirement1"), S("岗位要求"), &RZpjob::Requirement);
    ViewMemo(QStringLiteral("vwNotes1"), S("备注"), &RZpjob::Notes);

    edtJobName1 = EditText(QStringLiteral("edtJobName1"), S("岗位名称"), &RZpjob::JobName);
    EditText(QStringLiteral("edtForDept1"), S("需求部门"), &RZpjob::ForDept);
    EditText(QStringLiteral("edtInviteWay1"), S("招聘渠道"), &RZpjob::InviteWay);
    edtAmount1 = new TqmEdit(this);
    edtAmount1->setObjectName(QStringLiteral("edtAmount1"));
    edtAmount1->SetEditType(TEditType::etInteger);
    edtAmount1->setAlignment(Qt::AlignRight);
    AddEditRow(S("需求数量"), edtAmount1);
    // Reading the box: blank gives 0, " 12 " gives 12, and "abc" fails to parse and gives -1. A
    // typed "-3" also stays negative, so Validate refuses both.
    AddEditor([this](const RZpjob &p) { edtAmount1->setText(QString::number(p.Amount)); },
        [this](RZpjob &p) {
            bool ok = false;
            const int n = edtAmount1->text().trimmed().toInt(&ok);
            // An unreadable number is refused by Validate through -1.
            p.Amount = edtAmount1->text().trimmed().isEmpty() ? 0 : (ok ? n : -1);
        });
    EditDate(QStringLiteral("edtConfirmday1"), S("确立日期"), &RZpjob::Confirmday, true);
    edtBeginday1 = EditDate(QStringLiteral("edtBeginday1"), S("开始日期"), &RZpjob::Beginday, true);
    edtEnday1 = EditDate(QStringLiteral("edtEnday1"), S("结束日期"), &RZpjob::Enday, true);
    EditMemo(QStringLiteral("edtRequirement1"), S("岗位要求"), &RZpjob::Requirement);
    EditMemo(QStringLiteral("edtNotes1"), S("备注"), &RZpjob::Notes);
}

void TZpjobEditFrm::NewFor(const REmployee &)
{
    RZpjob position;
    // Only Confirmday is set, to today at 00:00; the employee argument is ignored, and start and
    // end stay empty.
    position.Confirmday = QDateTime(QDate::currentDate(), QTime(0, 0));
    ShowEdit(position);
}

bool TZpjobEditFrm::Validate(const RZpjob &position)
{
    if (position.JobName.isEmpty())
        return Reject(S("岗位名称必须填写"), edtJobName1);
    if (position.Amount < 0)
        return Reject(S("需求数量必须是不小于0的整数"), edtAmount1);
    // The range is checked only when both values convert to valid times, and only by calendar day:
    // a begin on the 10th at 18:00 with an end on the 10th at 09:00 passes.
    const QDateTime begin = QmText::ToDateTime(position.Beginday);
    const QDateTime end = QmText::ToDateTime(position.Enday);
    if (begin.isValid() && end.isValid() && end.date() < begin.date())
        return Reject(S("结束日期不能早于开始日期"), edtEnday1);
    return true;
}

TZpjobListFrm::TZpjobListFrm(QWidget *parent)
    : TModuleListFrm<RZpjob, TZpjobEditFrm>(ZpjobModule(), parent)
{
    // No report describes the positions.
    PrintAction1->setEnabled(false);
}
