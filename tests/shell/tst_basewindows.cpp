/*
 * Qt Test suite that drives the program's base window classes: F1 help and the shared help
 * browser, where windows and dialogs are placed, the resize zones of borderless windows, error box
 * text and the catching of exceptions thrown during event delivery, the about box, and the
 * feedback form. init gives each test a fresh ScriptedPrompter, whose record of shown message
 * boxes the tests read, and a temporary config folder that writeLinks fills. It also installs a
 * help observer that collects requested topics in m_topics, and cleanup resets those globals.
 * FeedbackServer receives the feedback form's POST, and main builds a TqmApplication, which the
 * exception tests require.
 */
#include "Company.h"
#include "CompanyInfo.h"
#include "Error.h"
#include "Feedback.h"
#include "HelpBrowser.h"
#include "IniFile.h"
#include "OperatorEditor.h"
#include "PasswordChanger.h"
#include "Pub.h"
#include "TestSupport.h"
#include "a.h"
#include "aInfoDlg.h"
#include "about.h"
#include "qmProj.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <stdexcept>

// An HTTP server on 127.0.0.1 that answers every request with one status and
// body and keeps what it was sent.
class FeedbackServer : public QObject
{
public:
    // Status code written into every reply's status line. The "no server" row sets 0, but that row
    // sends its request to a different, closed port.
    int status = 200;
    QByteArray body = "ok";
    // Header text of the last complete request up to the blank line, without the blank line;
    // replaced by each later request.
    QByteArray requestHead;
    // Exactly Content-Length bytes of the last complete request's body.
    QByteArray requestBody;
    // Counts only requests whose header and whole body have arrived.
    int requests = 0;

