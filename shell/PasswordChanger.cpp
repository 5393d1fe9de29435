/*
 * Changes the logged-in operator's password. A dialog shows the login, read-only, and asks for the
 * current password and the new one twice. OkBtn1Click only checks that the two new entries match.
 * ChangePassword then checks the current password and stores the new one, reopening the same
 * dialog with its input kept until this succeeds or the user cancels.
 */
#include "PasswordChanger.h"

#include "ColumnLimit.h"
#include "Error.h"
#include "Operator.h"
#include "Pub.h"
#include "Utils.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// Every field made here hides its input. The user id field is built directly and shows its text.
QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TPasswordChangerFrm::TPasswordChangerFrm(QWidget *parent)
    : TADlgFrm(parent)
    , edtUserId1(new QLineEdit(this))
    , edtPassword1(makeEdit(this, "edtPassword1"))
    , edtNewPassword1(makeEdit(this, "edtNewPassword1"))
    , edtNewPassword2(makeEdit(this, "edtNewPassword2"))
{
    setObjectName(QStringLiteral("PasswordChangerFrm"));
    setWindowTitle(QStringLiteral("更改密码"));
    edtUserId1->setObjectName(QStringLiteral("edtUserId1"));
    edtUserId1->setEnabled(false);
    // Both new-password fields are limited to the width of the Password column of operator. The
    // current-password field has no limit.
    LimitToColumn(edtNewPassword1, QStringLiteral("operator"), QStringLiteral("Password"));
    LimitToColumn(edtNewPassword2, QStringLiteral("operator"), QStringLiteral("Password"));

    auto *form = new QFormLayout(ClientArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("当前用户"), edtUserId1);
    form->addRow(QStringLiteral("当前密码"), edtPassword1);
    form->addRow(QStringLiteral("新密码"), edtNewPassword1);
    form->addRow(QStringLiteral("新密码验证"), edtNewPassword2);
    edtPassword1->setFocus();
    resize(340, sizeHint().height());
}

void TPasswordChangerFrm::OkBtn1Click()
{
    // On a mismatch both new fields are emptied and the dialog stays open, because accept is never
    // reached.
    if (edtNewPassword1->text() != edtNewPassword2->text()) {
        ShowPlainMessage(QStringLiteral("两次输入的新密码不一样,请确认并重新输入."));
        edtNewPassword1->clear();
        edtNewPassword2->clear();
        edtNewPassword1->setFocus();
        return;
    }
    accept();
}

bool ChangePassword(QWidget *parent)
{
    TPasswordChangerFrm frm(parent ? parent : QApplication::activeWindow());
    frm.edtUserId1->setText(TheOperator->LoginId);
    // The same form is used on every round, so fields that were not cleared keep their text when
    // the dialog reopens.
    for (;;) {
        if (RunModal(frm) != QDialog::Accepted)
            return false;
        if (!TheOperator->CheckPassword(frm.edtPassword1->text())) {
            ShowInfo(QStringLiteral("当前密码验证失败,请确认并重新输入."));
            frm.edtPassword1->clear();
            frm.edtPassword1->setFocus();
            continue;
        }
        try {
            // If the store refuses the password, its message is shown and the dialog opens again.
            TheOperator->SetPassword(frm.edtNewPassword1->text());
        } catch (const QmError &e) {
            ShowInfo(e.message());
            continue;
        }
        ShowInfo(QStringLiteral("密码更改成功! 下次登陆时请使用新密码."));
        return true;
    }
}
