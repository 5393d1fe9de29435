/*
 * Makes the default SQLite database on a first start and, if the user agrees, a separate demo
 * database, then points the configuration at the demo. Prepare drives the sequence:
 * EnsureDefaultDatabase creates the empty file, AskYesNo offers the demo, and makeDemo creates
 * demo.db, fills it through fillDemo and saves the configuration.
 */
#include "FirstStart.h"

#include "Configer.h"
#include "DataGenerator.h"
#include "Error.h"
#include "Pub.h"
#include "Schema.h"
#include "Utils.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace FirstStart {

namespace {

// Fills the new demo database, showing how far it got; cancelling throws
// SilentAbort, which takes the half-made file away.
void fillDemo(TDatabase &db)
{
    QProgressDialog progress(QStringLiteral("正在生成演示公司的数据,请稍候..."),
        QStringLiteral("取消"), 0, DemoEmployees);
    progress.setWindowTitle(ProductTitle);
    progress.setObjectName(QStringLiteral("DemoProgress"));
    // Application-modal with no delay, so the bar shows at once and other windows wait. Without
    // auto-close and auto-reset it stays on screen when done reaches DemoEmployees, until it is
    // destroyed on return.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    DataGenerator::Options options;
    options.employees = DemoEmployees;
    // Seen today, so probations, contracts and reminders are current.
    options.today = QDate::currentDate();
    // Small steps, so the bar moves and a cancel is heard soon.
    options.chunk = 20;
    DataGenerator generator(db, options);
    generator.OnProgress = [&progress](int done, int) {
        progress.setValue(done);
        if (progress.wasCanceled())
            throw SilentAbort();
    };
    generator.run();
}

bool makeDemo(TConfiger &cfg)
{
    const QString demo = DemoDatabaseFile(cfg.DefaultDatabase());
    // An existing demo.db is reused as it is, without regenerating; the configuration is switched
    // to it either way.
    if (!QFileInfo::exists(demo)) {
        QString error;
        try {
            if (!Schema::CreateSqliteFile(demo, Schema::ScriptsFolder(), &error, fillDemo)) {
                ShowInfo(QStringLiteral("无法创建演示公司的数据库,提示如下:\r\n%1").arg(error));
                return false;
            }
        } catch (const SilentAbort &) {
            return false;
        } catch (const QmError &e) {
            ShowInfo(QStringLiteral("生成演示公司的数据时失败,提示如下:\r\n%1").arg(e.message()));
            return false;
        }
    }
    cfg.ProviderIdx = TConfiger::SqliteFile;
    cfg.DefaultCon = false;
    cfg.JetFile = demo;
    try {
        cfg.Save();
    } catch (const QmError &e) {
        ShowInfo(e.message());
        return false;
    }
    return true;
}

} // namespace

bool EnsureDefaultDatabase(const QString &file)
{
    if (QFileInfo::exists(file))
        return true;
    QString error;
    bool made = false;
    {
        WaitCursor busy;
        made = Schema::CreateSqliteFile(file, Schema::ScriptsFolder(), &error);
    }
    if (!made)
        ShowInfo(QStringLiteral("无法创建默认数据库 %1,提示如下:\r\n%2")
                     .arg(QDir::toNativeSeparators(file), error));
    return made;
}

QString DemoDatabaseFile(const QString &defaultDatabase)
{
    // The file name is swapped for demo.db in the same folder, so data/hr.db gives data/demo.db.
    return QFileInfo(defaultDatabase).dir().filePath(QStringLiteral("demo.db"));
}

void Prepare(TConfiger &cfg)
{
    // Runs only while the configuration uses the default database and that file is missing, so
    // once the file exists, later starts skip all of this.
    if (!cfg.UsesDefaultDatabase() || QFileInfo::exists(cfg.DefaultDatabase()))
        return;
    if (!EnsureDefaultDatabase(cfg.DefaultDatabase()))
        return;
    if (!AskYesNo(QStringLiteral("欢迎使用%1!\r\n\r\n已经为您创建了空白的数据库:\r\n%2\r\n\r\n"
                                 "要再生成一个演示公司(%3 名职员的示例数据,存放在单独的文件 %4 中),"
                                 "先用它试试各项功能吗?\r\n\r\n"
                                 "以后在登录窗口按\"数据库...\",勾选\"使用默认连接\","
                                 "就回到您自己的数据库.")
                      .arg(ProductTitle, QDir::toNativeSeparators(cfg.DefaultDatabase()))
                      .arg(DemoEmployees)
                      .arg(QDir::toNativeSeparators(DemoDatabaseFile(cfg.DefaultDatabase())))))
        return;
    makeDemo(cfg);
}

} // namespace FirstStart
