/*
 * Tests what happens to real view windows as they are dropped on one another, dragged out, closed
 * and destroyed. A drop at a floating view's centre puts both into a tab host, a drop in an edge
 * zone into a side-by-side host. A host closes itself through a posted event, so tests call
 * settle() before they look at its fate, and hold it in a QPointer to see whether it was freed.
 * The dock manager is one shared instance that carries drags and finds drop targets; tests read
 * its state between the steps of a drag.
 */
#include "platform/docking/conjoinhost.h"
#include "platform/docking/dock_fixture.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/docktree.h"
#include "platform/docking/tabhost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTabBar>

namespace {

// Null when the view floats or sits in the other kind of host, so it also tells which kind a drop
// made.
TConjoinDockHost *conjoinOf(TDockableFRM *view)
{
    return dynamic_cast<TConjoinDockHost *>(view->HostDockSite());
}

// The dock site of a tabbed view is the page control, not the window around it; that window is
// reached through host().
TDockPageControl *pagesOf(TDockableFRM *view)
{
    return dynamic_cast<TDockPageControl *>(view->HostDockSite());
}

enum class THostKind { Tabs, SideBySide };

struct TDockedPair {
    TTestView *first;
    TTestView *second;
};

class DockHosts : public DockingTest
{
protected:
    // Two floating views, the second dropped onto the first: at its centre
    // into a tab host, at its left edge into a side-by-side host.
    TDockedPair dockedPair(THostKind kind, const QString &first = QStringLiteral("A"),
        const QString &second = QStringLiteral("B"))
    {
        TTestView *target = floatingView(first, QRect(100, 100, 500, 300));
        TTestView *dropped = floatingView(second, QRect(300, 300, 320, 210));
        // In a client area about 500 wide, x = 250 is in the middle and x = 5 is well inside the
        // left fifth, which ends near 100.
        target->dockDrop(dropped, clientPoint(target, kind == THostKind::Tabs ? 250 : 5, 140));
        settle();
        return { target, dropped };
    }
};

TEST_F(DockHosts, ThemesItselfOnceBeforeItIsFirstShown)
{
    auto *view = new TTestView(QStringLiteral("A"));
    m_owned.append(view);
    EXPECT_EQ(view->themeCalls, 0);
    // The count must be right as soon as show() returns, since no events are run in between;
    // hiding and showing again must not add to it.
    view->show();
    EXPECT_EQ(view->themeCalls, 1);
    EXPECT_TRUE(view->lastActive);
    view->hide();
    view->show();
    EXPECT_EQ(view->themeCalls, 1);
}

TEST_F(DockHosts, ZoneOfAViewIsTakenInItsClientAreaAndGivenOnScreen)
{
    TTestView *view = floatingView(QStringLiteral("A"), QRect(100, 100, 400, 300));
    const QSize client = view->clientArea()->size();
    ASSERT_GT(client.width(), 300);
    QRect screen;
    EXPECT_EQ(view->DockZoneAt(QPoint(5, client.height() / 2), &screen), alLeft);
    EXPECT_EQ(screen,
        QRect(view->clientArea()->mapToGlobal(QPoint(0, 0)), QSize(client.width() / 2, client.height())));
    // The caption bar lies above the client area: no zone.
    EXPECT_EQ(view->DockZoneAt(QPoint(client.width() / 2, -3), &screen), alNone);
    EXPECT_TRUE(screen.isNull());
}

// A drop onto a floating view: the centre makes a tab host, any other zone a
// side-by-side host, both at the target's former place and size.
TEST_F(DockHosts, DropOntoFloatingViewMakesTheHostOfItsZone)
{
    struct Case {
        const char *name;
        double fx, fy; // drop point as a fraction of the client area
        bool tabs;
        TDockAlign side; // where the dropped view lands relative to the target
    };
    const Case cases[] = {
        { "centre", 0.5, 0.5, true, alClient },
        { "left fifth", 0.1, 0.5, false, alLeft },
        { "right fifth", 0.9, 0.5, false, alRight },
        { "top band", 0.5, 0.1, false, alTop },
        { "bottom band", 0.5, 0.9, false, alBottom },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect targetGeometry(120, 80, 500, 360);
        TTestView *grid = floatingView(QStringLiteral("Grid"), targetGeometry);
        TTestView *chart = floatingView(QStringLiteral("Chart"), QRect(300, 300, 300, 200));
        chart->setToolTip(QStringLiteral("Chart - /a/long/path/sales.qmx"));
        const QSize client = grid->clientArea()->size();
        // Fractions become client points: with a client 500 wide, 0.1 gives 50, below the left
        // limit of 100, and 0.9 gives 450, past the right limit of 400.
        grid->dockDrop(chart, clientPoint(grid, int(client.width() * c.fx), int(client.height() * c.fy)));
        settle();

        if (c.tabs) {
            TDockPageControl *pages = pagesOf(grid);
            ASSERT_NE(pages, nullptr);
            EXPECT_EQ(pagesOf(chart), pages);
            EXPECT_EQ(pages->host()->windowTitle(), QStringLiteral("TabDockHost"));
            EXPECT_EQ(pages->count(), 2);
            EXPECT_EQ(pages->tabText(0), QStringLiteral("Grid"));
            EXPECT_EQ(pages->tabText(1), QStringLiteral("Chart"));
            EXPECT_EQ(pages->tabToolTip(1), chart->toolTip()) << "the tab tells what its view tells";
            chart->setWindowTitle(QStringLiteral("Chart 2"));
            EXPECT_EQ(pages->tabText(1), QStringLiteral("Chart 2"));
            EXPECT_EQ(pages->host()->geometry(), targetGeometry);
            EXPECT_TRUE(pages->host()->isVisible());
        } else {
            TConjoinDockHost *host = conjoinOf(grid);
            ASSERT_NE(host, nullptr);
            EXPECT_EQ(conjoinOf(chart), host);
            EXPECT_EQ(host->geometry(), targetGeometry);
            EXPECT_TRUE(host->isVisible());
            // Dock order: the target first.
            EXPECT_EQ(host->windowTitle(), QStringLiteral("Grid Chart "));
            EXPECT_FALSE(grid->DockSite());
            EXPECT_FALSE(chart->DockSite());
            const QRect g = screenRect(grid), ch = screenRect(chart);
            switch (c.side) {
            case alLeft:
                EXPECT_LT(ch.right(), g.left());
                break;
            case alRight:
                EXPECT_GT(ch.left(), g.right());
                break;
            case alTop:
                EXPECT_LT(ch.bottom(), g.top());
                break;
            default:
                EXPECT_GT(ch.top(), g.bottom());
            }
        }
        // Frees this case's windows before the next one opens at the same place. The fixture runs
        // TearDown() once more at the end, when nothing is left to free.
        TearDown();
    }
}

TEST_F(DockHosts, DraggingOneOfTwoOutOfASideBySideHostFloatsTheOtherAndFreesTheHost)
{
    const auto [grid, chart]
        = dockedPair(THostKind::SideBySide, QStringLiteral("Grid"), QStringLiteral("Chart"));
    // A size unlike the original 500 by 300, so the final check proves which size the host used to
    // float the grid.
    grid->SetUndockSize(QSize(410, 250));
    QPointer<TConjoinDockHost> host = conjoinOf(grid);
    ASSERT_TRUE(host);
    // Once the chart has gone the grid fills the host; that is where it
    // stands when the host floats it.
    const QPoint gridPlace = host->tree()->mapToGlobal(QPoint(0, 0));

    TDockManager::instance().floatClient(chart, QRect(40, 40, 320, 210));
    EXPECT_TRUE(chart->isFloating());
    EXPECT_TRUE(chart->DockSite()) << "a window leaving the host takes drops again";
    // The caption changes at once while the host still exists; its own close waits in the event
    // queue.
    EXPECT_EQ(host->windowTitle(), QStringLiteral("Grid "));
    settle(); // the posted close runs

    EXPECT_TRUE(host.isNull());
    EXPECT_TRUE(grid->isFloating());
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->geometry(), QRect(gridPlace, QSize(410, 250)));
    EXPECT_EQ(chart->geometry(), QRect(40, 40, 320, 210));
}

