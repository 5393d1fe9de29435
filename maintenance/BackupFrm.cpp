/*
 * Lets the user set the automatic backup's schedule and folder, back up now and restore from a
 * file, and runs the scheduled backup when the program ends. TFrmBackup only edits and checks its
 * fields; EditBackupSettings loads the stored settings into it, runs it, and saves them on OK. The
 * two action buttons and AutoBackupAtExit do their work through the Backup functions, each with a
 * progress window from MakeBackupProgress. A test can swap that window out through
 * SetBackupProgressFactory. After a restore, the dialog closes without OK, and EditBackupSettings
 * restarts the program instead of saving settings that belong to the replaced data.
 */
#include "BackupFrm.h"

#include "Backup.h"
#include "Buttons.h"
#include "ColumnLimit.h"
#include "Database.h"
#include "DirPicker.h"
#include "Error.h"
#include "GridExport.h"
#include "Restart.h"
#include "Utils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Indexed by the button ids 0 to 3, which equal the Backup::Schedule values, so a checked id is
// stored as TypeId unchanged.
const char *const scheduleItems[]
    = {"不备份", "每次系统退出时备份", "每周星期一备份", "每月一号备份"};

QString backupFilter()
{
    return QStringLiteral("备份文件 (*.bak);;所有文件 (*)");
}

void tell(const QString &text)
{
    prompter().message(MessageKind::Information, messageCaption(MessageKind::Information), text,
        MessageButton::Ok, MessageButton::Ok);
}

