/*
 * Defines the main window's actions, menus and toolbar, plus the hooks that start outside programs
 * and open links. MainActionTable lists each action once. createActions makes a QAction per row,
 * stores it in its member, and routes every trigger through runAction, which looks up that
 * action's handler and right. createMenus and createToolBar then place the same QAction objects in
 * several menus, so an action's enabled state and caption match everywhere. The starter and opener
 * hooks can be swapped; QProcess and QDesktopServices are used when none is set.
 */
#include "MainActions.h"

#include "Operator.h"
#include "Pub.h"
#include "main1.h"
#include "qmCtrls.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrlQuery>

using T = Tmain1Frm;

const std::vector<TMainActionSpec> &MainActionTable()
{
    using R = TRowRule;
    // Built once and returned by reference; createActions keeps pointers to its rows in m_specs,
    // so the table must stay in place while the window lives. A Right of -1 means runAction checks
    // no right. CloseAction1 shares ExitAction1Execute with ExitAction1.
    static const std::vector<TMainActionSpec> table{
        // The list and its employee.
        {&T::NewAction1, "NewAction1", "新建", -1, R::Always, &T::NewAction1Execute, nullptr},
        {&T::OpenAction1, "OpenAction1", "打开", -1, R::RowCurrent, &T::OpenAction1Execute,
            nullptr},
        {&T::DeleteAction1, "DeleteAction1", "删除", -1, R::RowCurrent, &T::DeleteAction1Execute,
            nullptr},
        {&T::LoadAction1, "LoadAction1", "从Excel导入...", 9, R::Always, &T::LoadAction1Execute,
            nullptr},
        {&T::PrintAction1, "PrintAction1", "打印", -1, R::Always, &T::PrintAction1Execute, nullptr},
        {&T::RefreshAction1, "RefreshAction1", "刷新", -1, R::Always, &T::RefreshAction1Execute,
            nullptr},
        {&T::ExitAction1, "ExitAction1", " 退出 ", -1, R::Always, &T::ExitAction1Execute, nullptr},
        {&T::JoutAction1, "JoutAction1", "离职", -1, R::RowNotDismissed, &T::JoutAction1Execute,
            nullptr},
        {&T::PostmoveAction1, "PostmoveAction1", "调职", -1, R::RowCurrent,
            &T::PostmoveAction1Execute, nullptr},
        {&T::VocationAction1, "VocationAction1", "休假", -1, R::RowCurrent,
            &T::VocationAction1Execute, nullptr},
        {&T::RewardAction1, "RewardAction1", "奖惩", -1, R::RowCurrent, &T::RewardAction1Execute,
            nullptr},
        {&T::TestAction1, "TestAction1", "考核", -1, R::RowCurrent, &T::TestAction1Execute,
            nullptr},
        {&T::TrainAction1, "TrainAction1", "培训", -1, R::RowCurrent, &T::TrainAction1Execute,
            nullptr},
        {&T::CountAction1, "CountAction1", "统计", -1, R::Always, &T::CountAction1Execute, nullptr},
        {&T::OrgChartAction1, "OrgChartAction1", "组织结构图", -1, R::Always,
            &T::OrgChartAction1Execute, nullptr},
        {&T::OptionAction1, "OptionAction1", "选项", -1, R::Always, &T::OptionAction1Execute,
            nullptr},
        {&T::SortAction1, "SortAction1", "排序", -1, R::Always, &T::SortAction1Execute, nullptr},
        // 文件
        {&T::CompanyInfoAction1, "CompanyInfoAction1", "公司信息", -1, R::Always,
            &T::CompanyInfoAction1Execute, nullptr},
        {&T::OperatorsAction1, "OperatorsAction1", "操作员及权限", -1, R::Always,
            &T::OperatorsAction1Execute, nullptr},
        {&T::DeptAction1, "DeptAction1", "部门设置", -1, R::Always, &T::DeptAction1Execute,
            nullptr},
        {&T::OptionEditAction1, "OptionEditAction1", "选项设置", -1, R::Always,
            &T::OptionEditAction1Execute, nullptr},
        {&T::ClearDataAction1, "ClearDataAction1", "初始化数据", -1, R::Always,
            &T::ClearDataAction1Execute, nullptr},
        {&T::BackupAction1, "BackupAction1", "备份与恢复", -1, R::Always, &T::BackupAction1Execute,
            nullptr},
        {&T::UpgradeAction1, "UpgradeAction1", "数据升级...", -1, R::Always,
            &T::UpgradeAction1Execute, nullptr},
        {&T::PasswordAction1, "PasswordAction1", "更改密码", -1, R::Always,
            &T::PasswordAction1Execute, nullptr},
        {&T::ReloginAction1, "ReloginAction1", "重新登陆", -1, R::Always, &T::ReloginAction1Execute,
            nullptr},
        {&T::CloseAction1, "CloseAction1", "退出系统", -1, R::Always, &T::ExitAction1Execute,
            nullptr},
        // 视图
        {&T::ToolBarAction1, "ToolBarAction1", "工具栏", -1, R::Always, &T::ToolBarAction1Execute,
            nullptr},
        {&T::SearchBarAction1, "SearchBarAction1", "查找栏", -1, R::Always,
            &T::SearchBarAction1Execute, nullptr},
        // 查询
        {&T::PostmoveListAction1, "PostmoveListAction1", "调职记录", -1, R::Always,
            &T::PostmoveListAction1Execute, nullptr},
        {&T::VocationListAction1, "VocationListAction1", "休假记录", -1, R::Always,
            &T::VocationListAction1Execute, nullptr},
        {&T::TrainListAction1, "TrainListAction1", "培训记录", -1, R::Always,
            &T::TrainListAction1Execute, nullptr},
        {&T::RewardListAction1, "RewardListAction1", "奖惩记录", -1, R::Always,
            &T::RewardListAction1Execute, nullptr},
        {&T::TestListAction1, "TestListAction1", "考核记录", -1, R::Always,
            &T::TestListAction1Execute, nullptr},
        {&T::ZpjobListAction1, "ZpjobListAction1", "招聘项目", -1, R::Always,
            &T::ZpjobListAction1Execute, nullptr},
        {&T::ContractListAction1, "ContractListAction1", "合同库", -1, R::Always,
            &T::ContractListAction1Execute, nullptr},
        {&T::CertificateListAction1, "CertificateListAction1", "证照库", -1, R::Always,
            &T::CertificateListAction1Execute, nullptr},
        // 工具
        {&T::NotepadAction1, "NotepadAction1", "记事本", -1, R::Always, &T::NotepadAction1Execute,
            nullptr},
        {&T::CalcAction1, "CalcAction1", "计算器", -1, R::Always, &T::CalcAction1Execute, nullptr},
        // 帮助
        {&T::HelpFileAction1, "HelpFileAction1", "帮助文件", -1, R::Always,
            &T::HelpFileAction1Execute, nullptr},
        {&T::TipsAction1, "TipsAction1", "每日一贴", -1, R::Always, &T::TipsAction1Execute,
            nullptr},
        {&T::ReadmeAction1, "ReadmeAction1", "自述文件", -1, R::Always, &T::ReadmeAction1Execute,
            nullptr},
        {&T::WhatsNewAction1, "WhatsNewAction1", "最新功能", -1, R::Always,
            &T::WhatsNewAction1Execute, nullptr},
        {&T::WebSiteAction1, "WebSiteAction1", "澄岚官方网站", -1, R::Always,
            &T::WebSiteAction1Execute, nullptr},
        {&T::MailAction1, "MailAction1", "给澄岚发电子邮件...", -1, R::Always,
            &T::MailAction1Execute, nullptr},
        {&T::FeedbackAction1, "FeedbackAction1", "在线反馈...", -1, R::Always,
            &T::FeedbackAction1Execute, nullptr},
        {&T::AboutAction1, "AboutAction1", "关于...", -1, R::Always, &T::AboutAction1Execute,
            nullptr},
    };
    return table;
}

