/*
 * Tests how a cube document shows and frees its views, with plain windows in place of the real
 * ones. Each test opens an empty cube, puts views into the document's slots 0 to 2 with setView(),
 * and docks them by simulated drops. The slot number is also what showView() takes. settle()
 * follows a drop so that posted work is done before anything is checked.
 */
#include "app/app_fixture.h"
#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "platform/docking/conjoinhost.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/splitterbar.h"
#include "platform/docking/tabhost.h"

#include <QMenu>

namespace {

// The document's view commands and its closing, with plain windows standing
// in for its views.
class CubeDocumentTest : public MainFormTest
{
protected:
    TDockPanel *top() const { return form->TopDockPanel(); }
    TDockPanel *left() const { return form->LeftDockPanel(); }

    // Drops the view at the panel's middle, given to dockDrop() in screen coordinates.
    void dropOnto(TDockPanel *panel, TDockableFRM *view)
    {
        panel->dockDrop(view, QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()).center());
        settle();
    }

    // The left panel collapses in width and the top one in height, each with its own splitter. A
    // panel other than left() is taken for the top one.
    void expectCollapsed(TDockPanel *panel)
    {
        TSplitterBar *splitter = panel == left() ? form->VSplitter() : form->HSplitter();
        EXPECT_EQ(panel == left() ? panel->width() : panel->height(), 0);
        EXPECT_TRUE(splitter->isHidden());
    }
};

TEST_F(CubeDocumentTest, ViewCommandsShowAViewWhereverItIsDocked)
{
    form->OpenDocument(cubeFile(QStringLiteral("a.qmx")));
    TCubeDocument *document = cubeDocument();
    ASSERT_NE(document, nullptr);
    TPlainView *pivot = floatingView(QStringLiteral("Pivot"));
    TPlainView *grid = floatingView(QStringLiteral("Grid"), QSize(500, 300));
    TPlainView *chart = floatingView(QStringLiteral("Chart"));
    document->setView(0, pivot);
    document->setView(1, grid);
    document->setView(2, chart);

    // The only window of a panel, closed: the command reopens the panel.
    dropOnto(left(), pivot);
    pivot->close();
    ASSERT_EQ(left()->width(), 0);
    document->documentMenu()->actions().at(0)->trigger();
    EXPECT_EQ(left()->width(), form->ClientWidth() / 3);
    EXPECT_FALSE(pivot->isHidden());

    // A page of a tab host: the whole host comes back.
    grid->dockDrop(chart, grid->clientArea()->mapToGlobal(grid->clientArea()->rect().center()));
    settle();
    // A drop on the middle of another view makes tabs, so the chart's dock site is now a page
    // control inside a host window.
    auto *pages = dynamic_cast<TDockPageControl *>(chart->HostDockSite());
    ASSERT_NE(pages, nullptr);
    pages->host()->hide();
    document->showView(2);
    EXPECT_TRUE(pages->host()->isVisible());

    // A hidden side-by-side host is shown with its caption rebuilt.
    TPlainView *other = floatingView(QStringLiteral("Other"), QSize(500, 300));
    // A drop three pixels from the left edge counts as a side drop and makes a side-by-side host.
    other->dockDrop(pivot, other->clientArea()->mapToGlobal(QPoint(3, 100)));
    settle();
    auto *conjoin = dynamic_cast<TConjoinDockHost *>(pivot->HostDockSite());
    ASSERT_NE(conjoin, nullptr);
    conjoin->hide();
    // The caption is emptied so that the title checked below has to come from showView().
    conjoin->setWindowTitle(QString());
    document->showView(0);
    EXPECT_TRUE(conjoin->isVisible());
    EXPECT_EQ(conjoin->windowTitle(), QStringLiteral("Other Pivot "));
    EXPECT_TRUE(pivot->isVisible());
}

TEST_F(CubeDocumentTest, ClosingTheDocumentFreesItsViewsAndCollapsesThePanels)
{
    form->OpenDocument(cubeFile(QStringLiteral("a.qmx")));
    TCubeDocument *document = cubeDocument();
    ASSERT_NE(document, nullptr);
    // A QPointer turns null when its view is deleted, which is how the test sees the freeing.
    QPointer<TPlainView> pivot = new TPlainView(QStringLiteral("Pivot"), form.get());
    QPointer<TPlainView> grid = floatingView(QStringLiteral("Grid"));
    QPointer<TPlainView> chart = floatingView(QStringLiteral("Chart"));
    document->setView(0, pivot);
    document->setView(1, grid);
    document->setView(2, chart);
    dropOnto(top(), pivot);
    pivot->show();
    dropOnto(left(), grid);
    dropOnto(left(), chart);
    ASSERT_GT(top()->height(), 0);
    ASSERT_GT(left()->width(), 0);

    document->documentMenu()->actions().last()->trigger(); // "Κλείσιμο"
    // No settle() runs in between: the views must be gone when the command returns.
    EXPECT_TRUE(pivot.isNull());
    EXPECT_TRUE(grid.isNull());
    EXPECT_TRUE(chart.isNull());
    expectCollapsed(top());
    expectCollapsed(left());
    EXPECT_EQ(cubeDocument(), nullptr);
}

} // namespace
