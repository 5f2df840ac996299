/*
 * Puts two views into one new host window that takes over the target's screen rectangle. The
 * target is docked first, so the client's zone applies to a host that already holds it.
 */
#include "platform/docking/conjoinhost.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/tabhost.h"

// The hosts made when one floating view is dropped onto another.

void TDockManager::joinInNewHost(TDockableFRM *target, TDockableFRM *client, TDockAlign zone)
{
    // Read before any docking, because target's own position changes once it sits in the host.
    const QRect bounds(target->mapToGlobal(QPoint(0, 0)), target->size());
    if (zone == alClient) {
        auto *host = new TTabDockHost(ownerWindow());
        host->setGeometry(bounds);
        dock(target, host->PageControl1(), alClient, nullptr);
        dock(client, host->PageControl1(), alClient, nullptr);
        host->show();
    } else {
        auto *host = new TConjoinDockHost(ownerWindow());
        host->setGeometry(bounds);
        dock(target, host, alNone, nullptr);
        target->SetDockSite(false);
        dock(client, host, zone, nullptr);
        client->SetDockSite(false);
        host->show();
    }
}
