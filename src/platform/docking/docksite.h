#pragma once

#include "platform/docking/dockzone.h"

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;
class TDockableFRM;

// Something a dragged view can be dropped on: a view window, a main window
// panel, a tab host's page control or a side-by-side host. Sites register
// themselves with the dock manager, which finds them under the mouse.
class TDockSite
{
public:
    TDockSite();
    virtual ~TDockSite();
    TDockSite(const TDockSite &) = delete;
    TDockSite &operator=(const TDockSite &) = delete;

    virtual QWidget *siteWidget() const = 0;
    // Screen area in which the site takes drops.
    virtual QRect influenceRect() const;
    // Whether the site takes drops at all right now (a view inside a
    // side-by-side host does not).
    virtual bool isDockSite() const { return true; }
    // Whether `client` may dock here: only dockable views may.
    virtual bool canDock(const QWidget *client) const;
    // The screen rectangle the dropped window would take; a null rectangle
    // refuses the drop.
    virtual QRect dockOverRect(TDockableFRM *client, const QPoint &globalPos) = 0;
    // The finished drop of `client` at `globalPos`.
    virtual void dockDrop(TDockableFRM *client, const QPoint &globalPos) = 0;
};

// How a site shows the grabbers of its docked windows.
enum class TGrabberStyle { Top, Left, None };

// A site that holds docked windows.
class TDockHost : public TDockSite
{
public:
    ~TDockHost() override;

    // Docked windows in the order they were docked.
    virtual QList<TDockableFRM *> dockClients() const = 0;
    int dockClientCount() const { return int(dockClients().size()); }
    // Docked windows that are not hidden (a closed view stays docked, hidden).
    int visibleDockClientCount() const;

    virtual TGrabberStyle grabberStyle() const = 0;

    // A window dropped onto one of this host's views joins the host itself
    // (a panel) rather than making a new host with that view; the preview is
    // then the screen rectangle it would take in the host.
    virtual bool takesDropsOntoItsViews() const { return false; }
    virtual QRect dropPreview(TDockAlign align) const;

    // The mechanics of placing and taking out a window; the dock manager
    // calls them and fires the events below around them.
    virtual void insertClient(TDockableFRM *client, TDockAlign align, TDockableFRM *relativeTo) = 0;
    virtual void removeClient(TDockableFRM *client) = 0;

    // Events: a window is about to leave for `newTarget` (null: it floats);
    // a window has just been docked here.
    virtual void unDock(TDockableFRM *client, TDockSite *newTarget);
    virtual void dockDropped(TDockableFRM *client);
    // A docked window was closed or is being destroyed.
    virtual void releaseClient(TDockableFRM *client);
    // A docked window is being destroyed; it leaves without undock events.
    virtual void clientDestroyed(TDockableFRM *client);
    // A docked window was shown, or its caption changed.
    virtual void clientShown(TDockableFRM *client);
    virtual void clientCaptionChanged(TDockableFRM *client);
    // Brings a docked window into sight as this host shows its windows: by
    // default the window itself, shown and its top-level window raised.
    virtual void showClient(TDockableFRM *client);

protected:
    // Tells every docked window that this host is going away.
    void detachClients();
};
