/*
 * Moves views between hosts and the floating state, and runs the mouse drag that leads to such a
 * move. During a drag, beginDrag() records size and grip, dragTo() looks up the site under the
 * mouse and previews the result, and endDrag() queues dropAt(), which searches for the site again
 * and docks or floats the view. The search relies on a stack of floating windows ordered back to
 * front, kept current by raised(). Both dock() and floatClient() detach the view from its old host
 * before they attach or reparent it.
 */
#include "platform/docking/dockmanager.h"

#include "platform/docking/dockable.h"
#include "platform/docking/docksite.h"

#include <QGuiApplication>
#include <QRubberBand>
#include <QScreen>
#include <QTimer>

#include <limits>

TDockManager &TDockManager::instance()
{
    static TDockManager manager;
    return manager;
}

void TDockManager::addSite(TDockSite *site)
{
    m_sites.append(site);
}

void TDockManager::removeSite(TDockSite *site)
{
    m_sites.removeAll(site);
    // The drag target is a plain pointer, so it must not outlive the site's registration.
    if (m_dragTarget == site)
        m_dragTarget = nullptr;
}

void TDockManager::raised(QWidget *window)
{
    // Counting down keeps removeAt() from shifting entries not yet visited. Null entries are
    // dropped on the way, and the window ends up last, which means frontmost.
    for (int i = m_stack.size() - 1; i >= 0; --i)
        if (m_stack[i].isNull() || m_stack[i] == window)
            m_stack.removeAt(i);
    m_stack.append(window);
}

bool TDockManager::isTracked(const QWidget *window) const
{
    for (const auto &w : m_stack)
        if (w == window)
            return true;
    return false;
}

TDockSite *TDockManager::siteAt(const QPoint &globalPos, TDockableFRM *client) const
{
    // Only a floating client is skipped as a window. For a docked one this is null, so the window
    // that holds it can still be found.
    const QWidget *clientWindow = client && client->isWindow() ? client : nullptr;
    // Floating windows, front to back: the first one under the point decides,
    // even when it has no site there (it hides what lies behind).
    for (int i = m_stack.size() - 1; i >= 0; --i) {
        QWidget *window = m_stack[i];
        if (!window || window == clientWindow || !window->isVisible())
            continue;
        if (window->geometry().contains(globalPos))
            return innermostAt(globalPos, client, window, false);
    }
    // No floating window was hit, so only sites in windows outside the stack are considered.
    return innermostAt(globalPos, client, nullptr, true);
}

TDockSite *TDockManager::innermostAt(
    const QPoint &pos, TDockableFRM *client, QWidget *window, bool untrackedOnly) const
{
    QList<TDockSite *> candidates;
    for (TDockSite *site : m_sites) {
        QWidget *w = site->siteWidget();
        if (!w || !site->isDockSite() || !w->isVisible())
            continue;
        if (window ? w->window() != window : (untrackedOnly && isTracked(w->window())))
            continue;
        if (client && (w == client || client->isAncestorOf(w)))
            continue;
        // The influence rectangle may reach beyond the widget, so a site can qualify although the
        // point lies outside it.
        if (!site->canDock(client) || !site->influenceRect().contains(pos))
            continue;
        candidates.append(site);
    }
    // The innermost: a site none of whose descendants is a candidate. Among
    // several (margins overlap), the one the point really lies in.
    TDockSite *fallback = nullptr;
    // If a host and a view inside it both qualify, the host is passed over and the view wins.
    for (TDockSite *site : candidates) {
        bool hasInner = false;
        for (TDockSite *other : candidates)
            if (other != site && site->siteWidget()->isAncestorOf(other->siteWidget()))
                hasInner = true;
        if (hasInner)
            continue;
        const QWidget *w = site->siteWidget();
        if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(pos))
            return site;
        // With the point only in margins, the site registered first among the innermost ones is
        // taken.
        if (!fallback)
            fallback = site;
    }
    return fallback;
}

void TDockManager::dock(TDockableFRM *client, TDockHost *host, TDockAlign align, TDockableFRM *relativeTo)
{
    // Read before the move, because Qt hides a widget when its parent changes; setHidden() below
    // restores the state.
    const bool hidden = client->isHidden();
    client->m_sizeBeforeDock = client->size();
    if (client->isWindow())
        client->m_undockSize = client->size();
    if (TDockHost *old = client->m_host) {
        // unDock() comes first so that the old host still lists the view and learns where it is
        // going.
        old->unDock(client, host);
        old->removeClient(client);
    }
    // While this is null, title and show events raised during insertion are not reported to either
    // host.
    client->m_host = nullptr;
    m_stack.removeAll(client);
    host->insertClient(client, align, relativeTo);
    client->m_host = host;
    // The chrome depends on both m_host and isWindow(), so it is updated only after insertion and
    // assignment.
    client->updateChrome();
    client->setHidden(hidden);
    host->dockDropped(client);
}

