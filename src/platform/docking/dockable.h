#pragma once

#include "platform/docking/docksite.h"

#include <QSize>
#include <QWidget>

class QBoxLayout;
class TDockCaptionBar;
class TFrameResizer;

// Base of the view windows: a window with a caption bar by which the user
// drags it to float it, to dock it into a main window panel or into another
// view (which makes a tab host or a side-by-side host), and itself a place
// where other views may be dropped.
//
// Subclasses put their controls into clientArea().
class TDockableFRM : public QWidget, public TDockSite
{
    Q_OBJECT
public:
    static constexpr QSize DesignedSize { 397, 241 };

    // Created floating (hidden), as a tool window above the owner's window,
    // at ownSize: the size it floats at until the user resizes it floating.
    explicit TDockableFRM(QWidget *owner = nullptr, QSize ownSize = DesignedSize);
    ~TDockableFRM() override;

    // Paints the window with the current theme; Active picks the accent
    // colour of the active document over the inactive one. Called once
    // before the window is first shown, then by whoever changes the theme.
    virtual void ApplyTheme(bool Active) = 0;

    QWidget *clientArea() const { return m_client; }
    TDockCaptionBar *captionBar() const { return m_captionBar; }

    // The drop zone under a point of the client area, and the area the
    // dropped window would take there, in screen coordinates.
    TDockAlign DockZoneAt(const QPoint &clientPos, QRect *screenRect = nullptr) const;

    // The site this window is docked in; null while it floats.
    TDockHost *HostDockSite() const { return m_host; }
    bool isFloating() const { return m_host == nullptr; }

    // Whether other views may be dropped on this one.
    bool DockSite() const { return m_dockSite; }
    void SetDockSite(bool value) { m_dockSite = value; }

    // The size the window takes when it floats again; while it floats, its
    // size (also while hidden, when it hears of no resize).
    QSize UndockSize() const { return isWindow() ? size() : m_undockSize; }
    void SetUndockSize(const QSize &size) { m_undockSize = size; }

    // The size the window had just before its latest move into a site (the
    // site may have resized it since); a panel sizes itself by it.
    QSize sizeBeforeDock() const { return m_sizeBeforeDock; }

    // Lets the site know that this window is closed or going away, so that a
    // panel may collapse and a side-by-side host may hide.
    void ReleaseHost();

    // TDockSite
    QWidget *siteWidget() const override { return const_cast<TDockableFRM *>(this); }
    bool isDockSite() const override { return m_dockSite; }
    QRect dockOverRect(TDockableFRM *client, const QPoint &globalPos) override;
    void dockDrop(TDockableFRM *client, const QPoint &globalPos) override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TDockManager;
    // Caption bar, border and colours for where the window now stands.
    void updateChrome();
    void updateChromeColors();

    TDockHost *m_host = nullptr;
    bool m_dockSite = true;
    bool m_themed = false;
    QSize m_undockSize;
    QSize m_sizeBeforeDock;
    QBoxLayout *m_layout;
    TDockCaptionBar *m_captionBar;
    QWidget *m_client;
};
