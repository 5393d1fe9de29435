/*
 * Empties user data and runs the data-clearing dialog. ClearUserData deletes the salary months and
 * the detail tables inside one transaction. For Everything it also empties the employee and
 * department tables and removes the operators' department visibility lines, rolling back all of it
 * on any exception. TClearDataFrm checks the scope and the typed confirmation word, asks once
 * more, and can back up first; it clears only when that backup was written. ClearData then reports
 * the operators whose restriction was lifted, marks the next automatic backup as skipped and
 * restarts the program.
 */
#include "ClearData.h"

#include "Backup.h"
#include "BackupFrm.h"
#include "Buttons.h"
#include "Database.h"
#include "Error.h"
#include "GzDbs.h"
#include "Operator.h"
#include "Pub.h"
#include "Restart.h"
#include "Utils.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Emptied for both scopes, each in the listed order.
const char *const detailTables[]
    = {"gz_accountemp", "certificates", "tests", "Zpapply", "Zpjobs", "Trains", "TrainCourses",
        "TrainOrgans", "contracts", "postmove", "rewards", "vacation", "emptrials"};

// Emptied only for TClearScope::Everything, after the detail tables.
const char *const employeeTables[] = {"empback", "empjout", "empjoin", "photo", "empimages",
    "relationship", "workstory", "education", "employee", "department", "gz_operatordepts"};

QString confirmWord()
{
    return QStringLiteral("清除");
}

// Every operator's department visibility lines go with the departments; an
// operator's other lines stay. Returns who was restricted by them.
QStringList dropVisibilityLines()
{
    // Only operators with department lines are touched. Those with AllDepts set lose their lines
    // too but are not reported, as they saw everyone already.
    QStringList restricted;
    for (const ROperatorRight &right : LoadOperatorRight()) {
        if (right.EmpRight.Depts.isEmpty())
            continue;
        if (!right.EmpRight.AllDepts)
            restricted << right.LoginId;
        // Keeps the operator's other rights and saves them with an empty department list.
        RDeptRit rights = right.EmpRight;
        rights.Depts.clear();
        SaveDeptRights(right.LoginId, rights);
    }
    return restricted;
}

QLabel *note(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setIndent(20);
    return label;
}

} // namespace

QStringList ClearUserData(TClearScope scope)
{
    QStringList unrestricted;
    TDatabase &db = *TheDatabase;
    // DeleteAllMonths, the deletes and the visibility changes all run between BeginTrans and
    // CommitTrans.
    db.BeginTrans();
    try {
        DeleteAllMonths();
        for (const char *table : detailTables)
            db.Execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        if (scope == TClearScope::Everything) {
            for (const char *table : employeeTables)
                db.Execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
            unrestricted = dropVisibilityLines();
        }
        db.CommitTrans();
    } catch (...) {
        // Any failure undoes every delete and is passed on to the caller, so the dialog can show
        // it and stay open.
        db.RollbackTrans();
        throw;
    }
    return unrestricted;
}

TClearDataFrm::TClearDataFrm(QWidget *parent)
    : TADlgFrm(parent)
    , RadioButton1(new QRadioButton(QStringLiteral("仅明细数据，包括："), this))
    , RadioButton2(new QRadioButton(QStringLiteral("所有数据，包括职员记录部份"), this))
    , CheckBox1(new QCheckBox(QStringLiteral("清除之前先备份数据(建议)"), this))
    , edtConfirm1(new QLineEdit(this))
{
    setObjectName(QStringLiteral("ClearDataFrm"));
    setWindowTitle(QStringLiteral("数据清理"));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    edtConfirm1->setObjectName(QStringLiteral("edtConfirm1"));
    edtConfirm1->setMaxLength(10);

    auto *warning = new QLabel(QStringLiteral("警告："), this);
    warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    auto *warningText = new QLabel(QStringLiteral("数据清除之后将不可恢复！"), this);
    warningText->setStyleSheet(QStringLiteral("color: red"));
    auto *warningRow = new QHBoxLayout;
    warningRow->addWidget(warning);
    warningRow->addWidget(warningText, 1);

    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(warningRow);
    layout->addWidget(new QLabel(QStringLiteral("请选择清除范围:"), this));
    layout->addWidget(RadioButton1);
    layout->addWidget(note(this, QStringLiteral("调职记录、休假记录等")));
    layout->addWidget(RadioButton2);
    layout->addWidget(note(this,
        QStringLiteral("除以上的各类明细数据外，还包括清除职员记录，部门设置等所有用户数据")));
    layout->addSpacing(8);
    layout->addWidget(CheckBox1);
    auto *confirmRow = new QHBoxLayout;
    confirmRow->addWidget(new QLabel(QStringLiteral("请输入“清除”二字以确认:"), this));
    confirmRow->addWidget(edtConfirm1, 1);
    layout->addLayout(confirmRow);
    resize(420, sizeHint().height());
}

