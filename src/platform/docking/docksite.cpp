/*
 * Gives sites and hosts their default behaviour. A site is registered with the dock manager from
 * construction to destruction, and host events do nothing until a subclass overrides them.
 */
#include "platform/docking/docksite.h"

#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"

#include <QWidget>

TDockSite::TDockSite()
{
    // siteWidget is still pure virtual at this point, so the manager may store the pointer but not
    // call it yet.
    TDockManager::instance().addSite(this);
}

TDockSite::~TDockSite()
{
    TDockManager::instance().removeSite(this);
}

QRect TDockSite::influenceRect() const
{
    const QWidget *w = siteWidget();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

bool TDockSite::canDock(const QWidget *client) const
{
    return qobject_cast<const TDockableFRM *>(client) != nullptr;
}

TDockHost::~TDockHost() = default;

int TDockHost::visibleDockClientCount() const
{
    int n = 0;
    // isHidden reads the view's own flag, so views count even while the host window itself is not
    // shown.
    for (TDockableFRM *client : dockClients())
        if (!client->isHidden())
            ++n;
    return n;
}

void TDockHost::unDock(TDockableFRM *, TDockSite *) { }
void TDockHost::dockDropped(TDockableFRM *) { }
void TDockHost::releaseClient(TDockableFRM *) { }
void TDockHost::clientShown(TDockableFRM *) { }
void TDockHost::clientCaptionChanged(TDockableFRM *) { }

void TDockHost::showClient(TDockableFRM *client)
{
    client->show();
    client->window()->raise();
}

void TDockHost::clientDestroyed(TDockableFRM *client)
{
    removeClient(client);
}

void TDockHost::detachClients()
{
    for (TDockableFRM *client : dockClients())
        TDockManager::instance().forgetHost(client);
}

QRect TDockHost::dropPreview(TDockAlign) const
{
    return {};
}
