/*
 * Builds the common frame of an employee profile page: a grid that fills the left side and four
 * buttons stacked in a column on its right. Each button runs one of the virtual operations through
 * RunUserAction. The grid's popup menu and its double click do not call the operations themselves;
 * they click the buttons, so every route reaches the same handler and the override of the module's
 * frame. placeControls sets the geometry once at construction and again on every resize.
 * BindFrameGrid is the free helper that the module frame template uses to attach or detach its
 * data set.
 */
#include "EmpCertificate.h"

#include "ModuleGrid.h"
#include "Pub.h"
#include "qmCtrls.h"
#include "qmDBGrids.h"

#include <QAction>
#include <QPushButton>
#include <QResizeEvent>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

const int ButtonWidth = 75;
const int ButtonHeight = 25;
// The space the button column takes beside the grid, its margins included.
const int ButtonColumn = ButtonWidth + 60;

} // namespace

TEmpCertificate_Fra::TEmpCertificate_Fra(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("EmpCertificate_Fra"));
    Grid1 = new TqmGridcx(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));

    // Each entry pairs a button slot with its object name, caption and operation. The loop stores
    // the new button back through the slot pointer, so Button1 to Button4 all exist before the
    // menu below connects to them.
    struct Item
    {
        QPushButton **button;
        const char *name;
        const char *caption;
        void (TEmpCertificate_Fra::*operation)();
    };
    const Item items[] = {
        {&Button1, "Button1", "添加", &TEmpCertificate_Fra::AddRecord},
        {&Button2, "Button2", "修改", &TEmpCertificate_Fra::EditRecord},
        {&Button3, "Button3", "删除", &TEmpCertificate_Fra::DeleteRecord},
        {&Button4, "Button4", "查询", &TEmpCertificate_Fra::OpenList},
    };
    for (const Item &item : items) {
        auto *b = new QPushButton(S(item.caption), this);
        b->setObjectName(QLatin1String(item.name));
        b->setAutoDefault(false);
        b->resize(ButtonWidth, ButtonHeight);
        // Virtual calls, so that the module's frame answers.
        connect(b, &QPushButton::clicked, this,
            [this, op = item.operation] { RunUserAction([this, op] { (this->*op)(); }); });
        *item.button = b;
    }

    // Menu: 添加, 修改, separator at the top; separator, 删除... at the bottom.
    TqmPopupMenu *menu = Grid1->PopupMenuQm();
    // Each insertion at index 0 pushes the earlier ones down, so the items go in reverse: the
    // separator first, then 修改, then 添加. That order gives 添加, 修改, separator at the top of the
    // menu.
    menu->AddSeparator(0);
    auto *edit = new QAction(S("修改"), menu);
    connect(edit, &QAction::triggered, Button2, &QPushButton::click);
    menu->AddActionItem(edit, 0);
    auto *add = new QAction(S("添加"), menu);
    connect(add, &QAction::triggered, Button1, &QPushButton::click);
    menu->AddActionItem(add, 0);
    menu->AddSeparator();
    auto *remove = new QAction(S("删除..."), menu);
    connect(remove, &QAction::triggered, Button3, &QPushButton::click);
    menu->AddActionItem(remove);
    // A double click on a row acts like 修改 on the current record.
    connect(Grid1, &TqmGridBase::OnDblClick, Button2, &QPushButton::click);

    // placeControls is also called directly here, so the grid and buttons are placed from
    // construction on and not only after the first resize event.
    resize(600, 300);
    placeControls();
}

TEmpCertificate_Fra::~TEmpCertificate_Fra() = default;

void TEmpCertificate_Fra::ShowEmployee(const REmployees &) { }
void TEmpCertificate_Fra::AddRecord() { }
void TEmpCertificate_Fra::EditRecord() { }
void TEmpCertificate_Fra::DeleteRecord() { }
void TEmpCertificate_Fra::OpenList() { }

void TEmpCertificate_Fra::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeControls();
}

void TEmpCertificate_Fra::placeControls()
{
    // At width 600 the grid gets 600 - 135 = 465 pixels and each button sits at x = 465 + (135 -
    // 75) / 2 = 495. A frame narrower than 135 gives the grid a width of 0, not a negative one.
    const int gridWidth = std::max(0, width() - ButtonColumn);
    Grid1->setGeometry(0, 0, gridWidth, height());
    int top = 8;
    for (QPushButton *b : {Button1, Button2, Button3, Button4}) {
        b->move(gridWidth + (ButtonColumn - ButtonWidth) / 2, top);
        // Each button is 25 high with an 8 pixel gap, so the tops fall at 8, 41, 74 and 107.
        top += ButtonHeight + 8;
    }
}

void BindFrameGrid(TqmGridcx *grid, TDataSet *set, int tag)
{
    grid->SetDataSet(set);
    // A null set only detaches the grid; its tag and stored layout stay as they were.
    if (!set)
        return;
    grid->SetTag(tag);
    // The column layout saved under the tag is applied after the grid has its data set.
    LoadModuleLayout(*grid, tag);
}

void TEmpCertificate_Fra::RefreshGridCaptions()
{
    Grid1->RefreshCaptions();
}
