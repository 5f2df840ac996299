#include "app/mainform.h"

#include "platform/docking/dockable.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/splitterbar.h"

// The main window's dock panels.

// ---- Dock panels --------------------------------------------------------

TDockableFRM *TMainFRM::pivotWindowIn(TDockPanel *panel) const
{
    for (TDockableFRM *client : panel->dockClients())
        if (client->inherits("TPivotCubeFRM"))
            return client;
    return nullptr;
}

int TMainFRM::pivotPanelHeight(const TDockableFRM *pivot) const
{
    // The height of the bar itself: the window's own floating height less
    // its caption and frame, which it does not have in the panel (its
    // grabber stands on the left there). The window's own size, not one a
    // host or another panel gave it, so the panel is the same however often
    // the bar comes back.
    return qMax(MinPanelSize, pivot->UndockSize().height() - 20);
}

void TMainFRM::ShowDockPanel(TDockPanel *Panel, bool Show, QWidget *Client)
{
    if (!Show && Panel->visibleDockClientCount() > 1)
        return;
    TSplitterBar *splitter = Panel == m_leftDockPanel ? m_vSplitter : m_hSplitter;
    splitter->setVisible(Show);
    if (Show) {
        if (Panel == m_leftDockPanel) {
            m_leftWidth = ClientWidth() / 3;
        } else if (TDockableFRM *pivot = pivotWindowIn(Panel)) {
            m_topHeight = pivotPanelHeight(pivot);
        } else {
            m_topHeight = ClientHeight() / 3;
        }
    } else if (Panel == m_leftDockPanel) {
        m_leftWidth = 0;
    } else {
        m_topHeight = 0;
    }
    layoutClient();
    if (Show && Client)
        Client->show();
}

bool TMainFRM::TopDockPanelGetSiteInfo(TDockPanel *, const QWidget *client) const
{
    return qobject_cast<const TDockableFRM *>(client) != nullptr;
}

QRect TMainFRM::LeftDockPanelDockOver(TDockPanel *panel, TDockableFRM *client) const
{
    if (!TopDockPanelGetSiteInfo(panel, client))
        return {};
    return QRect(0, 0, ClientWidth() / 3, panel->height());
}

QRect TMainFRM::TopDockPanelDockOver(TDockPanel *panel, TDockableFRM *client) const
{
    if (!TopDockPanelGetSiteInfo(panel, client))
        return {};
    // The area the panel will take: as it stands when open, else the size
    // the first window will open it to.
    if (panel->dockClientCount() > 0 && panel->height() > 0)
        return panel->rect();
    const int height = client->inherits("TPivotCubeFRM") ? pivotPanelHeight(client) : ClientHeight() / 3;
    return QRect(0, 0, panel->width(), height);
}

void TMainFRM::TopDockPanelDockDrop(TDockPanel *panel, TDockableFRM *)
{
    if (panel->dockClientCount() == 1)
        ShowDockPanel(panel, true, nullptr);
}

void TMainFRM::TopDockPanelUnDock(TDockPanel *panel, TDockableFRM *, TDockSite *)
{
    if (panel->dockClientCount() == 1)
        ShowDockPanel(panel, false, nullptr);
}
