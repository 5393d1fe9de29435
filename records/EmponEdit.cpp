/*
 * Implements the employee profile window. A stacked widget switches between a read-only view and
 * an edit panel. The view holds a header of personal data beside the photo, and a tree of pages
 * beside a page area. The fixed pages are built from specs when the window is made. Event module
 * pages come from factories in eventPages and are made the first time they are shown. refreshPage
 * fills whichever page is in front from m_current, the REmployees the window shows. The actions
 * load, step, save and delete through the Hooks the opener supplies, falling back to TEmployeeSet
 * and the other sets when a hook is empty. leaveEdits stands between unsaved edits and every way
 * of leaving them.
 */
#include "EmponEdit.h"

#include "ApplyEdit.h"
#include "Buttons.h"
#include "CertificateList.h"
#include "CertificateSet.h"
#include "ColumnLimit.h"
#include "ContractList.h"
#include "DepartmentSet.h"
#include "DeptEdit.h"
#include "DisbackEdit.h"
#include "EmpEditOther.h"
#include "EmpImages.h"
#include "EmpPick.h"
#include "EmpSaryEdit.h"
#include "EmpimgSet.h"
#include "EmpjoinEdit.h"
#include "EmpjoutSet.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "FieldLabels.h"
#include "HistoryPage.h"
#include "IdentityNumber.h"
#include "ImageDlg.h"
#include "Operator.h"
#include "OptionOpener.h"
#include "PhotoSet.h"
#include "PickListCombo.h"
#include "PostmoveList.h"
#include "Pub.h"
#include "RewardList.h"
#include "SalaryOpener.h"
#include "TestList.h"
#include "TrainList.h"
#include "TrialEdit.h"
#include "TrialSet.h"
#include "Utils.h"
#include "VacationList.h"
#include "qmCtrls.h"
#include "qmDateTimePicker.h"
#include "qmRep.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>
#include <memory>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// This right guards new, edit and save, the photo, and the page edits that store employee fields
// (salary, other fields, joining).
const int ModifyRight = 9;

// The nodes of the page tree, in order.
const char *const NodeBasic = "基本信息";
const char *const NodeSalary = "薪资情况";
const char *const NodeInterview = "面试信息";
const char *const NodeJoin = "入职信息";
const char *const NodeTrial = "试用记录";
const char *const NodeDismissal = "离职记录";
// These nodes get their pages from factories. Their order is the order in the tree, and eventPages
// fills its factories by index into this array.
const char *const EventNodes[]
    = {"合同管理", "调职记录", "培训记录", "考核情况", "休假记录", "奖惩记录"};

// An entry whose Factory is null has no page and, when a window is built, no node in the tree.
struct TEventPageEntry
{
    QString Node;
    TProfilePageFactory Factory;
};

// The modules of this library are known here; the others register theirs
// when they are linked in.
std::vector<TEventPageEntry> &eventPages()
{
    // The list is built once, on the first call, and shared by every window. The indexes follow
    // EventNodes: 0 contract, 1 post move, 2 training, 3 test, 4 vacation, 5 reward.
    static std::vector<TEventPageEntry> pages = [] {
        std::vector<TEventPageEntry> list;
        for (const char *node : EventNodes)
            list.push_back({S(node), nullptr});
        list[0].Factory = [](QWidget *parent) {
            return new TEmpContractFra(parent);
        };
        list[1].Factory = [](QWidget *parent) {
            return new TEmpPostmoveFra(parent);
        };
        list[2].Factory = [](QWidget *parent) {
            return new TEmpTrainFra(parent);
        };
        // The assignments go by index, not by the order of the lines: index 4 is 休假记录 and index 3
        // is 考核情况.
        list[4].Factory = [](QWidget *parent) {
            return new TEmpVacationFra(parent);
        };
        list[3].Factory = [](QWidget *parent) {
            return new TEmpTestFra(parent);
        };
        list[5].Factory = [](QWidget *parent) {
            return new TEmpRewardFra(parent);
        };
        return list;
    }();
    return pages;
}

std::vector<TProfileBoxFactory> &personalBoxes()
{
    // AddPersonalBox appends factories here. buildView calls each factory once per window, so a
    // box appears only in windows built after it was registered.
    static std::vector<TProfileBoxFactory> boxes;
    return boxes;
}

QString dateText(const QVariant &value)
{
    // A null variant, or one that gives no valid date, shows as empty text. Otherwise only the
    // date part is shown, in QmText::DateFormat, and the time is dropped.
    const QDateTime d = value.toDateTime();
    return value.isNull() || !d.isValid() ? QString() : d.date().toString(QmText::DateFormat);
}

QString numberText(const QVariant &value)
{
    // Up to 12 significant digits, with no trailing zeros: 1500.5 shows as "1500.5" and 2000.0 as
    // "2000".
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 12);
}

// A box of the view shows text from its start. Most of what stepping shows
// is the same for the next employee (sex, nationality, empty fields), and
// setting a line edit's text lays it out again, so only a change is set.
void setViewText(QLineEdit *box, const QString &text)
{
    if (box->text() == text)
        return;
    box->setText(text);
    box->setCursorPosition(0);
}

QLineEdit *readOnlyBox(QWidget *owner, const QString &name)
{
    auto *box = new QLineEdit(owner);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFrame(false);
    // Stepping to the next employee lays out every box's new text again,
    // and shaping it is most of that. Chinese, digits and Latin need no
    // shaping to be legible, so the view skips it (about half of each
    // box's cost); Qt still shapes the scripts that need it (a Uyghur or
    // Tibetan name), and the boxes still select and copy as before.
    QFont font = box->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    box->setFont(font);
    // With no frame and a transparent background, the read-only box looks like a label but still
    // lets the user select and copy its text.
    box->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    return box;
}

TqmEdit *textBox(QWidget *owner, const char *name, const char *table, const char *column)
{
    auto *box = new TqmEdit(owner);
    box->setObjectName(QLatin1String(name));
    LimitToColumn(box, QLatin1String(table), QLatin1String(column));
    return box;
}

TPickListComboBox *pickBox(
    QWidget *owner, const char *name, int list, const char *table, const char *column)
{
    auto *box = new TPickListComboBox(owner);
    box->setObjectName(QLatin1String(name));
    box->SetListIndex(list);
    LimitToColumn(box, QLatin1String(table), QLatin1String(column));
    return box;
}

TqmComboBox *choiceBox(
    QWidget *owner, const char *name, const QStringList &items, const char *column, bool editable)
{
    auto *box = new TqmComboBox(owner);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // The blank first item stands for "no value"; showText selects it for an empty text.
    box->addItem(QString());
    box->addItems(items);
    // Only editable boxes are limited to a column; a fixed list holds just the items given here
    // and whatever showText adds.
    if (editable)
        LimitToColumn(box, QStringLiteral("employee"), QLatin1String(column));
    return box;
}

void showText(QComboBox *box, const QString &text)
{
    if (box->isEditable()) {
        // Clearing the current index first means a previously selected item does not stay selected
        // under the new text.
        box->setCurrentIndex(-1);
        SetLimitedText(box, text);
        return;
    }
    int at = box->findText(text);
    if (at < 0 && !text.isEmpty()) {
        // A value the fixed list does not hold (imported, or typed on an
        // older version) is kept, not replaced by a blank.
        box->addItem(text);
        at = box->count() - 1;
    }
    // The blank item at index 0 answers an empty text, so "" gives 0. For edtSex1, "女" gives 2. A
    // value missing from the list was appended above and is selected at the end.
    box->setCurrentIndex(at < 0 ? 0 : at);
}

TqmMemo *memoBox(QWidget *owner, const char *name)
{
    auto *memo = new TqmMemo(owner);
    memo->setObjectName(QLatin1String(name));
    return memo;
}

QPlainTextEdit *readOnlyMemo(QWidget *owner, const QString &name)
{
    auto *memo = new QPlainTextEdit(owner);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    return memo;
}

// The employee shown elsewhere under this identity number or archive
// number; the name only when the operator may see them.
struct TDuplicate
{
    // found with an empty name means the value exists only on an employee outside the operator's
    // department restriction.
    bool found = false;
    QString name;
};

TDuplicate findDuplicate(const QString &column, const QString &value, int exceptId)
{
    TDuplicate d;
    // A blank or whitespace-only value is never compared, so employees without an identity number
    // or code do not clash with each other.
    if (value.trimmed().isEmpty())
        return d;
    // The column text is placed into the SQL as given; the callers pass e.IdCode or j.Code. The
    // row of the employee being saved is excluded by id. A new employee has an id of 0 or less, so
    // every row is compared.
    const QString from = S(" from employee e left join empjoin j on e.Id=j.EmpId where ") + column
        + S("=:Value and e.Id<>:Id");
    const TDBParameters params{
        MakeParameter(S("Value"), value.trimmed()), MakeParameter(S("Id"), exceptId)};
    TDataSet visible;
    // The first query carries DeptRestriction, so a name is read only from a row the operator may
    // see.
    TheDatabase->Fill(visible, S("select top 1 e.Name") + from + DeptRestriction(), params);
    if (!visible.IsEmpty()) {
        d.found = true;
        d.name = visible.Fields(0)->AsString();
        return d;
    }
    TDataSet any;
    // The second query has no restriction. It only tells whether any employee holds the value, and
    // it reads no name.
    TheDatabase->Fill(any, S("select top 1 e.Id") + from, params);
    d.found = !any.IsEmpty();
    return d;
}

} // namespace

// ---------------------------------------------------------------- registration

void TEmponEditFrm::Install()
{
    // From now on, the pick window opens a new profile through OpenNew, owned by the main form.
    TEmpPickFrm::SetProfileOpener(
        [](const TEmployeeHooks &hooks) { OpenNew(hooks, TFormHelper::MainForm()); });
}

TEmponEditFrm *TEmponEditFrm::OpenNew(const TEmployeeHooks &hooks, QWidget *owner)
{
    // Told before anything is typed, not after.
    TheOperator->CheckRight(ModifyRight);
    // The window is created only once the right check has returned.
    auto *window = new TEmponEditFrm(owner);
    window->Hooks = hooks;
    window->show();
    // The window is shown before StartNew. StartNew goes through NewAction1Execute, which checks
    // the right again and brings the edit panel to the front.
    window->StartNew();
    return window;
}

TEmponEditFrm *TEmponEditFrm::OpenOn(
    const REmployees &employee, const TEmployeeHooks &hooks, QWidget *owner)
{
    // The window is built and filled under a wait cursor. If ShowEmployee throws, the unique_ptr
    // deletes the half-built window. release hands the window over once it is complete;
    // WA_DeleteOnClose then frees it when it closes.
    auto *window = [&] {
        const WaitCursor busy;
        auto made = std::make_unique<TEmponEditFrm>(owner);
        made->Hooks = hooks;
        made->ShowEmployee(employee);
        return made.release();
    }();
    window->show();
    return window;
}

void TEmponEditFrm::SetEventPage(const QString &node, TProfilePageFactory factory)
{
    // Only the factory of a node already in EventNodes is replaced; an unknown node is ignored.
    // buildTree reads the factories when a window is built, so a window that already exists has no
    // node for a factory that was null at that time.
    for (TEventPageEntry &entry : eventPages())
        if (entry.Node == node)
            entry.Factory = std::move(factory);
}

void TEmponEditFrm::AddPersonalBox(TProfileBoxFactory factory)
{
    // The box is added to the list; it appears only in windows built from now on.
    personalBoxes().push_back(std::move(factory));
}

// ---------------------------------------------------------------- construction