TEST_F(DockHosts, ClosingViewsInASideBySideHostRenamesThenHidesIt)
{
    const auto [grid, chart]
        = dockedPair(THostKind::SideBySide, QStringLiteral("Grid"), QStringLiteral("Chart"));
    TConjoinDockHost *host = conjoinOf(grid);
    ASSERT_NE(host, nullptr);

    chart->close();
    settle();
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->windowTitle(), QStringLiteral("Grid "));
    EXPECT_EQ(conjoinOf(chart), host) << "a closed view stays docked, hidden";

    grid->close();
    settle();
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(host->dockClientCount(), 2) << "a hidden host keeps its windows";

    // Showing a view again rebuilds the caption from the visible ones.
    chart->show();
    // Checked without settle(): the caption is rebuilt during show(), and the grid, still hidden,
    // is left out.
    EXPECT_EQ(host->windowTitle(), QStringLiteral("Chart "));
}

TEST_F(DockHosts, ClosingAHostWithTwoWindowsHidesItAndWithOneFloatsItAndFreesIt)
{
    struct Case {
        const char *name;
        THostKind kind;
    };
    for (const Case &c :
        { Case { "tab host", THostKind::Tabs }, Case { "side-by-side host", THostKind::SideBySide } }) {
        SCOPED_TRACE(c.name);
        const auto [a, b] = dockedPair(c.kind);
        ASSERT_FALSE(a->isFloating());
        // The top-level window of a docked view is its host, whichever kind that is, so one body
        // covers both cases.
        QPointer<QWidget> host = a->window();
        ASSERT_NE(host.data(), a);

        host->close();
        settle();
        ASSERT_TRUE(host) << "two windows: hidden, not freed";
        EXPECT_FALSE(host->isVisible());
        EXPECT_FALSE(a->isFloating());
        EXPECT_FALSE(b->isFloating());

        // Take one out while hidden; the host then closes itself with one left.
        TDockManager::instance().floatClient(b, QRect(10, 10, 300, 200));
        // With one view left, the posted close floats it and frees the host, unlike the close
        // above with two inside.
        settle();
        EXPECT_TRUE(host.isNull());
        EXPECT_TRUE(a->isFloating());
        TearDown();
    }
}

