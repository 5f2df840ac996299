/*
 * Tests docking views into an edge panel, then the splitter tree on its own. The PanelTest cases
 * share one window, one panel and one event log, all made in SetUp; they move views with dockDrop,
 * dock and floatClient, then compare hosts, screen rectangles and log entries. Layout has to
 * finish before sizes mean anything, which is why settle() comes between a move and a measurement.
 * The DockTree cases put plain widgets straight into a TDockTree and read the nesting back through
 * its root splitter.
 */
#include "platform/docking/captionbar.h"
#include "platform/docking/dock_fixture.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/docktree.h"

#include <QLabel>

namespace {

// A stand-in main window: a left panel of fixed size in a plain window, with
// event handlers that log what they saw.
class PanelTest : public DockingTest
{
protected:
    // The handlers are in place before the window is shown and before a test docks anything, so
    // the log holds a test's moves from the first one on.
    void SetUp() override
    {
        window = new QWidget;
        window->setGeometry(50, 50, 700, 500);
        panel = new TDockPanel(Qt::LeftEdge, window);
        panel->setGeometry(0, 30, 300, 470);
        panel->OnDockDrop = [this](TDockPanel *, TDockableFRM *client) {
            // The count is read when the event fires, so the text also records the order of steps:
            // the first drop logs (1), which means the client has joined the panel by then.
            log << QStringLiteral("drop %1 (%2)").arg(client->windowTitle()).arg(panel->dockClientCount());
        };
        panel->OnUnDock = [this](TDockPanel *, TDockableFRM *client, TDockSite *target) {
            // Here the count still includes the leaving client, as in "undock Chart (2)" with two
            // views docked. The suffix appears when the view goes straight to another site and is
            // empty when it is floated.
            log << QStringLiteral("undock %1 (%2)%3")
                       .arg(client->windowTitle())
                       .arg(panel->dockClientCount())
                       .arg(target ? QStringLiteral(" to a site") : QString());
        };
        panel->OnRelease = [this](TDockPanel *, TDockableFRM *client) {
            log << QStringLiteral("release %1").arg(client->windowTitle());
        };
        window->show();
        m_owned.append(window);
        settle();
    }

    // Floats a new view and drops it on the panel's centre through the panel itself, whatever
    // already lies there. The call adds a "drop" entry to the log, which tests comparing the whole
    // log must count.
    TTestView *dockedView(const QString &caption)
    {
        TTestView *view = floatingView(caption, QRect(420, 300, 200, 150));
        panel->dockDrop(view, screenRect(panel).center());
        settle();
        return view;
    }

    QWidget *window = nullptr;
    TDockPanel *panel = nullptr;
    QStringList log;
};

TEST_F(PanelTest, EventsComeAroundEachMove)
{
    TTestView *grid = dockedView(QStringLiteral("Grid"));
    TTestView *chart = dockedView(QStringLiteral("Chart"));
    EXPECT_EQ(grid->HostDockSite(), static_cast<TDockHost *>(panel));
    // Clients are listed in the order they were docked.
    EXPECT_EQ(panel->dockClients(), (QList<TDockableFRM *> { grid, chart }));

    // Floating fires the undock event with a null target, so the entry has no suffix. Closing a
    // docked view fires release and no undock, since the view keeps its place in the panel.
    TDockManager::instance().floatClient(chart, QRect(400, 100, 200, 150));
    grid->close();
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("drop Grid (1)"), QStringLiteral("drop Chart (2)"),
            QStringLiteral("undock Chart (2)"), QStringLiteral("release Grid") }));
    EXPECT_TRUE(grid->isHidden());
    EXPECT_EQ(grid->HostDockSite(), static_cast<TDockHost *>(panel)) << "a closed view stays docked";
}