QString FindProgram(const QStringList &candidates)
{
    // Candidates are tried in list order, so the first one found on the search path wins. If none
    // is found the result is an empty string, which createActions treats as a missing tool.
    for (const QString &name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QStringList TextEditorPrograms()
{
    // Listed in order of preference for FindProgram.
    return {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"),
        QStringLiteral("mousepad"), QStringLiteral("kate"), QStringLiteral("kwrite"),
        QStringLiteral("xed"), QStringLiteral("pluma"), QStringLiteral("featherpad"),
        QStringLiteral("leafpad")};
}

QStringList CalculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("galculator"),
        QStringLiteral("kcalc"), QStringLiteral("qalculate-gtk"), QStringLiteral("mate-calc"),
        QStringLiteral("xcalc")};
}

namespace {

TProgramStarter &programStarter()
{
    // Function-local statics, made on first use and empty until a Set call fills them.
    static TProgramStarter starter;
    return starter;
}

TUrlOpener &urlOpener()
{
    static TUrlOpener opener;
    return opener;
}

} // namespace

TProgramStarter SetProgramStarter(TProgramStarter starter)
{
    // The old hook is moved out and returned, so a caller can put it back later, for example after
    // a test that replaced it. Passing an empty hook restores the default behaviour.
    TProgramStarter previous = std::move(programStarter());
    programStarter() = std::move(starter);
    return previous;
}

