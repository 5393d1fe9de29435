#include "ZpjobPick.h"

#include "Pub.h"
#include "qmDBGrids.h"

#include <QPushButton>
#include <QVBoxLayout>

TZpjobPickFrm::TZpjobPickFrm(QWidget *parent)
    : TADlgFrm(parent)
    , m_where(std::make_unique<TZpjobWhere>())
    , m_set(std::make_unique<TZpjobSet>())
{
    setObjectName(QStringLiteral("ZpjobPickFrm"));
    setWindowTitle(QStringLiteral("招聘项目"));
    resize(700, 500);
    Grid1 = new TqmGridcx(ClientArea());
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->SetTag(19);
    Grid1->SetDataSet(m_set->Query());
    Grid1->LoadLayout(19);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid1);
    OkBtn1->setEnabled(false);
    connect(Grid1, &TqmGridBase::OnDblClick, this, [this] {
        if (OkBtn1->isEnabled())
            OkBtn1Click();
    });
    RunUserAction([this] { m_set->Load(*m_where); });
}

TZpjobPickFrm::~TZpjobPickFrm()
{
    Grid1->SetDataSet(nullptr);
}

void TZpjobPickFrm::SetPickHook(TZpjobPickHook hook)
{
    m_hook = std::move(hook);
    OkBtn1->setEnabled(static_cast<bool>(m_hook));
}

void TZpjobPickFrm::OkBtn1Click()
{
    if (!m_hook || !m_set->Active() || m_set->Query()->IsEmpty())
        return;
    RZpjob position;
    m_set->ReadRecord(position);
    bool picked = false;
    RunUserAction([&] { picked = m_hook(position); });
    if (picked)
        accept();
}

bool PickZpjob(RZpjob *picked, QWidget *parent)
{
    TZpjobPickFrm picker(parent);
    picker.SetPickHook([picked](const RZpjob &position) {
        *picked = position;
        return true;
    });
    return RunModal(picker) == QDialog::Accepted;
}
