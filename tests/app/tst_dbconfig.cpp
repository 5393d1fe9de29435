/*
 * Drives the database-settings dialog TDBConfigFrm over a TConfiger rooted in a fresh temporary
 * folder, so no test sees another test's settings file. Each test fills or loads a configuration,
 * builds the dialog on it, finds the controls by object name through child(), then types into them
 * and clicks them. The result is read three ways: the dialog's result and visibility, the caller's
 * TConfiger object, and a second TConfiger read from the same folder. Messages the dialog raises
 * are expected to reach the ScriptedPrompter made in init, whose recorded texts and count stand
 * for what the user was told.
 */
#include "Configer.h"
#include "ConnectionString.h"
#include "DBConfig.h"
#include "HelpBrowser.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

class tst_DBConfig : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlsShowTheConfiguration();
    void providerSelectsItsPage_data();
    void providerSelectsItsPage();
    void defaultConnectionDisablesTheFileControls();
    void okSavesWhatTheControlsShow();
    void badPortKeepsTheDialogOpen_data();
    void badPortKeepsTheDialogOpen();
    void unusedPortFieldDoesNotBlock();
    void failedSaveKeepsTheDialogOpen();
    void cancelSavesNothing();
    void enterMovesToTheNextControl();
    void helpOpensItsPage();

private:
    // Finds a dialog control by object name. On a miss it only prints the name and returns null.
    // Callers dereference the result at once, so that warning is what shows which object name no
    // longer matches the form.
    template <typename W> W *child(const QWidget &dialog, const char *name)
    {
        W *w = dialog.findChild<W *>(QLatin1String(name));
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    // The file a TConfiger on m_dir is expected to write. Several tests check that it does not
    // exist, to show that nothing was saved.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("cfg.ini")); }

    // Created in init and destroyed in cleanup, so each test function and each data row starts
    // with an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Recreated for every test so counts such as shown().size() start at zero.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// Both objects are replaced before every test function and data row, so no file or recorded
// message carries over.
void tst_DBConfig::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

// The prompter goes first, then the folder; dropping the folder deletes any settings file a test
// wrote.
void tst_DBConfig::cleanup()
{
    m_prompter.reset();
    m_dir.reset();
}

// Saves a full set of values through one TConfiger, then opens the dialog on a second one read
// back from the same folder. The controls must therefore show what came back from the file, not an
// object kept in memory.
void tst_DBConfig::controlsShowTheConfiguration()
{
    {
        // The inner block ends this object's life before the file is read back.
        TConfiger saved(m_dir->path());
        saved.ProviderIdx = 1;
        saved.DefaultCon = false;
        saved.MssqlServer = QStringLiteral("db1");
        saved.MssqlPort = 6543;
        saved.MssqlDb = QStringLiteral("hr");
        saved.MssqlUser = QStringLiteral("clerk");
        saved.MssqlPw = QStringLiteral("secret");
        // Non-ASCII path and user name check that the file round-trips text beyond ASCII.
        saved.JetFile = QStringLiteral("/data/人事.db");
        saved.VizUrl = QStringLiteral("http://dir/viz");
        saved.VizUser = QStringLiteral("张三");
        saved.Save();
    }
    TConfiger cfg(m_dir->path());
    TDBConfigFrm dialog(cfg);
    QCOMPARE(child<QLineEdit>(dialog, "mssqlServerEdit1")->text(), QStringLiteral("db1"));
    QCOMPARE(child<QLineEdit>(dialog, "mssqlPortEdit1")->text(), QStringLiteral("6543"));
    QCOMPARE(child<QLineEdit>(dialog, "mssqlDbEdit1")->text(), QStringLiteral("hr"));
    QCOMPARE(child<QLineEdit>(dialog, "mssqlUserEdit1")->text(), QStringLiteral("clerk"));
    QLineEdit *pw = child<QLineEdit>(dialog, "mssqlPwEdit1");
    QCOMPARE(pw->text(), QStringLiteral("secret"));
    // The password must come back in full but be shown masked.
    QCOMPARE(pw->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(dialog, "jetfileEdit1")->text(), QStringLiteral("/data/人事.db"));
    // DefaultCon false leaves the default-connection box unchecked.
    QCOMPARE(child<QCheckBox>(dialog, "jetDefaultCheckBox1")->isChecked(), false);
    QCOMPARE(child<QLineEdit>(dialog, "edtVizUrl1")->text(), QStringLiteral("http://dir/viz"));
    QCOMPARE(child<QLineEdit>(dialog, "edtVizUser1")->text(), QStringLiteral("张三"));
    // Provider index 1 is expected to select the page named "jet4", the same pairing as the "file"
    // row of providerSelectsItsPage_data.
    QCOMPARE(child<QComboBox>(dialog, "ComboBox1")->currentIndex(), 1);
    QCOMPARE(child<QStackedWidget>(dialog, "Notebook1")->currentWidget()->objectName(),
        QStringLiteral("jet4"));
    // The OK and Cancel captions, including the Alt-key marker in the OK caption, are part of what
    // the dialog must show.
    QCOMPARE(child<QPushButton>(dialog, "Button1")->text(), QStringLiteral("确定(&Y)"));
    QCOMPARE(child<QPushButton>(dialog, "Button2")->text(), QStringLiteral("取消"));

    // No file at all: the default database file, and port 5432 for a server.
    TConfiger empty(m_dir->filePath(QStringLiteral("none")));
    // The folder "none" is never created, so every value here is a default.
    TDBConfigFrm fresh(empty);
    // The server port is filled in even though the file page is the current one.
    QCOMPARE(child<QLineEdit>(fresh, "mssqlPortEdit1")->text(), QStringLiteral("5432"));
    QCOMPARE(child<QStackedWidget>(fresh, "Notebook1")->currentWidget()->objectName(),
        QStringLiteral("jet4"));
    // With no file the default connection is on, which also disables the file controls.
    QCOMPARE(child<QCheckBox>(fresh, "jetDefaultCheckBox1")->isChecked(), true);
}

// One row per provider index, each naming the stacked page that index must bring up.
void tst_DBConfig::providerSelectsItsPage_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("page");
    QTest::newRow("server") << 0 << QStringLiteral("mssql");
    QTest::newRow("file") << 1 << QStringLiteral("jet4");
    QTest::newRow("directory") << 2 << QStringLiteral("qmdip");
}