TEST_F(PanelTest, ADropOntoAViewInThePanelJoinsThePanel)
{
    TTestView *grid = dockedView(QStringLiteral("Grid"));
    TTestView *chart = floatingView(QStringLiteral("Chart"), QRect(420, 300, 200, 150));
    // If the drop wrapped the two views in a host of their own, this count would go up. An
    // unchanged count shows that the chart joined the existing panel.
    const int hostsBefore = int(TDockManager::instance().hosts().size());
    // Measured once, while the grid has the panel to itself. The points in the table are valid as
    // long as each pass gives the grid that full size again.
    const QSize client = grid->clientArea()->size();

    struct Case {
        const char *name;
        QPoint at;
        TDockAlign placement; // where the chart ends up, relative to the whole panel
    };
    // Points are in the grid's client coordinates. The centre case gives alBottom because the
    // panel is taller than wide, 470 against 300, so views stack along its height.
    const Case cases[] = {
        { "top band", { client.width() / 2, 2 }, alTop },
        { "left fifth", { 2, client.height() / 2 }, alLeft },
        { "centre: along the panel's long side", { client.width() / 2, client.height() / 2 }, alBottom },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint drop = clientPoint(grid, c.at.x(), c.at.y());
        // The site under the pointer is the grid, not the panel, yet the host after the drop must
        // be the panel.
        EXPECT_EQ(TDockManager::instance().siteAt(drop, chart), static_cast<TDockSite *>(grid));
        // The preview shows the half of the panel the chart will take.
        EXPECT_EQ(grid->dockOverRect(chart, drop), alignedHalf(screenRect(panel), c.placement));
        grid->dockDrop(chart, drop);
        settle();
        EXPECT_EQ(chart->HostDockSite(), static_cast<TDockHost *>(panel));
        EXPECT_EQ(int(TDockManager::instance().hosts().size()), hostsBefore);
        const QRect g = screenRect(grid), ch = screenRect(chart);
        // Each branch checks the side the chart took and, for the first two, that it spans the
        // full panel and not just the grid's cell.
        switch (c.placement) {
        case alTop:
            EXPECT_LT(ch.bottom(), g.top());
            EXPECT_EQ(ch.width(), panel->width());
            break;
        case alLeft:
            EXPECT_LT(ch.right(), g.left());
            EXPECT_EQ(ch.height(), panel->height());
            break;
        // Stands for alBottom, the one other placement in the table. A case with alRight would
        // need a branch of its own.
        default:
            EXPECT_GT(ch.top(), g.bottom());
        }
        // Back out for the next case.
        TDockManager::instance().floatClient(chart, QRect(420, 300, 200, 150));
        // The grid must fill the panel again before the next pass, because the drop points were
        // worked out from that size.
        settle();
    }
}

TEST_F(PanelTest, ACollapsedPanelIsHitWithinItsMargin)
{
    panel->setGeometry(0, 30, 0, 470);
    TTestView *view = floatingView(QStringLiteral("V"), QRect(420, 300, 200, 150));
    TDockManager &manager = TDockManager::instance();
    // Height 200 lies well inside the panel's 30 to 499, so the next two checks depend on x alone.
    // A panel of no width at x = 0, widened by 10 on both sides, covers -10 to 9: 9 hits and 10
    // misses.
    const QPoint edge = window->mapToGlobal(QPoint(0, 200));
    EXPECT_EQ(manager.siteAt(edge + QPoint(9, 0), view), static_cast<TDockSite *>(panel));
    EXPECT_EQ(manager.siteAt(edge + QPoint(10, 0), view), nullptr);
    // The panel starts 30 pixels down the window; its margin 10 above that.
    EXPECT_EQ(manager.siteAt(window->mapToGlobal(QPoint(5, 20)), view), static_cast<TDockSite *>(panel));
    EXPECT_EQ(manager.siteAt(window->mapToGlobal(QPoint(5, 19)), view), nullptr);
}

