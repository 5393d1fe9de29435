/*
 * Runs the login dialog. It lists every operator id in an editable combo box, preselects the last
 * remembered id (or "sa"), and checks the typed password against the operator it names. Only when
 * both the load and the password check pass are TheOperator and TheOperatorRight replaced and the
 * id written to cfg.ini. RunLogin wraps the modal run and turns its result code into an outcome.
 * The optional database button ends the dialog with ChangeConnectionResult instead of a login.
 */
#include "Login.h"

#include "Configer.h"
#include "Pub.h"
#include "Utils.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString ReadLastLoginId()
{
    return TConfiger::ReadLastLoginId();
}

void WriteLastLoginId(const QString &loginId)
{
    // The login itself succeeded; a read-only folder only costs the
    // convenience of the remembered name.
    TConfiger::WriteLastLoginId(loginId);
}

TLoginFrm::TLoginFrm(QWidget *parent)
    : TADlgFrm(parent)
    , lblTitle1(new QLabel(ProductTitle, this))
    , edtLoginId1(new QComboBox(this))
    , edtPassword1(new QLineEdit(this))
{
    setObjectName(QStringLiteral("LoginFrm"));
    setWindowTitle(QStringLiteral("登陆"));
    // CustomizeWindowHint with only WindowTitleHint keeps a title bar but drops the default window
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetPosition(TFormPosition::ScreenCenter);
    OkBtn1->setText(QStringLiteral("确定"));

    lblTitle1->setObjectName(QStringLiteral("lblTitle1"));
    QFont titleFont = lblTitle1->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle1->setFont(titleFont);
    lblTitle1->setAlignment(Qt::AlignCenter);

    edtLoginId1->setObjectName(QStringLiteral("edtLoginId1"));
    edtLoginId1->setEditable(true);
    edtLoginId1->setInsertPolicy(QComboBox::NoInsert);
    edtPassword1->setObjectName(QStringLiteral("edtPassword1"));
    edtPassword1->setEchoMode(QLineEdit::Password);

    auto *prompt = new QLabel(QStringLiteral("请输入您的用户名和密码:"), this);
    auto *userLabel = new QLabel(QStringLiteral("用户名(&U)"), this);
    userLabel->setBuddy(edtLoginId1);
    auto *passwordLabel = new QLabel(QStringLiteral("密码(&P)"), this);
    passwordLabel->setBuddy(edtPassword1);

    auto *form = new QFormLayout;
    form->addRow(userLabel, edtLoginId1);
    form->addRow(passwordLabel, edtPassword1);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(lblTitle1);
    layout->addSpacing(8);
    layout->addWidget(prompt);
    layout->addLayout(form);

    {
        // The operator set lives only in this block, so it is released once the ids are copied.
        TOperatorSet operators;
        TDataSet *rows = operators.DataSet();
        for (rows->First(); !rows->Eof(); rows->Next())
            edtLoginId1->addItem(operators.UserIdField->AsString());
    }
    const QString last = ReadLastLoginId();
    edtLoginId1->setCurrentText(last.isEmpty() ? QStringLiteral("sa") : last);
    // Focus goes to the password, since the id is usually prefilled.
    edtPassword1->setFocus();
    resize(360, sizeHint().height());
}

void TLoginFrm::OkBtn1Click()
{
    const QString password = edtPassword1->text();
    // m_candidate is filled in place. An unknown id or a wrong password leaves TheOperator as it
    // was and selects the password for retyping, without a message.
    if (!m_candidate.Load(edtLoginId1->currentText().trimmed())
        || !m_candidate.CheckPassword(password)) {
        edtPassword1->setFocus();
        edtPassword1->selectAll();
        return;
    }
    // The visibility is read before anything changes, so a failure here
    // leaves the previous operator fully in place.
    const ROperatorRights rights = LoadOperatorRight(m_candidate.LoginId);
    *TheOperator = m_candidate;
    // An operator with no rights row gets one with a default RDeptRit. With several rows, the
    // first one is used.
    TheOperatorRight
        = rights.isEmpty() ? ROperatorRight{m_candidate.LoginId, RDeptRit()} : rights.first();
    // Kept so RunLogin can warn after the dialog has closed.
    m_emptyPassword = password.isEmpty();
    WriteLastLoginId(TheOperator->LoginId);
    accept();
}

void TLoginFrm::OfferConnectionChange()
{
    // Repeated calls add no second button.
    if (ConnectBtn1)
        return;
    ConnectBtn1 = new QPushButton(QStringLiteral("数据库(&D)..."), this);
    ConnectBtn1->setObjectName(QStringLiteral("ConnectBtn1"));
    ConnectBtn1->setToolTip(QStringLiteral("连接到另一个数据库,例如网络版的数据库服务器"));
    // Not auto-default, so Enter in the editors never switches databases.
    ConnectBtn1->setAutoDefault(false);
    ButtonRow()->insertWidget(0, ConnectBtn1);
    // done with its own code ends the modal run with a result that is neither Accepted nor
    // Rejected.
    connect(ConnectBtn1, &QPushButton::clicked, this, [this] { done(ChangeConnectionResult); });
}

namespace {

TLoginOutcome RunLogin(QWidget *parent, bool offerConnectionChange)
{
    TLoginFrm frm(parent);
    if (offerConnectionChange)
        frm.OfferConnectionChange();
    const int result = RunModal(frm);
    // That code is checked first; any result other than it or Accepted, including closing with
    // Escape, counts as cancelled.
    if (result == TLoginFrm::ChangeConnectionResult)
        return TLoginOutcome::ChangeConnection;
    if (result != QDialog::Accepted)
        return TLoginOutcome::Cancelled;
    // The warning comes only after the login has taken effect and the dialog is gone.
    if (frm.UsedEmptyPassword())
        ShowInfo(QStringLiteral(
            "您的密码为空,任何人都能以%1的身份登陆.\r\n请通过菜单\"更改密码\"设置一个密码.")
                     .arg(TheOperator->LoginId));
    return TLoginOutcome::LoggedIn;
}

} // namespace

bool Login(QWidget *parent)
{
    return RunLogin(parent, false) == TLoginOutcome::LoggedIn;
}

TLoginOutcome LoginOrChangeConnection(QWidget *parent)
{
    return RunLogin(parent, true);
}