    FeedbackServer()
    {
        // One newConnection signal can stand for several queued connections, so the loop drains
        // nextPendingConnection until it returns null.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                // deleteLater, not delete, because the socket is still inside its own disconnected
                // signal when this runs.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // No port is given, so the system picks a free one; url() reads it back through serverPort().
    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    QString url() const
    {
        // The test checks that the request line starts with "POST /fb/back.asp ", so the path here
        // and that check must agree.
        return QStringLiteral("http://127.0.0.1:%1/fb/back.asp").arg(m_server.serverPort());
    }
    // The text of the "Data" field of the last request.
    QString data() const
    {
        // Expects a form-encoded body whose first field is Data; mid(5) skips the five characters
        // of "Data=" before percent-decoding.
        if (!requestBody.startsWith("Data="))
            return QStringLiteral("<no Data field>");
        return QString::fromUtf8(QByteArray::fromPercentEncoding(requestBody.mid(5)));
    }

private:
    // readyRead may bring a request in pieces, so bytes are collected per socket until the header
    // end and the declared body length are both present. Example: "\r\n\r\n" found at index 120
    // with Content-Length 30 needs 120 + 4 + 30 = 154 bytes before it is handled. A missing
    // Content-Length counts as a body of 0.
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        int length = 0;
        // Splitting on '\n' leaves a trailing '\r' on each line. trimmed() removes it from the
        // number, and the header name is matched in lower case, so any capitalisation works.
        for (const QByteArray &line : buffer.left(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        if (buffer.size() < headEnd + 4 + length)
            return;
        // Reaching here means the request is complete; the buffer is dropped so a later request on
        // another socket starts clean.
        ++requests;
        requestHead = buffer.left(headEnd);
        requestBody = buffer.mid(headEnd + 4, length);
        m_buffers.remove(socket);
        // Content-Length and Connection: close let the client find the end of the body without
        // relying on chunking. The reason phrase is just "X".
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // disconnectFromHost closes only after the pending reply bytes have been written.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Receives what the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // URLs in the order the program asked the desktop to open them.
    QList<QUrl> opened;
public slots:
    // Must be a slot, because QDesktopServices::setUrlHandler calls it by the method name "open".
    void open(const QUrl &url) { opened << url; }
};

// Base windows, help, the error box, the about box and the feedback form.
class tst_BaseWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void helpKeyAsksForTheWindowsTopic_data();
    void helpKeyAsksForTheWindowsTopic();
    void topicDropsTheLastThreeCharacters_data();
    void topicDropsTheLastThreeCharacters();
    void helpPageIsShown_data();
    void helpPageIsShown();
    void helpWindowNavigates();
    void everyWindowHasAHelpPage();
    void helpAnswersBesideModalDialogs();

    void placementNearPointer_data();
    void placementNearPointer();
    void windowAppearsNearPointer();
    void dialogsOpenOverTheirOpener_data();
    void dialogsOpenOverTheirOpener();
    void sizingZonesOfBorderlessWindows_data();
    void sizingZonesOfBorderlessWindows();

    void errorBoxText_data();
    void errorBoxText();
    void notifyCatchesEveryError_data();
    void notifyCatchesEveryError();
    void errorInAClickKeepsTheWindow();

    void aboutShowsProductAndConfiguredLinks_data();
    void aboutShowsProductAndConfiguredLinks();
    void aboutOpensFolderAndCompany();

    void feedbackText_data();
    void feedbackText();
    void feedbackStartsWithTheCompany();
    void feedbackPostIsJudgedByItsAnswer_data();
    void feedbackPostIsJudgedByItsAnswer();
    void emptyFeedbackSendsEveryLine();
    void feedbackNeedsAnAddress();

private:
    // Writes key/value pairs into the [Links] section of cfg.ini in the test's config folder.
    void writeLinks(const QMap<QByteArray, QByteArray> &links);
    // Topics passed to the help observer, in request order.
    QStringList m_topics;
    // Replaced in init, so each test's shown() and texts() start empty.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Config folder for one test; deleting it removes every cfg.ini written during that test.
    std::unique_ptr<QTemporaryDir> m_cfgDir;
};

void tst_BaseWindows::init()
{
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_cfgDir = std::make_unique<QTemporaryDir>();
    // Makes the program read cfg.ini from the temporary folder, so writeLinks decides what
    // TVendorLinks::Read and the windows see.
    TConfiger::SetDefaultFolder(m_cfgDir->path());
    m_topics.clear();
    // Records each topic the program asks for, including empty ones, which the topic tests rely
    // on.
    SetHelpObserver([this](const QString &topic) { m_topics << topic; });
}

// Clears every global that init or a test set, including TheCompany, which tests point at a local
// TCompany, before the folder is deleted. No later test then sees pointers to this test's objects.
void tst_BaseWindows::cleanup()
{
    SetHelpObserver(nullptr);
    THelpBrowser::Release();
    TheCompany = nullptr;
    TConfiger::SetDefaultFolder(QString());
    m_cfgDir.reset();
    m_prompter.reset();
}

void tst_BaseWindows::writeLinks(const QMap<QByteArray, QByteArray> &links)
{
    // Loading first keeps any keys already in the file, so separate writeLinks calls add to each
    // other.
    IniFile ini(QDir(m_cfgDir->path()).filePath(QStringLiteral("cfg.ini")));
    ini.load();
    for (auto it = links.begin(); it != links.end(); ++it)
        ini.setValue("Links", it.key(), it.value());
    // QVERIFY in a helper only returns from the helper; the calling test goes on, though the
    // failure is still recorded.
    QVERIFY(ini.save());
}

// ---------------------------------------------------------------- help

enum class Window { Plain, Editor, Info, Changer, Feedback, Company };
// Needed so Window can be a QTest data column.
Q_DECLARE_METATYPE(Window)

void tst_BaseWindows::helpKeyAsksForTheWindowsTopic_data()
{
    // focus names the child widget that receives F1; topic is the single topic expected from it.
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("topic");
    QTest::newRow("operator editor, focus in an edit") << Window::Editor << "edtName1"
                                                       << "OperatorEditor";
    QTest::newRow("operator editor, focus in the rights") << Window::Editor << "CheckListBox1"
                                                          << "OperatorEditor";
    QTest::newRow("password change") << Window::Changer << "edtNewPassword1"
                                     << "PasswordChanger";
    QTest::newRow("feedback, focus in the note") << Window::Feedback << "MmNote1"
                                                 << "Feedback";
    // This window's topic comes from the object name set on it below: "OperatorsFrm" without its
    // last three characters is "Operators".
    QTest::newRow("information window") << Window::Info << "CloseBtn1"
                                        << "Operators";
    QTest::newRow("company information") << Window::Company << "EdtTel1"
                                         << "CompanyInfo";
    // A bare TaFrm named "SampleFrm" with one line edit, giving the topic "Sample" from its name
    // alone.
    QTest::newRow("plain window") << Window::Plain << "Edit1"
                                  << "Sample";
}

void tst_BaseWindows::helpKeyAsksForTheWindowsTopic()
{
    QFETCH(Window, window);
    QFETCH(QString, focus);
    QFETCH(QString, topic);
    std::unique_ptr<QWidget> w;
    switch (window) {
    case Window::Plain: {
        w = std::make_unique<TaFrm>();
        w->setObjectName(QStringLiteral("SampleFrm"));
        (new QLineEdit(w.get()))->setObjectName(QStringLiteral("Edit1"));
        break;
    }
    case Window::Editor:
        w = std::make_unique<TOperatorEditorFrm>();
        break;
    case Window::Info:
        w = std::make_unique<TAInfoDlgFrm>();
        w->setObjectName(QStringLiteral("OperatorsFrm"));
        break;
    case Window::Changer:
        w = std::make_unique<TPasswordChangerFrm>();
        break;
    case Window::Feedback:
        w = std::make_unique<TFeedbackFrm>();
        break;
    case Window::Company:
        w = std::make_unique<TCompanyInfoFrm>();
        break;
    }
    w->show();
    // The window must be active for key clicks to reach the focused child.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *target = w->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus();
    // F1 on the focused child must produce exactly one topic and leave the help browser on that
    // topic's page.
    QTest::keyClick(target, Qt::Key_F1);
    QCOMPARE(m_topics, QStringList{topic});
    QVERIFY(THelpBrowser::Instance());
    QCOMPARE(THelpBrowser::Instance()->CurrentPage().toLocalFile(), THelpBrowser::PagePath(topic));

    // Only windows that have a HelpBtn1 get this check; a click must request the same topic a
    // second time.
    if (auto *help = w->findChild<QPushButton *>(QStringLiteral("HelpBtn1"))) {
        QTest::mouseClick(help, Qt::LeftButton);
        QCOMPARE(m_topics, (QStringList{topic, topic}));
    }
    // Other keys are not help.
    QTest::keyClick(target, Qt::Key_F2);
    // The expected count assumes every window except the plain one has HelpBtn1. A miss here can
    // mean a missing help button rather than F2 being treated as help.
    QCOMPARE(m_topics.size(), window == Window::Plain ? 1 : 2);
}

// Rows show that TopicFromName cuts three characters whatever they are, and that names of three
// characters or fewer give an empty topic.
void tst_BaseWindows::topicDropsTheLastThreeCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("topic");
    QTest::newRow("login") << "LoginFrm"
                           << "Login";
    QTest::newRow("operator editor") << "OperatorEditorFrm"
                                     << "OperatorEditor";
    QTest::newRow("only the suffix") << "Frm"
                                     << "";
    QTest::newRow("shorter than the suffix") << "ab"
                                             << "";
    QTest::newRow("no name") << ""
                             << "";
}

void tst_BaseWindows::topicDropsTheLastThreeCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, topic);
    QCOMPARE(TFormHelper::TopicFromName(name), topic);
    TaFrm w;
    w.setObjectName(name);
    // An empty argument makes ShowHelp use the name-derived topic; a given topic is passed on
    // unchanged.
    w.ShowHelp(QString());
    w.ShowHelp(QStringLiteral("Given"));
    QCOMPARE(m_topics, (QStringList{topic, "Given"}));
}