void tst_DBConfig::providerSelectsItsPage()
{
    QFETCH(int, index);
    QFETCH(QString, page);
    TConfiger cfg(m_dir->path());
    // Starting one provider further on, e.g. index 0 starts at 1 and index 2 starts at 0, makes
    // sure the page changes because of setCurrentIndex and is not simply showing already.
    cfg.ProviderIdx = (index + 1) % 3;
    TDBConfigFrm dialog(cfg);
    child<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(index);
    QCOMPARE(child<QStackedWidget>(dialog, "Notebook1")->currentWidget()->objectName(), page);
}

// The default-connection box governs the file edit and its browse button together; each click
// flips both.
void tst_DBConfig::defaultConnectionDisablesTheFileControls()
{
    TConfiger cfg(m_dir->path());
    cfg.DefaultCon = true;
    TDBConfigFrm dialog(cfg);
    auto *box = child<QCheckBox>(dialog, "jetDefaultCheckBox1");
    auto *file = child<QLineEdit>(dialog, "jetfileEdit1");
    auto *button = child<QPushButton>(dialog, "jetFileButton1");
    QVERIFY(!file->isEnabled());
    QVERIFY(!button->isEnabled());
    // click() toggles the box the way the user would, so the dialog's own reaction to the change
    // is what re-enables the controls.
    box->click();
    QVERIFY(file->isEnabled());
    QVERIFY(button->isEnabled());
    box->click();
    QVERIFY(!file->isEnabled());
    QVERIFY(!button->isEnabled());
}

