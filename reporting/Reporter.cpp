/*
 * A dialog that lists the report templates of one group, lets the user preview the selected one,
 * and, when design is allowed, add, copy, rename, delete and design entries or reload the group's
 * shipped templates. Each list item shows a title and keeps the entry's Id under Qt::UserRole,
 * which SelectedReport and selectEntry read back. Preview and Design go through the TRep host set
 * with SetReper. The other actions call TRep's static functions and then rebuild the list. The
 * caller sets the host and the group (SetGroupId fills the list) before the user acts. Every
 * handler runs inside guarded, and the window is placed near the mouse pointer the first time it
 * is shown.
 */
#include "Reporter.h"

#include "ColumnInfo.h"
#include "Error.h"
#include "HelpBrowser.h"
#include "Pub.h"
#include "Utils.h"
#include "a.h"
#include "qmRep.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

namespace {

// The catalogue's title column as the connected database declares it (0: any
// length); the input box takes no more, and the write refuses a longer one.
int titleLength()
{
    return ColumnInfo::Length(QStringLiteral("report"), QStringLiteral("Title"));
}

// A handler's failure is shown and ends only that handler; the window stays.
void guarded(const std::function<void()> &action)
{
    // SilentAbort ends the handler without a message, and QmError shows its message; any other
    // exception leaves the slot unhandled.
    try {
        action();
    } catch (const SilentAbort &) {
    } catch (const QmError &e) {
        ShowInfo(e.message());
    }
}

} // namespace

