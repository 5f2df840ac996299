#pragma once

#include "platform/docking/docksite.h"
#include "platform/docking/hostwindow.h"

#include <QTabWidget>

class TTabDockHost;

// The tab host's page control: each docked window is a page whose tab
// shows the window's caption. Dragging a tab away undocks its window.
class TDockPageControl : public QTabWidget, public TDockHost
{
    Q_OBJECT
public:
    explicit TDockPageControl(TTabDockHost *host);
    ~TDockPageControl() override;

    TTabDockHost *host() const { return m_host; }
    TDockableFRM *clientAt(int index) const;

    // TDockHost
    QWidget *siteWidget() const override { return const_cast<TDockPageControl *>(this); }
    QRect dockOverRect(TDockableFRM *client, const QPoint &globalPos) override;
    void dockDrop(TDockableFRM *client, const QPoint &globalPos) override;
    QList<TDockableFRM *> dockClients() const override;
    TGrabberStyle grabberStyle() const override { return TGrabberStyle::None; }
    void insertClient(TDockableFRM *client, TDockAlign align, TDockableFRM *relativeTo) override;
    void removeClient(TDockableFRM *client) override;
    void unDock(TDockableFRM *client, TDockSite *newTarget) override;
    void clientDestroyed(TDockableFRM *client) override;
    void clientCaptionChanged(TDockableFRM *client) override;
    // A page: the whole tab host comes forward.
    void showClient(TDockableFRM *client) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int indexOfClient(const TDockableFRM *client) const;

    TTabDockHost *m_host;
    int m_pressedTab = -1;
    QPoint m_pressGlobal;
    bool m_draggingTab = false;
};

// A tool window holding views as pages of one page control; made by dropping
// a view onto the middle of another.
class TTabDockHost : public TDockHostWindow
{
    Q_OBJECT
public:
    static constexpr QSize DesignedSize { 461, 277 };
    explicit TTabDockHost(QWidget *owner = nullptr);

    TDockPageControl *PageControl1() const { return m_pageControl; }

    // What closing does: with one page left the host floats it where it
    // stands and goes away; with more it only hides, keeping its pages.
    // Also run for a posted close request, which may find the host hidden.
    void FormClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TDockPageControl *m_pageControl;
};
