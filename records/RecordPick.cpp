/*
 * Builds the picker dialog. A grid fills the client area and is tagged with the layout key. OK
 * stays disabled until EnablePick turns it on, and a double click acts as OK only while OK is
 * enabled.
 */
#include "RecordPick.h"

#include "ModuleGrid.h"
#include "qmDBGrids.h"

#include <QPushButton>
#include <QVBoxLayout>

TRecordPickFrm::TRecordPickFrm(
    const QString &name, const QString &caption, int layoutKey, QWidget *parent)
    : TADlgFrm(parent)
    , m_layoutKey(layoutKey)
{
    setObjectName(name);
    setWindowTitle(caption);
    resize(700, 500);
    Grid1 = new TqmGridcx(ClientArea());
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->SetTag(layoutKey);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid1);
    OkBtn1->setEnabled(false);
    connect(Grid1, &TqmGridBase::OnDblClick, this, [this] {
        if (OkBtn1->isEnabled())
            OkBtn1Click();
    });
}

void TRecordPickFrm::BindGrid(TDataSet *set)
{
    Grid1->SetDataSet(set);
    // A null set only unbinds the grid and skips loading the layout, so the destructor can detach
    // the grid safely.
    if (set)
        LoadModuleLayout(*Grid1, m_layoutKey);
}

void TRecordPickFrm::EnablePick(bool enabled)
{
    OkBtn1->setEnabled(enabled);
}
