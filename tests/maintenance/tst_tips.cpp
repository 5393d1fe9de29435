/*
 * Tests for the daily-tips window: stepping through tips with its two buttons, behaviour with no
 * tips, reading a tips file, and the startup checkbox setting. Each test runs once per engine row.
 * init builds a fresh engine fixture, project objects and a scripted prompter, and cleanup takes
 * them down in reverse order. The restart test frees and recreates the project objects so that
 * settings are read back from the database.
 */
#include "TestSupport.h"
#include "Tips.h"
#include "a.h"
#include "qmProj.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Reads the stored startup-prompt flag from the keyvalue row with KeyId 1, or returns an invalid
// QVariant when that row is absent.
QVariant storedPrompt()
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select Vbool from keyvalue where KeyId=1"));
    return set.IsEmpty() ? QVariant() : set.Fields(0)->Value();
}

} // namespace

class tst_Tips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        QM_INIT_ENGINE(m_fixture);
        CreateProjectObjects();
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        SetModalRunner(nullptr);
        m_prompter.reset();
        FreeProjectObjects();
        installGlobals(nullptr);
        m_fixture.reset();
    }

    void buttonsStepRoundTheList();
    void emptyListDisablesTheButtons();
    void tipsFileSkipsCommentsAndBlankLines();
    void startupSettingSurvivesARestart();

private:
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_Tips::buttonsStepRoundTheList()
{
    // The starting tip may be any of the three, so the test checks only that it is in range and
    // that the memo shows two newlines followed by that tip.
    TTipsFrm form({S("甲"), S("乙"), S("丙")});
    QCOMPARE(form.windowTitle(), S("每日一贴"));
    const int start = form.CurrentTip();
    QVERIFY(start >= 0 && start < 3);
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("\n\n") + form.Tips().at(start));

    // From the last tip, Button2 wraps to 0. Button1 steps back, so 0 goes to 2 and then to 1, and
    // the expected value 1 shows both wraps.
    form.ShowTip(2);
    form.Button2->click();
    QCOMPARE(form.CurrentTip(), 0);
    QCOMPARE(form.Memo1->toPlainText(), S("\n\n甲"));
    form.Button1->click();
    form.Button1->click();
    QCOMPARE(form.CurrentTip(), 1);
    QCOMPARE(form.Memo1->toPlainText(), S("\n\n乙"));
}

void tst_Tips::emptyListDisablesTheButtons()
{
    // With no tips, the index is -1, both buttons are disabled and ShowTip with an out-of-range
    // index leaves the index unchanged.
    TTipsFrm form(QStringList{});
    QCOMPARE(form.CurrentTip(), -1);
    QVERIFY(!form.Button1->isEnabled());
    QVERIFY(!form.Button2->isEnabled());
    QVERIFY(form.Memo1->toPlainText().contains(S("没有可以显示的小贴士")));
    form.ShowTip(1);
    QCOMPARE(form.CurrentTip(), -1);
}

void tst_Tips::tipsFileSkipsCommentsAndBlankLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tips.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The content mixes a comment line, text padded with spaces, CRLF and LF line endings, a blank
    // line and a bare comment marker. Only the two trimmed tips may survive.
    file.write("\xEF\xBB\xBF# comment\r\n  \xE7\x94\xB2  \r\n\r\n\xE4\xB9\x99\n#\n");
    file.close();
    QCOMPARE(TTipsFrm::LoadTips(path), (QStringList{S("甲"), S("乙")}));
    QCOMPARE(TTipsFrm::LoadTips(dir.filePath(QStringLiteral("missing.txt"))), QStringList());

    // The shipped file lies beside the program and holds tips, not comments.
    const QStringList shipped = TTipsFrm::LoadTips(TTipsFrm::TipsFile());
    QVERIFY(!shipped.isEmpty());
    QVERIFY(!shipped.first().startsWith(QLatin1Char('#')));
    // A form built without a list loads the shipped file, so the forward button is enabled.
    QVERIFY(TTipsFrm().Button2->isEnabled());
}

void tst_Tips::startupSettingSurvivesARestart()
{
    int shown = 0;
    // Stands in for running dialogs modally: it counts only tips windows and rejects every dialog
    // without showing it.
    SetModalRunner([&shown](QDialog &dialog) {
        if (qobject_cast<TTipsFrm *>(&dialog))
            ++shown;
        return int(QDialog::Rejected);
    });
    TheSettings->SetDailyTipPrompt(true);
    {
        TTipsFrm form({S("甲")});
        QVERIFY(form.CheckBox1->isChecked());
        form.CheckBox1->click();
        QVERIFY(!form.CheckBox1->isChecked());
    }
    QCOMPARE(storedPrompt().toInt(), 0);

    // A new start reads it back: no window, and the box stays clear.
    FreeProjectObjects();
    CreateProjectObjects();
    ShowTipsAtStartup(nullptr);
    QCOMPARE(shown, 0);
    TTipsFrm form({S("甲")});
    QVERIFY(!form.CheckBox1->isChecked());
    form.CheckBox1->click();
    // The value is checked while the form is still open, so the click itself writes the flag.
    QCOMPARE(storedPrompt().toInt(), 1);

    FreeProjectObjects();
    CreateProjectObjects();
    ShowTipsAtStartup(nullptr);
    QCOMPARE(shown, 1);
}

QTEST_MAIN(tst_Tips)
#include "tst_tips.moc"
