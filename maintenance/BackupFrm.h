#pragma once

#include "GridExport.h"
#include "aDlg.h"

#include <QDateTime>
#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The dialog "备份设置与恢复": the automatic backup's schedule (RadioGroup1)
// and folder (edtBackDir1, "..." Button2), and the buttons that back up now
// (Button3 "备份") and restore (Button1 "恢复"). The schedule and folder are
// saved by EditBackupSettings when the dialog closes with OK.
class TFrmBackup : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TFrmBackup(QWidget *parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int index);
    // True once a restore replaced the data: the program must restart.
    bool Restored() const { return m_restored; }

    void Button1Click();
    void Button2Click();
    void Button3Click();

    QGroupBox *RadioGroup1;
    QLabel *lblNote1;
    QLineEdit *edtBackDir1;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;

protected:
    void OkBtn1Click() override;

private:
    QButtonGroup *m_schedules;
    bool m_restored = false;
};

// The settings dialog with its backup and restore (right 10005 is the
// caller's). After a restore the program restarts.
void EditBackupSettings(QWidget *parent = nullptr);

// At the end of the program: the scheduled backup with a small progress
// window; a failure is shown and the program ends anyway.
void AutoBackupAtExit(const QDateTime &now = QDateTime::currentDateTime());

// The progress window of backups and restores; tests install a factory of
// their own (nullptr restores the window).
using BackupProgressFactory = std::function<std::unique_ptr<TExportProgress>(
    QWidget *parent, const QString &label, bool cancellable)>;
BackupProgressFactory SetBackupProgressFactory(BackupProgressFactory factory);
std::unique_ptr<TExportProgress> MakeBackupProgress(
    QWidget *parent, const QString &label, bool cancellable);