TEST_F(DockHosts, TabHostClosesWhenThePageBeforeLastLeaves)
{
    const auto [a, b] = dockedPair(THostKind::Tabs);
    TTestView *c = floatingView(QStringLiteral("C"), QRect(50, 400, 320, 210));
    TDockPageControl *pages = pagesOf(a);
    ASSERT_NE(pages, nullptr);
    QPointer<TTabDockHost> host = pages->host();
    pages->dockDrop(c, screenRect(pages).center());
    EXPECT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(2), QStringLiteral("C"));

    // Going from three pages to two keeps the host; going from two to one closes it, and the last
    // page is floated, not hidden.
    TDockManager::instance().floatClient(c, QRect(0, 0, 200, 150));
    settle();
    ASSERT_TRUE(host) << "two pages remain";
    EXPECT_EQ(pages->count(), 2);

    TDockManager::instance().floatClient(b, QRect(0, 0, 200, 150));
    settle();
    EXPECT_TRUE(host.isNull());
    EXPECT_TRUE(a->isFloating());
    EXPECT_TRUE(a->isVisible());
}

TEST_F(DockHosts, DraggingATabAwayFloatsItsView)
{
    const auto [a, b] = dockedPair(THostKind::Tabs);
    TDockPageControl *pages = pagesOf(a);
    ASSERT_NE(pages, nullptr);
    QPointer<TTabDockHost> host = pages->host();
    QTabBar *tabs = pages->tabBar();
    // Events are made one at a time: events of one device share their point.
    auto send
        = [tabs](QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons) {
              QMouseEvent event(type, at, tabs->mapToGlobal(at), button, buttons, Qt::NoModifier);
              QApplication::sendEvent(tabs, &event);
          };
    const QPoint onTabA = tabs->tabRect(0).center();
    const QPoint away = onTabA + QPoint(0, 600); // below every window: nothing takes the drop
    // A press on the tab, one move and a release are enough to take a page out. The end point must
    // lie clear of other windows: over a dock site the release would dock the view instead of
    // floating it.
    send(QEvent::MouseButtonPress, onTabA, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, away, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(TDockManager::instance().isDragging());
    EXPECT_EQ(TDockManager::instance().dragTarget(), nullptr);
    send(QEvent::MouseButtonRelease, away, Qt::LeftButton, Qt::NoButton);
    settle();
    EXPECT_TRUE(a->isFloating());
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->size(), a->UndockSize());
    // The host had two pages: it floated the other one and went away.
    EXPECT_TRUE(host.isNull());
    EXPECT_TRUE(b->isFloating());
}