void tst_BaseWindows::helpPageIsShown_data()
{
    // The last three rows show fallbacks: an unknown topic, an empty one, or one that leaves the
    // help folder through ".." all open index.html.
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("login") << "Login"
                           << "Login.html"
                           << "登陆";
    QTest::newRow("operator editor") << "OperatorEditor"
                                     << "OperatorEditor.html"
                                     << "操作员属性";
    QTest::newRow("missing topic") << "NoSuchWindow"
                                   << "index.html"
                                   << "帮助目录";
    QTest::newRow("empty topic") << ""
                                 << "index.html"
                                 << "帮助目录";
    QTest::newRow("outside the folder") << "../help/Login"
                                        << "index.html"
                                        << "帮助目录";
}

void tst_BaseWindows::helpPageIsShown()
{
    QFETCH(QString, topic);
    QFETCH(QString, page);
    QFETCH(QString, title);
    ShowHelpTopic(topic);
    THelpBrowser *browser = THelpBrowser::Instance();
    QVERIFY(browser);
    QVERIFY(browser->isVisible());
    QCOMPARE(QFileInfo(browser->CurrentPage().toLocalFile()).fileName(), page);
    // Pages must come from the help folder next to the executable, which the ".." row relies on.
    QCOMPARE(QFileInfo(browser->CurrentPage().toLocalFile()).absolutePath(),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help")));
    QCOMPARE(browser->Browser()->documentTitle(), title);

    // A second request reuses the one window.
    ShowHelpTopic(QStringLiteral("Login"));
    QCOMPARE(THelpBrowser::Instance(), browser);
}

void tst_BaseWindows::helpWindowNavigates()
{
    // Trace: Login, then Index leads to index.html and enables Back; Back returns to Login.html
    // and enables Forward; Forward returns to index.html. Back starts disabled because the fresh
    // history holds one page.
    THelpBrowser *browser = THelpBrowser::Open(QStringLiteral("Login"));
    auto *index = browser->findChild<QToolButton *>(QStringLiteral("IndexBtn1"));
    auto *back = browser->findChild<QToolButton *>(QStringLiteral("BackBtn1"));
    auto *forward = browser->findChild<QToolButton *>(QStringLiteral("ForwardBtn1"));
    QVERIFY(index && back && forward);
    QVERIFY(!back->isEnabled());
    QTest::mouseClick(index, Qt::LeftButton);
    QCOMPARE(
        QFileInfo(browser->CurrentPage().toLocalFile()).fileName(), QStringLiteral("index.html"));
    QVERIFY(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(
        QFileInfo(browser->CurrentPage().toLocalFile()).fileName(), QStringLiteral("Login.html"));
    QVERIFY(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(
        QFileInfo(browser->CurrentPage().toLocalFile()).fileName(), QStringLiteral("index.html"));
}

// A click the way the window system delivers it: refused while a modal
// window blocks the window it lands in (as are keys and the close button).
static void clickThroughWindow(QWidget *target, QPoint pos = QPoint())
{
    // The event goes to the top-level window handle with a position mapped into it, so coordinates
    // are top-level based. A null pos means the target's centre, so a click at exactly (0,0) of
    // the target cannot be asked for.
    QWidget *top = target->window();
    if (pos.isNull())
        pos = target->rect().center();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, pos));
}

static QString pageName(const THelpBrowser *help)
{
    // Only the file name is compared, so the help folder's location does not matter here.
    return QFileInfo(help->CurrentPage().toLocalFile()).fileName();
}

// The help window is read, scrolled and clicked while a modal dialog waits:
// open before the dialog came, opened from it, under a second modal window
// raised over the first, and after that one is gone.
void tst_BaseWindows::helpAnswersBesideModalDialogs()
{
    // The help window is opened before any modal dialog exists, which is the first case named
    // above.
    ShowHelpTopic(QStringLiteral("Login"));
    THelpBrowser *help = THelpBrowser::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    TOperatorEditorFrm dialog;
    bool checked = false;
    // exec() blocks, so the checks run from a zero timer inside the dialog's own event loop. The
    // inner lambda is called at once, so a failing QVERIFY or QCOMPARE only leaves that lambda.
    // reject() still runs, exec() returns, and checked stays false for the final check.
    QTimer::singleShot(0, &dialog, [&] {
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            clickThroughWindow(help->findChild<QToolButton *>(QStringLiteral("IndexBtn1")));
            QCOMPARE(pageName(help), QStringLiteral("index.html"));

            // F1 sent to the modal dialog's window must reuse the open help window and switch it
            // to the dialog's topic.
            QTest::keyClick(dialog.windowHandle(), Qt::Key_F1);
            QCOMPARE(THelpBrowser::Instance(), help);
            QCOMPARE(pageName(help), QStringLiteral("OperatorEditor.html"));
            clickThroughWindow(help->findChild<QToolButton *>(QStringLiteral("IndexBtn1")));
            QCOMPARE(pageName(help), QStringLiteral("index.html"));
            // Shrinking the window makes the index page overflow. QTRY_VERIFY waits until layout
            // has given the scroll bar a range.
            help->resize(360, 160);
            QScrollBar *bar = help->Browser()->verticalScrollBar();
            QTRY_VERIFY(bar->maximum() > 0);
            // Clicks 20 pixels above the bottom of the scroll bar, which must move its value off 0
            // while the dialog is modal.
            clickThroughWindow(bar, QPoint(bar->width() / 2, bar->height() - 20));
            QVERIFY(bar->value() > 0);

            {
                // A second modal dialog, parented to the first, runs its checks by the same timer
                // pattern. History is Login, index, OperatorEditor, index, so Back lands on
                // OperatorEditor.html.
                QDialog over(&dialog);
                QTimer::singleShot(0, &over, [&] {
                    [&] {
                        QVERIFY(QTest::qWaitForWindowExposed(&over));
                        clickThroughWindow(
                            help->findChild<QToolButton *>(QStringLiteral("BackBtn1")));
                        QCOMPARE(pageName(help), QStringLiteral("OperatorEditor.html"));
                    }();
                    over.reject();
                });
                over.exec();
            }
            QTest::qWait(20);
            // After the second dialog closes, Forward undoes that Back and returns to index.html.
            clickThroughWindow(help->findChild<QToolButton *>(QStringLiteral("ForwardBtn1")));
            QCOMPARE(pageName(help), QStringLiteral("index.html"));
            checked = true;
        }();
        dialog.reject();
    });
    dialog.exec();
    QVERIFY(checked);
}