TEmponEditFrm::TEmponEditFrm(QWidget *parent)
    : TaFrm(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(S("EmponEditFrm"));
    // Closing the window deletes it, so whoever got the pointer from OpenNew or OpenOn must not
    // use it after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(S("职员档案"));
    // The actions come first: buildEdit connects SaveBtn1 and CancelBtn1 to SaveAction1 and
    // CancelAction1, which must already exist.
    buildActions();

    Panels = new QStackedWidget(this);
    Panels->setObjectName(S("Panels"));
    PanelView1 = new QWidget;
    PanelView1->setObjectName(S("PanelView1"));
    PanelEdit1 = new QWidget;
    PanelEdit1->setObjectName(S("PanelEdit1"));
    Panels->addWidget(PanelView1);
    Panels->addWidget(PanelEdit1);
    // buildView makes the labels that refreshCaptions sets; buildEdit makes the editors that
    // fillEdit fills. Both must run before those two calls below.
    buildView();
    buildEdit();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(ToolBar1);
    outer->addWidget(Panels, 1);
    resize(920, 680);

    connect(&LabelNotifier::instance(), &LabelNotifier::labelsChanged, this,
        [this] { RunUserAction([this] { refreshCaptions(); }); });
    refreshCaptions();
    // Filling the edit with an empty record also sets m_filled, the baseline that EditsPending
    // compares against.
    fillEdit(REmployee());
    bringViewToFront();
    // Selects the basic node. ShowPage calls showPageOf itself when the node is already current,
    // so the page is filled either way.
    ShowPage(S(NodeBasic));
}

TEmponEditFrm::~TEmponEditFrm() = default;