// Builds the widgets and connects each action to its handler; the list stays empty until
// SetGroupId fills it.
TReporterFrm::TReporterFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReporterFrm"));
    setWindowTitle(QStringLiteral("打印"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is owned by the dialog and appended to the tool bar, so the order of the calls
    // below is the tool bar's order from left to right.
    auto action = [this](const char *name, const QString &caption) {
        QAction *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        ToolBar1->addAction(a);
        return a;
    };
    tbNew1 = action("tbNew1", QStringLiteral("新建"));
    tbCopy1 = action("tbCopy1", QStringLiteral("复制"));
    tbCopy1->setToolTip(QStringLiteral("新建一个报表, 以所选报表的设计为起点"));
    ToolBar1->addSeparator();
    tbDelete1 = action("tbDelete1", QStringLiteral("删除"));
    tbRename1 = action("tbRename1", QStringLiteral("重命名"));
    tbDesign1 = action("tbDesign1", QStringLiteral("设计"));
    ToolBar1->addSeparator();
    tbShipped1 = action("tbShipped1", QStringLiteral("自带模板"));
    tbShipped1->setToolTip(QStringLiteral("重新载入程序自带的报表模板"));

    Label1 = new QLabel(QStringLiteral("请选择一种打印样式"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Button4 = new QPushButton(QStringLiteral("预览"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    // As the default button it makes Enter preview the selected entry, the same as a double click
    // on an item.
    Button4->setDefault(true);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button4);
    buttons->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(ListBox1, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    // The tool bar is set as the menu bar, so it spans the top edge outside the contents margins,
    // and the top margin can be 0.
    layout->setContentsMargins(8, 0, 8, 8);
    layout->setMenuBar(ToolBar1);
    layout->addWidget(Label1);
    layout->addLayout(body, 1);
    setFixedSize(420, 280);

    connect(Button4, &QPushButton::clicked, this, &TReporterFrm::Button4Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TReporterFrm::Button4Click);
    connect(tbDesign1, &QAction::triggered, this, &TReporterFrm::Button3Click);
    connect(tbNew1, &QAction::triggered, this, &TReporterFrm::Button1Click);
    connect(tbRename1, &QAction::triggered, this, &TReporterFrm::Button5Click);
    connect(tbDelete1, &QAction::triggered, this, &TReporterFrm::Button2Click);
    connect(tbCopy1, &QAction::triggered, this, &TReporterFrm::CopyClick);
    connect(tbShipped1, &QAction::triggered, this, &TReporterFrm::ShippedClick);
}

void TReporterFrm::SetGroupId(int group)
{
    m_groupId = group;
    ReloadList();
}

void TReporterFrm::SetCanDesign(bool can)
{
    // Only the six tool bar actions are switched; preview by button, Enter or double click stays
    // available either way.
    for (QAction *a : {tbNew1, tbCopy1, tbDelete1, tbRename1, tbDesign1, tbShipped1})
        a->setEnabled(can);
}

void TReporterFrm::ReloadList()
{
    ListBox1->clear();
    // A fresh set is opened for each reload and closed afterwards. Its query orders by Title, so
    // the list is in title order.
    TRepSet set;
    set.OpenGroup(m_groupId);
    TDataSet *rows = set.DataSet();
    for (int r = 0; r < rows->RecordCount(); ++r) {
        auto *item
            = new QListWidgetItem(rows->DisplayTextAt(r, set.TitleField()->Index()), ListBox1);
        item->setData(Qt::UserRole, rows->ValueAt(r, set.IdField()->Index()).toInt());
    }
    set.Close();
    // Selecting the first row lets Enter preview right away; an empty group leaves nothing
    // selected, and SelectedReport then refuses.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

bool TReporterFrm::SelectedReport(QString *title, int *id)
{
    QListWidgetItem *item = ListBox1->currentItem();
    // A list can have a current item that is not selected, so both are required before an entry
    // counts as chosen.
    if (!item || !item->isSelected()) {
        ShowPlainMessage(QStringLiteral("请先从左框列表中选中您要操作的项目."));
        return false;
    }
    *title = item->text();
    *id = item->data(Qt::UserRole).toInt();
    return true;
}

void TReporterFrm::Button4Click()
{
    guarded([this] {
        QString title;
        int id;
        if (!SelectedReport(&title, &id))
            return;
        // The dialog closes only when Preview returns normally; a QmError from it is shown by
        // guarded and the list stays open.
        m_reper->Preview(id);
        close();
    });
}

void TReporterFrm::Button3Click()
{
    guarded([this] {
        QString title;
        int id;
        if (!SelectedReport(&title, &id))
            return;
        // The window stays open and the list is not reloaded, because designing touches only the
        // stored template and leaves the title alone.
        m_reper->Design(id);
    });
}

void TReporterFrm::Button1Click()
{
    guarded([this] {
        QString title;
        // A false return means the user cancelled; titleLength caps the input, with 0 meaning no
        // cap.
        if (!prompter().inputText(QStringLiteral("添加报表"), QStringLiteral("请输入报表名称:\t\t"),
                title, titleLength()))
            return;
        // The new entry has no template bytes yet. After the reload it is selected, so Design or
        // Preview apply to it straight away.
        const int id = TRep::AddReport(title, m_groupId);
        ReloadList();
        selectEntry(id);
    });
}

void TReporterFrm::Button5Click()
{
    guarded([this] {
        QString title;
        int id;
        if (!SelectedReport(&title, &id))
            return;
        // The prompt opens with the current title, and title receives the new one.
        if (!prompter().inputText(QStringLiteral("修改报表标题"),
                QStringLiteral("请输入新的报表名称:\t\t"), title, titleLength()))
            return;
        TRep::RenameReport(id, title);
        ReloadList();
    });
}

void TReporterFrm::Button2Click()
{
    guarded([this] {
        QString title;
        int id;
        if (!SelectedReport(&title, &id))
            return;
        // Cancel is the default button, so pressing Enter alone deletes nothing.
        const MessageButton answer
            = prompter().message(MessageKind::Warning, messageCaption(MessageKind::Warning),
                QStringLiteral("确定要删除") + title + QStringLiteral("吗?"),
                MessageButton::Ok | MessageButton::Cancel, MessageButton::Cancel);
        if (answer != MessageButton::Ok)
            return;
        TRep::DeleteReport(id);
        ReloadList();
    });
}

void TReporterFrm::CopyClick()
{
    guarded([this] {
        QString title;
        int id;
        if (!SelectedReport(&title, &id))
            return;
        // With a declared length of 7, the title "Sales" gives "Sales 副本" of 8 characters, cut to
        // "Sales 副" before it is offered.
        QString copy = title + QStringLiteral(" 副本");
        if (titleLength() > 0)
            copy = copy.left(titleLength());
        if (!prompter().inputText(QStringLiteral("复制报表"),
                QStringLiteral("以\"%1\"为起点新建报表, 请输入新报表的名称:\t\t").arg(title), copy,
                titleLength()))
            return;
        // The copy goes into this window's group, whatever group the source entry is in.
        const int added = TRep::CopyReport(id, copy, m_groupId);
        ReloadList();
        selectEntry(added);
    });
}

void TReporterFrm::ShippedClick()
{
    guarded([this] {
        // The list holds only this group's templates; an unreadable folder raises a QmError that
        // guarded shows.
        const QVector<Schema::DefaultReport> shipped = TRep::ShippedTemplates(m_groupId);
        if (shipped.isEmpty()) {
            ShowInfo(QStringLiteral("程序没有为这里自带报表模板."));
            return;
        }
        QStringList present;
        // These lookups only gather the titles that loading would replace; nothing is written yet.
        for (const Schema::DefaultReport &t : shipped)
            if (TRep::FindReport(t.group, t.title) != 0)
                present << t.title;
        bool replace = false;
        if (!present.isEmpty()) {
            // No is the default and adds only missing titles, Yes also overwrites the ones
            // present, and Cancel writes nothing. When none is present, no question is asked and
            // replace stays false.
            const MessageButton answer = prompter().message(MessageKind::Confirmation,
                messageCaption(MessageKind::Confirmation),
                QStringLiteral("报表列表中已有以下报表:\r\n    %1\r\n\r\n"
                               "是否用程序自带的模板替换它们? 替换后它们原来的设计将丢失.\r\n"
                               "选\"否\"只添加列表中没有的报表.")
                    .arg(present.join(QStringLiteral("\r\n    "))),
                MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::No);
            if (answer == MessageButton::Cancel)
                return;
            replace = answer == MessageButton::Yes;
        }
        // When the user answered No and every title was already present, both lists come back
        // empty and the "nothing loaded" message is shown.
        const TRep::ShippedLoad done = TRep::LoadShippedTemplates(shipped, replace);
        ReloadList();
        QStringList lines;
        if (!done.replaced.isEmpty())
            lines << QStringLiteral("已替换: %1").arg(done.replaced.join(QStringLiteral(", ")));
        if (!done.added.isEmpty())
            lines << QStringLiteral("已添加: %1").arg(done.added.join(QStringLiteral(", ")));
        ShowInfo(lines.isEmpty() ? QStringLiteral("没有载入任何报表模板.")
                                 : QStringLiteral("程序自带的报表模板已载入.\r\n")
                    + lines.join(QStringLiteral("\r\n")));
    });
}

void TReporterFrm::selectEntry(int id)
{
    // The loop does not stop at a match. An Id that is not listed leaves the selection where
    // ReloadList put it, on the first row.
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->data(Qt::UserRole).toInt() == id)
            ListBox1->setCurrentRow(i);
}

QPoint TReporterFrm::PlacementFor(const QPoint &cursor, const QSize &size, const QRect &screen)
{
    const int w = size.width(), h = size.height();
    QPoint at;
    // The window centres on the screen when, placed at the pointer, it would cross the right or
    // bottom edge. Screen 1920x1080 at 0,0, size 420x280: a pointer at (1000,500) gives (790,430),
    // because the window is centred horizontally on the pointer and sits a quarter of its height
    // above it; a pointer at (1800,500) overflows to the right and gives (750,400).
    if (cursor.y() + h > screen.bottom() + 1 || cursor.x() + w > screen.right() + 1)
        at = QPoint(
            screen.left() + (screen.width() - w) / 2, screen.top() + (screen.height() - h) / 2);
    else
        at = QPoint(cursor.x() - w / 2, cursor.y() - h / 4);
    // Negative coordinates become 10. The right and bottom clamps come after, so on those edges
    // they win and keep the whole frame on the screen.
    if (at.y() < 0)
        at.setY(10);
    if (at.x() < 0)
        at.setX(10);
    if (at.y() + h > screen.bottom() + 1)
        at.setY(screen.bottom() + 1 - h);
    if (at.x() + w > screen.right() + 1)
        at.setX(screen.right() + 1 - w);
    return at;
}

void TReporterFrm::showEvent(QShowEvent *event)
{
    // Only the first show places the window; later shows keep the position the user left it at.
    if (!m_placed) {
        m_placed = true;
        const QPoint cursor = QCursor::pos();
        // screenAt gives null when the pointer is over no screen. Without even a primary screen,
        // the window is not moved.
        const QScreen *screen = QGuiApplication::screenAt(cursor);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            move(PlacementFor(cursor, frameGeometry().size(), screen->geometry()));
    }
    QDialog::showEvent(event);
}

void TReporterFrm::keyPressEvent(QKeyEvent *event)
{
    // The base handler runs first, so its keys keep working; a help key then also opens the
    // "Reporter" topic.
    QDialog::keyPressEvent(event);
    if (TFormHelper::IsHelpKey(event)) {
        event->accept();
        ShowHelpTopic(QStringLiteral("Reporter"));
    }
}