void tst_BaseWindows::everyWindowHasAHelpPage()
{
    // Each listed topic must map to a page named topic plus ".html".
    const QStringList topics{"Login", "Operators", "OperatorEditor", "PasswordChanger", "Feedback",
        "about", "DBConfig", "CompanyInfo"};
    for (const QString &topic : topics)
        QCOMPARE(
            QFileInfo(THelpBrowser::PagePath(topic)).fileName(), topic + QStringLiteral(".html"));

    // Every page declares its encoding, and every link between pages leads
    // somewhere.
    const QDir dir(THelpBrowser::HelpFolder());
    // The capture excludes '"', '#' and ':', so only plain relative links are checked. Links with
    // a scheme (http:, mailto:) or a fragment ("a.html#x") do not match at all and go unchecked.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
    for (const QString &name : dir.entryList({QStringLiteral("*.html")})) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // The exact string <meta charset="utf-8"> is required, not just any charset declaration.
        QVERIFY2(html.contains(QStringLiteral("<meta charset=\"utf-8\">")), qPrintable(name));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            QVERIFY2(QFileInfo::exists(dir.filePath(target)),
                qPrintable(name + QStringLiteral(" -> ") + target));
        }
    }
}

// ---------------------------------------------------------------- placement

void tst_BaseWindows::placementNearPointer_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("topLeft");
    // Worked rows: the pointer (640,400) with a 400×300 window gives (640−200, 400−150) =
    // (440,250). Left and top clamp to 20. The right limit is 1280−400−20 = 860 and the bottom
    // limit 800−300−50 = 450. On the second screen the left clamp is 1280+20 = 1300. A window
    // taller than the screen gets y = 0.
    const QRect screen(0, 0, 1280, 800);
    const QSize size(400, 300);
    QTest::newRow("centred on the pointer")
        << QPoint(640, 400) << size << screen << QPoint(440, 250);
    QTest::newRow("near the left edge") << QPoint(100, 400) << size << screen << QPoint(20, 250);
    QTest::newRow("near the top") << QPoint(640, 50) << size << screen << QPoint(440, 20);
    QTest::newRow("near the right edge") << QPoint(1250, 400) << size << screen << QPoint(860, 250);
    QTest::newRow("right limit itself") << QPoint(1060, 400) << size << screen << QPoint(860, 250);
    QTest::newRow("near the bottom") << QPoint(640, 790) << size << screen << QPoint(440, 450);
    QTest::newRow("bottom-right corner") << QPoint(1279, 799) << size << screen << QPoint(860, 450);
    QTest::newRow("second screen")
        << QPoint(1300, 10) << size << QRect(1280, 0, 1024, 768) << QPoint(1300, 20);
    QTest::newRow("taller than the screen")
        << QPoint(640, 400) << QSize(400, 900) << screen << QPoint(440, 0);
}

void tst_BaseWindows::placementNearPointer()
{
    QFETCH(QPoint, cursor);
    QFETCH(QSize, size);
    QFETCH(QRect, screen);
    QFETCH(QPoint, topLeft);
    QCOMPARE(TFormHelper::PlacementNear(cursor, size, screen), topLeft);
}