void TEmponEditFrm::buildActions()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(S("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Item
    {
        QAction **action;
        const char *name;
        const char *caption;
        std::function<void()> run;
        bool separatorAfter;
    };
    // separatorAfter splits the toolbar into groups: record commands, stepping and refresh, print
    // and options, exit.
    const Item items[] = {
        {&NewAction1, "NewAction1", "新建", [this] { NewAction1Execute(); }, false},
        {&EditAction1, "EditAction1", "修改", [this] { EditAction1Execute(); }, false},
        {&DeleteAction1, "DeleteAction1", "删除", [this] { DeleteAction1Execute(); }, true},
        {&PrevAction1, "PrevAction1", "前一个", [this] { PrevAction1Execute(); }, false},
        {&NextAction1, "NextAction1", "后一个", [this] { NextAction1Execute(); }, false},
        {&RefreshAction1, "RefreshAction1", "刷新", [this] { RefreshAction1Execute(); }, true},
        {&PrintAction1, "PrintAction1", "打印", [this] { PrintAction1Execute(); }, false},
        {&OptionAction1, "OptionAction1", "选项", [this] { OptionAction1Execute(); }, true},
        {&ExitAction1, "ExitAction1", "退出", [this] { ExitAction1Execute(); }, false},
    };
    for (const Item &item : items) {
        auto *action = new QAction(S(item.caption), this);
        action->setObjectName(QLatin1String(item.name));
        // run is captured by value because items is a local array that is gone once buildActions
        // returns.
        connect(action, &QAction::triggered, this, [run = item.run] { RunUserAction(run); });
        ToolBar1->addAction(action);
        if (item.separatorAfter)
            ToolBar1->addSeparator();
        *item.action = action;
    }
    // Save, cancel and photo are not on the toolbar. The edit panel's buttons trigger the first
    // two; a click on the photo runs the third.
    SaveAction1 = new QAction(S("保存"), this);
    SaveAction1->setObjectName(S("SaveAction1"));
    connect(SaveAction1, &QAction::triggered, this,
        [this] { RunUserAction([this] { SaveAction1Execute(); }); });
    CancelAction1 = new QAction(S("取消"), this);
    CancelAction1->setObjectName(S("CancelAction1"));
    connect(CancelAction1, &QAction::triggered, this,
        [this] { RunUserAction([this] { CancelAction1Execute(); }); });
    PhotoAction1 = new QAction(S("照片"), this);
    PhotoAction1->setObjectName(S("PhotoAction1"));
    connect(PhotoAction1, &QAction::triggered, this,
        [this] { RunUserAction([this] { PhotoAction1Execute(); }); });
    const QStyle *style = QApplication::style();
    NewAction1->setIcon(style->standardIcon(QStyle::SP_FileIcon));
    EditAction1->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
    DeleteAction1->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
    PrevAction1->setIcon(style->standardIcon(QStyle::SP_ArrowLeft));
    NextAction1->setIcon(style->standardIcon(QStyle::SP_ArrowRight));
    RefreshAction1->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
    RefreshAction1->setShortcut(QKeySequence::Refresh);
    PrintAction1->setIcon(style->standardIcon(QStyle::SP_FileDialogContentsView));
    ExitAction1->setIcon(style->standardIcon(QStyle::SP_DialogCloseButton));
    SaveAction1->setShortcut(QKeySequence::Save);
}

void TEmponEditFrm::buildView()
{
    // The header: the personal data beside the photo.
    auto *header = new QWidget(PanelView1);
    header->setObjectName(S("pnlHeader1"));
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    struct Cell
    {
        const char *field;
        const char *caption; // null: the label follows FieldLabels
        QLabel **label;
    };
    // The order of these cells is the order of texts in fillView. A cell with a null caption keeps
    // its label through the pointer, and refreshCaptions sets that label's text.
    const Cell cells[] = {
        {"Name", "姓名", nullptr},
        {"Code", nullptr, &m_lblCodeView},
        {"DutyDeptName", "所在部门", nullptr},
        {"DutyName", nullptr, &m_lblDutyView},
        {"Sex", "性别", nullptr},
        {"Folk", "民族", nullptr},
        {"Diploma", "文化程度", nullptr},
        {"Native", "籍贯", nullptr},
        {"Birthday", "出生日期", nullptr},
        {"JobTitle", "职称", nullptr},
        {"IsMry", "婚姻状况", nullptr},
        {"Party", nullptr, &m_lblPartyView},
        {"NickName", "曾用名", nullptr},
        {"BirthPlace", "出生地", nullptr},
        {"Hukou", "户口地址", nullptr},
        {"Address", "居住地址", nullptr},
    };
    static_assert(std::size(cells) == HeaderBoxes);
    int at = 0;
    for (const Cell &cell : cells) {
        auto *label = new QLabel(cell.caption ? S(cell.caption) : QString(), header);
        if (cell.label)
            *cell.label = label;
        QLineEdit *box = readOnlyBox(header, S("v") + QLatin1String(cell.field) + S("1"));
        m_viewBoxes.insert(QLatin1String(cell.field), box);
        m_headerBoxes[at] = box;
        // Four cells go in each row, and each cell takes a label column and a box column. Cell 5
        // (民族) lands in row 1, columns 2 and 3; the 16 cells fill rows 0 to 3 and columns 0 to 7.
        const int row = at / 4;
        const int column = (at % 4) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
        ++at;
    }
    // Only the box columns 1, 3, 5 and 7 stretch; the label columns keep their natural width.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);

    Panel1 = new QWidget(header);
    Panel1->setObjectName(S("Panel1"));
    Panel1->setToolTip(S("单击修改..."));
    Panel1->setCursor(Qt::PointingHandCursor);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(S("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setFixedSize(96, 120);
    Image1->setToolTip(S("单击修改..."));
    auto *photoBox = new QVBoxLayout(Panel1);
    photoBox->setContentsMargins(0, 0, 0, 0);
    photoBox->addWidget(Image1);
    // The panel and the image both go through eventFilter, so a click on either opens the photo
    // dialog.
    Panel1->installEventFilter(this);
    Image1->installEventFilter(this);
    // The photo takes column 8 and spans the four rows of cells.
    grid->addWidget(Panel1, 0, 8, 4, 1);

    // Boxes that other modules put on the personal page.
    auto *boxes = new QHBoxLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    RetirementFra1 = new TRetirementFra(header);
    RetirementFra1->setObjectName(S("RetirementFra1"));
    // In the view the retirement base cannot be changed; RetirementFra2 on the edit panel is where
    // it is edited.
    RetirementFra1->cbRetireBase1->setEnabled(false);
    boxes->addWidget(RetirementFra1);
    for (const TProfileBoxFactory &factory : personalBoxes()) {
        // A null factory, or a factory that returns null, adds nothing.
        if (TProfileBox *box = factory ? factory(header) : nullptr) {
            m_boxes.push_back(box);
            boxes->addWidget(box);
        }
    }
    boxes->addStretch();
    // The boxes row sits under the four rows of cells and spans all nine columns, photo column
    // included.
    grid->addLayout(boxes, 4, 0, 1, 9);

    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName(S("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setMaximumWidth(200);
    PageArea1 = new QStackedWidget;
    PageArea1->setObjectName(S("PageArea1"));
    buildBasicPage();
    buildSidePages();
    // The tree comes after the pages: buildTree adds nodes only, and showPageOf later looks the
    // pages up in m_pages by node text.
    buildTree();

    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(TreeView1);
    split->addWidget(PageArea1);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    split->setSizes({160, 760});

    auto *layout = new QVBoxLayout(PanelView1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(split, 1);
}

void TEmponEditFrm::buildBasicPage()
{
    TabControl2 = new QTabWidget;
    TabControl2->setObjectName(S("TabControl2"));

    Panel2 = new QWidget;
    Panel2->setObjectName(S("Panel2"));
    {
        auto *grid = new QGridLayout(Panel2);
        const struct
        {
            const char *field;
            const char *caption;
        } cells[] = {{"Tel", "联系电话"}, {"Degree", "获得学位"}, {"YangBaoId", "养保帐号"},
            {"YiBaoId", "医保帐号"}, {"School", "毕业学校"}, {"GraduateDate", "毕业日期"},
            {"Specialty", "所学专业"}, {"Religion", "宗教信仰"}, {"IdCode", "身份证号"},
            {"Stature", "身高"}, {"Bloodtype", "血型"}, {"Milivice", "兵役状况"}};
        // The order of these cells is the order of texts in fillOtherItemsPage.
        static_assert(std::size(cells) == OtherItemBoxes);
        int at = 0;
        for (const auto &cell : cells) {
            QLineEdit *box = readOnlyBox(Panel2, S("v") + QLatin1String(cell.field) + S("1"));
            m_viewBoxes.insert(QLatin1String(cell.field), box);
            m_otherItemBoxes[at] = box;
            // Two cells per row: cell 3 (医保帐号) goes to row 1, label in column 2 and box in column
            // 3.
            grid->addWidget(new QLabel(S(cell.caption), Panel2), at / 2, (at % 2) * 2);
            grid->addWidget(box, at / 2, (at % 2) * 2 + 1);
            ++at;
        }
        // The stretch row below the last row keeps the cells at the top of the tab.
        grid->setRowStretch(at / 2 + 1, 1);
    }
    TabControl2->addTab(Panel2, S("其他项目"));

    pnlMemo1 = new QWidget;
    pnlMemo1->setObjectName(S("pnlMemo1"));
    {
        auto *grid = new QGridLayout(pnlMemo1);
        const struct
        {
            const char *field;
            const char *caption;
        } memos[] = {{"Biography", "简介"}, {"Rewards", "奖惩"}, {"Techtitles", "职称评定"},
            {"Training", "培训记录"}};
        int at = 0;
        for (const auto &m : memos) {
            // Labels go in the even rows and memos in the odd rows below them, two to a row.
            // Techtitles (index 2) has its label in row 2 and its memo in row 3, column 0.
            grid->addWidget(new QLabel(S(m.caption), pnlMemo1), (at / 2) * 2, at % 2);
            grid->addWidget(readOnlyMemo(pnlMemo1, S("v") + QLatin1String(m.field) + S("1")),
                (at / 2) * 2 + 1, at % 2);
            ++at;
        }
    }
    TabControl2->addTab(pnlMemo1, S("个人简历"));

    pnlRelation1 = new TEmpRelationFra;
    TabControl2->addTab(pnlRelation1, S("社会关系"));
    pnlWorkstory1 = new TEmpWorkstoryFra;
    TabControl2->addTab(pnlWorkstory1, S("工作经历"));
    pnlEducation1 = new TEmpEducationFra;
    TabControl2->addTab(pnlEducation1, S("学习经历"));
    CertificateFra1 = new TEmpCertificateFra;
    TabControl2->addTab(CertificateFra1, S("证照资料"));
    Panel3 = new TEmpImagesFra;
    Panel3->setObjectName(S("Panel3"));
    TabControl2->addTab(Panel3, S("图片信息"));

    Panel4 = new QWidget;
    Panel4->setObjectName(S("Panel4"));
    {
        auto *fields = new QWidget;
        auto *grid = new QGridLayout(fields);
        // Twelve text fields, three numbers and three dates. refreshCaptions labels index i from
        // FieldLabels.S[i] for 0 to 11, F[i-12] for 12 to 14 and D[i-15] for 15 to 17.
        const char *const names[18] = {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10",
            "S11", "S12", "F1", "F2", "F3", "D1", "D2", "D3"};
        for (int i = 0; i < 18; ++i) {
            m_customLabels[i] = new QLabel(fields);
            QLineEdit *box = readOnlyBox(fields, S("v") + QLatin1String(names[i]) + S("1"));
            m_viewBoxes.insert(QLatin1String(names[i]), box);
            // Three cells per row, so the 18 fields fill rows 0 to 5 and the note label and memo
            // take rows 6 and 7.
            grid->addWidget(m_customLabels[i], i / 3, (i % 3) * 2);
            grid->addWidget(box, i / 3, (i % 3) * 2 + 1);
        }
        grid->addWidget(new QLabel(S("备注"), fields), 6, 0);
        grid->addWidget(readOnlyMemo(fields, S("vOtherNote1")), 7, 0, 1, 6);
        Button31 = NamedButton(Panel4, S("Button31"), S("修改"));
        connect(Button31, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { OtherEditClick(); }); });
        auto *row = new QHBoxLayout(Panel4);
        row->addWidget(fields, 1);
        auto *column = new QVBoxLayout;
        column->addWidget(Button31);
        column->addStretch();
        row->addLayout(column);
    }
    TabControl2->addTab(Panel4, S("其他备注"));

    // A tab is filled when it comes to the front; the other tabs keep what they showed until they
    // are shown again.
    connect(TabControl2, &QTabWidget::currentChanged, this, [this](int) {
        RunUserAction([this] { refreshPage(TabControl2->currentWidget(), false); });
    });
    // The tab widget itself is the basic node's page; refreshPage passes it on to whichever tab is
    // current.
    m_pages.insert(S(NodeBasic), TabControl2);
    PageArea1->addWidget(TabControl2);
}

// One page of the tree beside the personal data: read-only boxes with the
// page's commands beside them and, for what an employee may not have yet,
// an empty face that names the employee and offers to create it.
struct TEmponEditFrm::TSidePageSpec
{
    struct Button
    {
        QPushButton **button;
        const char *name;
        const char *caption;
        void (TEmponEditFrm::*click)();
    };
    const char *node;
    const char *viewName;
    // view, empty and each button's pointer point at members of the window; buildSidePage stores
    // the widgets it makes through them.
    QWidget **view;
    // Caption and field of each box.
    QList<QPair<QString, QString>> rows;
    // A memo under the boxes (its field), or none.
    const char *memo;
    std::vector<Button> buttons;
    // The empty face: its name (none: the page has no empty face), its
    // text with %1 for the name, and its button.
    const char *emptyName;
    QWidget **empty;
    const char *emptyText;
    // The button of the empty face; it is used only when emptyName is set.
    Button create;
    // Adds rows of the page's own to the form.
    void (TEmponEditFrm::*extra)(QWidget *view, QFormLayout *form);
};

QWidget *TEmponEditFrm::buildSidePage(const TSidePageSpec &spec)
{
    // The lambda makes the button, connects its click through RunUserAction to the member
    // function, and stores it in its member.
    auto button = [this](QWidget *owner, const TSidePageSpec::Button &b) {
        QPushButton *made = NamedButton(owner, QLatin1String(b.name), S(b.caption));
        connect(made, &QPushButton::clicked, this,
            [this, click = b.click] { RunUserAction([this, click] { (this->*click)(); }); });
        *b.button = made;
        return made;
    };

    QWidget *view = new QWidget;
    view->setObjectName(QLatin1String(spec.viewName));
    *spec.view = view;
    auto *form = new QFormLayout;
    for (const auto &row : spec.rows) {
        // Each box is named "v" + field + "1" and entered in m_viewBoxes under the field name;
        // setViewTexts looks the boxes up by that name.
        QLineEdit *box = readOnlyBox(view, S("v") + row.second + S("1"));
        m_viewBoxes.insert(row.second, box);
        auto *label = new QLabel(row.first, view);
        // The label is named "lbl" + field + "View1"; buildSidePages finds the join page's date
        // and type labels by these names to re-caption them.
        label->setObjectName(S("lbl") + row.second + S("View1"));
        form->addRow(label, box);
    }
    // The memo is named "v" + memo + "1"; fillJoinPage and fillDismissalPage find vJoinmarks1 and
    // vDismarks1 by those names.
    if (spec.memo)
        form->addRow(QString(), readOnlyMemo(view, S("v") + QLatin1String(spec.memo) + S("1")));
    if (spec.extra)
        (this->*spec.extra)(view, form);
    auto *column = new QVBoxLayout;
    for (const TSidePageSpec::Button &b : spec.buttons)
        column->addWidget(button(view, b));
    column->addStretch();
    auto *outer = new QHBoxLayout(view);
    outer->addLayout(form, 1);
    outer->addLayout(column);
    // A page without an empty face is its view alone, with no stack around it.
    if (!spec.emptyName)
        return view;

    auto *empty = new QWidget;
    empty->setObjectName(QLatin1String(spec.emptyName));
    *spec.empty = empty;
    auto *text = new QLabel(empty);
    text->setObjectName(QLatin1String(spec.emptyName) + S("Text"));
    auto *layout = new QVBoxLayout(empty);
    layout->addSpacing(30);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addWidget(button(empty, spec.create), 0, Qt::AlignHCenter);
    layout->addStretch();
    // Index 0 is the empty face and index 1 the view; showEmptyFace switches between them by these
    // indexes.
    auto *stack = new QStackedWidget;
    stack->addWidget(empty);
    stack->addWidget(view);
    // The face is kept under the node's text, with its stack, text label, create button and the
    // text format holding %1.
    m_faces.insert(S(spec.node), {stack, text, *spec.create.button, S(spec.emptyText)});
    return stack;
}

void TEmponEditFrm::addSalaryLink(QWidget *view, QFormLayout *form)
{
    // Button2 is enabled and given its tooltip by updateSalaryButton, depending on whether a
    // salary module is installed.
    Button2 = NamedButton(view, S("Button2"), S("这里"));
    Button2->setFlat(true);
    connect(Button2, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { SalaryDetailsClick(); }); });
    auto *link = new QHBoxLayout;
    link->addWidget(new QLabel(S("查看该员工的薪资情况,请点击"), view));
    link->addWidget(Button2);
    link->addStretch();
    form->addRow(link);
}

void TEmponEditFrm::buildSidePages()
{
    using T = TEmponEditFrm;
    // The salary page has no empty face and adds the salary link row through addSalaryLink. The
    // join page's 建立 button runs JoinEditClick, the same as 修改: the joining data is edited in
    // place either way.
    const TSidePageSpec pages[] = {
        {NodeSalary, "pnlLinks1", &pnlLinks1,
            {{FieldLabels.BankId, S("BankId")}, {S("岗次"), S("Gangchi")},
                {S("岗次标准"), S("GangchiBZ")}, {S("技能"), S("Jineng")},
                {S("技能标准"), S("JinengBZ")}},
            nullptr, {{&Button29, "Button29", "修改", &T::SalaryEditClick}}, nullptr, nullptr,
            nullptr, {}, &T::addSalaryLink},
        {NodeInterview, "pnlApplyView1", &pnlApplyView1,
            {{S("应聘岗位"), S("JobName")}, {S("面试日期"), S("Faceday")},
                {S("面试人"), S("Faceman")}, {S("面试内容"), S("FaceContent")},
                {S("面试结果"), S("FaceResult")}, {S("审核人"), S("Checkman")},
                {S("审核日期"), S("Checkday")}, {S("审核意见"), S("CheckWords")}},
            nullptr,
            {{&Button12, "Button12", "修改", &T::InterviewEditClick},
                {&Button13, "Button13", "删除", &T::InterviewDeleteClick}},
            "pnlApplyNull1", &pnlApplyNull1, "没有 %1 的相关面试信息.\t\t",
            {&Button14, "Button14", "建立", &T::InterviewNewClick}, nullptr},
        {NodeJoin, "pnlJoinView1", &pnlJoinView1,
            {{FieldLabels.JoinDate, S("JoinDate")}, {FieldLabels.EmployType, S("EmployType")},
                {S("聘用来源"), S("ComeFrom")}, {S("入职部门"), S("JoinDeptName")},
                {S("入职岗位"), S("JoinDuty")}},
            "Joinmarks", {{&Button27, "Button27", "修改", &T::JoinEditClick}}, "pnlJoinNull1",
            &pnlJoinNull1, "没有 %1 的相关入职信息.",
            {&Button30, "Button30", "建立", &T::JoinEditClick}, nullptr},
        {NodeTrial, "pnlTrialView1", &pnlTrialView1,
            {{S("试用职位"), S("TryJob")}, {S("试用工资"), S("TryWage")},
                {S("试用日期"), S("TryDate1")}, {S("至"), S("TryDate2")},
                {S("试用计划"), S("TryPlan")}, {S("考核日期"), S("TestDate")},
                {S("考核人"), S("Testman")}, {S("试用结果"), S("TryResult")}},
            nullptr,
            {{&Button9, "Button9", "修改", &T::TrialEditClick},
                {&Button10, "Button10", "删除", &T::TrialDeleteClick}},
            "pnlTrialNull1", &pnlTrialNull1, "没有 %1 的相关试用信息.",
            {&Button11, "Button11", "建立", &T::TrialNewClick}, nullptr},
        {NodeDismissal, "PanelOffView1", &PanelOffView1,
            {{S("离职日期"), S("Disdate")}, {S("离职原因"), S("Distype")},
                {S("批准人"), S("Disman")}},
            "Dismarks",
            {{&Button6, "Button6", "修改", &T::DismissalEditClick},
                {&Button8, "Button8", "撤消", &T::DismissalDeleteClick}},
            "PanelOffNull1", &PanelOffNull1, "没有 %1 的相关离职信息.",
            {&Button5, "Button5", "离职", &T::DismissalNewClick}, nullptr},
    };
    for (const TSidePageSpec &spec : pages) {
        QWidget *page = buildSidePage(spec);
        m_pages.insert(S(spec.node), page);
        PageArea1->addWidget(page);
    }
    // These labels are found by the names buildSidePage gave them. refreshCaptions checks each for
    // null before setting it.
    m_lblJoinDateView = pnlJoinView1->findChild<QLabel *>(S("lblJoinDateView1"));
    m_lblEmployTypeView = pnlJoinView1->findChild<QLabel *>(S("lblEmployTypeView1"));
}

void TEmponEditFrm::buildTree()
{
    QStringList nodes{S(NodeBasic)};
    // Only event nodes with a factory get a tree node. The tree reads: basic, then the event
    // pages, then salary, interview, joining, trial and dismissal.
    for (const TEventPageEntry &entry : eventPages())
        if (entry.Factory)
            nodes << entry.Node;
    nodes << S(NodeSalary) << S(NodeInterview) << S(NodeJoin) << S(NodeTrial) << S(NodeDismissal);
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString &node : nodes) {
        auto *item = new QTreeWidgetItem(TreeView1, {node});
        item->setIcon(0, icon);
        m_nodes.insert(node, item);
    }
    // currentItemChanged can pass a null item; showPageOf returns early on it.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *item) { RunUserAction([this, item] { showPageOf(item); }); });
}

void TEmponEditFrm::buildEdit()
{
    auto *personal = new QWidget;
    edtName1 = textBox(personal, "edtName1", "employee", "Name");
    edtCode1 = textBox(personal, "edtCode1", "empjoin", "Code");
    // Sex is a fixed, non-editable list; showText keeps a stored value that the list does not
    // hold.
    edtSex1 = choiceBox(personal, "edtSex1", {S("男"), S("女")}, "Sex", false);
    edtFolk1 = pickBox(personal, "edtFolk1", 0, "employee", "Folk");
    edtDiploma1 = pickBox(personal, "edtDiploma1", 1, "employee", "Diploma");
    edtNative1 = textBox(personal, "edtNative1", "employee", "Native");
    edtBirthday1 = new TqmDateTimePicker(personal);
    edtBirthday1->setObjectName(S("edtBirthday1"));
    edtBirthday1->setDisplayFormat(QmText::DateFormat);
    // An unchecked box means no birthday. identityEntered fills the birthday from the identity
    // number only while the box is unchecked.
    edtBirthday1->SetShowCheckbox(true);
    edtJobTitle1 = pickBox(personal, "edtJobTitle1", 3, "employee", "JobTitle");
    edtIsMry1 = pickBox(personal, "edtIsMry1", 4, "employee", "IsMry");
    edtParty1 = pickBox(personal, "edtParty1", 6, "employee", "Party");
    edtIdCode1 = textBox(personal, "edtIdCode1", "employee", "IdCode");
    edtTel1 = textBox(personal, "edtTel1", "employee", "Tel");
    edtNickName1 = textBox(personal, "edtNickName1", "employee", "NickName");
    edtBirthPlace1 = textBox(personal, "edtBirthPlace1", "employee", "BirthPlace");
    edtHukou1 = textBox(personal, "edtHukou1", "employee", "Hukou");
    edtAddress1 = textBox(personal, "edtAddress1", "employee", "Address");
    // Leaving the identity box fills an empty birthday and sex from a valid number.
    connect(edtIdCode1, &QLineEdit::editingFinished, this,
        [this] { RunUserAction([this] { identityEntered(); }); });

    lblCode1 = new QLabel(personal);
    lblCode1->setObjectName(S("lblCode1"));
    lblParty1 = new QLabel(personal);
    lblParty1->setObjectName(S("lblParty1"));
    auto *grid = new QGridLayout(personal);
    const QList<QPair<QWidget *, QWidget *>> cells{{new QLabel(S("姓名")), edtName1},
        {lblCode1, edtCode1}, {new QLabel(S("性别")), edtSex1}, {new QLabel(S("民族")), edtFolk1},
        {new QLabel(S("文化程度")), edtDiploma1}, {new QLabel(S("籍贯")), edtNative1},
        {new QLabel(S("出生日期")), edtBirthday1}, {new QLabel(S("职称")), edtJobTitle1},
        {new QLabel(S("婚姻状况")), edtIsMry1}, {lblParty1, edtParty1},
        {new QLabel(S("身份证号")), edtIdCode1}, {new QLabel(S("联系电话")), edtTel1},
        {new QLabel(S("曾用名")), edtNickName1}, {new QLabel(S("出生地")), edtBirthPlace1},
        {new QLabel(S("户口地址")), edtHukou1}, {new QLabel(S("居住地址")), edtAddress1}};
    int at = 0;
    for (const auto &cell : cells) {
        // Three cells per row: the 16 cells fill rows 0 to 5, with 居住地址 (index 15) alone in row 5,
        // columns 0 and 1.
        grid->addWidget(cell.first, at / 3, (at % 3) * 2);
        grid->addWidget(cell.second, at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    RetirementFra2 = new TRetirementFra(personal);
    RetirementFra2->setObjectName(S("RetirementFra2"));
    // With 16 cells, (16 + 2) / 3 = 6, the row after the last one; the frame spans all six
    // columns.
    grid->addWidget(RetirementFra2, (at + 2) / 3, 0, 1, 6);
    // The retirement frame follows the birthday, its checkbox and the sex while they are typed, so
    // the shown retirement matches the panel before saving.
    auto retirementFollows = [this] {
        RetirementFra2->ShowFor(edtBirthday1->AsDate(), edtSex1->currentText().trimmed());
    };
    connect(edtBirthday1, &QDateTimeEdit::dateChanged, this, retirementFollows);
    connect(edtBirthday1, &TqmDateTimePicker::checkedChanged, this, retirementFollows);
    connect(edtSex1, &QComboBox::currentTextChanged, this, retirementFollows);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(S("PageControl1"));
    auto *other = new QWidget;
    other->setObjectName(S("TabSheet1"));
    edtGraduateDate1 = new TqmDateTimePicker(other);
    edtGraduateDate1->setObjectName(S("edtGraduateDate1"));
    edtGraduateDate1->setDisplayFormat(QmText::DateFormat);
    edtGraduateDate1->SetShowCheckbox(true);
    edtReligion1 = choiceBox(other, "edtReligion1",
        {S("犹太教"), S("基督教"), S("天主教"), S("东正教"), S("摩门教"), S("佛教"), S("伊斯兰教"),
            S("印度教"), S("儒教"), S("道教")},
        "Religion", false);
    edtMilivice1 = choiceBox(
        other, "edtMilivice1", {S("未服兵役"), S("现役"), S("退役")}, "Milivice", false);
    edtStature1 = new TqmEdit(other);
    edtStature1->setObjectName(S("edtStature1"));
    edtStature1->SetEditType(TEditType::etInteger);
    edtStature1->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The height is an integer of at most three digits; recordFromEdit stores an empty box as 0.
    edtStature1->setMaxLength(3);
    edtBloodtype1
        = choiceBox(other, "edtBloodtype1", {S("A"), S("B"), S("AB"), S("O")}, "Bloodtype", false);
    edtYangBaoId1 = textBox(other, "edtYangBaoId1", "empjoin", "YangBaoId");
    edtYiBaoId1 = textBox(other, "edtYiBaoId1", "empjoin", "YiBaoId");
    edtSchool1 = textBox(other, "edtSchool1", "employee", "School");
    edtDegree1 = pickBox(other, "edtDegree1", 7, "employee", "Degree");
    edtMajor1 = textBox(other, "edtMajor1", "employee", "Specialty");
    auto *dept = new QWidget(other);
    edtDeptName1 = new TDeptEdit(dept);
    edtDeptName1->setObjectName(S("edtDeptName1"));
    // Only a department from the tree can be chosen; Button1 opens the chooser.
    edtDeptName1->SetChooseOnly(true);
    edtDeptName1->SetShowPath(true);
    Button1 = new QPushButton(QStringLiteral("..."), dept);
    Button1->setObjectName(S("Button1"));
    Button1->setAutoDefault(false);
    Button1->setFixedWidth(28);
    auto *deptRow = new QHBoxLayout(dept);
    deptRow->setContentsMargins(0, 0, 0, 0);
    deptRow->addWidget(edtDeptName1, 1);
    deptRow->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { edtDeptName1->Choose(); }); });
    edtDuty1 = pickBox(other, "edtDuty1", 2, "empjoin", "DutyName");
    lblDuty1 = new QLabel(other);
    lblDuty1->setObjectName(S("lblDuty1"));
    auto *otherGrid = new QGridLayout(other);
    const QList<QPair<QWidget *, QWidget *>> others{{new QLabel(S("毕业日期")), edtGraduateDate1},
        {new QLabel(S("宗教信仰")), edtReligion1}, {new QLabel(S("兵役状况")), edtMilivice1},
        {new QLabel(S("身高")), edtStature1}, {new QLabel(S("血型")), edtBloodtype1},
        {new QLabel(S("养保帐号")), edtYangBaoId1}, {new QLabel(S("医保帐号")), edtYiBaoId1},
        {new QLabel(S("毕业学校")), edtSchool1}, {new QLabel(S("获得学位")), edtDegree1},
        {new QLabel(S("所学专业")), edtMajor1}, {new QLabel(S("所在部门")), dept},
        {lblDuty1, edtDuty1}};
    at = 0;
    for (const auto &cell : others) {
        otherGrid->addWidget(cell.first, at / 3, (at % 3) * 2);
        otherGrid->addWidget(cell.second, at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    otherGrid->setRowStretch(at / 3 + 1, 1);
    PageControl1->addTab(other, S("其他项目"));
    // The memos are made without a parent; addTab below reparents them to the tab widget.
    edtBiography1 = memoBox(nullptr, "edtBiography1");
    edtSocialRelation1 = memoBox(nullptr, "edtSocialRelation1");
    edtRewards1 = memoBox(nullptr, "edtRewards1");
    edtTechtitles1 = memoBox(nullptr, "edtTechtitles1");
    edtTraining1 = memoBox(nullptr, "edtTraining1");
    PageControl1->addTab(edtBiography1, S("个人简历"));
    PageControl1->addTab(edtSocialRelation1, S("社会关系"));
    PageControl1->addTab(edtRewards1, S("奖惩记录"));
    PageControl1->addTab(edtTechtitles1, S("职称评定"));
    PageControl1->addTab(edtTraining1, S("培训记录"));

    SaveBtn1 = NamedButton(PanelEdit1, S("SaveBtn1"), S("保存"));
    CancelBtn1 = NamedButton(PanelEdit1, S("CancelBtn1"), S("取消"));
    // The buttons trigger the actions, so a click and the Save shortcut run the same handler
    // through RunUserAction.
    connect(SaveBtn1, &QPushButton::clicked, SaveAction1, &QAction::trigger);
    connect(CancelBtn1, &QPushButton::clicked, CancelAction1, &QAction::trigger);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveBtn1);
    buttons->addWidget(CancelBtn1);

    auto *layout = new QVBoxLayout(PanelEdit1);
    layout->addWidget(personal);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
}

// ---------------------------------------------------------------- captions and filling

void TEmponEditFrm::refreshCaptions()
{
    const TFieldLabels &L = FieldLabels;
    lblCode1->setText(L.Code);
    lblParty1->setText(L.Party);
    lblDuty1->setText(L.DutyName);
    m_lblCodeView->setText(L.Code);
    m_lblDutyView->setText(L.DutyName);
    m_lblPartyView->setText(L.Party);
    // These two labels may be null when the join page's labels were not found by name.
    if (m_lblJoinDateView)
        m_lblJoinDateView->setText(L.JoinDate);
    if (m_lblEmployTypeView)
        m_lblEmployTypeView->setText(L.EmployType);
    // The 18 custom labels take FieldLabels.S[0..11], then F[0..2] at 12 to 14 and D[0..2] at 15
    // to 17.
    for (int i = 0; i < 12; ++i)
        m_customLabels[i]->setText(L.S[i]);
    for (int i = 0; i < 3; ++i) {
        m_customLabels[12 + i]->setText(L.F[i]);
        m_customLabels[15 + i]->setText(L.D[i]);
    }
}

QLineEdit *TEmponEditFrm::ViewBox(const QString &field) const
{
    // Returns null for a field that has no box.
    return m_viewBoxes.value(field);
}

void TEmponEditFrm::fillView()
{
    const REmployee &e = m_current.Employee;
    QString dept = e.DutyDeptName;
    // When the department tree knows the code, the header shows the department's path; otherwise
    // it shows the stored name.
    if (TheDepartments && !e.DutyDeptId.isEmpty()) {
        const QString path = TheDepartments->PathOf(e.DutyDeptId);
        if (!path.isEmpty())
            dept = path;
    }
    // In the order of the header's cells (buildView).
    const QString texts[] = {e.Name, e.Code, dept, e.DutyName, e.Sex, e.Folk, e.Diploma, e.Native,
        dateText(e.Birthday), e.JobTitle, e.IsMry, e.Party, e.NickName, e.BirthPlace, e.Hukou,
        e.Address};
    static_assert(std::size(texts) == HeaderBoxes);
    for (int i = 0; i < HeaderBoxes; ++i)
        setViewText(m_headerBoxes[i], texts[i]);
    showPhoto();
    // The retirement frame is computed from the birthday, the sex and the stored base.
    RetirementFra1->ShowFor(e.Birthday, e.Sex, e.RetireBase);
    for (TProfileBox *box : m_boxes)
        box->ShowEmployee(m_current);
}

void TEmponEditFrm::fillOtherItemsPage()
{
    const REmployee &e = m_current.Employee;
    // In the order of the page's cells (buildBasicPage).
    const QString texts[] = {e.Tel, e.Degree, e.YangBaoId, e.YiBaoId, e.School,
        dateText(e.GraduateDate), e.Specialty, e.Religion, e.IdCode,
        e.Stature > 0 ? QString::number(e.Stature) : QString(), e.Bloodtype, e.Milivice};
    static_assert(std::size(texts) == OtherItemBoxes);
    for (int i = 0; i < OtherItemBoxes; ++i)
        setViewText(m_otherItemBoxes[i], texts[i]);
}

void TEmponEditFrm::fillMemoPage()
{
    const REmployee &e = m_current.Employee;
    const struct
    {
        const char *name;
        const QString &text;
    } memos[] = {{"Biography", e.Biography}, {"Rewards", e.Rewards}, {"Techtitles", e.Techtitles},
        {"Training", e.Training}};
    // Each memo is looked up by its object name; a memo that is not found is skipped.
    for (const auto &m : memos)
        if (auto *memo
            = pnlMemo1->findChild<QPlainTextEdit *>(S("v") + QLatin1String(m.name) + S("1")))
            memo->setPlainText(m.text);
}

void TEmponEditFrm::fillOtherPage()
{
    const REmployee &e = m_current.Employee;
    const QString texts[12]
        = {e.S1, e.S2, e.S3, e.S4, e.S5, e.S6, e.S7, e.S8, e.S9, e.S10, e.S11, e.S12};
    for (int i = 0; i < 12; ++i)
        m_viewBoxes.value(QStringLiteral("S%1").arg(i + 1))->setText(texts[i]);
    const QVariant numbers[3] = {e.F1, e.F2, e.F3};
    const QVariant dates[3] = {e.D1, e.D2, e.D3};
    for (int i = 0; i < 3; ++i) {
        m_viewBoxes.value(QStringLiteral("F%1").arg(i + 1))->setText(numberText(numbers[i]));
        m_viewBoxes.value(QStringLiteral("D%1").arg(i + 1))->setText(dateText(dates[i]));
    }
    if (auto *note = Panel4->findChild<QPlainTextEdit *>(S("vOtherNote1")))
        note->setPlainText(e.OtherNote);
}

void TEmponEditFrm::showPhoto()
{
    // The photo is scaled to fit the label. With no picture, "无照片" shows only for a stored
    // employee; a new one shows a blank.
    const QImage shown = m_current.Photo.Fitted(Image1->size());
    if (shown.isNull()) {
        Image1->setPixmap(QPixmap());
        Image1->setText(m_current.Employee.Id > 0 ? S("无照片") : QString());
        return;
    }
    Image1->setText(QString());
    Image1->setPixmap(QPixmap::fromImage(shown));
}

void TEmponEditFrm::fillEdit(const REmployee &e)
{
    edtName1->setText(e.Name);
    SetLimitedText(edtName1, e.Name);
    SetLimitedText(edtCode1, e.Code);
    showText(edtSex1, e.Sex);
    showText(edtFolk1, e.Folk);
    showText(edtDiploma1, e.Diploma);
    SetLimitedText(edtNative1, e.Native);
    edtBirthday1->SetAsDate(e.Birthday);
    RetirementFra2->ShowFor(e.Birthday, e.Sex, e.RetireBase);
    showText(edtJobTitle1, e.JobTitle);
    showText(edtIsMry1, e.IsMry);
    showText(edtParty1, e.Party);
    SetLimitedText(edtIdCode1, e.IdCode);
    SetLimitedText(edtTel1, e.Tel);
    SetLimitedText(edtNickName1, e.NickName);
    SetLimitedText(edtBirthPlace1, e.BirthPlace);
    SetLimitedText(edtHukou1, e.Hukou);
    SetLimitedText(edtAddress1, e.Address);
    edtGraduateDate1->SetAsDate(e.GraduateDate);
    showText(edtReligion1, e.Religion);
    showText(edtMilivice1, e.Milivice);
    edtStature1->setText(e.Stature > 0 ? QString::number(e.Stature) : QString());
    showText(edtBloodtype1, e.Bloodtype);
    SetLimitedText(edtYangBaoId1, e.YangBaoId);
    SetLimitedText(edtYiBaoId1, e.YiBaoId);
    SetLimitedText(edtSchool1, e.School);
    showText(edtDegree1, e.Degree);
    SetLimitedText(edtMajor1, e.Specialty);
    // An empty code clears the chooser, so no department from an earlier employee stays in it.
    if (e.DutyDeptId.isEmpty()) {
        edtDeptName1->ClearDepartment();
    } else {
        // A code the tree does not know (yet) is kept, shown as itself.
        RDepartment department;
        department.Code = e.DutyDeptId;
        department.Name = e.DutyDeptName;
        // The name falls back in order: the stored name, then the tree's name for the code, then
        // the code itself.
        if (department.Name.isEmpty() && TheDepartments)
            department.Name = TheDepartments->NameOf(e.DutyDeptId);
        if (department.Name.isEmpty())
            department.Name = e.DutyDeptId;
        edtDeptName1->SetDepartment(department);
    }
    showText(edtDuty1, e.DutyName);
    edtBiography1->setPlainText(e.Biography);
    edtSocialRelation1->setPlainText(e.SocialRelation);
    edtRewards1->setPlainText(e.Rewards);
    edtTechtitles1->setPlainText(e.Techtitles);
    edtTraining1->setPlainText(e.Training);
    // These values are the baseline: EditsPending compares entries() with m_filled. recordFromEdit
    // compares the department and post with m_filledDept and m_filledDuty.
    m_filled = entries();
    m_filledDept = e.DutyDeptId;
    m_filledDuty = e.DutyName.trimmed();
}

QVariantList TEmponEditFrm::entries() const
{
    // The list holds 14 line edits, 11 combos and 5 memos, then birthday, graduation date,
    // department code and retirement base: 34 values. Only the order has to stay the same, because
    // the list is compared only with another list made here.
    const QLineEdit *const lines[]
        = {edtName1, edtCode1, edtNative1, edtIdCode1, edtTel1, edtNickName1, edtBirthPlace1,
            edtHukou1, edtAddress1, edtStature1, edtYangBaoId1, edtYiBaoId1, edtSchool1, edtMajor1};
    const QComboBox *const combos[] = {edtSex1, edtFolk1, edtDiploma1, edtJobTitle1, edtIsMry1,
        edtParty1, edtReligion1, edtMilivice1, edtBloodtype1, edtDegree1, edtDuty1};
    const TqmMemo *const memos[]
        = {edtBiography1, edtSocialRelation1, edtRewards1, edtTechtitles1, edtTraining1};
    QVariantList list;
    for (const QLineEdit *box : lines)
        list << box->text();
    for (const QComboBox *box : combos)
        list << box->currentText();
    for (const TqmMemo *memo : memos)
        list << memo->toPlainText();
    list << edtBirthday1->AsDate() << edtGraduateDate1->AsDate() << edtDeptName1->Code()
         << RetirementFra2->Base();
    return list;
}

bool TEmponEditFrm::Editing() const
{
    return Panels->currentWidget() == PanelEdit1;
}

bool TEmponEditFrm::EditsPending() const
{
    // Entries count as pending only while the edit panel is in front.
    return Editing() && entries() != m_filled;
}

void TEmponEditFrm::bringViewToFront()
{
    Panels->setCurrentWidget(PanelView1);
    // Edit, delete and print need a stored employee; for a new one they stay disabled.
    for (QAction *a : {EditAction1, DeleteAction1, PrintAction1})
        a->setEnabled(m_current.Employee.Id > 0);
}

void TEmponEditFrm::bringEditToFront()
{
    Panels->setCurrentWidget(PanelEdit1);
    edtName1->setFocus();
}

// ---------------------------------------------------------------- showing

void TEmponEditFrm::ShowEmployee(const REmployees &employee)
{
    // other is computed before m_current is overwritten.
    const bool other = employee.Employee.Id != m_current.Employee.Id;
    m_current = employee;
    // m_current.Id is kept equal to the employee's id.
    m_current.Id = employee.Employee.Id;
    // The interview page sets this flag again when it is filled.
    m_hasApplication = false;
    TFormHelper::SetTitleAsIs(this, employee.Employee.Name);
    Panel3->ShowEmployee(m_current);
    // The loaded application is kept when the same employee is shown again and cleared when
    // another employee is shown.
    if (other)
        m_application = RZpapply();
    fillView();
    // Only the page in front is filled now; the others are filled when they come to the front.
    refreshPage(CurrentPage(), false);
    bringViewToFront();
}

void TEmponEditFrm::reshow()
{
    // The attachments are the image page's: what was added, renamed or
    // deleted there stays as it is.
    m_current.Images = Panel3->Images();
    TFormHelper::SetTitleAsIs(this, m_current.Employee.Name);
    fillView();
    refreshPage(CurrentPage(), false);
    bringViewToFront();
}

QStringList TEmponEditFrm::PageNames() const
{
    QStringList names;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        names << TreeView1->topLevelItem(i)->text(0);
    return names;
}

void TEmponEditFrm::ShowPage(const QString &node)
{
    if (QTreeWidgetItem *item = m_nodes.value(node)) {
        // setCurrentItem on the item that is already current emits no currentItemChanged, so the
        // page is shown directly instead.
        if (TreeView1->currentItem() == item)
            showPageOf(item);
        else
            TreeView1->setCurrentItem(item);
    }
}

QWidget *TEmponEditFrm::CurrentPage() const
{
    return PageArea1->currentWidget();
}

TEmpCertificate_Fra *TEmponEditFrm::EventPage(const QString &node) const
{
    // Returns null for a node that is not an event page, or whose page has not been made yet.
    return qobject_cast<TEmpCertificate_Fra *>(m_pages.value(node));
}

void TEmponEditFrm::showPageOf(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString node = item->text(0);
    QWidget *page = m_pages.value(node);
    if (!page) {
        // An event page is made on first use and kept: its edit windows,
        // with whatever they hold, live as long as the profile window.
        for (const TEventPageEntry &entry : eventPages())
            if (entry.Node == node && entry.Factory)
                page = entry.Factory(nullptr);
        // A node with neither a page nor a factory changes nothing; the page in front stays.
        if (!page)
            return;
        m_pages.insert(node, page);
        PageArea1->addWidget(page);
    }
    PageArea1->setCurrentWidget(page);
    refreshPage(page, false);
}

void TEmponEditFrm::refreshPage(QWidget *page, bool force)
{
    if (!page)
        return;
    // The basic node's page is the tab widget; what actually gets refreshed is its current tab.
    if (page == TabControl2) {
        refreshPage(TabControl2->currentWidget(), force);
        return;
    }
    if (auto *history = qobject_cast<THistoryPageBase *>(page)) {
        history->ShowEmployee(m_current);
        // Force reloads a history page even when it already shows this employee.
        if (force)
            history->Reload();
        return;
    }
    if (auto *frame = qobject_cast<TEmpCertificate_Fra *>(page)) {
        // A module frame skips ShowEmployee for the employee it already lists. Showing an empty
        // employee first closes its set, so the real employee is loaded again. For example, frame
        // on employee 12: id 0 closes the set, then 12 loads.
        if (force)
            frame->ShowEmployee(REmployees());
        frame->ShowEmployee(m_current);
        return;
    }
    // The pages of hidden tabs are filled when they are shown.
    if (page == Panel2)
        fillOtherItemsPage();
    else if (page == pnlMemo1)
        fillMemoPage();
    else if (page == Panel4)
        fillOtherPage();
    else if (page == m_pages.value(S(NodeSalary)))
        fillSalaryPage();
    else if (page == m_pages.value(S(NodeInterview)))
        fillInterviewPage();
    else if (page == m_pages.value(S(NodeJoin)))
        fillJoinPage();
    else if (page == m_pages.value(S(NodeTrial)))
        fillTrialPage();
    else if (page == m_pages.value(S(NodeDismissal)))
        fillDismissalPage();
}

void TEmponEditFrm::fillSalaryPage()
{
    const REmployee &e = m_current.Employee;
    setViewTexts(
        {{"BankId", e.BankId}, {"Gangchi", e.Gangchi}, {"GangchiBZ", numberText(e.GangchiBZ)},
            {"Jineng", e.Jineng}, {"JinengBZ", numberText(e.JinengBZ)}});
    // Editing the salary data needs a stored employee.
    Button29->setEnabled(e.Id > 0);
    updateSalaryButton();
}

void TEmponEditFrm::updateSalaryButton()
{
    // The link to salary details is enabled only when a salary module is installed and an employee
    // is stored; the tooltip says which of the two cases holds.
    const bool installed = HasSalaryOpener();
    Button2->setEnabled(installed && m_current.Employee.Id > 0);
    Button2->setToolTip(
        installed ? S("工资记录明细表") : S("工资模块尚未安装, 无法查看工资记录明细表."));
}

bool TEmponEditFrm::showEmptyFace(const char *node, bool empty)
{
    // Callers pass only the four nodes that were built with an empty face.
    const TSideFace &face = m_faces[S(node)];
    if (!empty) {
        face.stack->setCurrentIndex(1);
        return false;
    }
    // %1 becomes the employee's name, and trimmed drops the tabs at the end of the format, as in
    // "没有 %1 的相关面试信息.\t\t".
    face.text->setText(face.format.arg(m_current.Employee.Name).trimmed());
    // The create button needs a stored employee.
    face.create->setEnabled(m_current.Employee.Id > 0);
    face.stack->setCurrentIndex(0);
    return true;
}

void TEmponEditFrm::setViewTexts(std::initializer_list<std::pair<const char *, QString>> texts)
{
    // Each field given here must have a box in m_viewBoxes.
    for (const auto &[field, text] : texts)
        setViewText(m_viewBoxes.value(QLatin1String(field)), text);
}

void TEmponEditFrm::fillInterviewPage()
{
    const REmployee &e = m_current.Employee;
    // The application is read again each time the page is filled; the edit and delete commands use
    // m_application and this flag.
    m_hasApplication = e.Id > 0 && TZpapplySet::LoadApplication(e.Id, m_application);
    if (showEmptyFace(NodeInterview, !m_hasApplication))
        return;
    const RZpapply &a = m_application;
    setViewTexts({{"JobName", a.JobName}, {"Faceday", dateText(a.Faceday)}, {"Faceman", a.Faceman},
        {"FaceContent", a.FaceContent}, {"FaceResult", a.FaceResult}, {"Checkman", a.Checkman},
        {"Checkday", dateText(a.Checkday)}, {"CheckWords", a.CheckWords}});
}

void TEmponEditFrm::fillJoinPage()
{
    const REmployee &e = m_current.Employee;
    // The joining page counts as empty when there is no joining date.
    if (showEmptyFace(NodeJoin, e.JoinDate.isNull()))
        return;
    QString deptName = e.JoinDeptName;
    // When the stored name is empty, the name comes from the department tree.
    if (deptName.isEmpty() && TheDepartments)
        deptName = TheDepartments->NameOf(e.JoinDeptId);
    setViewTexts({{"JoinDate", dateText(e.JoinDate)}, {"EmployType", e.EmployType},
        {"ComeFrom", e.ComeFrom}, {"JoinDeptName", deptName}, {"JoinDuty", e.JoinDuty}});
    pnlJoinView1->findChild<QPlainTextEdit *>(S("vJoinmarks1"))->setPlainText(e.Joinmarks);
}

void TEmponEditFrm::fillTrialPage()
{
    const REmpTrial &t = m_current.Trial;
    // A TryId of 0 or less means no probation record.
    if (showEmptyFace(NodeTrial, t.TryId <= 0))
        return;
    setViewTexts({{"TryJob", t.TryJob}, {"TryWage", numberText(t.TryWage)},
        {"TryDate1", dateText(t.TryDate1)}, {"TryDate2", dateText(t.TryDate2)},
        {"TryPlan", t.TryPlan}, {"TestDate", dateText(t.TestDate)}, {"Testman", t.Testman},
        {"TryResult", t.TryResult}});
}

void TEmponEditFrm::fillDismissalPage()
{
    const REmpback &b = m_current.Back;
    // A Back.Id of 0 or less means no dismissal record.
    if (showEmptyFace(NodeDismissal, b.Id <= 0))
        return;
    setViewTexts({{"Disdate", dateText(b.Disdate)}, {"Distype", b.Distype}, {"Disman", b.Disman}});
    PanelOffView1->findChild<QPlainTextEdit *>(S("vDismarks1"))->setPlainText(b.Dismarks);
}

// ---------------------------------------------------------------- actions

TEmponEditFrm::TLeave TEmponEditFrm::leaveEdits()
{
    // With the view in front there are no edits to leave.
    if (!Editing())
        return TLeave::Go;
    if (EditsPending()) {
        const MessageButton answer = prompter().message(MessageKind::Confirmation,
            messageCaption(MessageKind::Confirmation),
            S("\r职员%1信息已修改, 是否保存?\t\t").arg(edtName1->text().trimmed()),
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Yes);
        // A dialog closed without a button (None) counts as cancel and keeps the edit panel open.
        if (answer == MessageButton::Cancel || answer == MessageButton::None)
            return TLeave::Stay;
        // When the save fails, the user stays on the edit panel with the entries as typed.
        if (answer == MessageButton::Yes)
            return SaveAction1Execute() ? TLeave::Go : TLeave::Stay;
    }
    // Dropped: the view shows the stored employee again.
    if (m_current.Employee.Id > 0) {
        TFormHelper::SetTitleAsIs(this, m_current.Employee.Name);
        // The edit is filled again from the stored employee, so the next edit starts without the
        // dropped entries. A new employee has nothing stored to fill it from.
        fillEdit(m_current.Employee);
    }
    bringViewToFront();
    return TLeave::Go;
}

void TEmponEditFrm::StartNew()
{
    NewAction1Execute();
}

void TEmponEditFrm::NewAction1Execute()
{
    // The right is checked before the question about unsaved edits, so a refusal leaves those
    // edits untouched.
    TheOperator->CheckRight(ModifyRight);
    if (leaveEdits() == TLeave::Stay)
        return;
    // The new employee starts from nothing: nothing of the one shown before
    // (joining data, accounts, post) may pass to them.
    m_current.Employee = REmployee();
    m_current.Back = REmpback();
    m_current.Trial = REmpTrial();
    m_current.Images.clear();
    m_current.Photo = TPicture();
    m_current.Id = 0;
    // The image page is told about the emptied employee, so no attachments of the previous one
    // remain on it.
    Panel3->ShowEmployee(m_current);
    fillView();
    // Filling with an empty record also resets the baseline; EditsPending stays false until
    // something is typed.
    fillEdit(REmployee());
    TFormHelper::SetTitleAsIs(this, S("新职员"));
    bringEditToFront();
}

void TEmponEditFrm::EditAction1Execute()
{
    // While editing, the command is ignored, so the typed entries are not overwritten.
    if (m_current.Employee.Id <= 0 || Editing())
        return;
    TheOperator->CheckRight(ModifyRight);
    // What another window stored since this one was shown (a post move, a
    // joining edit) is what the edit starts from.
    REmployees fresh;
    // If the employee is no longer found, the edit starts from what the window shows.
    if (FindEmployee(m_current.Employee.Id, 0, fresh))
        ShowEmployee(fresh);
    fillEdit(m_current.Employee);
    bringEditToFront();
}

void TEmponEditFrm::DeleteAction1Execute()
{
    // The employee is copied because ShowEmployee below replaces m_current.
    const REmployee employee = m_current.Employee;
    if (employee.Id <= 0)
        return;
    const MessageButton answer
        = prompter().message(MessageKind::Warning, messageCaption(MessageKind::Warning),
            S("\r\n您确定要删除%1的所有信息吗?\t").arg(employee.Name),
            MessageButton::Ok | MessageButton::Cancel, MessageButton::Cancel);
    if (answer != MessageButton::Ok)
        return;
    // A delete hook from the opener takes precedence; without one, TEmployeeSet deletes the
    // employee with its dependent data.
    const bool deleted = Hooks.OnDeleteEmployee ? Hooks.OnDeleteEmployee(employee)
                                                : TEmployeeSet::DeleteEmployeeCascade(employee);
    if (!deleted)
        return;
    // Clearing the edit also resets its baseline, so closing the window asks no question about the
    // deleted employee.
    fillEdit(REmployee());
    REmployees next;
    const bool hasNext = Hooks.OnReadNext ? Hooks.OnReadNext(employee.Id, next)
                                          : FindEmployee(employee.Id, 1, next);
    // The next employee is shown if there is one with another id; failing that, the prior one;
    // with neither, the window closes.
    if (hasNext && next.Employee.Id > 0 && next.Employee.Id != employee.Id) {
        ShowEmployee(next);
        return;
    }
    REmployees prior;
    const bool hasPrior = Hooks.OnReadPrior ? Hooks.OnReadPrior(employee.Id, prior)
                                            : FindEmployee(employee.Id, -1, prior);
    if (hasPrior && prior.Employee.Id > 0 && prior.Employee.Id != employee.Id) {
        ShowEmployee(prior);
        return;
    }
    // m_closing lets closeEvent skip the question about unsaved edits.
    m_closing = true;
    close();
}

bool TEmponEditFrm::moveTo(int direction)
{
    if (leaveEdits() == TLeave::Stay)
        return false;
    const int id = m_current.Employee.Id;
    REmployees found;
    bool ok = false;
    // A negative direction reads the prior employee, any other the next one, through the opener's
    // hook when it has one.
    if (direction < 0)
        ok = Hooks.OnReadPrior ? Hooks.OnReadPrior(id, found) : FindEmployee(id, -1, found);
    else
        ok = Hooks.OnReadNext ? Hooks.OnReadNext(id, found) : FindEmployee(id, 1, found);
    // When there is no employee in that direction, the window stays on the current one.
    if (!ok)
        return false;
    ShowEmployee(found);
    return true;
}

void TEmponEditFrm::PrevAction1Execute()
{
    moveTo(-1);
}

void TEmponEditFrm::NextAction1Execute()
{
    moveTo(1);
}

void TEmponEditFrm::RefreshAction1Execute()
{
    if (leaveEdits() == TLeave::Stay)
        return;
    // A new, never-saved employee has nothing to read again.
    if (m_current.Employee.Id <= 0)
        return;
    REmployees found;
    if (!FindEmployee(m_current.Employee.Id, 0, found))
        return;
    ShowEmployee(found);
    // Every page reads again, not only the one in front.
    for (QWidget *page : m_pages)
        if (page != CurrentPage() && page != TabControl2)
            refreshPage(page, true);
    for (int i = 0; i < TabControl2->count(); ++i)
        refreshPage(TabControl2->widget(i), true);
    refreshPage(CurrentPage(), true);
}

void TEmponEditFrm::PrintAction1Execute()
{
    const int id = m_current.Employee.Id;
    if (id <= 0)
        return;
    // Every data set for the report is read for this one employee id.
    TEmployeeWhere where;
    where.EmpIdFld->SetValue(id);
    TEmployeeSet employees;
    BuildEmployeeQuery(employees, where);
    TPhotoSet photo;
    photo.Load(id);
    TEmpimgSet images;
    images.Load(id);
    TCertificateWhere certificateWhere;
    certificateWhere.EmpIdFld->SetValue(id);
    TCertificateSet certificates;
    certificates.Load(certificateWhere);
    const TDBParameters byEmp{MakeParameter(S("EmpId"), id)};
    TDataSet trainings;
    TheDatabase->Fill(trainings, S("select * from trains where TrnEmpid=:EmpId"), byEmp);
    TDataSet rewards;
    TheDatabase->Fill(rewards, S("select * from rewards where EmpId=:EmpId"), byEmp);
    TDataSet tests;
    TheDatabase->Fill(tests, S("select * from tests where EmpId=:EmpId"), byEmp);
    // The data sets are passed in this order: employee, photo, images, certificates, trainings,
    // rewards, tests.
    PrintReports({employees.Query(), photo.Query(), images.Query(), certificates.Query(),
                     &trainings, &rewards, &tests},
        14);
}

void TEmponEditFrm::OptionAction1Execute()
{
    // Only the pick items and labels pages of the options are offered here.
    EditOptions(OptionPages::PickItems | OptionPages::Labels);
}

void TEmponEditFrm::ExitAction1Execute()
{
    close();
}

REmployee TEmponEditFrm::recordFromEdit() const
{
    // The edit starts from the record it was filled from (empty for a new
    // employee), so what the panel does not show is kept.
    REmployee e = m_current.Employee;
    e.Name = edtName1->text().trimmed();
    e.NickName = edtNickName1->text().trimmed();
    e.Sex = edtSex1->currentText().trimmed();
    e.Folk = edtFolk1->currentText().trimmed();
    e.BirthPlace = edtBirthPlace1->text().trimmed();
    e.Birthday = edtBirthday1->AsDate();
    e.RetireBase = RetirementFra2->Base();
    e.Native = edtNative1->text().trimmed();
    e.Hukou = edtHukou1->text().trimmed();
    e.Address = edtAddress1->text().trimmed();
    e.IsMry = edtIsMry1->currentText().trimmed();
    e.Milivice = edtMilivice1->currentText().trimmed();
    e.IdCode = edtIdCode1->text().trimmed();
    // An empty height is stored as 0; fillEdit shows 0 as empty again.
    e.Stature = edtStature1->text().trimmed().isEmpty() ? 0 : edtStature1->AsInteger();
    e.Bloodtype = edtBloodtype1->currentText().trimmed();
    e.Religion = edtReligion1->currentText().trimmed();
    e.Diploma = edtDiploma1->currentText().trimmed();
    e.Party = edtParty1->currentText().trimmed();
    e.JobTitle = edtJobTitle1->currentText().trimmed();
    e.GraduateDate = edtGraduateDate1->AsDate();
    e.School = edtSchool1->text().trimmed();
    e.Specialty = edtMajor1->text().trimmed();
    e.Degree = edtDegree1->currentText().trimmed();
    e.Tel = edtTel1->text().trimmed();
    e.Biography = edtBiography1->toPlainText();
    e.SocialRelation = edtSocialRelation1->toPlainText();
    e.Rewards = edtRewards1->toPlainText();
    e.Techtitles = edtTechtitles1->toPlainText();
    e.Training = edtTraining1->toPlainText();
    e.Code = edtCode1->text().trimmed();
    e.YiBaoId = edtYiBaoId1->text().trimmed();
    e.YangBaoId = edtYangBaoId1->text().trimmed();
    e.DutyDeptId = edtDeptName1->Code();
    // The department name is stored only when a department is chosen.
    e.DutyDeptName = edtDeptName1->HasDepartment() ? edtDeptName1->Department().Name : QString();
    e.DutyName = edtDuty1->currentText().trimmed();
    // The post is written only when the department code or the post differs from what the panel
    // was filled with. For example, filled D01 and 经理, saved with D02: WritePost is true.
    e.WritePost = e.DutyDeptId != m_filledDept || e.DutyName != m_filledDuty;
    // Only a new employee with no joining department or post takes them from the panel.
    if (e.Id <= 0 && e.JoinDeptId.isEmpty() && e.JoinDuty.isEmpty()) {
        // A new employee joins where the panel puts them, so they are in a
        // department (and seen by whoever may see it) at once.
        e.JoinDeptId = e.DutyDeptId;
        e.JoinDuty = e.DutyName;
    }
    return e;
}

bool TEmponEditFrm::validate(REmployee &e)
{
    auto refuse = [](const QString &text, QWidget *box) {
        ShowInfo(S("\r") + text + S("\t"));
        box->setFocus();
        return false;
    };
    // The checks stop at the first failure: name, then code, then department. The department
    // chooser is on the first tab, which is brought to the front before the focus goes to Button1.
    if (e.Name.isEmpty())
        return refuse(S("对不起,姓名必须填写."), edtName1);
    if (e.Code.isEmpty())
        return refuse(S("对不起, %1必须填写.").arg(FieldLabels.Code), edtCode1);
    if (e.DutyDeptId.isEmpty()) {
        PageControl1->setCurrentIndex(0);
        return refuse(S("对不起, 所在部门必须填写."), Button1);
    }
    // The identity check runs first because it stores the normalized number in e, and the
    // duplicate search then compares that normalized number.
    return checkIdentity(e) && checkDuplicates(e);
}

bool TEmponEditFrm::checkIdentity(REmployee &e)
{
    const TIdentityNumber id = CheckIdentityNumber(e.IdCode);
    auto askGoOn = [this](const QString &text, QWidget *box) {
        const bool goOn = AskYesNo(S("\r") + text + S("\r\n\r\n是否仍然保存?\t"));
        if (!goOn)
            box->setFocus();
        return goOn;
    };
    // An empty identity number passes without any question.
    if (id.Status == TIdentityNumber::State::Empty)
        return true;
    // An invalid number only warns; the user may still save it as typed.
    if (!id.IsValid())
        return askGoOn(id.Problem(), edtIdCode1);
    e.IdCode = id.Normalized;
    QStringList mismatches;
    // Only a given birthday or sex is compared with what the number implies. A birthday that
    // differs from the number's date adds 出生日期 with the number's date to the message.
    if (!e.Birthday.isNull() && e.Birthday.toDateTime().date() != id.Birthday)
        mismatches << S("出生日期(%1)").arg(id.Birthday.toString(QmText::DateFormat));
    if (!e.Sex.isEmpty() && e.Sex != id.Sex)
        mismatches << S("性别(%1)").arg(id.Sex);
    if (mismatches.isEmpty())
        return true;
    return askGoOn(S("填写的内容与身份证号不符, 按身份证号应为: %1.").arg(mismatches.join(S(", "))),
        edtIdCode1);
}

bool TEmponEditFrm::checkDuplicates(const REmployee &e)
{
    const struct
    {
        const char *column;
        QString caption;
        QString value;
        QWidget *box;
    } checks[] = {{"e.IdCode", FieldLabels.IdCode, e.IdCode, edtIdCode1},
        {"j.Code", FieldLabels.Code, e.Code, edtCode1}};
    for (const auto &c : checks) {
        const TDuplicate d = findDuplicate(QLatin1String(c.column), c.value, e.Id);
        if (!d.found)
            continue;
        // The other employee is named only when the operator may see them.
        const QString who = d.name.isEmpty() ? S("另一位职员") : S("职员 %1 ").arg(d.name);
        // Each duplicate is asked about on its own; a No on the first one stops before the second
        // is checked.
        if (!AskYesNo(
                S("\r%1%2已经是%3, 是否仍然保存?\t").arg(who, S("的") + c.caption, c.value))) {
            c.box->setFocus();
            return false;
        }
    }
    return true;
}

void TEmponEditFrm::identityEntered()
{
    const TIdentityNumber id = CheckIdentityNumber(edtIdCode1->text());
    // An empty or invalid number fills nothing.
    if (!id.IsValid())
        return;
    // Only what is still empty is taken from the number; a mismatch with
    // what was typed is pointed out when saving.
    if (!edtBirthday1->Checked())
        edtBirthday1->SetAsDate(QDateTime(id.Birthday, QTime(0, 0)));
    if (edtSex1->currentText().trimmed().isEmpty())
        showText(edtSex1, id.Sex);
}

bool TEmponEditFrm::SaveAction1Execute()
{
    TheOperator->CheckRight(ModifyRight);
    REmployee employee = recordFromEdit();
    // validate may change the record (the normalized identity number), and it is the changed
    // record that is saved.
    if (!validate(employee))
        return false;
    // The save tells the user itself what went wrong; one failure, one
    // message.
    const bool saved = Hooks.OnSaveEmployee ? Hooks.OnSaveEmployee(employee)
                                            : TEmployeeSet::SaveInTransaction(employee);
    if (!saved) {
        edtName1->setFocus();
        return false;
    }
    // From here on the window holds the stored employee: another 保存
    // updates them, whether or not the reload below finds them.
    m_current.Employee = employee;
    m_current.Id = employee.Id;
    REmployees fresh;
    if (FindEmployee(employee.Id, 0, fresh)) {
        // The images and the photo are taken from the window rather than from the reload.
        fresh.Images = Panel3->Images();
        fresh.Photo = m_current.Photo;
        ShowEmployee(fresh);
    } else {
        reshow();
    }
    // The edit is filled from the stored employee, which resets the baseline; ShowEmployee has
    // already brought the view to the front.
    fillEdit(m_current.Employee);
    return true;
}

void TEmponEditFrm::CancelAction1Execute()
{
    // For a stored employee, the typed entries are dropped and the view shows the stored data
    // again.
    if (m_current.Employee.Id > 0) {
        TFormHelper::SetTitleAsIs(this, m_current.Employee.Name);
        fillEdit(m_current.Employee);
        bringViewToFront();
        return;
    }
    // A new employee never saved: dropping them closes the window.
    fillEdit(REmployee());
    m_closing = true;
    close();
}

void TEmponEditFrm::PhotoAction1Execute()
{
    const int id = m_current.Employee.Id;
    if (id <= 0)
        return;
    TheOperator->CheckRight(ModifyRight);
    TImageDlgFrm dialog(this);
    dialog.ShowPicture(m_current.Photo);
    // The callback returns Accepted only when the photo was stored; after a failed store it shows
    // an error and returns 0.
    dialog.OnSave = [id](const TPicture &picture, const QString &) {
        if (!TEmployeeSet::SavePhoto(id, picture)) {
            prompter().message(MessageKind::Error, messageCaption(MessageKind::Error),
                S("\r\n没有成功保存图片信息.\t"), MessageButton::Ok, MessageButton::Ok);
            return 0;
        }
        return int(QDialog::Accepted);
    };
    // The window's photo changes only when the dialog ends accepted.
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    m_current.Photo = dialog.Picture();
    showPhoto();
}

// ---------------------------------------------------------------- page commands

void TEmponEditFrm::SalaryDetailsClick()
{
    if (m_current.Employee.Id <= 0)
        return;
    // The salary window checks its right (51) itself.
    if (!OpenSalaryOf(this, m_current.Employee))
        ShowInfo(S("工资模块尚未安装, 无法查看工资记录明细表."));
}

void TEmponEditFrm::SalaryEditClick()
{
    if (m_current.Employee.Id <= 0)
        return;
    TheOperator->CheckRight(ModifyRight);
    REmployee record = m_current.Employee;
    // The opener's hook is used when set; otherwise TEmployeeSet stores the salary fields.
    TEmployeeSave save = Hooks.OnSaveSalary
        ? TEmployeeSave([hook = Hooks.OnSaveSalary](REmployee &e) { return hook(e); })
        : TEmployeeSave([](REmployee &e) { return TEmployeeSet::SaveSalaryInfo(e); });
    if (!EditSalaryInfo(record, save, this))
        return;
    // Only the salary fields are copied back; the rest of m_current keeps what the window shows.
    REmployee &e = m_current.Employee;
    e.BankId = record.BankId;
    e.Gangchi = record.Gangchi;
    e.GangchiBZ = record.GangchiBZ;
    e.Jineng = record.Jineng;
    e.JinengBZ = record.JinengBZ;
    reshow();
}

void TEmponEditFrm::OtherEditClick()
{
    if (m_current.Employee.Id <= 0)
        return;
    TheOperator->CheckRight(ModifyRight);
    REmployee record = m_current.Employee;
    TEmployeeSave save = Hooks.OnSaveOther
        ? TEmployeeSave([hook = Hooks.OnSaveOther](REmployee &e) { return hook(e); })
        : TEmployeeSave([](REmployee &e) { return TEmployeeSet::SaveOtherFields(e); });
    if (!EditOtherFields(record, save, this))
        return;
    // Only the custom fields and the note are copied back; the rest of m_current keeps what the
    // window shows.
    REmployee &e = m_current.Employee;
    e.S1 = record.S1;
    e.S2 = record.S2;
    e.S3 = record.S3;
    e.S4 = record.S4;
    e.S5 = record.S5;
    e.S6 = record.S6;
    e.S7 = record.S7;
    e.S8 = record.S8;
    e.S9 = record.S9;
    e.S10 = record.S10;
    e.S11 = record.S11;
    e.S12 = record.S12;
    e.F1 = record.F1;
    e.F2 = record.F2;
    e.F3 = record.F3;
    e.D1 = record.D1;
    e.D2 = record.D2;
    e.D3 = record.D3;
    e.OtherNote = record.OtherNote;
    reshow();
}

void TEmponEditFrm::JoinEditClick()
{
    if (m_current.Employee.Id <= 0)
        return;
    TheOperator->CheckRight(ModifyRight);
    // The dialog starts from the joining data held in the employee record.
    REmpjoin join = JoinRecordOf(m_current.Employee);
    TJoinSave save = Hooks.OnSaveJoinFull
        ? TJoinSave([hook = Hooks.OnSaveJoinFull](REmpjoin &j) { return hook(j); })
        : TJoinSave([](REmpjoin &j) { return TEmployeeSet::SaveJoinFull(j); });
    if (!EditJoining(join, save, this))
        return;
    REmployee &e = m_current.Employee;
    e.Code = join.Code;
    e.JoinDate = join.JoinDate;
    e.EmployType = join.EmployType;
    e.ComeFrom = join.ComeFrom;
    e.JoinDeptId = join.JoinDeptId;
    e.JoinDeptName = join.JoinDeptName;
    e.JoinDuty = join.JoinDuty;
    e.Joinmarks = join.Joinmarks;
    e.Jointype = join.Jointype;
    // When the dialog changed the duty department, its name is looked up in the tree again.
    // Without a tree the name stays empty.
    if (e.DutyDeptId != join.DutyDeptId) {
        e.DutyDeptId = join.DutyDeptId;
        e.DutyDeptName.clear();
        if (TheDepartments)
            e.DutyDeptName = TheDepartments->NameOf(e.DutyDeptId);
    }
    e.DutyName = join.DutyName;
    reshow();
}

TApplyEditFrm *TEmponEditFrm::interviewEditor()
{
    // Right 37 is checked before the editor is made, for both new and edited applications.
    TheOperator->CheckRight(37);
    auto *editor = new TApplyEditFrm(this);
    TRecordHooks<RZpapply> hooks;
    hooks.OnPost = [this](RZpapply &application) {
        if (!TZpapplySet::StoreApplication(application))
            return false;
        // The interview page is refreshed only when the stored application belongs to the employee
        // shown.
        if (application.EmpId == m_current.Employee.Id)
            fillInterviewPage();
        return true;
    };
    editor->SetHooks(hooks, this);
    editor->ViewVisible = false;
    return editor;
}

bool TEmponEditFrm::confirmed(const QString &question)
{
    // Cancel is the default, so pressing Enter does not confirm the deletion.
    return prompter().message(MessageKind::Warning, messageCaption(MessageKind::Warning), question,
               MessageButton::Ok | MessageButton::Cancel, MessageButton::Cancel)
        == MessageButton::Ok;
}

void TEmponEditFrm::InterviewNewClick()
{
    if (m_current.Employee.Id <= 0)
        return;
    TApplyEditFrm *editor = interviewEditor();
    // The editor starts a new application for the employee shown; it is a separate window, and its
    // store goes through the hook set in interviewEditor.
    editor->NewFor(m_current.Employee);
    editor->show();
}

void TEmponEditFrm::InterviewEditClick()
{
    // Editing needs the application loaded the last time the interview page was filled.
    if (!m_hasApplication)
        return;
    TApplyEditFrm *editor = interviewEditor();
    editor->ShowEdit(m_application);
    editor->show();
}

void TEmponEditFrm::InterviewDeleteClick()
{
    if (!m_hasApplication)
        return;
    TheOperator->CheckRight(38);
    if (!confirmed(S("\r\n您确定要删除面试信息吗?\t")))
        return;
    // The result is not checked. reshow refills the page in front, which reads the application
    // again, so the page shows what is stored afterwards.
    TZpapplySet::DeleteApplication(m_application);
    reshow();
}

TProbationSave TEmponEditFrm::probationSave() const
{
    // The opener's hook is used when set; otherwise TTrialSet stores the probation record.
    if (Hooks.OnSaveProbation)
        return [hook = Hooks.OnSaveProbation](REmpTrial &t) {
            return hook(t);
        };
    return [](REmpTrial &t) {
        return TTrialSet::SaveProbation(t);
    };
}

void TEmponEditFrm::probationStored(const REmpTrial &stored)
{
    m_current.Trial = stored;
    // TryId is what the trial page and its buttons test; it takes the employee id, which is above
    // 0 for a stored employee.
    m_current.Trial.TryId = stored.EmpId;
    reshow();
}

void TEmponEditFrm::TrialNewClick()
{
    if (m_current.Employee.Id <= 0)
        return;
    TheOperator->CheckRight(50);
    REmpTrial stored;
    // The window's probation record changes only when the dialog stored one.
    if (EditNewProbation(m_current.Employee, probationSave(), this, &stored))
        probationStored(stored);
}

void TEmponEditFrm::TrialEditClick()
{
    if (m_current.Trial.TryId <= 0)
        return;
    TheOperator->CheckRight(50);
    REmpTrial stored;
    if (EditProbation(m_current.Trial, probationSave(), this, &stored))
        probationStored(stored);
}

void TEmponEditFrm::TrialDeleteClick()
{
    if (m_current.Trial.TryId <= 0)
        return;
    TheOperator->CheckRight(49);
    if (!confirmed(S("\r\n确定要删除试用信息吗?\t")))
        return;
    const bool deleted = Hooks.OnDeleteProbation ? Hooks.OnDeleteProbation(m_current.Trial)
                                                 : TTrialSet::DeleteProbation(m_current.Trial);
    if (!deleted)
        return;
    // A TryId of 0 makes the trial page show its empty face.
    m_current.Trial.TryId = 0;
    reshow();
}

TDismissalSave TEmponEditFrm::dismissalSave() const
{
    // The opener's hook is used when set; otherwise TEmpjoutSet stores the dismissal.
    if (Hooks.OnSaveDismissal)
        return [hook = Hooks.OnSaveDismissal](REmpjout &d) {
            return hook(d);
        };
    return [](REmpjout &d) {
        return TEmpjoutSet::SaveDismissal(d);
    };
}

void TEmponEditFrm::DismissalNewClick()
{
    if (m_current.Employee.Id <= 0)
        return;
    TheOperator->CheckRight(22);
    REmpjout stored;
    if (!EditNewDismissal(m_current.Employee, dismissalSave(), this, &stored))
        return;
    // Only the REmpjout part of Back is replaced; the rest of Back stays as it was.
    static_cast<REmpjout &>(m_current.Back) = stored;
    // The employee's JoutId follows the stored dismissal.
    m_current.Employee.JoutId = stored.Id;
    reshow();
}

void TEmponEditFrm::DismissalEditClick()
{
    if (m_current.Back.Id <= 0)
        return;
    TheOperator->CheckRight(22);
    REmpjout stored;
    if (!EditDismissal(m_current.Back, dismissalSave(), this, &stored))
        return;
    static_cast<REmpjout &>(m_current.Back) = stored;
    reshow();
}

void TEmponEditFrm::DismissalDeleteClick()
{
    if (m_current.Back.Id <= 0)
        return;
    TheOperator->CheckRight(23);
    if (!confirmed(S("\r\n您确定要撤消离职记录吗?\t")))
        return;
    const bool deleted = Hooks.OnDeleteDismissal ? Hooks.OnDeleteDismissal(m_current.Back)
                                                 : TEmpjoutSet::DeleteDismissal(m_current.Back);
    if (!deleted)
        return;
    // Back is emptied; only the employee id is kept in it.
    m_current.Back = REmpback();
    m_current.Back.EmpId = m_current.Employee.Id;
    m_current.Employee.JoutId = 0;
    reshow();
}

// ---------------------------------------------------------------- events

void TEmponEditFrm::closeEvent(QCloseEvent *event)
{
    // When a path has already decided to close (m_closing), no question is asked; otherwise
    // pending edits can keep the window open.
    if (!m_closing && leaveEdits() == TLeave::Stay) {
        event->ignore();
        return;
    }
    // m_closing is reset, so the next close asks again.
    m_closing = false;
    TaFrm::closeEvent(event);
}

void TEmponEditFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken over only while the edit panel is in front; otherwise the base class handles
    // it.
    if (event->key() == Qt::Key_Escape && Editing()) {
        event->accept();
        RunUserAction([this] {
            // With nothing changed, Escape cancels, which for a new employee closes the window.
            if (!EditsPending()) {
                CancelAction1Execute();
                return;
            }
            if (m_current.Employee.Id <= 0) {
                // A new employee: the close question decides.
                close();
                return;
            }
            // For a stored employee with changes, leaveEdits asks whether to save, drop or stay.
            leaveEdits();
        });
        return;
    }
    TaFrm::keyPressEvent(event);
}

bool TEmponEditFrm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Panel1 || watched == Image1) && event->type() == QEvent::MouseButtonRelease) {
        RunUserAction([this] { PhotoAction1Execute(); });
        // The click is consumed so it goes no further once the photo dialog has run.
        return true;
    }
    return TaFrm::eventFilter(watched, event);
}