// The default progress window: a QProgressDialog showing a percentage, or a busy bar when the tool
// gives no counts.
class DialogProgress : public TExportProgress
{
public:
    DialogProgress(QWidget *parent, const QString &label, bool cancellable)
        : m_dialog(label, QStringLiteral("取消"), 0, 100, parent)
    {
        m_dialog.setWindowTitle(QStringLiteral("备份"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        // The window appears only when the work looks to last longer than 300 ms, so a quick
        // backup shows nothing.
        m_dialog.setMinimumDuration(300);
        // Reaching 100% neither hides nor resets the window; it lives until the caller drops the
        // progress object.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        if (!cancellable)
            m_dialog.setCancelButton(nullptr);
    }
    bool Update(int done, int total) override
    {
        // A total of zero or less switches to a busy indicator (range 0..0). Events are processed
        // here so the window keeps painting and can be cancelled while the tool reports nothing.
        if (total <= 0) {
            // The tool tells nothing of its progress.
            if (m_dialog.maximum() != 0)
                m_dialog.setRange(0, 0);
            m_dialog.setValue(0);
            QCoreApplication::processEvents();
        } else {
            if (m_dialog.maximum() != 100)
                m_dialog.setRange(0, 100);
            // The product is taken in 64 bits so a large done does not overflow int; for example,
            // done 50 of total 200 gives 25.
            m_dialog.setValue(static_cast<int>(qint64(done) * 100 / total));
        }
        // Returning false tells the backup to stop; it becomes false once the user pressed cancel.
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

BackupProgressFactory &progressFactory()
{
    // A function-local static, so it is empty (and the dialog is used) until a factory is set.
    static BackupProgressFactory factory;
    return factory;
}

// The folder the box names, when it exists.
QString existingFolder(const QString &text)
{
    // Empty when the box is empty or names no existing folder; the file choosers then start
    // without a folder.
    const QString folder = Backup::FolderOf(text);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

BackupProgressFactory SetBackupProgressFactory(BackupProgressFactory factory)
{
    // Hands back the factory in place, so a test can put it back when it is done.
    BackupProgressFactory previous = std::move(progressFactory());
    progressFactory() = std::move(factory);
    return previous;
}

std::unique_ptr<TExportProgress> MakeBackupProgress(
    QWidget *parent, const QString &label, bool cancellable)
{
    // A set factory takes precedence; an empty one falls back to DialogProgress.
    if (progressFactory())
        return progressFactory()(parent, label, cancellable);
    return std::make_unique<DialogProgress>(parent, label, cancellable);
}

TFrmBackup::TFrmBackup(QWidget *parent)
    : TADlgFrm(parent)
    , RadioGroup1(new QGroupBox(QStringLiteral("备份计划"), this))
    , lblNote1(new QLabel(this))
    , edtBackDir1(new QLineEdit(this))
    , Button1(NamedButton(this, QStringLiteral("Button1"), QStringLiteral("恢复")))
    , Button2(NamedButton(this, QStringLiteral("Button2"), QStringLiteral("...")))
    , Button3(NamedButton(this, QStringLiteral("Button3"), QStringLiteral("备份")))
    , m_schedules(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("BackupFrm"));
    setWindowTitle(QStringLiteral("备份设置与恢复"));
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *items = new QVBoxLayout(RadioGroup1);
    // Button ids 0..3 follow scheduleItems, so ItemIndex returns a Backup::Schedule value.
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(scheduleItems[i]), RadioGroup1);
        radio->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        m_schedules->addButton(radio, i);
        items->addWidget(radio);
    }

    auto *folderBox = new QGroupBox(QStringLiteral("备份目录"), this);
    folderBox->setObjectName(QStringLiteral("GroupBox1"));
    lblNote1->setObjectName(QStringLiteral("lblNote1"));
    lblNote1->setWordWrap(true);
    // The tools that write a PostgreSQL backup run here, not on the server.
    lblNote1->setText(TheDatabase && TheDatabase->Engine() == SqlEngine::PostgreSQL
            ? QStringLiteral("注意：这里指的是本机(工作站)上的目录,不是数据库服务器上的目录.")
            : QStringLiteral("注意：这里指的是数据库所在机器的目录."));
    edtBackDir1->setObjectName(QStringLiteral("edtBackDir1"));
    // Caps the typed text at the length of column BackDir of table backup.
    LimitToColumn(edtBackDir1, QStringLiteral("backup"), QStringLiteral("BackDir"));
    Button2->setFixedWidth(32);
    Button2->setToolTip(QStringLiteral("选择备份目录"));
    auto *folderLayout = new QVBoxLayout(folderBox);
    folderLayout->addWidget(lblNote1);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(edtBackDir1, 1);
    folderRow->addWidget(Button2);
    folderLayout->addLayout(folderRow);

    Button3->setToolTip(QStringLiteral("现在把数据备份到一个文件"));
    Button1->setToolTip(QStringLiteral("用一个备份文件替换现在的数据"));
    auto *actions = new QVBoxLayout;
    actions->addWidget(Button3);
    actions->addWidget(Button1);
    actions->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addWidget(RadioGroup1);
    left->addWidget(folderBox);
    auto *layout = new QHBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left, 1);
    layout->addLayout(actions);

    connect(Button1, &QPushButton::clicked, this, &TFrmBackup::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrmBackup::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFrmBackup::Button3Click);
    // Checks Never, so checkedId never returns -1 before settings are loaded.
    SetItemIndex(0);
    resize(460, sizeHint().height());
}

int TFrmBackup::ItemIndex() const
{
    return m_schedules->checkedId();
}

// Any index without a button, for example 7, falls back to button 0, Never.
void TFrmBackup::SetItemIndex(int index)
{
    // A value no item has (a database edited by hand) schedules nothing.
    QAbstractButton *button = m_schedules->button(index);
    (button ? button : m_schedules->button(0))->setChecked(true);
}

void TFrmBackup::Button2Click()
{
    QString chosen;
    // The chosen folder is shown with native separators; the saved value is converted back in
    // EditBackupSettings.
    if (PickFolder(Backup::FolderOf(edtBackDir1->text()), chosen))
        SetLimitedText(edtBackDir1, QDir::toNativeSeparators(chosen));
}

void TFrmBackup::Button3Click()
{
    const QString folder = existingFolder(edtBackDir1->text());
    // Offers bak plus today's date, for example bak20240115.bak, inside the folder when the box
    // names an existing one.
    const QString name = QStringLiteral("bak%1.bak")
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    const QString path = fileChooser().saveFile(QStringLiteral("备份数据"), backupFilter(),
        QStringLiteral("bak"), folder.isEmpty() ? name : QDir(folder).filePath(name));
    if (path.isEmpty())
        return;
    try {
        auto progress = MakeBackupProgress(this, QStringLiteral("正在备份数据,请稍候..."), true);
        const bool done = Backup::BackupTo(*TheDatabase, path, progress.get());
        // Closes the progress window before the message box appears.
        progress.reset();
        // BackupTo returns false only when the user cancelled, and then no file is left.
        tell(done ? QStringLiteral("\r\n备份操作执行成功!")
                  : QStringLiteral("\r\n备份已取消,没有写入备份文件."));
    } catch (const QmError &e) {
        tell(QStringLiteral("\r\n") + e.message());
    }
}

void TFrmBackup::Button1Click()
{
    const QString folder = existingFolder(edtBackDir1->text());
    // The folder also becomes RestoreFrom's safety folder; empty sends the safety copy to the
    // default place Backup picks.
    const QString path = fileChooser().openFile(QStringLiteral("恢复数据"), backupFilter(), folder);
    if (path.isEmpty())
        return;
    if (prompter().message(MessageKind::Warning, messageCaption(MessageKind::Warning),
            QStringLiteral("\r\n您确定要进行数据恢复操作吗?\t"),
            MessageButton::Ok | MessageButton::Cancel, MessageButton::Cancel)
        != MessageButton::Ok)
        return;
    try {
        // Not cancellable: the restore replaces the data in one step.
        auto progress = MakeBackupProgress(this, QStringLiteral("正在恢复数据,请稍候..."), false);
        const QString safety = Backup::RestoreFrom(*TheDatabase, path, folder, progress.get());
        progress.reset();
        m_restored = true;
        tell(QStringLiteral(
            "\r\n恢复操作执行成功!\r\n恢复前的数据已保存在:\r\n%1\r\n\r\n程序将重新启动.")
                 .arg(QDir::toNativeSeparators(safety)));
        // Closes without OK so nothing is saved; EditBackupSettings sees Restored() and restarts.
        reject();
    } catch (const QmError &e) {
        tell(QStringLiteral("\r\n") + e.message());
    }
}

void TFrmBackup::OkBtn1Click()
{
    const QString folder = Backup::FolderOf(edtBackDir1->text());
    // Any schedule other than Never needs a folder; with Never an empty folder is allowed.
    if (ItemIndex() != Backup::Never && folder.isEmpty()) {
        ShowInfo(QStringLiteral("自动备份需要一个备份目录,请选择备份目录."));
        edtBackDir1->setFocus();
        return;
    }
    // A typed folder must exist, even when nothing is scheduled.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        ShowInfo(QStringLiteral("备份目录不存在,请重新选择:\r\n%1").arg(folder));
        edtBackDir1->setFocus();
        return;
    }
    accept();
}

