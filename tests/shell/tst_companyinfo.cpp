/*
 * Drives the company-information dialog through TheCompany->Edit once per database engine. The
 * modal run is swapped for a RunDialog callback that types entries and presses buttons, and each
 * test then checks what the dialog showed, what row Id=1 holds and what TheCompany holds. init
 * seeds that row before the project objects are created and loaded, so the dialog first shows the
 * seeded values. A failed save shows the dialog again, so callbacks count each showing and end
 * with Cancel to finish Edit. Save failures are forced by renaming the table or by blocking
 * updates to it.
 */
#include "Company.h"
#include "CompanyInfo.h"
#include "TestSupport.h"
#include "qmProj.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Reads one column of row Id=1 straight from the database rather than from TheCompany, so checks
// see what was stored and not what the in-memory record holds. A missing row yields a marker text
// that no expected value equals, so the comparison fails with a readable value.
QString companyColumn(const QString &column)
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select %1 from Company where Id=1").arg(column));
    return set.IsEmpty() ? QStringLiteral("<no row>") : set.Fields(0)->AsString();
}

// What a user does in the dialog: type into every field and press a button
// (a disabled button ignores the click), then the dialog's result.
struct Entries
{
    // The values mix double quotes, apostrophes and non-ASCII text, so a save that put them
    // unescaped into SQL would fail or store something else.
    QString company = QStringLiteral("澄岚\"科技\"有限公司");
    QString manager = QStringLiteral("O'Neil");
    QString tel = QStringLiteral("010-87654321");
    QString fax = QStringLiteral("010-87654322");
    QString address = QStringLiteral("北京市海淀区'中关村'");
    QString zip = QStringLiteral("100080");
    // The embedded line break checks that the multi-line profile editor keeps newlines on the way
    // to the database and back.
    QString profile = QStringLiteral("第一行\n第二行");

    void typeInto(TCompanyInfoFrm &dialog) const
    {
        dialog.EdtCompany1->setText(company);
        dialog.EdtLawMan1->setText(manager);
        dialog.EdtTel1->setText(tel);
        dialog.EdtFax1->setText(fax);
        dialog.EdtAddress1->setText(address);
        dialog.edtZip1->setText(zip);
        dialog.MemIntrol1->setPlainText(profile);
    }
    // True only when all seven widgets still hold exactly the typed values. Used after a failed
    // save to confirm that the dialog came back with the user's entries and not with reloaded
    // ones.
    bool shownIn(const TCompanyInfoFrm &dialog) const
    {
        return dialog.EdtCompany1->text() == company && dialog.EdtLawMan1->text() == manager
            && dialog.EdtTel1->text() == tel && dialog.EdtFax1->text() == fax
            && dialog.EdtAddress1->text() == address && dialog.edtZip1->text() == zip
            && dialog.MemIntrol1->toPlainText() == profile;
    }
};

// The result is reset to Rejected first, so a click that the button ignores reads as a rejection
// and not as a result left over from an earlier press. The dialog is hidden again before
// returning, so no window stays open between showings.
int press(TCompanyInfoFrm &dialog, QPushButton *button)
{
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    button->click();
    dialog.hide();
    return dialog.result();
}

// Makes updates of the company table succeed without changing a row.
void ignoreCompanyUpdates(bool on)
{
    // The first branch installs a rewrite rule that replaces any UPDATE on Company with nothing.
    // The second installs a trigger whose raise(ignore) abandons the update silently. Passing
    // false drops whichever object was created, so the table behaves normally again.
    if (TheDatabase->IsSqlServer())
        TheDatabase->Execute(on
                ? QStringLiteral(
                    "create rule company_frozen as on update to Company do instead nothing")
                : QStringLiteral("drop rule company_frozen on Company"));
    else
        TheDatabase->Execute(on
                ? QStringLiteral("create trigger company_frozen before update on Company "
                                 "begin select raise(ignore); end")
                : QStringLiteral("drop trigger company_frozen"));
}

} // namespace