TEST_F(DockHosts, MovingAPageWithinItsOwnTabHostKeepsTheHost)
{
    const auto [a, b] = dockedPair(THostKind::Tabs);
    TDockPageControl *pages = pagesOf(a);
    ASSERT_NE(pages, nullptr);
    QPointer<TTabDockHost> host = pages->host();

    // Re-dock page A into the same page control (it moves to the end).
    TDockManager::instance().dock(a, pages, alClient, nullptr);
    // Posted events run here. If taking A out of its page had set off a close of the host, this is
    // where the host would be freed.
    settle();
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(pages->count(), 2);
    // The order goes from A, B to B, A, so index 1 now holds A.
    EXPECT_EQ(pages->tabText(1), QStringLiteral("A"));
}

TEST_F(DockHosts, DropOntoAPageMakesANewHostAndTheOldOneFloatsItsLastPage)
{
    const auto [a, b] = dockedPair(THostKind::Tabs);
    TTestView *c = floatingView(QStringLiteral("C"), QRect(50, 400, 320, 210));
    QPointer<TTabDockHost> oldHost = pagesOf(a)->host();
    // b is the current page; drop c onto its left edge.
    ASSERT_TRUE(b->isVisible());
    // A page in a tab host still takes drops itself, unlike a view docked side by side. x = 3 is
    // in its left zone, so b moves out into a new side-by-side host with c, and a is left as the
    // old host's single page.
    b->dockDrop(c, clientPoint(b, 3, 50));
    settle();
    EXPECT_TRUE(oldHost.isNull());
    TConjoinDockHost *host = conjoinOf(b);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(conjoinOf(c), host);
    EXPECT_TRUE(a->isFloating());
    // The caption follows dock order, not position: b, the target, comes first although c was
    // dropped at its left edge.
    EXPECT_EQ(host->windowTitle(), QStringLiteral("B C "));
}

TEST_F(DockHosts, DropOntoASideBySideHostPlacesBesideTheViewUnderTheMouse)
{
    TTestView *a = floatingView(QStringLiteral("A"), QRect(100, 100, 600, 300));
    TTestView *b = floatingView(QStringLiteral("B"), QRect(300, 300, 320, 210));
    TTestView *c = floatingView(QStringLiteral("C"), QRect(50, 400, 320, 210));
    // 590 * 9 / 10 = 531, past the start of the right fifth, which is at 480 in a client 600 wide.
    a->dockDrop(b, clientPoint(a, 590 * 9 / 10, 140)); // b right of a
    settle();
    TConjoinDockHost *host = conjoinOf(a);
    ASSERT_NE(host, nullptr);
    // The views inside take no drops: the host does.
    EXPECT_EQ(TDockManager::instance().siteAt(clientPoint(a, 20, 20), c), static_cast<TDockSite *>(host));

    // Bottom band of a: c goes under a, b stays to the right of both.
    const QSize ac = a->clientArea()->size();
    const QPoint drop = clientPoint(a, ac.width() / 2, ac.height() - 3);
    const QRect preview = host->dockOverRect(c, drop);
    // The preview halves the whole view rectangle, although the zone is found from a point in the
    // client area.
    EXPECT_EQ(preview, alignedHalf(screenRect(a), alBottom));
    host->dockDrop(c, drop);
    settle();
    EXPECT_EQ(conjoinOf(c), host);
    EXPECT_FALSE(c->DockSite());
    EXPECT_EQ(host->windowTitle(), QStringLiteral("A B C "));
    const QRect ra = screenRect(a), rb = screenRect(b), rc = screenRect(c);
    EXPECT_GT(rc.top(), ra.bottom());
    EXPECT_EQ(rc.left(), ra.left());
    EXPECT_GT(rb.left(), rc.right());
    // b keeps its full height beside the other two: at least a and c stacked, plus any gap between
    // them, hence a lower bound and not an equality.
    EXPECT_GE(rb.height(), ra.height() + rc.height());
}