QRect TDockManager::keptOnScreen(const QRect &globalRect)
{
    // The screen the window overlaps most, else the one nearest its centre.
    const QScreen *best = nullptr;
    // Starting below zero makes even a screen without overlap a candidate. A final value of 0 thus
    // means no overlap anywhere, and -1 means there are no screens.
    qint64 bestArea = -1;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(globalRect);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (bestArea == 0) {
        int nearest = std::numeric_limits<int>::max();
        for (const QScreen *screen : QGuiApplication::screens()) {
            const int distance
                = (screen->availableGeometry().center() - globalRect.center()).manhattanLength();
            if (distance < nearest) {
                nearest = distance;
                best = screen;
            }
        }
    }
    if (!best)
        return globalRect;
    // Wholly on it where it fits; a window larger than the screen keeps its
    // top-left corner (and so its caption) in sight.
    const QRect area = best->availableGeometry();
    // Right and bottom go first so that left and top have the last word. On a screen spanning 0 to
    // 1919, a window 2000 wide at x 100 moves to -80, then to 0.
    QRect r = globalRect;
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

void TDockManager::showClient(TDockableFRM *client)
{
    if (!client)
        return;
    if (TDockHost *host = client->HostDockSite()) {
        host->showClient(client);
        return;
    }
    client->show();
    client->window()->raise();
}

void TDockManager::floatClient(TDockableFRM *client, const QRect &globalRect)
{
    const bool hidden = client->isHidden();
    if (TDockHost *old = client->m_host) {
        old->unDock(client, nullptr);
        old->removeClient(client);
    }
    client->m_host = nullptr;
    // A window already floating under the right owner is not reparented, which would hide it and
    // reset its window flags for nothing.
    if (!client->isWindow() || client->parentWidget() != m_owner)
        client->setParent(m_owner, floatingFlags());
    client->updateChrome();
    client->setGeometry(keptOnScreen(globalRect));
    client->setHidden(hidden);
    // A hidden view stays out of the stack here; its showEvent adds it later.
    if (!hidden) {
        client->raise();
        raised(client);
    }
}

void TDockManager::dropAt(TDockableFRM *client, const QPoint &globalPos, const QRect &floatRect)
{
    if (TDockSite *site = siteAt(globalPos, client)) {
        // A null rectangle means the site offers no place at this point, so the view floats
        // instead.
        if (!site->dockOverRect(client, globalPos).isNull()) {
            site->dockDrop(client, globalPos);
            return;
        }
    }
    floatClient(client, floatRect);
}

void TDockManager::beginDrag(TDockableFRM *client, const QPoint &globalPress)
{
    m_dragClient = client;
    const QPoint topLeft = client->mapToGlobal(QPoint(0, 0));
    if (client->isWindow()) {
        m_dragSize = client->size();
        m_dragOffset = globalPress - topLeft;
    } else {
        // A docked window floats at its undocked size, the mouse keeping its
        // place on the caption as far as that size allows.
        m_dragSize = client->UndockSize();
        const QPoint offset = globalPress - topLeft;
        // For a view 397 wide the offset stops at 373, so a grip at 500 on a wider docked caption
        // still lands on the floating window. The inner qMax() keeps the upper bound from going
        // below zero on sizes under 24.
        m_dragOffset = QPoint(qBound(0, offset.x(), qMax(0, m_dragSize.width() - 24)),
            qBound(0, offset.y(), qMax(0, m_dragSize.height() - 24)));
    }
    m_dragTarget = nullptr;
    m_dragRect = QRect(topLeft, client->size());
}

QRect TDockManager::floatRectAt(const QPoint &globalPos) const
{
    return QRect(globalPos - m_dragOffset, m_dragSize);
}

void TDockManager::dragTo(const QPoint &globalPos)
{
    if (!m_dragClient)
        return;
    m_dragTarget = siteAt(globalPos, m_dragClient);
    m_dragRect = m_dragTarget ? m_dragTarget->dockOverRect(m_dragClient, globalPos) : QRect();
    if (m_dragRect.isNull()) {
        m_dragTarget = nullptr;
        m_dragRect = floatRectAt(globalPos);
    }
    showPreview(m_dragRect);
}

void TDockManager::endDrag(const QPoint &globalPos)
{
    if (!m_dragClient)
        return;
    QPointer<TDockableFRM> client = m_dragClient;
    // Computed now and captured by value, since a new drag could change the offset and size before
    // the timer fires. The QPointer covers a view destroyed in the meantime.
    const QRect floatRect = floatRectAt(globalPos);
    cancelDrag();
    // The drop may turn the dragging window into a child of another; that
    // must not happen inside the mouse event that it is still handling.
    QTimer::singleShot(0, this, [this, client, globalPos, floatRect] {
        if (client)
            dropAt(client, globalPos, floatRect);
    });
}

void TDockManager::cancelDrag()
{
    m_dragClient = nullptr;
    m_dragTarget = nullptr;
    if (m_band)
        m_band->hide();
}

void TDockManager::showPreview(const QRect &rect)
{
    if (!m_band)
        m_band = new QRubberBand(QRubberBand::Rectangle);
    m_band->setGeometry(rect);
    m_band->show();
    m_band->raise();
}

void TDockManager::hostCreated(QWidget *host)
{
    m_hosts.append(host);
}

QList<QWidget *> TDockManager::hosts() const
{
    QList<QWidget *> alive;
    // Null entries are skipped but stay in m_hosts.
    for (const auto &h : m_hosts)
        if (h)
            alive.append(h);
    return alive;
}

void TDockManager::forgetHost(TDockableFRM *client)
{
    // Only the back pointer is cut: the host gets no unDock() or removeClient() call, and the
    // chrome is not updated.
    client->m_host = nullptr;
}

void TDockManager::viewDestroyed(TDockableFRM *client)
{
    m_stack.removeAll(client);
    // Ending the drag also hides the preview band, which would otherwise stay on screen without a
    // view.
    if (m_dragClient == client)
        cancelDrag();
}
