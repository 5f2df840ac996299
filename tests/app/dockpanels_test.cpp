/*
 * Checks how the main form's left and top dock panels open, resize and collapse together with
 * their splitters. A panel has no extent while no visible window is docked in it. The first drop
 * opens it, a second leaves its size alone, and it collapses when the last visible window floats
 * off or closes. The tests dock through dropOnto(), through the dock manager's hit test, or by
 * calling ShowDockPanel(), and then compare the geometry of panel, splitter and client area, which
 * must lie edge to edge.
 */
#include "app/app_fixture.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/splitterbar.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

// The top panel sizes itself by a pivot window, known by its class name;
// this one stands in for it. (This file does not include the document's
// headers, where the real one is declared.)
class TPivotCubeFRM : public TPlainView
{
    Q_OBJECT
public:
    using TPlainView::TPlainView;
};

// Position and size in screen coordinates, the system in which the dock calls take their points
// and rectangles.
QRect screenRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

class DockPanelsTest : public MainFormTest
{
protected:
    TDockPanel *top() const { return form->TopDockPanel(); }
    TDockPanel *left() const { return form->LeftDockPanel(); }

    // Docks by a drop onto the panel, as a finished drag does.
    void dropOnto(TDockPanel *panel, TDockableFRM *view)
    {
        // Hands the drop straight to the panel, so it works even when the panel is collapsed and
        // has no area to hit. Finding a panel from a screen point is tested separately.
        panel->dockDrop(view, screenRect(panel).center());
        settle();
    }

    // Checks the extent that matters for the panel: width for the left one, height for the top
    // one. The splitter is tested with isHidden(), which reports its own hidden state and not
    // whether the form is on screen.
    void expectCollapsed(TDockPanel *panel)
    {
        TSplitterBar *splitter = panel == left() ? form->VSplitter() : form->HSplitter();
        EXPECT_EQ(panel == left() ? panel->width() : panel->height(), 0);
        EXPECT_TRUE(splitter->isHidden());
    }
};

