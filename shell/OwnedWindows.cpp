#include "OwnedWindows.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

// Pop-up menus, tool tips and the like close by themselves and hold nothing.
bool isOpenWindow(const QWidget *w)
{
    if (!w || !w->isWindow() || w->isHidden())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

bool closeEach(const QList<QWidget *> &windows)
{
    // A close may free other windows of the list (an owner takes its own
    // windows with it), so each is looked at only when its turn comes.
    QList<QPointer<QWidget>> pending;
    for (QWidget *w : windows)
        pending.append(w);
    for (const QPointer<QWidget> &w : pending)
        if (isOpenWindow(w) && !w->close())
            return false;
    return true;
}

} // namespace

bool CloseOwnedWindows(QWidget *owner)
{
    QList<QWidget *> owned;
    for (QWidget *w : owner->findChildren<QWidget *>())
        if (w->isWindow())
            owned.append(w);
    return closeEach(owned);
}

bool CloseOtherWindows(QWidget *mainWindow)
{
    if (!CloseOwnedWindows(mainWindow))
        return false;
    QList<QWidget *> others = QApplication::topLevelWidgets();
    others.removeAll(mainWindow);
    return closeEach(others);
}
