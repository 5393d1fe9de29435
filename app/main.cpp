// qmrs26: the start-up sequence, the main window and the shut-down;
// "qmrs26 --connect", which shows the connection dialog before connecting; and
// "qmrs26 --screenshot FILE [--demo N]", which renders the main window of the
// default database (or of a copy filled with N made-up employees) to a PNG.
#include "DataGenerator.h"
#include "EmponEdit.h"
#include "Facade.h"
#include "FirstStart.h"
#include "Operator.h"
#include "OptionEditor.h"
#include "Pub.h"
#include "Restart.h"
#include "Startup.h"
#include "Tips.h"
#include "WidgetPrompter.h"
#include "main1.h"
#include "qmProj.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void useChineseFont(QApplication &app)
{
    // One font on every machine, so layouts look the same everywhere.
    const QString family = QStringLiteral("Noto Sans CJK SC");
    if (QFontDatabase::families().contains(family)) {
        QFont font(family);
        font.setPointSize(10);
        app.setFont(font);
    }
}

struct ScreenshotRequest
{
    bool wanted = false;
    QString file;
    int demo = 0;
    QString error;
};

// Read before the application object exists, which must already know that
// it renders offscreen.
ScreenshotRequest parseScreenshot(int argc, char *argv[])
{
    ScreenshotRequest request;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--screenshot") == 0) {
            request.wanted = true;
            if (hasValue)
                request.file = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(arg, "--demo") == 0) {
            bool ok = false;
            request.demo = hasValue ? QString::fromLocal8Bit(argv[++i]).toInt(&ok) : 0;
            if (!ok || request.demo < 1)
                request.error = QStringLiteral("--demo needs a number of employees above 0");
        }
    }
    if (request.wanted && request.file.isEmpty())
        request.error = QStringLiteral("--screenshot needs the name of the PNG file to write");
    return request;
}

int runScreenshot(const ScreenshotRequest &request)
{
    TProjectObjects objects;
    TmallX facade;
    TDatabase &database = objects.database();

    QString file = TConfiger::DefaultDatabaseFile();
    if (!FirstStart::EnsureDefaultDatabase(file))
        return 1;
    QTemporaryDir folder;
    if (request.demo > 0) {
        const QString copy = QDir(folder.path()).filePath(QStringLiteral("demo.db"));
        if (!folder.isValid() || !QFile::copy(file, copy)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(QDir::toNativeSeparators(file)));
            return 1;
        }
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        file = copy;
    }
    if (!database.Connect(TConfiger::SqliteConnectionString(file)))
        return 1;

    std::unique_ptr<Tmain1Frm> window;
    const bool built = RunUserAction([&] {
        if (request.demo > 0) {
            DataGenerator::Options options;
            options.employees = request.demo;
            options.today = QDate::currentDate();
            DataGenerator(database, options).run();
        }
        CreateStartupObjects();
        TheOperator->Load(QStringLiteral("sa"));
        const ROperatorRights rights = LoadOperatorRight(TheOperator->LoginId);
        TheOperatorRight
            = rights.isEmpty() ? ROperatorRight{TheOperator->LoginId, RDeptRit()} : rights.first();
        window = std::make_unique<Tmain1Frm>();
    });
    if (!built)
        return 1;
    window->setWindowState(Qt::WindowNoState);
    window->resize(1280, 800);
    window->show();
    window->OperatorChanged();
    QApplication::processEvents();
    if (!window->grab().save(request.file, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(request.file));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const ScreenshotRequest screenshot = parseScreenshot(argc, argv);
    if (screenshot.wanted && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // 3 and 4: the application object with the product texts.
    TqmApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("qmrs26"));
    app.setApplicationDisplayName(ProductTitle);
    app.setApplicationVersion(ProductVersion);
    // The desktop entry, so the desktop groups the windows under its icon.
    app.setDesktopFileName(QStringLiteral("qmrs26"));
    QIcon icon;
    for (const int size : {32, 64, 256})
        icon.addFile(QStringLiteral(":/icons/qmrs26-%1.png").arg(size));
    app.setWindowIcon(icon);
    useChineseFont(app);

    if (!screenshot.error.isEmpty()) {
        std::fprintf(stderr, "%s\nusage: qmrs26 [--connect] [--screenshot FILE [--demo N]]\n",
            qPrintable(screenshot.error));
        return 2;
    }
    // Messages of a screenshot run go to standard error; nobody is there to
    // answer a box.
    if (screenshot.wanted)
        return runScreenshot(screenshot);

    WidgetPrompter prompter;
    setPrompter(&prompter);
    WidgetFileChooser chooser;
    setFileChooser(&chooser);
    TOptionEditorFrm::Install();
    TEmponEditFrm::Install();
    // The program ends with its main window, even while the help window is open.
    app.setQuitOnLastWindowClosed(false);

    // 1 and 2: the data layer, the application-wide objects and the
    // department tree; the stores open their tables on first use.
    TProjectObjects objects;
    TDatabase &database = objects.database();
    // 5: the facade.
    TmallX facade;

    // 6 to 11: connect, load, create the main window, log in.
    TStartup startup(database);
    startup.SetAskFirst(app.arguments().contains(QStringLiteral("--connect")));
    std::unique_ptr<Tmain1Frm> window = startup.Run();
    int result = startup.ExitCode();
    // A restore or a data clearing ends the program and starts it again:
    // whatever it has read is stale.
    bool restart = false;
    if (window) {
        QObject::connect(window.get(), &Tmain1Frm::closed, &app, &QCoreApplication::quit);
        SetRestartHandler([&restart, &window] {
            restart = true;
            window->close();
            if (window->isVisible())
                QCoreApplication::quit();
        });
        window->showMaximized();
        RunUserAction([&window] { ShowTipsAtStartup(window.get()); });
        result = app.exec();
        SetRestartHandler(nullptr);
    }
    // Nothing to back up when the program never got past its login.
    const bool ran = window != nullptr;
    window.reset();

    // Shut-down: close the connection, then the scheduled backup, which
    // opens it again as it needs.
    database.SetConnected(false);
    RunUserAction([ran] {
        if (ran && TheFacade)
            TheFacade->BackupOnExit();
    });
    if (restart)
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    return result;
}