TEST_F(DockHosts, ANonDockableWindowIsRefusedEverywhere)
{
    const auto [a, b] = dockedPair(THostKind::Tabs);
    TTestView *c = floatingView(QStringLiteral("C"), QRect(50, 400, 320, 210));
    c->dockDrop(a, clientPoint(c, 5, 50)); // a leaves the tab host (b floats); side by side with c
    settle();
    TDockPageControl *pages = nullptr;
    TTestView *d = floatingView(QStringLiteral("D"), QRect(500, 50, 300, 200));
    d->dockDrop(b, clientPoint(d, 150, 100));
    settle();
    pages = pagesOf(d);
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(conjoinOf(c), nullptr);

    QLabel stranger;
    const QList<TDockSite *> sites = { d, pages, conjoinOf(c) };
    for (TDockSite *site : sites) {
        EXPECT_FALSE(site->canDock(&stranger));
        // No site is offered itself: d is tried with c, the others with d. Accepting these shows
        // that the refusal above is due to the kind of window, not to a site that takes nothing.
        EXPECT_TRUE(site->canDock(d == site ? static_cast<QWidget *>(c) : d));
    }
}

TEST_F(DockHosts, DestroyedViewsReleaseTheirHosts)
{
    // Side by side: the host hides when its last visible window goes, but
    // stays allocated.
    const auto [a, b] = dockedPair(THostKind::SideBySide);
    QPointer<TConjoinDockHost> conjoin = conjoinOf(a);
    // Deleting a view differs from floating it out: the side-by-side host stays open with one view
    // left, where floatClient() would have made it close.
    delete b;
    settle();
    ASSERT_TRUE(conjoin);
    EXPECT_TRUE(conjoin->isVisible());
    EXPECT_EQ(conjoin->windowTitle(), QStringLiteral("A "));
    EXPECT_EQ(conjoin->dockClientCount(), 1);
    delete a;
    settle();
    ASSERT_TRUE(conjoin);
    EXPECT_FALSE(conjoin->isVisible());
    EXPECT_EQ(conjoin->dockClientCount(), 0);

    // Tabs: an emptied tab host closes.
    const auto [c, d] = dockedPair(THostKind::Tabs, QStringLiteral("C"), QStringLiteral("D"));
    QPointer<TTabDockHost> tabs = pagesOf(c)->host();
    // The tab host likewise survives with one page here and closes when none is left, whereas
    // floating a page out closes it at one.
    delete c;
    settle();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->PageControl1()->count(), 1);
    delete d;
    settle();
    EXPECT_TRUE(tabs.isNull());
}

TEST_F(DockHosts, FreeingAHostFreesItsViewsWithoutTouchingTheDeadHost)
{
    const auto [a, b] = dockedPair(THostKind::SideBySide);
    // QPointers turn null when their object dies, which shows that the views went with the host; a
    // and b themselves must not be used after the delete.
    QPointer<TTestView> pa = a, pb = b;
    // The views are destroyed as part of their host's destruction, so their own clean-up must not
    // call back into it.
    delete conjoinOf(a);
    EXPECT_TRUE(pa.isNull());
    EXPECT_TRUE(pb.isNull());
}

