#pragma once

#include "platform/docking/docksite.h"
#include "platform/docking/hostwindow.h"

class TDockTree;

// A tool window holding views side by side or one above the other, each
// with its grabber; made by dropping a view near an edge of another. The
// views inside take no drops themselves: drops go to this host.
class TConjoinDockHost : public TDockHostWindow, public TDockHost
{
    Q_OBJECT
public:
    static constexpr QSize DesignedSize { 606, 337 };
    explicit TConjoinDockHost(QWidget *owner = nullptr);
    ~TConjoinDockHost() override;

    TDockTree *tree() const { return m_tree; }

    // Caption := the captions of the visible docked windows except Exclude,
    // in dock order, each followed by one space.
    void UpdateCaption(TDockableFRM *Exclude);
    // Floats Client where it stands, at its undocked size.
    void FloatClient(TDockableFRM *Client);
    // What closing does: with one window left the host floats it and goes
    // away; with more it only hides. Also run for a posted close request,
    // which may find the host hidden.
    void FormClose();

    // TDockHost
    QWidget *siteWidget() const override { return const_cast<TConjoinDockHost *>(this); }
    QRect dockOverRect(TDockableFRM *client, const QPoint &globalPos) override;
    void dockDrop(TDockableFRM *client, const QPoint &globalPos) override;
    QList<TDockableFRM *> dockClients() const override;
    TGrabberStyle grabberStyle() const override { return TGrabberStyle::Top; }
    void insertClient(TDockableFRM *client, TDockAlign align, TDockableFRM *relativeTo) override;
    void removeClient(TDockableFRM *client) override;
    void unDock(TDockableFRM *client, TDockSite *newTarget) override;
    void dockDropped(TDockableFRM *client) override;
    void releaseClient(TDockableFRM *client) override;
    void clientShown(TDockableFRM *client) override;
    void clientCaptionChanged(TDockableFRM *client) override;
    void showClient(TDockableFRM *client) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Where a drop at a screen point goes: beside which docked window, on
    // which side.
    struct Placement {
        TDockableFRM *relativeTo = nullptr;
        TDockAlign align = alNone;
        bool onItself = false;
    };
    Placement placementAt(TDockableFRM *client, const QPoint &globalPos) const;
    TDockAlign resolve(TDockAlign align, TDockableFRM *relativeTo) const;

    TDockTree *m_tree;
};