void tst_BaseWindows::windowAppearsNearPointer()
{
    // setPos may be refused or adjusted by the platform, so the real pointer position is read back
    // and used.
    QCursor::setPos(QPoint(30, 40));
    const QPoint cursor = QCursor::pos();
    TaFrm w;
    w.resize(300, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QScreen *screen = QGuiApplication::screenAt(cursor);
    QVERIFY(screen);
    // The frame's corner is compared, so the window's decoration is part of the placed size.
    QCOMPARE(w.frameGeometry().topLeft(),
        TFormHelper::PlacementNear(cursor, w.frameGeometry().size(), screen->geometry()));

    // Later shows keep where the window was left.
    w.hide();
    w.move(500, 300);
    w.show();
    QCOMPARE(w.pos(), QPoint(500, 300));
}

void tst_BaseWindows::dialogsOpenOverTheirOpener_data()
{
    QTest::addColumn<bool>("info");
    QTest::addColumn<bool>("parented");
    QTest::addColumn<bool>("plain");
    QTest::newRow("dialog of the opener") << false << true << false;
    QTest::newRow("dialog made without a parent") << false << false << false;
    QTest::newRow("information window of the opener") << true << true << false;
    QTest::newRow("information window without a parent") << true << false << false;
    QTest::newRow("plain dialog run without a parent") << false << false << true;
}

// Neither the pointer nor the main window decides: the dialog is centred on
// the window that was active when it opened, here away from both.
void tst_BaseWindows::dialogsOpenOverTheirOpener()
{
    QFETCH(bool, info);
    QFETCH(bool, parented);
    QFETCH(bool, plain);
    // The pointer and the main form sit at the top-left, away from the opener, so centring on
    // either would fail the comparison.
    QCursor::setPos(QPoint(30, 40));
    TaFrm mainForm;
    mainForm.setGeometry(0, 0, 300, 200);
    mainForm.show();
    TFormHelper::SetMainForm(&mainForm);
    TaFrm opener;
    opener.setGeometry(500, 300, 600, 400);
    opener.show();
    // setActiveWindow plus the wait make the opener the active window the dialog is centred on.
    QApplication::setActiveWindow(&opener);
    QVERIFY(QTest::qWaitForWindowActive(&opener));

    if (plain) {
        // Dialogs of the lower layers are plain ones, run through RunModal.
        QDialog dialog;
        dialog.resize(200, 100);
        QPoint centre;
        // The modal runner is replaced so RunModal only shows the dialog, records its frame centre
        // and returns 0 instead of blocking.
        SetModalRunner([&centre](QDialog &shown) {
            shown.show();
            centre = shown.frameGeometry().center();
            return 0;
        });
        RunModal(dialog);
        // Runner and main form are reset before QCOMPARE, which may return early, so no global is
        // left pointing at this test's objects.
        SetModalRunner(nullptr);
        TFormHelper::SetMainForm(nullptr);
        QCOMPARE(centre, opener.frameGeometry().center());
        return;
    }
    std::unique_ptr<TaDlgBase> dialog;
    QWidget *parent = parented ? &opener : nullptr;
    if (info)
        dialog = std::make_unique<TAInfoDlgFrm>(parent);
    else
        dialog = std::make_unique<TADlgFrm>(parent);
    dialog->resize(200, 100);
    dialog->show();
    // Reset before the comparison for the same reason: QCOMPARE returns on failure and mainForm is
    // local.
    TFormHelper::SetMainForm(nullptr);
    QCOMPARE(dialog->frameGeometry().center(), opener.frameGeometry().center());
}

void tst_BaseWindows::sizingZonesOfBorderlessWindows_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("edges");
    // For a 200×100 window the rows show 10-pixel corner squares ((9,9) is a corner, (10,3)
    // already the top edge) and 5-pixel edge bands (x = 4 is the left edge, x = 5 is inside, x =
    // 195 is the right edge).
    QTest::newRow("top-left corner") << QPoint(9, 9) << int(Qt::TopEdge | Qt::LeftEdge);
    QTest::newRow("top-right corner") << QPoint(190, 9) << int(Qt::TopEdge | Qt::RightEdge);
    QTest::newRow("bottom-right corner") << QPoint(190, 90) << int(Qt::BottomEdge | Qt::RightEdge);
    QTest::newRow("bottom-left corner") << QPoint(9, 90) << int(Qt::BottomEdge | Qt::LeftEdge);
    QTest::newRow("just past the corner is the top edge") << QPoint(10, 3) << int(Qt::TopEdge);
    QTest::newRow("left edge") << QPoint(4, 50) << int(Qt::LeftEdge);
    QTest::newRow("right edge") << QPoint(195, 50) << int(Qt::RightEdge);
    QTest::newRow("bottom edge") << QPoint(100, 95) << int(Qt::BottomEdge);
    QTest::newRow("inside") << QPoint(100, 50) << 0;
    QTest::newRow("next to the left edge") << QPoint(5, 50) << 0;
}

void tst_BaseWindows::sizingZonesOfBorderlessWindows()
{
    QFETCH(QPoint, pos);
    QFETCH(int, edges);
    QCOMPARE(int(TFormHelper::SizingEdges(pos, QSize(200, 100))), edges);
}

// ---------------------------------------------------------------- errors

