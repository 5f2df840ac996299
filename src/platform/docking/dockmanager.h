#pragma once

#include "platform/docking/dockzone.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QRubberBand;
class TDockableFRM;
class TDockHost;
class TDockSite;

// The docking mechanics: which site lies under the mouse, moving a view from
// one site to another or letting it float, the drag with its preview, and
// the hosts two views make when one is dropped onto the other (a view and
// the hosts meet here, not in each other's code). The other decisions of a
// site (when a host closes) live with the sites.
class TDockManager : public QObject
{
    Q_OBJECT
public:
    static TDockManager &instance();
    // Floating views and hosts: frameless tool windows above their owner.
    static Qt::WindowFlags floatingFlags() { return Qt::Tool | Qt::FramelessWindowHint; }
    // Sites take drops this far outside their edges, so a collapsed panel
    // can still be hit.
    static constexpr int InfluenceMargin = 10;

    // The window that floating views and hosts stay above (the main window).
    void setOwnerWindow(QWidget *owner) { m_owner = owner; }
    QWidget *ownerWindow() const { return m_owner; }

    void addSite(TDockSite *site);
    void removeSite(TDockSite *site);

    // A floating window came to the front.
    void raised(QWidget *window);
    // The site that takes a drop of `client` at a screen point: the front
    // window first, and within a window the innermost site; null where the
    // client would float.
    TDockSite *siteAt(const QPoint &globalPos, TDockableFRM *client) const;

    // Moves `client` into `host` (from wherever it is), keeping it hidden or
    // shown as it was; fires the old host's undock event and the new one's
    // dock event.
    void dock(TDockableFRM *client, TDockHost *host, TDockAlign align, TDockableFRM *relativeTo);
    // Lets `client` float at a screen rectangle, moved onto the screen
    // where it would stand partly off it.
    void floatClient(TDockableFRM *client, const QRect &globalRect);
    // The rectangle moved wholly onto the screen it overlaps most (its
    // top-left corner in sight when it is larger than the screen).
    static QRect keptOnScreen(const QRect &globalRect);
    // `client` dropped onto the floating view `target` in `zone`: both go
    // into a new host where target stands, a tab host for alClient, else a
    // side-by-side host.
    void joinInNewHost(TDockableFRM *target, TDockableFRM *client, TDockAlign zone);

    // What a finished drag does: docks into the site under the point, or
    // floats the client at floatRect.
    void dropAt(TDockableFRM *client, const QPoint &globalPos, const QRect &floatRect);

    // A drag by the mouse (caption bars and tab bars call these).
    void beginDrag(TDockableFRM *client, const QPoint &globalPress);
    void dragTo(const QPoint &globalPos);
    void endDrag(const QPoint &globalPos);
    void cancelDrag();
    bool isDragging() const { return !m_dragClient.isNull(); }
    // The preview shown now and the site it belongs to (null: floating).
    QRect dragRect() const { return m_dragRect; }
    TDockSite *dragTarget() const { return m_dragTarget; }
    // Where the client would float if released at globalPos.
    QRect floatRectAt(const QPoint &globalPos) const;

    // Brings `client` into sight wherever it stands: its whole tab host,
    // its hidden side-by-side host, its collapsed panel reopened (the
    // panel's owner decides), or the floating window itself.
    void showClient(TDockableFRM *client);

    // Hosts made by drops; the owner frees those still alive at the end.
    void hostCreated(QWidget *host);
    QList<QWidget *> hosts() const;

    // Book-keeping from the sites.
    void forgetHost(TDockableFRM *client);
    void viewDestroyed(TDockableFRM *client);

private:
    TDockManager() = default;
    TDockSite *innermostAt(
        const QPoint &pos, TDockableFRM *client, QWidget *window, bool untrackedOnly) const;
    bool isTracked(const QWidget *window) const;
    void showPreview(const QRect &rect);

    QPointer<QWidget> m_owner;
    QList<TDockSite *> m_sites;
    QList<QPointer<QWidget>> m_stack; // floating windows, front last
    QList<QPointer<QWidget>> m_hosts;

    QPointer<TDockableFRM> m_dragClient;
    QPoint m_dragOffset;
    QSize m_dragSize;
    QRect m_dragRect;
    TDockSite *m_dragTarget = nullptr;
    QRubberBand *m_band = nullptr;
};