bool TClearDataFrm::backupFirst()
{
    const Backup::RBackupSettings settings = Backup::ReadSettings(*TheDatabase);
    // The stored folder is used only when it exists; otherwise the chooser starts in the home
    // folder.
    const QString folder = QFileInfo(settings.BackDir).isDir() && !settings.BackDir.isEmpty()
        ? settings.BackDir
        : QString();
    // AutoBackupFile adds the time of day when today's file already exists, so the suggestion
    // never names an older backup.
    const QString start = Backup::AutoBackupFile(
        folder.isEmpty() ? QDir::homePath() : folder, QDateTime::currentDateTime());
    const QString path = fileChooser().saveFile(QStringLiteral("清除之前备份数据"),
        QStringLiteral("备份文件 (*.bak);;所有文件 (*)"), QStringLiteral("bak"), start);
    // Cancelling the chooser returns false, so nothing is cleared.
    if (path.isEmpty())
        return false;
    try {
        auto progress = MakeBackupProgress(this, QStringLiteral("正在备份数据,请稍候..."), true);
        if (!Backup::BackupTo(*TheDatabase, path, progress.get())) {
            ShowInfo(QStringLiteral("备份已取消,数据没有清除."));
            return false;
        }
    } catch (const QmError &e) {
        ShowInfo(QStringLiteral("备份失败,数据没有清除:\r\n") + e.message());
        return false;
    }
    // Recorded only after a finished backup.
    m_backupFile = path;
    return true;
}

void TClearDataFrm::OkBtn1Click()
{
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        ShowInfo(QStringLiteral("必须选择要清除的数据范围!"));
        return;
    }
    // Surrounding spaces are ignored, but the word must match exactly.
    if (edtConfirm1->text().trimmed() != confirmWord()) {
        ShowInfo(QStringLiteral("请在确认框中输入“清除”二字,以确认清除数据."));
        edtConfirm1->setFocus();
        return;
    }
    if (!ConfirmDelete(QStringLiteral("所选中的数据")))
        return;
    // Clearing goes ahead only after the backup succeeded, unless the box was unticked.
    if (CheckBox1->isChecked() && !backupFirst())
        return;
    try {
        m_unrestricted = ClearUserData(
            RadioButton2->isChecked() ? TClearScope::Everything : TClearScope::Details);
    } catch (const QmError &e) {
        ShowErrorBox(e.message());
        return;
    }
    accept();
}

void ClearData(QWidget *parent)
{
    TClearDataFrm frm(parent ? parent : QApplication::activeWindow());
    if (RunModal(frm) != QDialog::Accepted)
        return;
    QString done = QStringLiteral("操作已完成,软件将需要重新启动!");
    // With no visibility line left an operator sees everyone: the
    // administrator must know whom to restrict again.
    if (!frm.Unrestricted().isEmpty())
        done += QStringLiteral("\r\n\r\n以下操作员原先只能查看部分部门的职员, 这些部门已被清除, "
                               "他们现在可以查看全部职员, 请重新设置其可查看的部门: %1")
                    .arg(frm.Unrestricted().join(QStringLiteral(", ")));
    ShowInfo(done);
    // The restart would otherwise run the exit backup on the emptied database.
    Backup::SkipNextAutoBackup();
    RestartProgram();
}
