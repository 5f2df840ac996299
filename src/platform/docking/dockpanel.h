#pragma once

#include "platform/docking/docksite.h"

#include <QWidget>

#include <functional>

class TDockTree;

// A dock panel of the main window, across the top or down the left side.
// Windows dropped on it are laid out side by side or one above the other,
// each placed against the whole panel. What the panel accepts, its preview
// and its opening and collapsing are the main window's decisions, given
// through the events below.
class TDockPanel : public QWidget, public TDockHost
{
    Q_OBJECT
public:
    // edge: Qt::TopEdge or Qt::LeftEdge, the side of the main window.
    explicit TDockPanel(Qt::Edge edge, QWidget *parent = nullptr);
    ~TDockPanel() override;

    Qt::Edge edge() const { return m_edge; }
    TDockTree *tree() const { return m_tree; }

    // Site information: may this window dock here?
    std::function<bool(TDockPanel *panel, const QWidget *client)> OnGetSiteInfo;
    // The preview, in panel coordinates, for a drag over the panel itself;
    // a null rectangle refuses.
    std::function<QRect(TDockPanel *panel, TDockableFRM *client)> OnDockOver;
    std::function<void(TDockPanel *panel, TDockableFRM *client)> OnDockDrop;
    std::function<void(TDockPanel *panel, TDockableFRM *client, TDockSite *newTarget)> OnUnDock;
    // A docked window was closed or is going away.
    std::function<void(TDockPanel *panel, TDockableFRM *client)> OnRelease;
    // A docked window is to be shown while the panel is collapsed: the
    // owner opens the panel with the window in it.
    std::function<void(TDockPanel *panel, TDockableFRM *client)> OnShowCollapsed;

    // Screen rectangle a window docked with `align` would take.
    QRect previewFor(TDockAlign align) const;
    // The side a window docked without an alignment goes to: along the
    // panel's longer side.
    TDockAlign defaultAlign() const;

    // TDockHost
    QWidget *siteWidget() const override { return const_cast<TDockPanel *>(this); }
    bool takesDropsOntoItsViews() const override { return true; }
    QRect dropPreview(TDockAlign align) const override { return previewFor(align); }
    QRect influenceRect() const override;
    bool canDock(const QWidget *client) const override;
    QRect dockOverRect(TDockableFRM *client, const QPoint &globalPos) override;
    void dockDrop(TDockableFRM *client, const QPoint &globalPos) override;
    QList<TDockableFRM *> dockClients() const override;
    TGrabberStyle grabberStyle() const override;
    void insertClient(TDockableFRM *client, TDockAlign align, TDockableFRM *relativeTo) override;
    void removeClient(TDockableFRM *client) override;
    void unDock(TDockableFRM *client, TDockSite *newTarget) override;
    void dockDropped(TDockableFRM *client) override;
    void releaseClient(TDockableFRM *client) override;
    void showClient(TDockableFRM *client) override;

private:
    Qt::Edge m_edge;
    TDockTree *m_tree;
};