TEST_F(DockHosts, FrontFloatingWindowTakesTheDropAndHidesWhatLiesBehind)
{
    TTestView *back = floatingView(QStringLiteral("Back"), QRect(100, 100, 400, 300));
    TTestView *front = floatingView(QStringLiteral("Front"), QRect(200, 150, 400, 300));
    TTestView *dragged = floatingView(QStringLiteral("Dragged"), QRect(600, 400, 150, 120));
    TDockManager &manager = TDockManager::instance();
    // This point lies in both windows: Back covers x from 100 to 499 and Front from 200 to 599.
    // Front was shown last, so it starts on top.
    const QPoint overlap(250, 250);
    EXPECT_EQ(manager.siteAt(overlap, dragged), static_cast<TDockSite *>(front));
    back->raise();
    // The test tells the manager about the raise itself and does not rely on an event to bring the
    // news.
    manager.raised(back);
    EXPECT_EQ(manager.siteAt(overlap, dragged), static_cast<TDockSite *>(back));
    // The dragged window never takes its own drop.
    EXPECT_EQ(manager.siteAt(screenRect(dragged).center(), dragged), nullptr);
    // Nothing there: the view floats.
    EXPECT_EQ(manager.siteAt(QPoint(780, 20), dragged), nullptr);
    // A hidden window takes nothing.
    front->hide();
    back->hide();
    EXPECT_EQ(manager.siteAt(overlap, dragged), nullptr);
}

TEST_F(DockHosts, AFinishedDragDocksWhereTheMouseIsOrFloats)
{
    TTestView *target = floatingView(QStringLiteral("T"), QRect(100, 100, 400, 300));
    TTestView *dragged = floatingView(QStringLiteral("V"), QRect(550, 100, 200, 150));
    TDockManager &manager = TDockManager::instance();

    // Released over nothing: moved to the float rectangle.
    const QPoint press = dragged->mapToGlobal(QPoint(20, 8));
    // The window is held at (20, 8) inside itself and that offset is kept, so moving the mouse by
    // (-10, 300) takes the window from (550, 100) to (540, 400).
    manager.beginDrag(dragged, press);
    manager.dragTo(press + QPoint(-10, 300));
    EXPECT_EQ(manager.dragTarget(), nullptr);
    EXPECT_EQ(manager.dragRect(), QRect(QPoint(540, 400), dragged->size()));
    manager.endDrag(press + QPoint(-10, 300));
    EXPECT_FALSE(manager.isDragging());
    settle();
    EXPECT_EQ(dragged->geometry().topLeft(), QPoint(540, 400));

    // Released over the target's centre: a tab host.
    const QPoint centre = screenRect(target->clientArea()).center();
    // The press point is worked out afresh, because the first drag moved the window.
    manager.beginDrag(dragged, dragged->mapToGlobal(QPoint(20, 8)));
    manager.dragTo(centre);
    EXPECT_EQ(manager.dragTarget(), static_cast<TDockSite *>(target));
    QRect zoneRect;
    target->DockZoneAt(target->clientArea()->mapFromGlobal(centre), &zoneRect);
    // Over a target the rectangle is the zone that would be taken, no longer the outline of the
    // moving window.
    EXPECT_EQ(manager.dragRect(), zoneRect);
    manager.endDrag(centre);
    settle();
    // Needed beside the next check: two views without a page control would both give null and
    // compare equal.
    EXPECT_NE(pagesOf(target), nullptr);
    EXPECT_EQ(pagesOf(dragged), pagesOf(target));
}