void tst_DBConfig::okSavesWhatTheControlsShow()
{
    TConfiger cfg(m_dir->path());
    // Starting on the server provider puts the server page's edits in use before the combo is
    // moved to index 0.
    cfg.ProviderIdx = TConfiger::PostgresServer;
    TDBConfigFrm dialog(cfg);
    // Shown first, so that after OK isVisible() can prove the dialog closed itself.
    dialog.show();
    child<QLineEdit>(dialog, "mssqlServerEdit1")->setText(QStringLiteral("db2"));
    // Spaces around the number are expected to be trimmed: the file later holds 6544.
    child<QLineEdit>(dialog, "mssqlPortEdit1")->setText(QStringLiteral(" 6544 "));
    child<QLineEdit>(dialog, "mssqlDbEdit1")->setText(QStringLiteral("hr"));
    child<QLineEdit>(dialog, "mssqlUserEdit1")->setText(QStringLiteral("clerk"));
    // A semicolon in the password checks that it survives being placed into the connection string;
    // the value is read back out of that string below.
    child<QLineEdit>(dialog, "mssqlPwEdit1")->setText(QStringLiteral("a;b"));
    child<QLineEdit>(dialog, "edtVizUser1")->setText(QStringLiteral("张三"));
    child<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(0);
    child<QPushButton>(dialog, "Button1")->click();

    // A successful OK raises no message at all.
    QCOMPARE(m_prompter->shown().size(), 0);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // The caller's configuration is the one that changed, ready for the next
    // attempt, and the file holds the same.
    QCOMPARE(ConnectionString::value(cfg.GetConnectionString(), QStringLiteral("Password")),
        QStringLiteral("a;b"));
    // A second TConfiger reads the file, so these values come from disk rather than from the
    // caller's object.
    TConfiger reread(m_dir->path());
    QCOMPARE(reread.ProviderIdx, 0);
    QCOMPARE(reread.MssqlServer, QStringLiteral("db2"));
    QCOMPARE(reread.MssqlPort, 6544);
    QCOMPARE(reread.MssqlDb, QStringLiteral("hr"));
    QCOMPARE(reread.MssqlUser, QStringLiteral("clerk"));
    QCOMPARE(reread.MssqlPw, QStringLiteral("a;b"));
    QCOMPARE(reread.VizUser, QStringLiteral("张三"));
    // DefaultCon was never changed by the test; its default survives the save.
    QCOMPARE(reread.DefaultCon, true);
    // Equal connection strings show that the caller's object and the file agree.
    QCOMPARE(reread.GetConnectionString(), cfg.GetConnectionString());
}

void tst_DBConfig::badPortKeepsTheDialogOpen_data()
{
    // Every row is a port text the dialog must refuse: not a number, empty, outside 1 to 65535 (0,
    // -1 and 65536 are just past each end), a fraction, or a host and port together.
    QTest::addColumn<QString>("port");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("empty") << QString();
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("negative") << QStringLiteral("-1");
    QTest::newRow("too large") << QStringLiteral("65536");
    QTest::newRow("fraction") << QStringLiteral("54.3");
    QTest::newRow("with server") << QStringLiteral("host:5432");
}

void tst_DBConfig::badPortKeepsTheDialogOpen()
{
    QFETCH(QString, port);
    TConfiger cfg(m_dir->path());
    cfg.ProviderIdx = TConfiger::PostgresServer;
    TDBConfigFrm dialog(cfg);
    dialog.show();
    child<QLineEdit>(dialog, "mssqlServerEdit1")->setText(QStringLiteral("db2"));
    child<QLineEdit>(dialog, "mssqlPortEdit1")->setText(port);
    child<QPushButton>(dialog, "Button1")->click();

    // Refused input keeps the dialog up and its result Rejected, since it never accepted.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Exactly one message is shown, the range message, whatever the bad text was.
    QCOMPARE(m_prompter->texts(),
        QStringList{QStringLiteral("\r\n端口必须是 1 到 65535 之间的整数.\t")});
    // Neither the file nor the caller's object changed, although the server edit held "db2": the
    // port is checked before anything is copied back.
    QVERIFY(!QFile::exists(iniPath()));
    QCOMPARE(cfg.MssqlServer, QString());

    // Mended, the same dialog closes and saves.
    child<QLineEdit>(dialog, "mssqlPortEdit1")->setText(QStringLiteral("65535"));
    child<QPushButton>(dialog, "Button1")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(TConfiger(m_dir->path()).MssqlPort, 65535);
}

// With the file provider chosen, the server page's port edit is not checked at all. The stored
// port stays at the 6543 the configuration held, not the unparsable text.
void tst_DBConfig::unusedPortFieldDoesNotBlock()
{
    TConfiger cfg(m_dir->path());
    cfg.MssqlPort = 6543;
    TDBConfigFrm dialog(cfg);
    dialog.show();
    child<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(1);
    child<QLineEdit>(dialog, "mssqlPortEdit1")->setText(QStringLiteral("abc"));
    child<QPushButton>(dialog, "Button1")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    TConfiger reread(m_dir->path());
    QCOMPARE(reread.ProviderIdx, 1);
    QCOMPARE(reread.MssqlPort, 6543);
}

