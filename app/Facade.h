#pragma once

#include <QObject>

// The facade through which the main window starts the maintenance dialogs.
// One instance, created at start-up and reached through TheFacade; each
// operation tests its right first (a missing right ends it with the rights
// message).
class TmallX : public QObject
{
    Q_OBJECT
public:
    explicit TmallX(QObject *parent = nullptr);
    ~TmallX() override;

    // At shut-down, after the connection closed: the scheduled automatic
    // backup, with a small progress window (none after a data clearing).
    virtual void BackupOnExit();
    // The backup settings and restore window (right 10005).
    virtual void BackupRestore();
    // The company information dialog, editable (right 10000).
    virtual void EditCompanyInfo();
    // The data-clearing dialog (right 0); a clearing restarts the program.
    virtual void ClearData();
};

extern TmallX *TheFacade;
