/*
 * Shows several views at once in a split layout and accepts further views dropped among them.
 * placementAt() turns a screen point into a neighbour and a side, and both the preview and the
 * drop use its answer, so they agree. The drop goes through the dock manager, which calls back
 * insertClient() and then dockDropped(). When a view leaves, the manager calls unDock() before
 * removeClient(), so the view is still in the tree and the caption has to exclude it explicitly.
 */
#include "platform/docking/conjoinhost.h"

#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/docktree.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

TConjoinDockHost::TConjoinDockHost(QWidget *owner)
    : TDockHostWindow(owner)
    , m_tree(new TDockTree(hostArea()))
{
    auto *layout = new QVBoxLayout(hostArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    setWindowTitle(QStringLiteral("ConjoinDockHost"));
    resize(DesignedSize);
}

TConjoinDockHost::~TConjoinDockHost()
{
    // This has to run here: in a base destructor, virtual calls such as dockClients() would no
    // longer reach this class.
    detachClients();
}

void TConjoinDockHost::UpdateCaption(TDockableFRM *Exclude)
{
    QString caption;
    for (TDockableFRM *client : dockClients())
        if (!client->isHidden() && client != Exclude)
            caption += client->windowTitle() + QLatin1Char(' ');
    setWindowTitle(caption);
}

void TConjoinDockHost::FloatClient(TDockableFRM *Client)
{
    TDockManager::instance().floatClient(
        Client, QRect(Client->mapToGlobal(QPoint(0, 0)), Client->UndockSize()));
}

TDockAlign TConjoinDockHost::resolve(TDockAlign align, TDockableFRM *relativeTo) const
{
    if (align != alNone && align != alClient)
        return align;
    const QSize area = relativeTo ? relativeTo->size() : m_tree->size();
    // The longer dimension is split: 606 by 337 gives alRight, 200 by 300 gives alBottom, and a
    // square goes right.
    return area.width() >= area.height() ? alRight : alBottom;
}

TConjoinDockHost::Placement TConjoinDockHost::placementAt(TDockableFRM *client, const QPoint &globalPos) const
{
    Placement placement;
    auto *under = qobject_cast<TDockableFRM *>(m_tree->widgetAt(m_tree->mapFromGlobal(globalPos)));
    if (under == client) {
        placement.onItself = true;
        return placement;
    }
    if (under) {
        placement.relativeTo = under;
        placement.align = under->DockZoneAt(under->clientArea()->mapFromGlobal(globalPos));
    }
    // The side is still alNone when no view lies under the point or its zone test picks none; the
    // shape of that view, or of the whole tree, then decides.
    placement.align = resolve(placement.align, placement.relativeTo);
    return placement;
}

QRect TConjoinDockHost::dockOverRect(TDockableFRM *client, const QPoint &globalPos)
{
    if (!canDock(client))
        return {};
    const Placement placement = placementAt(client, globalPos);
    // dropAt() floats a view when this rectangle is null, so a view over its own place returns its
    // own outline, and dockDrop() then leaves it there.
    if (placement.onItself)
        return QRect(client->mapToGlobal(QPoint(0, 0)), client->size());
    const QRect local = m_tree->placement(placement.align, placement.relativeTo, m_tree->rect());
    return local.translated(m_tree->mapToGlobal(QPoint(0, 0)));
}

void TConjoinDockHost::dockDrop(TDockableFRM *client, const QPoint &globalPos)
{
    if (!canDock(client))
        return;
    const Placement placement = placementAt(client, globalPos);
    if (!placement.onItself)
        TDockManager::instance().dock(client, this, placement.align, placement.relativeTo);
}

QList<TDockableFRM *> TConjoinDockHost::dockClients() const
{
    QList<TDockableFRM *> clients;
    for (QWidget *w : m_tree->widgets())
        if (auto *client = qobject_cast<TDockableFRM *>(w))
            clients.append(client);
    return clients;
}

void TConjoinDockHost::insertClient(TDockableFRM *client, TDockAlign align, TDockableFRM *relativeTo)
{
    m_tree->insert(client, resolve(align, relativeTo), relativeTo);
    client->SetDockSite(false);
}

void TConjoinDockHost::removeClient(TDockableFRM *client)
{
    m_tree->remove(client);
}

void TConjoinDockHost::unDock(TDockableFRM *client, TDockSite *newTarget)
{
    client->SetDockSite(true);
    // The second-last window leaving: close once the move is over, which
    // floats the last one and frees the host.
    if (dockClientCount() == 2 && newTarget != static_cast<TDockSite *>(this))
        QTimer::singleShot(0, this, [this] { FormClose(); });
    UpdateCaption(client);
}

void TConjoinDockHost::dockDropped(TDockableFRM *)
{
    UpdateCaption(nullptr);
}

void TConjoinDockHost::releaseClient(TDockableFRM *client)
{
    // A closing view is still shown while its closeEvent runs, so it is excluded here and may be
    // part of the count below, hence 1 rather than 0.
    UpdateCaption(client);
    if (visibleDockClientCount() <= 1)
        hide();
}

void TConjoinDockHost::clientShown(TDockableFRM *)
{
    UpdateCaption(nullptr);
}

void TConjoinDockHost::clientCaptionChanged(TDockableFRM *)
{
    UpdateCaption(nullptr);
}

void TConjoinDockHost::showClient(TDockableFRM *client)
{
    // A hidden host comes back with its caption made anew.
    if (isHidden()) {
        show();
        UpdateCaption(nullptr);
    }
    TDockHost::showClient(client);
}

void TConjoinDockHost::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormClose();
}

void TConjoinDockHost::FormClose()
{
    const QList<TDockableFRM *> clients = dockClients();
    // Hidden views count too, so one visible and one hidden view only hide the host.
    if (clients.size() == 1) {
        FloatClient(clients.first());
        // The call can come from this object's own closeEvent, so deletion waits for the event
        // loop.
        deleteLater();
    }
    hide();
}
