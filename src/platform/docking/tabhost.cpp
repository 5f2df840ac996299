/*
 * Keeps docked views as tab pages and turns the dragging of a tab into a drag of its view. Each
 * view is wrapped in a plain page widget and found again as that page's direct child, so no
 * separate list has to be kept in step with the tabs. The event filter on the tab bar feeds
 * presses, moves and releases to TDockManager, which carries out the drag. The host window goes
 * away when its pages run out: unDock() posts FormClose(), which floats a single remaining view,
 * and clientDestroyed() removes a host left empty.
 */
#include "platform/docking/tabhost.h"

#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

TDockPageControl::TDockPageControl(TTabDockHost *host)
    : QTabWidget(host->hostArea())
    , m_host(host)
{
    setDocumentMode(false);
    // Long captions are cut rather than pushing the first tabs out of sight.
    setElideMode(Qt::ElideRight);
    // The tab bar is a widget of its own and receives the mouse events on the tabs, so they are
    // seen only through a filter.
    tabBar()->installEventFilter(this);
}

TDockPageControl::~TDockPageControl()
{
    // Must run here, while the pages still exist; the base destructors that follow delete them
    // with everything they still hold.
    detachClients();
}

TDockableFRM *TDockPageControl::clientAt(int index) const
{
    QWidget *page = widget(index);
    // Only a direct child counts, so a dockable nested deeper in the view's contents is not taken
    // for the page's view. An index out of range gives null.
    return page ? page->findChild<TDockableFRM *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int TDockPageControl::indexOfClient(const TDockableFRM *client) const
{
    for (int i = 0; i < count(); ++i)
        if (clientAt(i) == client)
            return i;
    return -1;
}

QRect TDockPageControl::dockOverRect(TDockableFRM *client, const QPoint &)
{
    if (!canDock(client))
        return {};
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

void TDockPageControl::dockDrop(TDockableFRM *client, const QPoint &)
{
    // A view that already has a page here is left where it is.
    if (canDock(client) && indexOfClient(client) < 0)
        TDockManager::instance().dock(client, this, alClient, nullptr);
}

QList<TDockableFRM *> TDockPageControl::dockClients() const
{
    QList<TDockableFRM *> clients;
    for (int i = 0; i < count(); ++i)
        if (TDockableFRM *client = clientAt(i))
            clients.append(client);
    return clients;
}

void TDockPageControl::insertClient(TDockableFRM *client, TDockAlign, TDockableFRM *)
{
    // Each view sits in a page of its own, so that the page control showing
    // and hiding pages never touches the view's own shown/hidden state.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(client);
    const int index = addTab(page, client->windowTitle());
    // The view's tooltip says more than its caption (its file's full path).
    setTabToolTip(index, client->toolTip());
    setCurrentIndex(index);
}

void TDockPageControl::removeClient(TDockableFRM *client)
{
    const int index = indexOfClient(client);
    if (index < 0)
        return;
    // The order matters: the view leaves the page before the page is deleted, or it would be
    // deleted as the page's child. removeTab() only takes the page out of the control, so the page
    // is deleted by hand.
    QWidget *page = widget(index);
    client->hide();
    client->setParent(nullptr);
    removeTab(index);
    delete page;
}

void TDockPageControl::unDock(TDockableFRM *, TDockSite *newTarget)
{
    // With the second-last page leaving the host closes itself once the move
    // is over, floating the last one. A page moved within this same page
    // control is no reason to close.
    if (count() == 2 && newTarget != static_cast<TDockSite *>(this)) {
        TTabDockHost *host = m_host;
        // Runs from the event loop, after the current call has returned. With the host as context
        // object, the call is dropped if the host is destroyed first.
        QTimer::singleShot(0, host, [host] { host->FormClose(); });
    }
}

void TDockPageControl::clientDestroyed(TDockableFRM *client)
{
    removeClient(client);
    // A host whose pages all went with their document closes.
    if (count() == 0) {
        // Hidden at once but deleted later, because this page control is a child of the host and
        // is still running its own method.
        m_host->hide();
        m_host->deleteLater();
    }
}

void TDockPageControl::clientCaptionChanged(TDockableFRM *client)
{
    const int index = indexOfClient(client);
    if (index >= 0) {
        setTabText(index, client->windowTitle());
        setTabToolTip(index, client->toolTip());
    }
}

void TDockPageControl::showClient(TDockableFRM *)
{
    m_host->show();
    m_host->window()->raise();
}

bool TDockPageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tabBar())
        return false;
    TDockManager &manager = TDockManager::instance();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // This is -1 when the press misses the tabs, which makes the moves that follow do
            // nothing. The press is passed on, so the tab bar still selects the tab.
            m_pressedTab = tabBar()->tabAt(me->position().toPoint());
            m_pressGlobal = me->globalPosition().toPoint();
            m_draggingTab = false;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (m_pressedTab < 0 || !(me->buttons() & Qt::LeftButton))
            return false;
        const QPoint global = me->globalPosition().toPoint();
        if (!m_draggingTab) {
            // With a drag distance of 10, a move of 6 across and 3 down counts 9 and is still a
            // click.
            if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
                return false;
            TDockableFRM *client = clientAt(m_pressedTab);
            if (!client)
                return false;
            m_draggingTab = true;
            // The drag starts from the press point, so the distance covered before the threshold
            // counts too.
            manager.beginDrag(client, m_pressGlobal);
        }
        manager.dragTo(global);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The state is reset before endDrag(), so that no member is touched once the manager has
        // carried out the drop.
        const bool dragged = m_draggingTab;
        m_pressedTab = -1;
        m_draggingTab = false;
        if (!dragged)
            return false;
        manager.endDrag(me->globalPosition().toPoint());
        return true;
    }
    default:
        return false;
    }
}

TTabDockHost::TTabDockHost(QWidget *owner)
    : TDockHostWindow(owner)
    , m_pageControl(new TDockPageControl(this))
{
    auto *layout = new QVBoxLayout(hostArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageControl);
    setWindowTitle(QStringLiteral("TabDockHost"));
    resize(DesignedSize);
}

void TTabDockHost::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormClose();
}

void TTabDockHost::FormClose()
{
    const QList<TDockableFRM *> clients = m_pageControl->dockClients();
    if (clients.size() == 1) {
        TDockableFRM *last = clients.first();
        // The position is read while the view still sits in its page; only the size comes from
        // UndockSize().
        TDockManager::instance().floatClient(
            last, QRect(last->mapToGlobal(QPoint(0, 0)), last->UndockSize()));
        deleteLater();
    }
    hide();
}
