/*
 * Connects a panel to the splitter tree that lays out its views. Questions and events go to the
 * owner's callbacks where these are set; otherwise the panel falls back on a default or does
 * nothing. The tree alone keeps the list of docked views, so there is no second list to hold in
 * step. A drop is checked by canDock and handed to the dock manager, which places the view through
 * insertClient.
 */
#include "platform/docking/dockpanel.h"

#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/docktree.h"

#include <QVBoxLayout>

TDockPanel::TDockPanel(Qt::Edge edge, QWidget *parent)
    : QWidget(parent)
    , m_edge(edge)
    , m_tree(new TDockTree(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

TDockPanel::~TDockPanel()
{
    // Has to run in this destructor: in a base class's, dockClients would no longer reach the
    // override here.
    detachClients();
}

TDockAlign TDockPanel::defaultAlign() const
{
    return width() >= height() ? alRight : alBottom;
}

QRect TDockPanel::previewFor(TDockAlign align) const
{
    // Hidden views count too, so a panel holding only closed views still previews a half and not
    // its whole area.
    if (align == alNone || align == alClient)
        align = dockClients().isEmpty() ? alClient : defaultAlign();
    return alignedHalf(QRect(mapToGlobal(QPoint(0, 0)), size()), align);
}

QRect TDockPanel::influenceRect() const
{
    // A panel collapsed to height 0 still offers a strip 20 pixels high.
    const int m = TDockManager::InfluenceMargin;
    return TDockSite::influenceRect().adjusted(-m, -m, m, m);
}

bool TDockPanel::canDock(const QWidget *client) const
{
    return OnGetSiteInfo ? OnGetSiteInfo(const_cast<TDockPanel *>(this), client) : TDockSite::canDock(client);
}

QRect TDockPanel::dockOverRect(TDockableFRM *client, const QPoint &)
{
    if (!canDock(client))
        return {};
    const QRect local = OnDockOver ? OnDockOver(this, client) : rect();
    return local.isNull() ? QRect() : local.translated(mapToGlobal(QPoint(0, 0)));
}

void TDockPanel::dockDrop(TDockableFRM *client, const QPoint &)
{
    if (canDock(client))
        TDockManager::instance().dock(client, this, alNone, nullptr);
}

QList<TDockableFRM *> TDockPanel::dockClients() const
{
    QList<TDockableFRM *> clients;
    for (QWidget *w : m_tree->widgets())
        if (auto *client = qobject_cast<TDockableFRM *>(w))
            clients.append(client);
    return clients;
}

TGrabberStyle TDockPanel::grabberStyle() const
{
    // Across the top the grabbers stand on the left, to spare the height.
    return m_edge == Qt::TopEdge ? TGrabberStyle::Left : TGrabberStyle::Top;
}

void TDockPanel::insertClient(TDockableFRM *client, TDockAlign align, TDockableFRM *)
{
    // dockDrop passes alNone, so a dropped view gets its side here; the tree itself knows only the
    // four sides.
    if (align == alNone || align == alClient)
        align = defaultAlign();
    m_tree->insert(client, align, nullptr);
}

void TDockPanel::removeClient(TDockableFRM *client)
{
    m_tree->remove(client);
}

void TDockPanel::unDock(TDockableFRM *client, TDockSite *newTarget)
{
    if (OnUnDock)
        OnUnDock(this, client, newTarget);
}

void TDockPanel::dockDropped(TDockableFRM *client)
{
    if (OnDockDrop)
        OnDockDrop(this, client);
}

void TDockPanel::releaseClient(TDockableFRM *client)
{
    if (OnRelease)
        OnRelease(this, client);
}

void TDockPanel::showClient(TDockableFRM *client)
{
    // A collapsed panel opens again through its owner, which knows its size.
    if ((width() == 0 || height() == 0) && OnShowCollapsed) {
        OnShowCollapsed(this, client);
        return;
    }
    TDockHost::showClient(client);
}