TEST_F(PanelTest, SiteInformationAndPreviewComeFromTheOwner)
{
    TTestView *view = floatingView(QStringLiteral("V"), QRect(420, 300, 200, 150));
    QLabel stranger;
    EXPECT_TRUE(panel->canDock(view));
    EXPECT_FALSE(panel->canDock(&stranger)) << "by default only dockable views";

    panel->OnDockOver = [](TDockPanel *, TDockableFRM *) { return QRect(0, 0, 120, 40); };
    // The handler answers in the panel's own coordinates and dockOverRect returns screen
    // coordinates: the size stays 120 by 40 and the origin moves to the panel's corner.
    EXPECT_EQ(panel->dockOverRect(view, QPoint()), QRect(panel->mapToGlobal(QPoint(0, 0)), QSize(120, 40)));
    panel->OnGetSiteInfo = [](TDockPanel *, const QWidget *) { return false; };
    // A refusal from OnGetSiteInfo wins over OnDockOver, which is still set and would give a
    // rectangle.
    EXPECT_TRUE(panel->dockOverRect(view, QPoint()).isNull());
    // The drop is made without asking for a preview first, so dockDrop has to consult
    // OnGetSiteInfo itself.
    panel->dockDrop(view, screenRect(panel).center());
    EXPECT_TRUE(view->isFloating()) << "a refused drop leaves the view where it was";
}

TEST_F(PanelTest, GrabbersStandOnTheLeftInATopPanel)
{
    // This panel lives on the stack and goes away at the end of the test, before the window. The
    // view has moved out of it by then.
    TDockPanel top(Qt::TopEdge, window);
    top.setGeometry(0, 0, 700, 60);
    TTestView *a = floatingView(QStringLiteral("A"), QRect(420, 300, 200, 150));
    top.dockDrop(a, screenRect(&top).center());
    EXPECT_TRUE(a->captionBar()->isVertical());
    // The view goes from one panel straight to the other without floating in between, and the bar
    // must turn with it.
    panel->dockDrop(a, screenRect(panel).center());
    EXPECT_FALSE(a->captionBar()->isVertical());
    TDockManager::instance().floatClient(a, QRect(10, 10, 200, 100));
    EXPECT_FALSE(a->captionBar()->isVertical());
    // isVisibleTo asks whether the bar would show if the view did, so the answer doesn't depend on
    // the view being on screen.
    EXPECT_TRUE(a->captionBar()->isVisibleTo(a));
}

TEST_F(PanelTest, ViewsKeepTheirShownOrHiddenStateWhenTheyMove)
{
    TTestView *grid = dockedView(QStringLiteral("Grid"));
    auto *hidden = new TTestView(QStringLiteral("Hidden")); // never shown
    m_owned.append(hidden);
    panel->dockDrop(hidden, screenRect(panel).center());
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(grid->isHidden());
    // Hidden clients are left out of this count but stay in dockClientCount: grid alone here, both
    // views there.
    EXPECT_EQ(panel->visibleDockClientCount(), 1);
    EXPECT_EQ(panel->dockClientCount(), 2);
    // Docking a third view beside the whole panel reshapes the splitters; the
    // hidden one stays hidden.
    TTestView *third = floatingView(QStringLiteral("Third"), QRect(420, 300, 200, 150));
    TDockManager::instance().dock(third, panel, alLeft, nullptr);
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(third->isHidden());
    // Floating must not show the view as a side effect; it can be floating and hidden at once.
    TDockManager::instance().floatClient(hidden, QRect(10, 10, 200, 100));
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_TRUE(hidden->isFloating());
}