void tst_DBConfig::failedSaveKeepsTheDialogOpen()
{
    // A TConfiger on the folder "missing", which is never created, so the save is expected to
    // fail.
    TConfiger cfg(m_dir->filePath(QStringLiteral("missing")));
    TDBConfigFrm dialog(cfg);
    dialog.show();
    child<QPushButton>(dialog, "Button1")->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // One message is shown, and it names the settings file.
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY(m_prompter->lastText().contains(QStringLiteral("cfg.ini")));

    // The prompter is cleared so the second dialog's message count starts from zero.
    m_prompter->clear();
    TConfiger good(m_dir->path());
    TDBConfigFrm second(good);
    second.show();
    // A tab inside the password is also refused: one message, the dialog stays, no file.
    child<QLineEdit>(second, "mssqlPwEdit1")->setText(QStringLiteral("tab\there"));
    child<QPushButton>(second, "Button1")->click();
    QVERIFY(second.isVisible());
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY(!QFile::exists(iniPath()));
}

// Cancel must not carry the typed server name back into the caller's object or write a file.
void tst_DBConfig::cancelSavesNothing()
{
    TConfiger cfg(m_dir->path());
    cfg.ProviderIdx = TConfiger::PostgresServer;
    TDBConfigFrm dialog(cfg);
    dialog.show();
    child<QLineEdit>(dialog, "mssqlServerEdit1")->setText(QStringLiteral("db2"));
    child<QPushButton>(dialog, "Button2")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY(!QFile::exists(iniPath()));
    QCOMPARE(cfg.MssqlServer, QString());
}

void tst_DBConfig::enterMovesToTheNextControl()
{
    TConfiger cfg(m_dir->path());
    cfg.ProviderIdx = TConfiger::PostgresServer;
    TDBConfigFrm dialog(cfg);
    dialog.show();
    // The dialog is made the active window and the wait completes before any key is sent, so focus
    // and key events reach it.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *server = child<QLineEdit>(dialog, "mssqlServerEdit1");
    server->setFocus();
    // Focus arrives through the event loop, so the check retries until it does.
    QTRY_VERIFY(server->hasFocus());
    // Both Return and, two lines on, keypad Enter must move focus on by one field, server to port
    // to database.
    QTest::keyClick(server, Qt::Key_Return);
    QVERIFY(child<QLineEdit>(dialog, "mssqlPortEdit1")->hasFocus());
    // The key goes to whichever widget has focus now, which must be the port edit after the first
    // move.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QVERIFY(child<QLineEdit>(dialog, "mssqlDbEdit1")->hasFocus());
    // Enter in a field is not OK: nothing was saved and the dialog stays.
    QVERIFY(dialog.isVisible());
    QVERIFY(!QFile::exists(iniPath()));
}

void tst_DBConfig::helpOpensItsPage()
{
    QStringList topics;
    // The observer records every help topic requested instead of opening pages.
    SetHelpObserver([&topics](const QString &topic) { topics << topic; });
    TConfiger cfg(m_dir->path());
    TDBConfigFrm dialog(cfg);
    dialog.show();
    // Waiting for exposure lets the F1 key press reach a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QPushButton>(dialog, "HelpBtn1")->click();
    // F1 on the provider combo must open the same page as the Help button.
    QTest::keyClick(child<QComboBox>(dialog, "ComboBox1"), Qt::Key_F1);
    // The observer is cleared before any assertion, so a failing compare cannot leave it holding a
    // reference to the local list.
    SetHelpObserver(nullptr);
    THelpBrowser::Release();
    // Two requests, both for the dialog's page; neither closes the dialog or saves.
    QCOMPARE(topics, (QStringList{"DBConfig", "DBConfig"}));
    QVERIFY(dialog.isVisible());
    QVERIFY(!QFile::exists(iniPath()));
}

QTEST_MAIN(tst_DBConfig)
#include "tst_dbconfig.moc"
