/*
 * Implements a modal month chooser: a grid over a TgzMonthSet opened newest first. "打开" or a
 * double-click passes the current month to the callback, and the callback decides whether the
 * dialog accepts. ChooseMonth builds the dialog on the stack, moves to the requested month, runs
 * it and reads the month back.
 */
#include "gzMonthOpen.h"

#include "Pub.h"
#include "qmDBGrids.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The key under which the month grid's layout is stored.
constexpr int MonthLayoutKey = 29;

} // namespace

TgzMonthOpenFrm::TgzMonthOpenFrm(QWidget *parent)
    : TaDlgBase(parent, TFormPosition::OwnerCenter)
    , m_months(std::make_unique<TgzMonthSet>())
{
    setObjectName(QStringLiteral("gzMonthOpenFrm"));
    setWindowTitle(S("打开"));
    resize(320, 380);
    auto *layout = new QVBoxLayout(ClientArea());
    Label1 = new QLabel(S("请选择打开的年月"), ClientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    auto *panel = new QWidget(ClientArea());
    panel->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(panel, 1);

    // The months are opened before the grid is created over their query.
    m_months->OpenAll();
    Grid1 = TqmGridcx::CreateOnPanel(this, MonthLayoutKey, m_months->Query(), panel);
    Grid1->setObjectName(QStringLiteral("Grid1"));

    Button1 = new QPushButton(S("打开"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(S("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    ButtonRow()->addWidget(Button1);
    ButtonRow()->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid1, &TqmGridBase::OnDblClick, this,
        [this] { RunUserAction([this] { Button1Click(); }); });
}

TgzMonthOpenFrm::~TgzMonthOpenFrm() = default;

void TgzMonthOpenFrm::Button1Click()
{
    // With no months, or with no callback set, "打开" does nothing.
    if (m_months->Query()->IsEmpty() || !m_onMonthChosen)
        return;
    // When the callback returns false, the dialog stays open so another month can be chosen.
    if (m_onMonthChosen(m_months->ReadYearMonth()))
        accept();
}

bool TgzMonthOpenFrm::ChooseMonth(
    TYearMonth &ym, TMonthChosenHandler OnMonthChosen, QWidget *parent)
{
    TgzMonthOpenFrm frm(parent);
    frm.m_onMonthChosen = std::move(OnMonthChosen);
    // The result is ignored: when ym is absent, the first row, the newest month, stays current.
    frm.m_months->LocateYearMonth(ym);
    if (RunModal(frm) != QDialog::Accepted)
        return false;
    // The current row is the month last handed to the callback.
    ym = frm.m_months->ReadYearMonth();
    return true;
}