// The splitter tree under a panel or a side-by-side host.
TEST(DockTree, InsertsBesideTheWholeTreeOrOneWindowAndFoldsWhenWindowsLeave)
{
    TDockTree tree;
    tree.resize(400, 300);
    tree.show();
    QWidget a, b, c, d;
    tree.insert(&a, alLeft);
    tree.insert(&b, alRight);
    // Until now the root was one horizontal row of a and b. That row becomes a nested splitter and
    // c is put above it.
    tree.insert(&c, alTop); // above both: the root turns vertical
    QSplitter *root = tree.rootSplitter();
    EXPECT_EQ(root->orientation(), Qt::Vertical);
    ASSERT_EQ(root->count(), 2);
    EXPECT_EQ(root->widget(0), &c);
    auto *row = qobject_cast<QSplitter *>(root->widget(1));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->orientation(), Qt::Horizontal);
    EXPECT_EQ(row->widget(0), &a);
    EXPECT_EQ(row->widget(1), &b);

    // Beside one window: b's cell splits vertically.
    tree.insert(&d, alBottom, &b);
    // The new splitter takes b's old place, index 1 of the row, so a keeps its position.
    auto *column = qobject_cast<QSplitter *>(row->widget(1));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->widget(0), &b);
    EXPECT_EQ(column->widget(1), &d);
    // The list follows the order of insertion, not the layout: c is at the top of the tree but
    // comes third.
    EXPECT_EQ(tree.widgets(), (QList<QWidget *> { &a, &b, &c, &d }));

    // Taking windows out folds splitters left with one child.
    tree.remove(&b);
    // With b gone the column held d alone, so d moves up into the row and the column disappears.
    EXPECT_EQ(row->widget(1), &d);
    // A removed window is handed back without a parent and hidden, so it doesn't pop up as a
    // window of its own.
    EXPECT_EQ(b.parentWidget(), nullptr);
    EXPECT_TRUE(b.isHidden());
    tree.remove(&c);
    // The root splitter object stays and takes over the row's direction and children. The root
    // pointer is good for the rest of the test; the row pointer is not used again.
    EXPECT_EQ(root->orientation(), Qt::Horizontal) << "the root takes over the lone row";
    EXPECT_EQ(root->count(), 2);
    EXPECT_EQ(root->widget(0), &a);
    EXPECT_EQ(root->widget(1), &d);
    EXPECT_EQ(tree.widgets(), (QList<QWidget *> { &a, &d }));
    tree.remove(&a);
    tree.remove(&d);
    EXPECT_EQ(root->count(), 0);
    EXPECT_TRUE(tree.widgets().isEmpty());
}

TEST(DockTree, ANewWindowTakesHalfOfWhatItSplits)
{
    TDockTree tree;
    tree.resize(404, 300);
    tree.show();
    // Declared after the tree and so destroyed before it. A child widget leaves its parent when
    // destroyed, so the tree never gets to delete an object on the stack.
    QWidget a, b, c;
    // The tree keeps a widget's own shown/hidden state; these are to be seen.
    tree.insert(&a, alLeft);
    a.show();
    tree.insert(&b, alRight);
    b.show();
    settle();
    // Two halves of 200 out of 404 leave 4 pixels for the splitter handle.
    EXPECT_EQ(a.width(), 200);
    EXPECT_EQ(b.width(), 200);
    tree.insert(&c, alRight, &b);
    c.show();
    settle();
    EXPECT_EQ(a.width(), 200);
    // Only b's 200 pixels are shared with c, while a keeps its width. The tolerance allows for the
    // handle and rounding.
    EXPECT_NEAR(b.width(), c.width(), 4);
    EXPECT_EQ(tree.widgetAt(QPoint(10, 10)), &a);
    EXPECT_EQ(tree.widgetAt(QPoint(402, 10)), &c);
    // Beside one window the preview is half of that window's cell: a is 200 by 300, so its top
    // half is 200 by 150.
    EXPECT_EQ(tree.placement(alTop, &a, tree.rect()), QRect(0, 0, 200, 150));
    // With no window given, the whole area is halved and no handle is taken off: 404 / 2 = 202.
    EXPECT_EQ(tree.placement(alLeft, nullptr, tree.rect()), QRect(0, 0, 202, 300));
}

} // namespace