void tst_BaseWindows::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // Rows fit '.' being appended only when the last character sorts above '.': letters, digits,
    // CJK characters, '?' and the Chinese full stop do; ')', '\n' and '.' itself do not. Empty
    // text stays empty.
    QTest::newRow("Chinese text") << "磁盘已满"
                                  << "磁盘已满.";
    QTest::newRow("letter") << "Disk full"
                            << "Disk full.";
    QTest::newRow("digit") << "错误 42"
                           << "错误 42.";
    QTest::newRow("full stop already") << "保存失败."
                                       << "保存失败.";
    QTest::newRow("Chinese full stop is not ASCII") << "保存失败。"
                                                    << "保存失败。.";
    QTest::newRow("ends with a line break") << "语句错误\r\n"
                                            << "语句错误\r\n";
    QTest::newRow("closing bracket sorts before") << "错误(5)"
                                                  << "错误(5)";
    QTest::newRow("question mark sorts after") << "why?"
                                               << "why?.";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_BaseWindows::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
    ShowErrorBox(message);
    // Exactly one box, of error kind, with the program's caption and only an OK button.
    QCOMPARE(m_prompter->shown().size(), 1);
    const ScriptedPrompter::Shown box = m_prompter->shown().first();
    QCOMPARE(box.kind, MessageKind::Error);
    QCOMPARE(box.caption, QStringLiteral("澄岚人事档案管理系统"));
    QCOMPARE(box.text, shown);
    QCOMPARE(box.buttons, MessageButtons(MessageButton::Ok));
}

// Kinds of throw used by the exception tests; Nothing throws nothing.
enum class Raise { QmErrorText, Silent, Standard, Other, Nothing };
Q_DECLARE_METATYPE(Raise)

namespace {

void raise(Raise kind)
{
    switch (kind) {
    case Raise::QmErrorText:
        throw QmError(QStringLiteral("数据库连接已断开"));
    case Raise::Silent:
        throw SilentAbort();
    case Raise::Standard:
        throw std::runtime_error("out of range");
    case Raise::Other:
        throw 42;
    case Raise::Nothing:
        break;
    }
}

// Throws from its event handler, as a window's handler would.
class Thrower : public QObject
{
public:
    // Chooses what the next User event throws.
    Raise kind = Raise::Nothing;
    // Counts User events that reached the handler, thrown or not.
    int delivered = 0;
    bool event(QEvent *event) override
    {
        // Events other than User go to QObject's own handler, so the object otherwise behaves
        // normally.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++delivered;
        raise(kind);
        // Reached only when kind is Nothing.
        return true;
    }
};

} // namespace

void tst_BaseWindows::notifyCatchesEveryError_data()
{
    QTest::addColumn<Raise>("kind");
    QTest::addColumn<QStringList>("shown");
    // Expected boxes: a QmError shows its text plus '.', SilentAbort shows nothing, a std
    // exception shows what() plus '.', and any other thrown type shows one fixed text.
    QTest::newRow("program error") << Raise::QmErrorText << QStringList{"数据库连接已断开."};
    QTest::newRow("silent abort") << Raise::Silent << QStringList{};
    QTest::newRow("standard exception") << Raise::Standard << QStringList{"out of range."};
    QTest::newRow("anything else") << Raise::Other << QStringList{"未知错误."};
    QTest::newRow("no error") << Raise::Nothing << QStringList{};
}

void tst_BaseWindows::notifyCatchesEveryError()
{
    QFETCH(Raise, kind);
    QFETCH(QStringList, shown);
    // The catching is expected from the application object, so the test first checks that qApp is
    // the TqmApplication made in main.
    QVERIFY(qobject_cast<TqmApplication *>(qApp));
    Thrower thrower;
    thrower.kind = kind;
    QEvent event(QEvent::User);
    // sendEvent delivers at once, so the box, if any, is recorded before the next line.
    QCoreApplication::sendEvent(&thrower, &event);
    QCOMPARE(m_prompter->texts(), shown);
    for (const auto &box : m_prompter->shown())
        QCOMPARE(box.kind, MessageKind::Error);

    // Posted events take the same road, and the program goes on afterwards.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(thrower.delivered, 2);
    QCOMPARE(m_prompter->texts().size(), shown.size() * 2);

    m_prompter->clear();
    // RunUserAction must return true only when the action did not throw, and show errors exactly
    // as event delivery does.
    QCOMPARE(RunUserAction([kind] { raise(kind); }), kind == Raise::Nothing);
    QCOMPARE(m_prompter->texts(), shown);
}

void tst_BaseWindows::errorInAClickKeepsTheWindow()
{
    TaFrm w;
    auto *edit = new QLineEdit(QStringLiteral("typed"), &w);
    auto *button = new QPushButton(QStringLiteral("go"), &w);
    button->move(0, 40);
    int clicks = 0;
    // The slot throws on every click; the second click shows that the window still takes input
    // after the first error.
    connect(button, &QPushButton::clicked, &w, [&] {
        ++clicks;
        throw QmError(QStringLiteral("保存失败"));
    });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(m_prompter->texts(), (QStringList{"保存失败.", "保存失败."}));
    QVERIFY(w.isVisible());
    QCOMPARE(edit->text(), QStringLiteral("typed"));
    // The button must not stay pressed even though its clicked handler threw.
    QVERIFY(!button->isDown());
}

// ---------------------------------------------------------------- about

void tst_BaseWindows::aboutShowsProductAndConfiguredLinks_data()
{
    QTest::addColumn<bool>("configured");
    QTest::newRow("no links configured") << false;
    QTest::newRow("links configured") << true;
}

