/*
 * Builds the assessment edit window from TestModule's spec. The constructor registers read-only
 * viewers that show a stored RTest and editors that load it and write it back. NewFor opens a
 * fresh record for one employee, and Validate gates saving. Viewers and editors are bound through
 * RTest member pointers, so a field's display path and edit path name the same member.
 */
#include "TestEdit.h"

#include "EmployeeSet.h"
#include "qmCtrls.h"

#include <QDate>
#include <QDateTime>

namespace {

// Turns this file's UTF-8 literals into QString; the helper sits in an unnamed namespace, so it
// stays local to this file.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TTestEditFrm::TTestEditFrm(QWidget *parent)
    : TModuleEditFrm<RTest>(TestModule(), parent)
{
    ViewText(QStringLiteral("vwEmpName1"), S("职员"), &RTest::EmpName);
    ViewText(QStringLiteral("vwEmpCode1"), S("工号"), &RTest::EmpCode);
    ViewDate(QStringLiteral("vwTestday1"), S("考核日期"), &RTest::Testday);
    ViewText(QStringLiteral("vwTesType1"), S("考核类别"), &RTest::TesType);
    ViewText(QStringLiteral("vwTesTerm1"), S("考核期间"), &RTest::TesTerm);
    // The score is a QVariant, so it gets a hand-made viewer instead of ViewText: a null score
    // shows an empty box, not "0".
    QLineEdit *mark = AddViewLine(QStringLiteral("vwTesmark1"), S("考核成绩"));
    mark->setAlignment(Qt::AlignRight);
    AddViewer([mark](const RTest &t) {
        mark->setText(t.Tesmark.isNull() ? QString() : QmText::FormatNumber(t.Tesmark.toDouble()));
    });
    ViewText(QStringLiteral("vwTesgrade1"), S("考核等级"), &RTest::Tesgrade);
    ViewMemo(QStringLiteral("vwTesOpinion1"), S("考核评价"), &RTest::TesOpinion);
    ViewText(QStringLiteral("vwTesman1"), S("考核人"), &RTest::Tesman);
    ViewText(QStringLiteral("vwTesnote1"), S("备注"), &RTest::Tesnote);

    // Code and name are edited together through the binder's employee editor.
    Editors().EditEmployee(S("工号"), S("职员"));
    edtTestday1 = EditDate(QStringLiteral("edtTestday1"), S("考核日期"), &RTest::Testday, false);
    // Category, period and grade are picked from the lists named by TestLists, the same names the
    // find panel passes to its pick controls.
    cmbTesType1 = Editors().EditPickByLabel(
        QStringLiteral("cmbTesType1"), S("考核类别"), &RTest::TesType, TestLists::Types());
    cmbTesTerm1 = Editors().EditPickByLabel(
        QStringLiteral("cmbTesTerm1"), S("考核期间"), &RTest::TesTerm, TestLists::Terms());
    cmbTesgrade1 = Editors().EditPickByLabel(
        QStringLiteral("cmbTesgrade1"), S("考核等级"), &RTest::Tesgrade, TestLists::Grades());
    edtTesmark1
        = Editors().EditNumber(QStringLiteral("edtTesmark1"), S("考核成绩"), &RTest::Tesmark);
    EditMemo(QStringLiteral("edtTesOpinion1"), S("考核评价"), &RTest::TesOpinion);
    cmbTesman1 = EditPick(QStringLiteral("cmbTesman1"), S("考核人"), &RTest::Tesman, 9);
    EditText(QStringLiteral("edtTesnote1"), S("备注"), &RTest::Tesnote);
}

void TTestEditFrm::NewFor(const REmployee &employee)
{
    RTest test;
    // A new assessment is dated today at midnight, and the score and texts start empty.
    test.Testday = QDate::currentDate().startOfDay();
    test.EmpId = employee.Id;
    test.EmpName = employee.Name;
    test.EmpCode = employee.Code;
    ShowEdit(test);
}

bool TTestEditFrm::Validate(const RTest &test)
{
    // Only the category is checked; Reject's result is returned, with the category box passed as
    // the control concerned.
    if (test.TesType.isEmpty())
        return Reject(S("类别必须填写"), cmbTesType1);
    return true;
}
