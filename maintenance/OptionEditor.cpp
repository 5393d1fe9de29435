/*
 * Hosts the option pages in a tab widget and drives their load and save cycle. AddPages creates
 * the requested pages in a fixed order, and each page loads itself as it is added. Button1Click
 * saves the modified pages in tab order and stops at the first failure, while reject guards
 * against losing edits. m_cancelling is the only state shared between the Cancel button and
 * reject, and it lets an explicit cancel skip the save prompt. EditOptions is the entry point, and
 * Install hands it to the shell as the options opener.
 */
#include "OptionEditor.h"

#include "CertificateOptionU.h"
#include "ContractOptionU.h"
#include "EmpOptionLabel.h"
#include "Error.h"
#include "Operator.h"
#include "PickList.h"
#include "Pub.h"
#include "RetirementOptionU.h"
#include "TestOptionU.h"
#include "Utils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

TOptionEditorFrm::TOptionEditorFrm(QWidget *parent)
    : TaDlgBase(parent, TFormPosition::OwnerCenter)
    , TabControl1(new QTabWidget(ClientArea()))
    , Button1(new QPushButton(QStringLiteral("确定"), this))
    , Button2(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("OptionEditorFrm"));
    setWindowTitle(QStringLiteral("选项"));
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    // Both buttons go just before HelpBtn1. The second insert looks up the index again after the
    // first insert has shifted it, so the row reads OK, Cancel, Help.
    ButtonRow()->insertWidget(ButtonRow()->indexOf(HelpBtn1), Button1);
    ButtonRow()->insertWidget(ButtonRow()->indexOf(HelpBtn1), Button2);

    auto *client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(TabControl1);
    TabControl1->setMinimumSize(520, 380);
    // The dialog takes the size of its largest page and keeps it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        // The flag makes reject skip its unsaved-changes prompt, and it is reset afterwards so Esc
        // or the close box still ask.
        m_cancelling = true;
        reject();
        m_cancelling = false;
    });
}

void TOptionEditorFrm::AddPage(const QString &caption, TOptionFrame *page)
{
    // The tab owns the page from here, even when filling it fails.
    TabControl1->addTab(page, caption);
    // LoadOptions may throw out of AddPage; the page stays among the tabs either way.
    page->LoadOptions();
    // Each addition reselects the first tab, so the editor opens on the first page whichever pages
    // were asked for.
    TabControl1->setCurrentIndex(0);
}

void TOptionEditorFrm::AddPages(int flags)
{
    // The tests run in this order, so flags choose only which pages appear, never where they
    // appear.
    if (flags & OptionPages::PickItems)
        AddPage(QStringLiteral("下拉选项"), new TEmpOptionPickItemsFra);
    if (flags & OptionPages::Labels)
        AddPage(QStringLiteral("标签定义"), new TEmpOptionLabelFra);
    if (flags & OptionPages::Contract)
        AddPage(QStringLiteral("合同选项"), new TContractOptionFra);
    if (flags & OptionPages::Certificate)
        AddPage(QStringLiteral("证照选项"), new TCertificateOptionFra);
    if (flags & OptionPages::Test)
        AddPage(QStringLiteral("考核选项"), new TTestOptionFra);
    if (flags & OptionPages::Retirement)
        AddPage(QStringLiteral("退休选项"), new TRetirementOptionFra);
}

int TOptionEditorFrm::PageCount() const
{
    return TabControl1->count();
}

TOptionFrame *TOptionEditorFrm::Page(int index) const
{
    // qobject_cast gives nullptr for a widget that is not a TOptionFrame; every tab added through
    // AddPage is one.
    return qobject_cast<TOptionFrame *>(TabControl1->widget(index));
}

QString TOptionEditorFrm::PageCaption(int index) const
{
    return TabControl1->tabText(index);
}

void TOptionEditorFrm::Button1Click()
{
    // Stops at the first failure: pages before it are saved with their flags cleared, and pages
    // after it keep their edits and flags for the next OK.
    for (int i = 0; i < PageCount(); ++i) {
        TOptionFrame *page = Page(i);
        if (!page->Modified())
            continue;
        QString why;
        try {
            page->SaveOptions();
            // Clearing the flag right after a successful save keeps a second OK, or reject, from
            // saving or asking about this page again.
            page->SetModified(false);
            continue;
        } catch (const QmError &error) {
            // A QmError adds its own text under the page line; a SilentAbort leaves why empty, so
            // only the page name is shown.
            why = error.message();
        } catch (const SilentAbort &) {
            // The user has seen the reason already.
        }
        TabControl1->setCurrentIndex(i);
        const QString text
            = QStringLiteral("“%1”没有保存成功, 请修改后再按确定.").arg(PageCaption(i));
        ShowInfo(why.isEmpty() ? text : text + QStringLiteral("\r\n") + why);
        return;
    }
    // Reached only when every modified page has saved.
    accept();
}

void TOptionEditorFrm::reject()
{
    // The Cancel button sets m_cancelling, so only the other ways of closing, with a modified
    // page, reach the prompt.
    if (!m_cancelling && anyModified()) {
        const MessageButton answer = prompter().message(MessageKind::Confirmation,
            messageCaption(MessageKind::Confirmation),
            QStringLiteral("\r选项已修改, 是否保存?\t\t"),
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel);
        if (answer == MessageButton::Yes) {
            // Yes saves as OK does: on success Button1Click accepts, and on failure the dialog
            // stays open on the failing page.
            RunUserAction([this] { Button1Click(); });
            return;
        }
        // Anything but No, including Cancel, keeps the dialog open; only No falls through to close
        // without saving.
        if (answer != MessageButton::No)
            return;
    }
    TaDlgBase::reject();
}

bool TOptionEditorFrm::anyModified() const
{
    for (int i = 0; i < PageCount(); ++i)
        if (Page(i)->Modified())
            return true;
    return false;
}

bool TOptionEditorFrm::EditOptions(int flags, QWidget *parent)
{
    // The right check comes before any page is built or loaded.
    TheOperator->CheckRight(6);
    auto editor = std::make_unique<TOptionEditorFrm>(parent);
    editor->AddPages(flags);
    // The unique_ptr deletes the dialog, and the pages it owns, when EditOptions returns.
    return RunModal(*editor) == QDialog::Accepted;
}

void TOptionEditorFrm::Install()
{
    // The opener drops EditOptions' result and parents the editor to whichever window is active at
    // call time.
    SetOptionsOpener(
        [](int flags) { TOptionEditorFrm::EditOptions(flags, QApplication::activeWindow()); });
}