void tst_BaseWindows::aboutShowsProductAndConfiguredLinks()
{
    QFETCH(bool, configured);
    // Links are written before the about box is made, and the box reads them from the test's
    // cfg.ini.
    if (configured)
        writeLinks({{"WebSite", "https://www.example.com/hr"},
            {"SupportMail", "support@example.com"}, {"SalesMail", "sales@example.com"}});
    QString why;
    bool skip = false;
    auto fixture = EngineFixture::create(QStringLiteral("sqlite"), &why, &skip);
    QVERIFY2(fixture, qPrintable(why));
    // Installing the sqlite fixture makes the about box show its database file path, compared
    // below.
    installGlobals(fixture.get());

    TaboutFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QCOMPARE(frm.windowTitle(), QStringLiteral("关于..."));
    QCOMPARE(frm.LblProductName1->text(), QStringLiteral("澄岚人事档案管理系统"));
    QCOMPARE(frm.LblVersion1->text(), QStringLiteral("单机版 2.6.120130 Build120130-TK"));
    QCOMPARE(frm.LblProductCode1->text(), QStringLiteral("ZODARE"));
    QCOMPARE(frm.lblDatabase1->text(), fixture->filePath());
    QVERIFY(frm.lblExePath1->text().contains(
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    // All three link labels are shown only when links are configured.
    for (QLabel *link : {frm.lblWebSite1, frm.lblSupportMail1, frm.lblSalesMail1})
        QCOMPARE(link->isVisible(), configured);
    if (configured) {
        QVERIFY(frm.lblWebSite1->text().contains(QStringLiteral("https://www.example.com/hr")));
        // Mail addresses must appear as mailto: links.
        QVERIFY(frm.lblSupportMail1->text().contains(QStringLiteral("mailto:support@example.com")));
        QVERIFY(frm.lblSalesMail1->text().contains(QStringLiteral("mailto:sales@example.com")));
    }
    // Clears the installed globals before the fixture is destroyed at the end of the test.
    installGlobals(nullptr);
}

void tst_BaseWindows::aboutOpensFolderAndCompany()
{
    writeLinks({{"SupportMail", "support@example.com"}});
    UrlCatcher catcher;
    // Both handlers catch QDesktopServices::openUrl for these schemes, so nothing really opens and
    // the catcher records the URLs in order.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    TCompany company;
    company.CompanyName = QStringLiteral("澄岚科技");
    bool readOnly = false;
    int shows = 0;
    QString shownName;
    // RunDialog stands in for running the company dialog: it records whether OK is disabled and
    // which company name is shown, then returns Rejected.
    company.RunDialog = [&](TCompanyInfoFrm &dialog) {
        ++shows;
        readOnly = !dialog.OkBtn1->isEnabled();
        shownName = dialog.EdtCompany1->text();
        return int(QDialog::Rejected);
    };
    TheCompany = &company;

    TaboutFrm frm;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    // linkActivated is emitted directly with the href taken from each label's rich text, so the
    // labels need not be shown or clicked.
    emit frm.lblExePath1->linkActivated(href.match(frm.lblExePath1->text()).captured(1));
    emit frm.lblSupportMail1->linkActivated(href.match(frm.lblSupportMail1->text()).captured(1));
    QTest::mouseClick(frm.Button1, Qt::LeftButton);
    // Handlers are removed before the comparisons, which may return early, so none is left
    // pointing at the local catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

    // The executable's folder must open as a file URL first, then the configured support address
    // as a mailto URL.
    QCOMPARE(catcher.opened,
        (QList<QUrl>{QUrl::fromLocalFile(QCoreApplication::applicationDirPath()),
            QUrl(QStringLiteral("mailto:support@example.com"))}));
    QCOMPARE(shows, 1);
    QVERIFY(readOnly);
    QCOMPARE(shownName, company.CompanyName);
}

// ---------------------------------------------------------------- feedback

void tst_BaseWindows::feedbackText_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("text");
    // Each label is right-aligned to 13 characters before ": ". The note follows between two
    // 45-dash rules, with its '\n' line breaks turned into "\r\n".
    const QString rule(45, QLatin1Char('-'));
    QTest::newRow("all empty")
        << QStringList{"", "", "", "", "", "", ""}
        << "      Company: \r\n      Address: \r\n          Zip: \r\n      Linkman: \r\n"
           "      LinkTel: \r\n        Email: \r\n         Note: \r\n"
            + rule + "\r\n\r\n" + rule + "\r\n";
    QTest::newRow("filled, two-line note")
        << QStringList{"澄岚科技", "北京路1号", "100000", "张三", "010-1234", "a@b.cn",
               "第一行\n第二行"}
        << "      Company: 澄岚科技\r\n      Address: 北京路1号\r\n          Zip: 100000\r\n      "
           "Linkman: 张三\r\n"
           "      LinkTel: 010-1234\r\n        Email: a@b.cn\r\n         Note: \r\n"
            + rule + "\r\n第一行\r\n第二行\r\n" + rule + "\r\n";
}

void tst_BaseWindows::feedbackText()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, text);
    // The static builder and the form's FeedbackText must give the same text for the same fields;
    // edits[] follows the builder's argument order.
    QCOMPARE(TFeedbackFrm::BuildFeedbackText(
                 fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]),
        text);
    TFeedbackFrm frm;
    QLineEdit *edits[] = {frm.edtCompany1, frm.edtAddress1, frm.edtZip1, frm.edtLinkman1,
        frm.edtLinkTel1, frm.edtEmail1};
    for (int i = 0; i < 6; ++i)
        edits[i]->setText(fields[i]);
    frm.MmNote1->setPlainText(fields[6]);
    QCOMPARE(frm.FeedbackText(), text);
}

