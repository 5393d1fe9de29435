#pragma once

#include "Backup.h"
#include "BackupFrm.h"
#include "DataGenerator.h"
#include "Operator.h"
#include "Restart.h"
#include "TestSupport.h"
#include "a.h"
#include "qmProj.h"

#include <QDate>
#include <memory>

// What the backup and data clearing tests stand on: a fresh database of the
// row's engine with a generated company, the program's objects with "sa"
// logged in, scripted questions and file choices, restarts counted instead
// of done, and no progress windows.
class MaintenanceFixture
{
public:
    // After QM_INIT_ENGINE.
    void setUp(int employees)
    {
        CreateProjectObjects();
        TheOperator->Load(QStringLiteral("sa"));
        prompter = std::make_unique<ScriptedPrompter>();
        chooser = std::make_unique<ScriptedFileChooser>();
        restarts = 0;
        SetRestartHandler([this] { ++restarts; });
        SetBackupProgressFactory([](QWidget *, const QString &, bool) { return nullptr; });
        Backup::SkipNextAutoBackup(false);
        DataGenerator::Options options;
        options.employees = employees;
        options.today = QDate::currentDate();
        DataGenerator(*TheDatabase, options).run();
    }
    // Before the engine fixture goes.
    void tearDown()
    {
        SetModalRunner(nullptr);
        SetRestartHandler(nullptr);
        SetBackupProgressFactory(nullptr);
        Backup::SkipNextAutoBackup(false);
        chooser.reset();
        prompter.reset();
        FreeProjectObjects();
        installGlobals(nullptr);
    }

    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<ScriptedFileChooser> chooser;
    int restarts = 0;
};