void EditBackupSettings(QWidget *parent)
{
    TFrmBackup frm(parent ? parent : QApplication::activeWindow());
    const Backup::RBackupSettings settings = Backup::ReadSettings(*TheDatabase);
    frm.SetItemIndex(settings.TypeId);
    SetLimitedText(frm.edtBackDir1, QDir::toNativeSeparators(settings.BackDir));
    // A failed save shows its message and reopens the dialog with the user's edits still in it.
    for (;;) {
        const int result = RunModal(frm);
        if (frm.Restored()) {
            // The settings edited before belong to the data just replaced.
            RestartProgram();
            return;
        }
        if (result != QDialog::Accepted)
            return;
        try {
            Backup::SaveSettings(*TheDatabase,
                Backup::RBackupSettings{frm.ItemIndex(),
                    QDir::fromNativeSeparators(Backup::FolderOf(frm.edtBackDir1->text()))});
            return;
        } catch (const QmError &e) {
            ShowInfo(e.message());
        }
    }
}

void AutoBackupAtExit(const QDateTime &now)
{
    if (!TheDatabase)
        return;
    try {
        // No parent window; the backup is cancellable, and a cancel just leaves no file.
        auto progress
            = MakeBackupProgress(nullptr, QStringLiteral("正在自动备份数据,请稍候..."), true);
        Backup::AutoBackup(*TheDatabase, now, progress.get());
    } catch (const QmError &e) {
        ShowInfo(QStringLiteral("自动备份没有完成:\r\n") + e.message());
    }
    // Disconnects whether the backup was written, skipped, cancelled or failed, as the program is
    // ending.
    TheDatabase->SetConnected(false);
}