void tst_BaseWindows::feedbackStartsWithTheCompany()
{
    TCompany company;
    company.CompanyName = QStringLiteral("澄岚科技");
    company.Address = QStringLiteral("北京路1号");
    company.Zip = QStringLiteral("100000");
    company.Manager = QStringLiteral("张三");
    company.Tel = QStringLiteral("010-1234");
    // Fax is set but appears in none of the fields, and Manager fills Linkman.
    company.Fax = QStringLiteral("010-9999");
    TheCompany = &company;
    TFeedbackFrm frm;
    QCOMPARE(frm.windowTitle(), QStringLiteral("用户反馈表"));
    QCOMPARE(frm.edtCompany1->text(), company.CompanyName);
    QCOMPARE(frm.edtAddress1->text(), company.Address);
    QCOMPARE(frm.edtZip1->text(), company.Zip);
    QCOMPARE(frm.edtLinkman1->text(), company.Manager);
    QCOMPARE(frm.edtLinkTel1->text(), company.Tel);
    QVERIFY(frm.edtEmail1->text().isEmpty());
    QVERIFY(frm.MmNote1->toPlainText().isEmpty());
}

void tst_BaseWindows::feedbackPostIsJudgedByItsAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("received");
    // Only status 200 with a body of exactly "ok" counts as received; other case, a trailing line
    // break or an error status fail.
    QTest::newRow("ok") << 200 << QByteArray("ok") << true;
    QTest::newRow("upper case OK") << 200 << QByteArray("OK") << false;
    QTest::newRow("ok with a line break") << 200 << QByteArray("ok\r\n") << false;
    QTest::newRow("error status") << 500 << QByteArray("ok") << false;
    QTest::newRow("no server") << 0 << QByteArray() << false;
}

void tst_BaseWindows::feedbackPostIsJudgedByItsAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(bool, received);
    FeedbackServer server;
    QVERIFY(server.start());
    server.status = status;
    server.body = answer;
    QString url = server.url();
    if (status == 0) {
        // A port nobody listens on any more.
        QTcpServer gone;
        // Listening reserves a free port. gone is destroyed at the end of the block, so the URL
        // points at a port that is closed again.
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1/back.asp").arg(gone.serverPort());
    }
    // The QQ value must appear at the end of the failure message.
    writeLinks({{"FeedbackUrl", url.toUtf8()}, {"QQ", "12345678"}});

    TFeedbackFrm frm;
    frm.MmNote1->setPlainText(QStringLiteral("希望增加工资条打印"));
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QVERIFY(frm.OkBtn1->isEnabled());
    // Nothing waits after the click, so the whole post and its message box must finish within the
    // click's handling.
    QTest::mouseClick(frm.OkBtn1, Qt::LeftButton);

    QCOMPARE(m_prompter->shown().size(), 1);
    const ScriptedPrompter::Shown box = m_prompter->shown().first();
    QCOMPARE(box.caption, QStringLiteral("澄岚人事档案管理系统"));
    // On success the form is accepted and hidden; on failure it stays open, not accepted, with the
    // note still typed in.
    if (received) {
        QCOMPARE(box.text, QStringLiteral(":) 反馈成功！谢谢您的支持！"));
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QVERIFY(!frm.isVisible());
    } else {
        QVERIFY2(box.text.startsWith(
                     QStringLiteral("对不起,发送失败,请检查网络后重试,如果仍不成功请与我们QQ联系")),
            qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("12345678.")));
        QVERIFY(frm.isVisible());
        QVERIFY(frm.result() != QDialog::Accepted);
        QCOMPARE(frm.MmNote1->toPlainText(), QStringLiteral("希望增加工资条打印"));
    }
    // Any busy cursor set during sending must be removed on both outcomes.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // With nothing listening, the server received nothing to check.
    if (status == 0)
        return;
    QCOMPARE(server.requests, 1);
    // The request path comes from the configured URL, and the body is form-encoded with the form's
    // full text as Data.
    QVERIFY(server.requestHead.startsWith("POST /fb/back.asp "));
    QVERIFY(
        server.requestHead.toLower().contains("content-type: application/x-www-form-urlencoded"));
    QCOMPARE(server.data(), frm.FeedbackText());
}

void tst_BaseWindows::emptyFeedbackSendsEveryLine()
{
    FeedbackServer server;
    QVERIFY(server.start());
    writeLinks({{"FeedbackUrl", server.url().toUtf8()}});
    TFeedbackFrm frm;
    frm.show();
    // An empty form is still sent, and the text keeps every label line and both rules.
    QTest::mouseClick(frm.OkBtn1, Qt::LeftButton);
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    const QString rule(45, QLatin1Char('-'));
    QCOMPARE(server.data(),
        QStringLiteral(
            "      Company: \r\n      Address: \r\n          Zip: \r\n      Linkman: \r\n"
            "      LinkTel: \r\n        Email: \r\n         Note: \r\n")
            + rule + QStringLiteral("\r\n\r\n") + rule + QStringLiteral("\r\n"));
}

void tst_BaseWindows::feedbackNeedsAnAddress()
{
    writeLinks({{"QQ", "12345678"}});
    TFeedbackFrm frm;
    // Without a FeedbackUrl the OK button is disabled and carries an explanatory tooltip.
    QVERIFY(!frm.OkBtn1->isEnabled());
    QVERIFY(!frm.OkBtn1->toolTip().isEmpty());
    // Read takes both values from the [Links] section written above.
    QCOMPARE(TVendorLinks::Read().QQ, QStringLiteral("12345678"));
    QVERIFY(TVendorLinks::Read().FeedbackUrl.isEmpty());
}

int main(int argc, char **argv)
{
    // TqmApplication, not a plain QApplication, because notifyCatchesEveryError needs the
    // application's event delivery.
    TqmApplication app(argc, argv);
    tst_BaseWindows test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_basewindows.moc"