class tst_CompanyInfo : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once for each engine row added here.
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        // A fresh engine fixture is built for each test. The update below resets row 1, so every
        // test starts from the same stored company even if an earlier test saved other values.
        QM_INIT_ENGINE(m_fixture);
        TheDatabase->Execute(
            QStringLiteral("update Company set CompanyName='我的公司', Manager='张三', "
                           "Tel='0571-1', Fax='0571-2', Address='杭州', Zip='310000', "
                           "Profile='简介\n两行', Updated=1 where Id=1"));
        // The project objects are created after the seed and TheCompany is loaded from it, so the
        // record starts with the seeded values.
        CreateProjectObjects();
        TheCompany->Load();
    }
    void cleanup()
    {
        // Runs in reverse of init: the project objects go before the fixture they use.
        FreeProjectObjects();
        m_fixture.reset();
    }

    void showsTheCompany();
    void okOnlyWhenEditable_data();
    void okOnlyWhenEditable();
    void okSavesTheEntries();
    void failedSaveShowsTheErrorAndKeepsTheEntries_data();
    void failedSaveShowsTheErrorAndKeepsTheEntries();
    void modalDialogAnswersItsButtons();
    void longerStoredValueIsShownWholeButNotSaved();

private:
    // Owns the per-test database engine, created in init and released in cleanup.
    std::unique_ptr<EngineFixture> m_fixture;
};

void tst_CompanyInfo::showsTheCompany()
{
    int shown = 0;
    // The checks sit in an inner void lambda because a failing QCOMPARE returns from its enclosing
    // function. That return leaves only the inner lambda, so the callback still presses Cancel and
    // returns an int to end Edit.
    TheCompany->RunDialog = [&](TCompanyInfoFrm &dialog) {
        ++shown;
        [&] {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("公司信息"));
            QCOMPARE(dialog.EdtCompany1->text(), QStringLiteral("我的公司"));
            QCOMPARE(dialog.EdtLawMan1->text(), QStringLiteral("张三"));
            QCOMPARE(dialog.EdtTel1->text(), QStringLiteral("0571-1"));
            QCOMPARE(dialog.EdtFax1->text(), QStringLiteral("0571-2"));
            QCOMPARE(dialog.EdtAddress1->text(), QStringLiteral("杭州"));
            QCOMPARE(dialog.edtZip1->text(), QStringLiteral("310000"));
            QCOMPARE(dialog.MemIntrol1->toPlainText(), QStringLiteral("简介\n两行"));
            QCOMPARE(dialog.MemIntrol1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            for (const char *name : {"EdtCompany1", "EdtLawMan1", "EdtTel1", "EdtFax1",
                     "EdtAddress1", "edtZip1", "MemIntrol1"})
                QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name)), name);
            QStringList captions;
            for (const QLabel *label : dialog.findChildren<QLabel *>())
                captions << label->text();
            for (const char *caption :
                {"企业名称", "负责人", "联系电话", "传真号码", "地址", "邮编", "公司简介"})
                QVERIFY2(captions.contains(QString::fromUtf8(caption)), caption);
            auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("OkBtn1"));
            auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("CancelBtn1"));
            QVERIFY(ok && cancel);
            QCOMPARE(ok->text(), QStringLiteral("确定"));
            QCOMPARE(cancel->text(), QStringLiteral("取消"));
            QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("HelpBtn1")));
        }();
        // Cancel ends Edit after the checks, whether or not they passed.
        return press(dialog, dialog.CancelBtn1);
    };
    // Cancel makes Edit return false, and a count of 1 shows that cancelling does not bring the
    // dialog back.
    QVERIFY(!TheCompany->Edit(false));
    QCOMPARE(shown, 1);
}

void tst_CompanyInfo::okOnlyWhenEditable_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable") << false;
    QTest::newRow("read-only") << true;
}