TUrlOpener SetUrlOpener(TUrlOpener opener)
{
    TUrlOpener previous = std::move(urlOpener());
    urlOpener() = std::move(opener);
    return previous;
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    // With a hook set, the hook alone decides the result. Otherwise the program starts detached,
    // so it keeps running after this process ends.
    if (programStarter())
        return programStarter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

bool OpenUrl(const QUrl &url)
{
    // Same pattern as StartProgram: the hook when one is set, otherwise the desktop's handler for
    // the URL's scheme.
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

QUrl SalesMailUrl(const QString &address)
{
    // The trimmed address becomes the mailto path, and the subject is the product title plus a
    // purchase-inquiry phrase. QUrl encodes both when the URL is turned into text.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address.trimmed());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), ProductTitle + QStringLiteral(" 购买咨询"));
    url.setQuery(query);
    return url;
}

// ---------------------------------------------------------------- the window's actions and menus

namespace {

QIcon standardIcon(QStyle::StandardPixmap pixmap)
{
    // Icons come from the application's current style, so they follow whichever style is in use.
    return QApplication::style()->standardIcon(pixmap);
}

} // namespace

void Tmain1Frm::createActions()
{
    // For each table row, the QAction is created with the window as parent, written into its
    // member through the pointer-to-member, and mapped to its row and handler.
    for (const TMainActionSpec &spec : MainActionTable()) {
        auto *action = new QAction(QString::fromUtf8(spec.Caption), this);
        action->setObjectName(QLatin1String(spec.Name));
        this->*spec.Member = action;
        m_specs.insert(action, &spec);
        // Rows without a handler get no entry, which runAction treats as nothing to do.
        if (spec.Handler)
            m_handlers.insert(action, [this, handler = spec.Handler] { (this->*handler)(); });
        // Every trigger goes through runAction rather than straight to the handler, so later
        // SetActionHandler changes and the right check take effect.
        connect(action, &QAction::triggered, this, [this, action] { runAction(action); });
    }
    NewAction1->setIcon(standardIcon(QStyle::SP_FileIcon));
    OpenAction1->setIcon(standardIcon(QStyle::SP_DialogOpenButton));
    DeleteAction1->setIcon(standardIcon(QStyle::SP_TrashIcon));
    RefreshAction1->setIcon(standardIcon(QStyle::SP_BrowserReload));
    RefreshAction1->setShortcut(QKeySequence::Refresh);
    ExitAction1->setIcon(standardIcon(QStyle::SP_DialogCloseButton));
    HelpFileAction1->setIcon(standardIcon(QStyle::SP_DialogHelpButton));
    AboutAction1->setIcon(standardIcon(QStyle::SP_MessageBoxInformation));
    // Checked from the start. setChecked emits toggled, not triggered, so their handlers do not
    // run here.
    for (QAction *toggle : {ToolBarAction1, SearchBarAction1}) {
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }

    for (const TGroupInfo &info : Groups()) {
        auto *action = new QAction(QString::fromUtf8(info.SwitchCaption), this);
        action->setObjectName(QLatin1String(info.SwitchName));
        action->setCheckable(true);
        const TGroup group = info.Group;
        // Toggling a group switch changes that group's visibility and rebuilds the groups inside
        // RunUserAction. GroupActions is indexed by the group's enum value, so every group value
        // must lie within its size.
        connect(action, &QAction::toggled, this, [this, group](bool checked) {
            RunUserAction([&] {
                SetGroupVisible(group, checked);
                RebuildGroups();
            });
        });
        GroupActions[static_cast<size_t>(group)] = action;
    }

    // A tool the desktop does not have is offered disabled.
    m_notepad = FindProgram(TextEditorPrograms());
    m_calculator = FindProgram(CalculatorPrograms());
    if (m_notepad.isEmpty())
        m_handlers.remove(NotepadAction1);
    if (m_calculator.isEmpty())
        m_handlers.remove(CalcAction1);

    const TVendorLinks links = TVendorLinks::Read();
    m_webSite = links.WebSite;
    m_salesMail = links.SalesMail;
    // An empty web site or sales mail link hides its Help menu entry rather than offering a link
    // that leads nowhere.
    WebSiteAction1->setVisible(!m_webSite.isEmpty());
    MailAction1->setVisible(!m_salesMail.isEmpty());
}

void Tmain1Frm::runAction(QAction *action)
{
    // A copy of the handler is taken, so it stays alive even if it replaces or removes its own
    // entry while running.
    const std::function<void()> handler = m_handlers.value(action);
    if (!handler)
        return;
    const TMainActionSpec *spec = m_specs.value(action);
    RunUserAction([&] {
        // The right is checked before the handler, inside the same RunUserAction call; for
        // example, LoadAction1 runs CheckRight(9) and then LoadAction1Execute. A Right of -1, or
        // an action without a row, skips the check.
        if (spec && spec->Right >= 0)
            TheOperator->CheckRight(spec->Right);
        handler();
    });
}

void Tmain1Frm::SetActionHandler(QAction *action, std::function<void()> handler)
{
    // An empty handler removes the entry, giving the same state as a row without a handler.
    // UpdateActions runs after either change.
    if (handler)
        m_handlers.insert(action, std::move(handler));
    else
        m_handlers.remove(action);
    UpdateActions();
}

bool Tmain1Frm::HasActionHandler(QAction *action) const
{
    // True only while an entry exists, so it is false for rows without a handler and for tools
    // that were not found.
    return m_handlers.contains(action);
}

void Tmain1Frm::extendGridMenu()
{
    // PopupMenu3 is dereferenced here, so createMenus must have run before this.
    TqmPopupMenu *popup = m_grid->PopupMenuQm();
    popup->AddActionItem(RefreshAction1, 0);
    popup->AddSeparator(1);
    popup->AddActionItem(PopupMenu3->menuAction(), 2);
    popup->AddSeparator(3);
    popup->AddActionItem(OpenAction1, 0);
    popup->AddSeparator();
    popup->AddActionItem(DeleteAction1);
}

void Tmain1Frm::createMenus()
{
    // Uses the actions from createActions and the grid's own actions, so it must run after both
    // exist. PopupMenu1 to PopupMenu4 also serve as the toolbar's drop-downs.
    PopupMenu3 = new QMenu(QStringLiteral("人事"), this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addActions(
        {PostmoveAction1, VocationAction1, RewardAction1, TestAction1, TrainAction1});
    PopupMenu3->addSeparator();
    PopupMenu3->addAction(JoutAction1);

    PopupMenu1 = new QMenu(QStringLiteral("输出"), this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(PrintAction1);
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({m_grid->ActionExport2Excel, m_grid->ActionExport2Html});
    // A separate action that only fires the grid's ActionExport, giving that command its own
    // caption and object name in this menu.
    ExportWizardAction1 = PopupMenu1->addAction(QStringLiteral("导出..."));
    ExportWizardAction1->setObjectName(QStringLiteral("ExportWizardAction1"));
    connect(ExportWizardAction1, &QAction::triggered, m_grid->ActionExport, &QAction::trigger);
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({m_grid->ActionFilter, m_grid->ActionBatchUpdate});

    PopupMenu2 = new QMenu(QStringLiteral("设置"), this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addActions({m_grid->ActionColVisible, m_grid->ActionTableStyleSave});
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(OptionAction1);

    PopupMenu4 = new QMenu(QStringLiteral("视图"), this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    // One checkable switch per group, in GroupActions order.
    for (QAction *action : GroupActions)
        PopupMenu4->addAction(action);
    PopupMenu4->addSeparator();
    PopupMenu4->addActions({SortAction1, RefreshAction1});

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Adds a top-level menu with the given UTF-8 title, where & marks the Alt-key letter, and
    // gives it an object name.
    auto menu = [bar](const char *title, const char *name) {
        QMenu *m = bar->addMenu(QString::fromUtf8(title));
        m->setObjectName(QLatin1String(name));
        return m;
    };
    FileMenu1 = menu("文件(&F)", "FileMenu1");
    FileMenu1->addActions({CompanyInfoAction1, OperatorsAction1});
    FileMenu1->addSeparator();
    FileMenu1->addActions({DeptAction1, OptionEditAction1});
    FileMenu1->addSeparator();
    FileMenu1->addActions({ClearDataAction1, BackupAction1, UpgradeAction1});
    FileMenu1->addSeparator();
    FileMenu1->addActions({PasswordAction1, ReloginAction1});
    FileMenu1->addSeparator();
    FileMenu1->addAction(CloseAction1);

    EditMenu1 = menu("编辑(&E)", "EditMenu1");
    EditMenu1->addActions({NewAction1, LoadAction1});
    EditMenu1->addSeparator();
    EditMenu1->addAction(OpenAction1);
    EditMenu1->addSeparator();
    EditMenu1->addActions(
        {PostmoveAction1, VocationAction1, RewardAction1, TestAction1, TrainAction1, JoutAction1});
    EditMenu1->addSeparator();
    EditMenu1->addAction(DeleteAction1);

    ViewMenu1 = menu("视图(&V)", "ViewMenu1");
    ViewMenu1->addActions({ToolBarAction1, SearchBarAction1});
    ViewMenu1->addSeparator();
    ViewMenu1->addActions({RefreshAction1, SortAction1});
    ViewMenu1->addSeparator();
    ViewMenu1->addActions({m_grid->ActionColVisible, m_grid->ActionTableStyleSave});

    QueryMenu1 = menu("查询(&I)", "QueryMenu1");
    QueryMenu1->addActions({PostmoveListAction1, VocationListAction1, TrainListAction1,
        RewardListAction1, TestListAction1});
    QueryMenu1->addSeparator();
    QueryMenu1->addActions({ContractListAction1, CertificateListAction1});
    QueryMenu1->addSeparator();
    QueryMenu1->addAction(ZpjobListAction1);

    CountMenu1 = menu("统计(&J)", "CountMenu1");
    CountMenu1->addActions({CountAction1, OrgChartAction1});

    ToolsMenu1 = menu("工具(&T)", "ToolsMenu1");
    ToolsMenu1->addActions({NotepadAction1, CalcAction1});

    HelpMenu1 = menu("帮助(&H)", "HelpMenu1");
    HelpMenu1->addActions({HelpFileAction1, TipsAction1});
    HelpMenu1->addSeparator();
    HelpMenu1->addActions({ReadmeAction1, WhatsNewAction1});
    HelpMenu1->addSeparator();
    HelpMenu1->addActions({WebSiteAction1, MailAction1, FeedbackAction1});
    HelpMenu1->addSeparator();
    HelpMenu1->addAction(AboutAction1);
}

void Tmain1Frm::createToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("工具栏"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Fixed to the window: it cannot be dragged or torn off.
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Adds a button that shows the menu's title and opens the menu at once on click; the menus
    // must already exist from createMenus.
    auto dropDown = [this](QMenu *menu, const char *name, QStyle::StandardPixmap icon) {
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(QLatin1String(name));
        button->setText(menu->title());
        button->setIcon(standardIcon(icon));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        ToolBar1->addWidget(button);
    };
    ToolBar1->addAction(NewAction1);
    ToolBar1->addSeparator();
    ToolBar1->addAction(OpenAction1);
    dropDown(PopupMenu3, "PersonnelButton1", QStyle::SP_FileDialogDetailedView);
    ToolBar1->addSeparator();
    ToolBar1->addAction(DeleteAction1);
    ToolBar1->addSeparator();
    dropDown(PopupMenu4, "ViewButton1", QStyle::SP_FileDialogListView);
    ToolBar1->addSeparator();
    dropDown(PopupMenu1, "OutputButton1", QStyle::SP_DialogSaveButton);
    dropDown(PopupMenu2, "SetupButton1", QStyle::SP_FileDialogContentsView);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ExitAction1);
    // Buttons Qt made for plain actions get the action's name plus Button, for example
    // NewAction1Button. Drop-down buttons, which are already named, are skipped, as are actions
    // without a name, such as separators.
    for (QAction *action : ToolBar1->actions())
        if (QWidget *button = ToolBar1->widgetForAction(action))
            if (button->objectName().isEmpty() && !action->objectName().isEmpty())
                button->setObjectName(action->objectName() + QStringLiteral("Button"));
}