TEST_F(DockPanelsTest, TheFirstWindowOpensAPanelAndTheSplitterFollowsIt)
{
    struct Case {
        const char *name;
        bool leftPanel;
        bool pivot;
        int expected; // width or height
    };
    const int cw = form->ClientWidth(), ch = form->ClientHeight();
    // Only the top panel treats the pivot window differently: it takes that window's height of 68
    // less 20, so 48, where another window gets a third of the client height. The left panel opens
    // at a third of the width for both.
    const Case cases[] = {
        { "grid onto the left panel", true, false, cw / 3 },
        { "pivot onto the left panel", true, true, cw / 3 },
        { "chart onto the top panel", false, false, ch / 3 },
        { "pivot onto the top panel", false, true, 68 - 20 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPlainView *view = c.pivot ? new TPivotCubeFRM(QStringLiteral("P"), form.get())
                                   : new TPlainView(QStringLiteral("V"), form.get());
        // The height of 68 set here is the one the pivot case's expected value is worked out from.
        view->setGeometry(500, 300, 598, 68);
        view->show();
        settle();
        TDockPanel *panel = c.leftPanel ? left() : top();
        dropOnto(panel, view);
        ASSERT_EQ(view->HostDockSite(), static_cast<TDockHost *>(panel));
        const QRect p = panel->geometry();
        if (c.leftPanel) {
            EXPECT_EQ(p.width(), c.expected);
            EXPECT_FALSE(form->VSplitter()->isHidden());
            // QRect::right() is the last column inside the rectangle, so the splitter starts one
            // pixel after it. The same holds for bottom() below.
            EXPECT_EQ(form->VSplitter()->geometry(),
                QRect(p.right() + 1, p.top(), TSplitterBar::Thickness, p.height()));
            // Panel, splitter and client area follow each other without a gap.
            EXPECT_EQ(form->clientArea()->x(), p.right() + 1 + TSplitterBar::Thickness);
        } else {
            EXPECT_EQ(p.height(), c.expected);
            EXPECT_EQ(p.top(), form->pnlToolbar()->height());
            EXPECT_FALSE(form->HSplitter()->isHidden());
            EXPECT_EQ(
                form->HSplitter()->geometry(), QRect(0, p.bottom() + 1, p.width(), TSplitterBar::Thickness));
            EXPECT_EQ(left()->y(), p.bottom() + 1 + TSplitterBar::Thickness);
        }
        // Taking the only window out collapses the panel again.
        TDockManager::instance().floatClient(view, QRect(500, 300, 300, 200));
        expectCollapsed(panel);
        // With both panels collapsed, the client area starts at the left edge, directly under the
        // toolbar.
        EXPECT_EQ(form->clientArea()->geometry().topLeft(), QPoint(0, form->pnlToolbar()->height()));
        // The form is the view's parent and would keep it until the end, so it is removed before
        // the next case.
        delete view;
    }
}

TEST_F(DockPanelsTest, APanelCollapsesOnlyWhenItsLastWindowLeaves)
{
    TPlainView *grid = floatingView(QStringLiteral("Grid"));
    TPlainView *chart = floatingView(QStringLiteral("Chart"));
    dropOnto(left(), grid);
    // The size set by the first window, kept to show that neither the second drop nor its later
    // removal changes it.
    const int width = left()->width();
    dropOnto(left(), chart);
    EXPECT_EQ(left()->width(), width) << "a second window leaves the size alone";
    EXPECT_EQ(left()->dockClientCount(), 2);

    TDockManager::instance().floatClient(chart, QRect(500, 300, 300, 200));
    EXPECT_EQ(left()->width(), width);
    EXPECT_FALSE(form->VSplitter()->isHidden());
    TDockManager::instance().floatClient(grid, QRect(500, 300, 300, 200));
    expectCollapsed(left());
}

TEST_F(DockPanelsTest, ClosingWindowsCollapsesThePanelWithTheLastVisibleOne)
{
    TPlainView *grid = floatingView(QStringLiteral("Grid"));
    TPlainView *chart = floatingView(QStringLiteral("Chart"));
    dropOnto(left(), grid);
    dropOnto(left(), chart);
    const int width = left()->width();
    // Closing hides a docked window but does not undock it. Collapsing must therefore depend on
    // the visible clients, as the count stays at 2 throughout.
    chart->close();
    EXPECT_EQ(left()->width(), width);
    grid->close();
    expectCollapsed(left());
    EXPECT_EQ(left()->dockClientCount(), 2) << "closed windows stay docked, hidden";
}

TEST_F(DockPanelsTest, ShowDockPanelRules)
{
    TPlainView *a = floatingView(QStringLiteral("A"));
    TPlainView *b = floatingView(QStringLiteral("B"));
    dropOnto(left(), a);
    dropOnto(left(), b);
    const int cw = form->ClientWidth();
    struct Step {
        const char *name;
        bool show;
        bool hideA, hideB; // before the call
        int width;
        bool splitterShown;
    };
    // The steps build on each other: the third reopens the panel that the second collapsed, and
    // the fourth collapses it again. Reordering them would change what the expected values mean.
    const Step steps[] = {
        { "hiding with two visible changes nothing", false, false, false, cw / 3, true },
        { "hiding with one visible collapses", false, true, false, 0, false },
        { "showing reopens at a third", true, true, false, cw / 3, true },
        { "hiding with none visible collapses", false, true, true, 0, false },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Sets which windows are visible just before the call, since ShowDockPanel() acts on the
        // visible ones when asked to hide.
        a->setHidden(s.hideA);
        b->setHidden(s.hideB);
        form->ShowDockPanel(left(), s.show, nullptr);
        EXPECT_EQ(left()->width(), s.width);
        EXPECT_EQ(!form->VSplitter()->isHidden(), s.splitterShown);
    }
    // A client given with Show is shown.
    form->ShowDockPanel(left(), true, a);
    EXPECT_FALSE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
}

TEST_F(DockPanelsTest, PanelsTakeOnlyDockableWindows)
{
    QLabel stranger;
    TPlainView *view = floatingView(QStringLiteral("V"));
    for (TDockPanel *panel : { top(), left() }) {
        EXPECT_FALSE(panel->canDock(&stranger));
        EXPECT_TRUE(panel->canDock(view));
    }
}

TEST_F(DockPanelsTest, PreviewShowsTheAreaThePanelWillTake)
{
    TPlainView *view = floatingView(QStringLiteral("V"));
    auto *pivot = new TPivotCubeFRM(QStringLiteral("P"), form.get());
    pivot->setGeometry(500, 100, 598, 68);
    const int cw = form->ClientWidth(), ch = form->ClientHeight();
    const QPoint leftOrigin = left()->mapToGlobal(QPoint(0, 0));
    const QPoint topOrigin = top()->mapToGlobal(QPoint(0, 0));

    // Both panels are still collapsed, so the preview gives the size a drop would open: the left
    // one a third of the width at its present height, the top one a third of the height, or 48 for
    // the pivot.
    EXPECT_EQ(left()->dockOverRect(view, leftOrigin), QRect(leftOrigin, QSize(cw / 3, left()->height())));
    EXPECT_EQ(top()->dockOverRect(view, topOrigin), QRect(topOrigin, QSize(top()->width(), ch / 3)));
    EXPECT_EQ(top()->dockOverRect(pivot, topOrigin), QRect(topOrigin, QSize(top()->width(), 68 - 20)));

    // Hit through the margin of the collapsed panels, at the window's edges.
    TDockManager &manager = TDockManager::instance();
    // Three pixels inside the edge of the central widget. The collapsed left panel has no width,
    // so the point lies outside it and is found only through the margin.
    const QPoint leftEdge = form->centralWidget()->mapToGlobal(QPoint(3, ch / 2));
    EXPECT_EQ(manager.siteAt(leftEdge, view), static_cast<TDockSite *>(left()));
    manager.dropAt(view, leftEdge, QRect());
    EXPECT_EQ(view->HostDockSite(), static_cast<TDockHost *>(left()));
    EXPECT_EQ(left()->width(), cw / 3);

    // An open panel previews where it stands.
    dropOnto(top(), pivot);
    // The open panel is 48 high from the pivot, and the preview is that area, not the third of the
    // height that this window would get in a collapsed panel.
    EXPECT_EQ(top()->dockOverRect(view, topOrigin), screenRect(top()));
    delete pivot;
}

TEST_F(DockPanelsTest, TheUserResizesAnOpenPanelByItsSplitter)
{
    TPlainView *view = floatingView(QStringLiteral("V"));
    dropOnto(left(), view);
    TSplitterBar *bar = form->VSplitter();
    const int start = left()->width();
    // Each event is made just before it is sent: events of one device share
    // their point, so a later one would move an earlier one's position.
    auto send = [bar](QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, bar->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };
    // A whole drag by dx pixels, starting at the middle of the bar as it lies now. Points are in
    // the bar's own coordinates and become global ones when sent.
    auto drag = [bar, send](int dx) {
        const QPoint from = bar->rect().center();
        const QPoint to = from + QPoint(dx, 0);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    };
    const int cw = form->ClientWidth();
    struct Case {
        int dx;
        int width;
    };
    // The drags add up, each starting where the last one ended: plus 60, then minus 100, gives 40
    // less than at first. The two large drags run into the limits, 30 pixels for the panel and 30
    // for the client area after the splitter's thickness is taken off.
    const Case cases[] = {
        { 60, start + 60 }, { -100, start - 40 }, { -5000, 30 }, // the panel keeps a little room
        { 5000, cw - TSplitterBar::Thickness - 30 }, // and so does the area beside it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dx);
        drag(c.dx);
        EXPECT_EQ(left()->width(), c.width);
        // The panel begins at the left edge, so its width is also the bar's position, and the
        // client area follows after the bar.
        EXPECT_EQ(bar->x(), left()->width());
        EXPECT_EQ(form->clientArea()->x(), left()->width() + TSplitterBar::Thickness);
    }
}

} // namespace

#include "dockpanels_test.moc"