void tst_CompanyInfo::okOnlyWhenEditable()
{
    QFETCH(bool, readOnly);
    const Entries typed;
    int shown = 0;
    TheCompany->RunDialog = [&](TCompanyInfoFrm &dialog) {
        if (++shown > 1) // a failed save brings the dialog back; give up
            return press(dialog, dialog.CancelBtn1);
        typed.typeInto(dialog);
        const int result = press(dialog, dialog.OkBtn1);
        // A read-only dialog ignores OK; the user then has to cancel.
        return result == QDialog::Accepted ? result : press(dialog, dialog.CancelBtn1);
    };
    // Edit returns true only when OK was accepted, which happens only for the editable row. The
    // read-only row must leave both the stored name and TheCompany->CompanyName at the seeded
    // value.
    QCOMPARE(TheCompany->Edit(readOnly), !readOnly);
    QCOMPARE(shown, 1);
    QCOMPARE(companyColumn(QStringLiteral("CompanyName")),
        readOnly ? QStringLiteral("我的公司") : typed.company);
    QCOMPARE(TheCompany->CompanyName, readOnly ? QStringLiteral("我的公司") : typed.company);
}

void tst_CompanyInfo::okSavesTheEntries()
{
    const Entries typed;
    int shown = 0;
    TheCompany->RunDialog = [&](TCompanyInfoFrm &dialog) {
        // A second showing would mean the save failed; cancelling ends Edit so the assertions
        // below report it.
        if (++shown > 1)
            return press(dialog, dialog.CancelBtn1);
        typed.typeInto(dialog);
        return press(dialog, dialog.OkBtn1);
    };
    QVERIFY(TheCompany->Edit(false));
    QCOMPARE(shown, 1);

    // A separate TCompany loaded from the database confirms that every field was written, not just
    // updated in TheCompany.
    TCompany stored;
    stored.Load();
    QCOMPARE(stored.Id, 1);
    QCOMPARE(stored.CompanyName, typed.company);
    QCOMPARE(stored.Manager, typed.manager);
    QCOMPARE(stored.Tel, typed.tel);
    QCOMPARE(stored.Fax, typed.fax);
    QCOMPARE(stored.Address, typed.address);
    QCOMPARE(stored.Zip, typed.zip);
    QCOMPARE(stored.Profile, typed.profile);
    QVERIFY(stored.Updated);
    QCOMPARE(TheCompany->Profile, typed.profile);
}

void tst_CompanyInfo::failedSaveShowsTheErrorAndKeepsTheEntries_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // Each row pairs a way of breaking the save with text that the first error shown must contain.
    // A missing table yields an error quoting the failing statement, and an update that changes no
    // row yields the application's own message.
    QTest::newRow("table missing") << "table"
                                   << "select 1 from Company where Id=:Id";
    QTest::newRow("update changes no row") << "update"
                                           << "没有返回Company的成功标记";
}

void tst_CompanyInfo::failedSaveShowsTheErrorAndKeepsTheEntries()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    // Passing false undoes the fault: the table is renamed back, or the rule or trigger is
    // dropped.
    auto breakSaving = [&](bool on) {
        if (fault == QLatin1String("table"))
            TheDatabase->Execute(on ? QStringLiteral("alter table Company rename to Company_gone")
                                    : QStringLiteral("alter table Company_gone rename to Company"));
        else
            ignoreCompanyUpdates(on);
    };

    // Collects the messages shown during Edit so their text can be checked afterwards.
    ScriptedPrompter prompter;
    const Entries typed;
    int shown = 0;
    bool entriesKept = false;
    QString recordWhileShownAgain;
    TheCompany->RunDialog = [&](TCompanyInfoFrm &dialog) {
        ++shown;
        if (shown == 1) {
            typed.typeInto(dialog);
            // Saving is broken after typing but before OK, so only the save itself can fail.
            breakSaving(true);
            return press(dialog, dialog.OkBtn1);
        }
        entriesKept = typed.shownIn(dialog);
        // Recorded while the dialog is back after the failure; it is later compared with the
        // seeded name.
        recordWhileShownAgain = TheCompany->CompanyName;
        if (shown == 2) { // the second try, with saving possible again, succeeds
            breakSaving(false);
            return press(dialog, dialog.OkBtn1);
        }
        return press(dialog, dialog.CancelBtn1);
    };

    // Edit returns true because the second OK succeeds, and exactly two showings prove that one
    // failure led to one retry.
    QVERIFY(TheCompany->Edit(false));
    QCOMPARE(shown, 2);
    QVERIFY(entriesKept);
    // On failure, every shown text is printed, separated by dashed lines.
    QVERIFY2(!prompter.shown().isEmpty() && prompter.shown().first().text.contains(message),
        qPrintable(prompter.texts().join(QLatin1String("\n---\n"))));
    // Between the two tries the record holds what is stored, not the unsaved entries.
    QCOMPARE(recordWhileShownAgain, QStringLiteral("我的公司"));
    // The values typed before the first try reach the database through the second OK, because the
    // dialog kept them.
    QCOMPARE(companyColumn(QStringLiteral("CompanyName")), typed.company);
    QCOMPARE(companyColumn(QStringLiteral("Profile")), typed.profile);
    QCOMPARE(TheCompany->CompanyName, typed.company);
}

