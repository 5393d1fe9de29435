/*
 * Keeps the program's single help window behind a guarded static pointer. Open creates the window
 * on demand, puts it under the current modal window, shows the topic's page and raises it.
 * WA_DeleteOnClose deletes it on close, the QPointer then reads null, and the next Open builds a
 * new window. PagePath maps a topic to a file in the help folder with index.html as the fallback.
 * followModalWindow runs from Open, from the WindowBlocked event and from a queued call when the
 * tracked modal window hides.
 */
#include "HelpBrowser.h"

#include "Locations.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

QPointer<THelpBrowser> THelpBrowser::s_instance;

namespace {

// A function-local static is built on first use, so SetHelpFolder works from any point of
// start-up.
QString &folderOverride()
{
    static QString folder;
    return folder;
}

HelpObserver &observer()
{
    static HelpObserver o;
    return o;
}

const QString IndexPage = QStringLiteral("index.html");

} // namespace

THelpBrowser::THelpBrowser()
    : m_browser(new QTextBrowser(this))
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this))
    , m_index(new QToolButton(this))
{
    setObjectName(QStringLiteral("HelpBrowserFrm"));
    setWindowTitle(QStringLiteral("帮助"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_browser->setObjectName(QStringLiteral("Browser1"));
    m_browser->setOpenExternalLinks(true);
    m_back->setObjectName(QStringLiteral("BackBtn1"));
    m_back->setText(QStringLiteral("后退"));
    m_back->setEnabled(false);
    m_forward->setObjectName(QStringLiteral("ForwardBtn1"));
    m_forward->setText(QStringLiteral("前进"));
    m_forward->setEnabled(false);
    m_index->setObjectName(QStringLiteral("IndexBtn1"));
    m_index->setText(QStringLiteral("目录"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_index);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser);

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    // PagePath with an empty topic always gives the index page.
    connect(m_index, &QToolButton::clicked, this, [this] { showPage(PagePath(QString())); });
    resize(640, 520);
}

THelpBrowser *THelpBrowser::Instance()
{
    return s_instance.data();
}

THelpBrowser *THelpBrowser::Open(const QString &topic)
{
    // A window deleted on close reads as null here, so a new one is built.
    if (!s_instance)
        s_instance = new THelpBrowser;
    // The transient parent is set before showing, so the window appears already outside the modal
    // dialog's block.
    s_instance->followModalWindow();
    s_instance->showPage(PagePath(topic));
    if (s_instance->isVisible()) {
        // Already open, perhaps behind the window that asked.
        s_instance->raise();
        s_instance->activateWindow();
    } else {
        s_instance->show();
    }
    return s_instance.data();
}

void THelpBrowser::Release()
{
    delete s_instance.data();
}

QString THelpBrowser::HelpFolder()
{
    const QString &folder = folderOverride();
    if (!folder.isEmpty())
        return folder;
    return Locations::SharedFile(QStringLiteral("help"));
}

void THelpBrowser::SetHelpFolder(const QString &folder)
{
    folderOverride() = folder;
}

// For example, "LoginFrm" gives help/LoginFrm.html when that file exists. An empty topic, "a/b",
// "..\x", ".hidden" or a topic without a page gives index.html.
QString THelpBrowser::PagePath(const QString &topic)
{
    const QDir dir(HelpFolder());
    // A topic is a window's name; anything that could leave the folder is
    // not one.
    const bool plainName = !topic.isEmpty() && !topic.contains(QLatin1Char('/'))
        && !topic.contains(QLatin1Char('\\')) && !topic.startsWith(QLatin1Char('.'));
    if (plainName) {
        const QString page = dir.filePath(topic + QStringLiteral(".html"));
        if (QFileInfo(page).isFile())
            return page;
    }
    return dir.filePath(IndexPage);
}

QUrl THelpBrowser::CurrentPage() const
{
    return m_browser->source();
}

void THelpBrowser::showPage(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    // Asking again for the page already shown leaves the view and its history as they are.
    if (m_browser->source() != url)
        m_browser->setSource(url);
}

bool THelpBrowser::event(QEvent *event)
{
    // A modal window appeared after the help was opened.
    if (event->type() == QEvent::WindowBlocked)
        followModalWindow();
    return QWidget::event(event);
}

void THelpBrowser::followModalWindow()
{
    // winId creates the native window, so windowHandle is not null before the first show.
    winId();
    QWindow *own = windowHandle();
    QWindow *modal = QGuiApplication::modalWindow();
    // Returns when there is no handle, when this window is itself the modal one, or when it
    // already has that parent; the last case includes no modal window and no parent.
    if (!own || modal == own || own->transientParent() == modal)
        return;
    // Only one modal window is watched at a time; the watch on the previous one is dropped first.
    disconnect(m_modalGone);
    own->setTransientParent(modal);
    if (!modal)
        return;
    // When that window goes, the one below it (if any) is the one that
    // blocks; by then Qt has taken it off its list of modal windows.
    m_modalGone = connect(modal, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            QTimer::singleShot(0, this, &THelpBrowser::followModalWindow);
    });
}

void ShowHelpTopic(const QString &topic)
{
    // The observer hears every topic before the window opens, including topics that fall back to
    // the index.
    if (observer())
        observer()(topic);
    THelpBrowser::Open(topic);
}

HelpObserver SetHelpObserver(HelpObserver o)
{
    // The old observer is moved out so the caller can restore it later. Passing an empty function
    // turns observing off.
    HelpObserver previous = std::move(observer());
    observer() = std::move(o);
    return previous;
}
