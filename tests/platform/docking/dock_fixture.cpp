/*
 * Shared docking test helpers: a view that records theming, event draining, screen coordinates,
 * and a clean-up that frees hosts before leftover views.
 */
#include "platform/docking/dock_fixture.h"

#include "platform/docking/dockmanager.h"

#include <QApplication>
#include <QEvent>

TTestView::TTestView(const QString &caption, QWidget *owner)
    : TDockableFRM(owner)
{
    setWindowTitle(caption);
}

void TTestView::ApplyTheme(bool Active)
{
    ++themeCalls;
    lastActive = Active;
}

void settle()
{
    // processEvents() alone may leave deferred deletes waiting, and handling a close can post more
    // work, so both steps repeat.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QPoint clientPoint(const TDockableFRM *view, int x, int y)
{
    return view->clientArea()->mapToGlobal(QPoint(x, y));
}

QRect screenRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

TTestView *DockingTest::floatingView(const QString &caption, const QRect &geometry)
{
    auto *view = new TTestView(caption);
    view->setGeometry(geometry);
    view->show();
    m_owned.append(view);
    settle();
    return view;
}

void DockingTest::TearDown()
{
    // Deleting a host frees its docked views and clears their QPointers, so the second loop meets
    // null there.
    for (QWidget *host : TDockManager::instance().hosts())
        delete host;
    for (const auto &w : m_owned)
        delete w.data();
    m_owned.clear();
    settle();
}