void tst_CompanyInfo::modalDialogAnswersItsButtons()
{
    // The real modal loop, answered by a timer. Any later showing (a failed
    // save) and a dialog that never shows up are rejected, so the test cannot hang.
    int answered = 0;
    int polls = 0;
    QTimer timer;
    timer.setInterval(20);
    // Every 20 ms the timer looks for the active modal dialog. The first visible one gets a new
    // phone number and a real mouse click on OK.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TCompanyInfoFrm *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && ++answered == 1) {
            dialog->EdtTel1->setText(QStringLiteral("400-000-0000"));
            QTest::mouseClick(dialog->OkBtn1, Qt::LeftButton);
        } else if (dialog || ++polls > 250) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
        }
    });
    timer.start();
    // This test sets no RunDialog, so Edit goes through the modal loop that the timer answers.
    QVERIFY(TheCompany->Edit(false));
    QCOMPARE(answered, 1);
    QCOMPARE(companyColumn(QStringLiteral("Tel")), QStringLiteral("400-000-0000"));
}

void tst_CompanyInfo::longerStoredValueIsShownWholeButNotSaved()
{
    // What an older SQLite file may hold: more than the column's 50 characters.
    const QString stored(60, QLatin1Char('m'));
    // Set on the loaded record only. The dialog then shows these 60 characters, because the first
    // check below expects the field to hold them.
    TheCompany->Manager = stored;
    ScriptedPrompter prompter;
    int shown = 0;
    TheCompany->RunDialog = [&](TCompanyInfoFrm &dialog) {
        ++shown;
        if (shown == 1) {
            [&] {
                QCOMPARE(dialog.EdtLawMan1->text(), stored);
                dialog.show();
                // The cursor is moved to the end and three keys are typed. The field still equals
                // the 60 characters afterwards, so it takes no further input but keeps the long
                // text whole.
                dialog.EdtLawMan1->setFocus();
                dialog.EdtLawMan1->end(false);
                QTest::keyClicks(dialog.EdtLawMan1, QStringLiteral("xyz"));
                QCOMPARE(dialog.EdtLawMan1->text(), stored);
            }();
            // OK with 60 characters fails the length check: one message naming the field and both
            // counts appears, and the dialog comes back.
            return press(dialog, dialog.OkBtn1);
        }
        if (shown == 2) {
            // Still whole, for the user to shorten.
            if (dialog.EdtLawMan1->text() != stored)
                return press(dialog, dialog.CancelBtn1);
            // Cutting the text to exactly 50 characters lets the second OK save.
            dialog.EdtLawMan1->setText(stored.left(50));
            return press(dialog, dialog.OkBtn1);
        }
        return press(dialog, dialog.CancelBtn1);
    };
    QVERIFY(TheCompany->Edit(false));
    QCOMPARE(shown, 2);
    // The single expected message states 50 allowed and 60 present, matching stored.size().
    QCOMPARE(prompter.texts().size(), 1);
    QCOMPARE(prompter.lastText().trimmed(),
        QStringLiteral("“负责人”最多只能填写 50 个字(现在是 60 个字), 请删减后再保存."));
    QCOMPARE(companyColumn(QStringLiteral("Manager")), stored.left(50));
}

QTEST_MAIN(tst_CompanyInfo)
#include "tst_companyinfo.moc"