TEST_F(DockHosts, ACancelledDragChangesNothing)
{
    TTestView *target = floatingView(QStringLiteral("T"), QRect(100, 100, 400, 300));
    TTestView *dragged = floatingView(QStringLiteral("V"), QRect(550, 100, 200, 150));
    TDockManager &manager = TDockManager::instance();
    manager.beginDrag(dragged, dragged->mapToGlobal(QPoint(20, 8)));
    // Over the middle of the target, where endDrag() would have docked the view.
    manager.dragTo(screenRect(target).center());
    // The manager outlives the test, so a drag left open here would carry over to later ones.
    manager.cancelDrag();
    settle();
    EXPECT_TRUE(dragged->isFloating());
    EXPECT_TRUE(target->isFloating());
    EXPECT_EQ(dragged->geometry(), QRect(550, 100, 200, 150));
}

} // namespace

// A view of its own size (not the base window's) that is docked before it
// ever floated, as the pivot window is at opening.
class TSmallView : public TDockableFRM
{
public:
    // Handed to the base constructor, which makes it the undock size before the view has ever been
    // shown.
    static constexpr QSize OwnSize { 598, 68 };
    explicit TSmallView(QWidget *owner = nullptr)
        : TDockableFRM(owner, OwnSize)
    {
    }
    void ApplyTheme(bool) override { }
};

TEST_F(DockHosts, AViewFloatsAtItsOwnSizeWhereverItWasDocked)
{
    TTestView *target = floatingView(QStringLiteral("A"), QRect(100, 100, 500, 300));
    auto *small = new TSmallView(target->parentWidget());
    m_owned << small;
    EXPECT_EQ(small->UndockSize(), TSmallView::OwnSize) << "hidden, never shown";
    target->dockDrop(small, clientPoint(target, 250, 140)); // a tab host
    settle();
    ASSERT_FALSE(small->isFloating());
    // Shown so that the host lays it out: its actual size then follows the host, while the undock
    // size keeps the value from the constructor.
    small->show();
    settle();
    EXPECT_NE(small->size(), TSmallView::OwnSize) << "the host sized it";
    EXPECT_EQ(small->UndockSize(), TSmallView::OwnSize);

    // A hidden floating window resized by code floats at that size later.
    TTestView *other = floatingView(QStringLiteral("B"), QRect(100, 100, 300, 200));
    other->hide();
    other->resize(350, 120);
    // A floating window's undock size follows resize() even while hidden; for a docked one, as
    // above, the host's resizing leaves it alone.
    EXPECT_EQ(other->UndockSize(), QSize(350, 120));
}

TEST_F(DockHosts, AWindowDroppedNearTheScreenEdgeStaysOnScreen)
{
    // The available geometry leaves out space such as task bars, and its origin need not be (0,
    // 0), so the cases are built from its corners.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TTestView *view = floatingView(QStringLiteral("A"), QRect(100, 100, 300, 200));
    struct Case {
        const char *name;
        QRect asked;
        QRect expected;
    };
    // A window is moved, not shrunk. bottomRight() is the last pixel inside, so a 300 by 200
    // window ending there starts 299 to the left and 199 above: on an 800 by 600 area at (0, 0),
    // 799 - 299 = 500 and 599 - 199 = 400.
    const Case cases[] = {
        { "inside stays", QRect(screen.topLeft() + QPoint(10, 20), QSize(300, 200)),
            QRect(screen.topLeft() + QPoint(10, 20), QSize(300, 200)) },
        { "past the bottom right", QRect(screen.bottomRight() - QPoint(40, 30), QSize(300, 200)),
            QRect(screen.bottomRight() - QPoint(299, 199), QSize(300, 200)) },
        { "above and left of it", QRect(screen.topLeft() - QPoint(250, 150), QSize(300, 200)),
            QRect(screen.topLeft(), QSize(300, 200)) },
        { "larger than the screen keeps its top left in sight",
            QRect(screen.topLeft() + QPoint(50, 60), screen.size() + QSize(100, 100)),
            QRect(screen.topLeft(), screen.size() + QSize(100, 100)) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Checked on the bare function first, then through floatClient(), which must apply the
        // same limits to a view that already floats.
        EXPECT_EQ(TDockManager::keptOnScreen(c.asked), c.expected);
        TDockManager::instance().floatClient(view, c.asked);
        EXPECT_EQ(view->geometry(), c.expected);
    }
}
