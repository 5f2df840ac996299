/*
 * Tests a cube document with its real pivot, grid and chart windows, from opening the file to
 * closing it. Each test writes the sales cube to the fixture's folder, opens it through the main
 * window and then works on the document's cube, menu or docking. Most changes to the cube take
 * effect at the next BuildCube(), which the views follow through the cube's signals, so tests
 * change a setting, build, and then look at the views. Expected figures come from the twelve rows
 * of the sales cube.
 */
#include "app/app_fixture.h"
#include "app/cubedocument.h"
#include "app/cubeprogress.h"
#include "app/cubetoolbutton.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/pivotcubeform.h"
#include "cubedoc_fixture.h"

#include "cube/unicube.h"
#include "platform/chart/chartwidget.h"
#include "platform/docking/conjoinhost.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/splitterbar.h"
#include "platform/docking/tabhost.h"
#include "platform/table/memtable.h"
#include "platform/widgets/theme.h"
#include "views/chartview.h"
#include "views/cubegrid.h"
#include "views/cuberesultmodel.h"
#include "views/unipivot.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;
using namespace cubedoc;

namespace {

// A real cube document: its views made, bound, built and laid out.
class CubeDocumentViewsTest : public MainFormTest
{
protected:
    // Goes the way a user's file goes: written to disk, then opened by the main window. The result
    // is null when the window ends up without a cube document, so tests check it before use. The
    // tweak changes the definition before it is written, so it also affects the first build.
    TCubeDocument *open(const std::function<void(TUniCube &)> &tweak = {})
    {
        const QString path = writeSalesCube(dir.filePath(u"Πωλήσεις.qmx"_s), tweak);
        form->OpenDocument(path);
        settle();
        return cubeDocument();
    }
    TDockPanel *top() const { return form->TopDockPanel(); }
    TDockPanel *left() const { return form->LeftDockPanel(); }
    // The position counts separators too, so it is not the command number an item carries:
    // "Εκτύπωση" is at position 5 and carries command 3.
    QAction *menuItem(TCubeDocument *document, int position) const
    {
        return document->documentMenu()->actions().at(position);
    }
};

TEST_F(CubeDocumentViewsTest, OpeningShowsTheViewsInThePanels)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.value(0).text.toStdString();
    const QString path = dir.filePath(u"Πωλήσεις.qmx"_s);
    // The button shows the file name without its extension, while the window captions below keep
    // it.
    EXPECT_EQ(cubeButton(document)->text(), u"Πωλήσεις"_s);
    EXPECT_EQ(cubeButton(document)->toolTip(), path);

    TPivotCubeFRM *pivot = document->PivotWindow();
    TGridCubeFRM *grid = document->GridWindow();
    TGraphCubeFRM *chart = document->ChartWindow();
    ASSERT_TRUE(pivot && grid && chart);
    // Captions (and so tab titles) with the file's name, the path in the
    // tooltips.
    EXPECT_EQ(pivot->windowTitle(), u"Διαχείριση - Πωλήσεις.qmx"_s);
    EXPECT_EQ(grid->windowTitle(), u"Αριθμιτικά - Πωλήσεις.qmx"_s);
    EXPECT_EQ(chart->windowTitle(), u"Γραφικά - Πωλήσεις.qmx"_s);
    EXPECT_EQ(pivot->toolTip(), u"Διαχείριση - "_s + path);
    EXPECT_EQ(grid->toolTip(), u"Αριθμιτικά - "_s + path);
    EXPECT_EQ(chart->toolTip(), u"Γραφικά - "_s + path);

    // Pivot on top at its designed height less 20; grid and chart share the
    // left panel, which spans the client width less 20.
    EXPECT_EQ(pivot->HostDockSite(), top());
    EXPECT_EQ(grid->HostDockSite(), left());
    EXPECT_EQ(chart->HostDockSite(), left());
    EXPECT_EQ(top()->height(), TPivotCubeFRM::DesignedSize.height() - 20);
    EXPECT_EQ(left()->width(), form->ClientWidth() - 20);
    EXPECT_TRUE(pivot->isVisible());
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(chart->isVisible());
    EXPECT_TRUE(form->HSplitter()->isVisible());
    EXPECT_TRUE(form->VSplitter()->isVisible());

    // The views are bound: the pivot bar has its buttons, the grid its rows.
    EXPECT_EQ(pivot->UniPivot()->ButtonCount(), 5);
    // The five buttons above stand for five of the six dimensions: MonthNo has Show false and gets
    // none.
    EXPECT_EQ(grid->CubeGrid()->DecisionCube(), document->Cube());
    EXPECT_EQ(grid->CubeGrid()->resultModel()->rowCount(), document->Cube()->DataSet()->recordCount());
    // The twelve source rows differ in their shown dimensions and give a detail row each, so a
    // count above twelve means that total rows are there too.
    EXPECT_GT(grid->CubeGrid()->resultModel()->rowCount(), 12);
    EXPECT_EQ(chart->ChartView()->UniCube(), document->Cube());
}

TEST_F(CubeDocumentViewsTest, SubtotalAndTotalRowsTakeThePrintedEmphasis)
{
    TCubeDocument *document = open([](TUniCube &cube) {
        cube.SetShowSummaries(true);
        cube.FindDimension(u"Region"_s)->SetSubTotal(true);
    });
    ASSERT_NE(document, nullptr);
    TCubeGrid *grid = document->GridWindow()->CubeGrid();
    TCubeResultModel *model = grid->resultModel();
    // Any column would do for the row emphasis, but it must exist: FindColumn() gives a negative
    // index for a name it does not find.
    const int column = grid->FindColumn(u"Amount"_s);
    ASSERT_GE(column, 0);
    // Rows of every kind, in the order they come (a subtotal after details
    // and the total last), so a font left over from the row before shows.
    QSet<int> kinds;
    for (int row = 0; row < model->rowCount(); ++row) {
        const int kind = model->rowKind(row);
        kinds << kind;
        const QFont font = grid->cellFont(column, row);
        SCOPED_TRACE(row);
        // Bold marks both subtotals and the total, italic the total alone, so the two kinds stay
        // distinguishable.
        EXPECT_EQ(font.bold(), kind == rtSubTotal || kind == rtTotal);
        EXPECT_EQ(font.italic(), kind == rtTotal);
    }
    // Without this check the loop would also pass on a cube that came out with detail rows only.
    EXPECT_EQ(kinds, QSet<int>({ rtData, rtSubTotal, rtTotal }));
}

// The document announces a build once every view has followed it, whatever
// order the views were bound in: a grid bound again after the document was
// made (its listener now the last of the cube's) is laid out already.
TEST_F(CubeDocumentViewsTest, TheBuildIsAnnouncedAfterEveryViewFollowedIt)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    TUniCube *cube = document->Cube();
    TCubeGrid *grid = document->GridWindow()->CubeGrid();
    grid->SetDecisionCube(nullptr);
    grid->SetDecisionCube(cube);
    const int region = grid->FindColumn(u"Region"_s);
    ASSERT_GE(region, 0);
    ASSERT_TRUE(grid->ColumnVisible(region));

    // Stays empty until the signal arrives, which tells "not announced" apart from "announced with
    // the column hidden".
    std::optional<bool> regionShown;
    int announced = 0;
    // The column is read inside the signal. Read after BuildCube() returned, it would be hidden
    // whichever of the two came first, and the order would go untested.
    QObject::connect(document, &TCubeDocument::built, document, [&] {
        ++announced;
        regionShown = grid->ColumnVisible(grid->FindColumn(u"Region"_s));
    });
    // Only the build applies this: the column is still visible from the assertion above until the
    // grid lays out the new result.
    cube->FindDimension(u"Region"_s)->SetActive(false);
    cube->BuildCube();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(regionShown, std::optional(false)) << "the grid had not laid out the build yet";
    EXPECT_EQ(grid->resultModel()->rowCount(), cube->DataSet()->recordCount());
}

TEST_F(CubeDocumentViewsTest, EveryBuildShowsTheWaitCursorUntilItEnds)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "none left from opening";
    TUniCube *cube = document->Cube();
    // Empty means that no override cursor was set when the build began.
    std::optional<Qt::CursorShape> during;
    // Asked from inside the build, after the document heard of its start.
    QObject::connect(cube, &TUniCube::aboutToBuild, cube, [&during] {
        const QCursor *c = QGuiApplication::overrideCursor();
        during = c ? std::optional(c->shape()) : std::nullopt;
    });
    // The failing build comes last because it renames the field of a shown dimension, and the cube
    // could not build again after that.
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "a failing build" : "a build");
        during.reset();
        if (fails) // a shown dimension without a source column
            cube->FindDimension(u"Region"_s)->SetCubeFieldName(u"Nowhere"_s);
        // The exception of the failing build is caught here so that the checks below still run:
        // the cursor and the busy state must be restored on that path as well.
        try {
            cube->BuildCube();
        } catch (const std::exception &) {
            EXPECT_TRUE(fails);
        }
        EXPECT_EQ(during, std::optional(Qt::WaitCursor));
        // Override cursors form a stack in Qt, so a null here means that each one set during the
        // build was also taken off.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(document->isBusy());
    }
}

TEST_F(CubeDocumentViewsTest, DocumentMenuCarriesItsCommands)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    struct Item {
        QString caption; // empty: separator
        int command; // -1: none
        bool enabled;
    };
    // The order on the menu differs from the command numbers: print settings (4) stand before
    // print (3), and export (6) before save as (5).
    const std::vector<Item> expected = {
        { u"Διαμόρφωση διαστάσεων"_s, 0, true },
        { u"Διαμόρφωση αριθμιτικών"_s, 1, true },
        { u"Διαμόρφωση γραφικών"_s, 2, true },
        { {}, -1, true },
        { u"Ρυθμίσεις εκτύπωσης"_s, 4, true },
        { u"Εκτύπωση"_s, 3, true },
        { u"Εξαγωγή…"_s, 6, true },
        { {}, -1, true },
        { u"Αποθήκευση ως…"_s, 5, true },
        { u"Κλείσιμο"_s, -1, true },
    };
    const QList<QAction *> items = document->documentMenu()->actions();
    // Ends the test on a different count, since the loop indexes both lists together.
    ASSERT_EQ(items.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->isSeparator(), expected[i].caption.isEmpty());
        EXPECT_EQ(items[i]->text(), expected[i].caption);
        // Separators and "Κλείσιμο" carry no command number to compare; caption and state are
        // still checked for them.
        if (expected[i].command >= 0) {
            EXPECT_EQ(items[i]->data().toInt(), expected[i].command);
        }
        EXPECT_EQ(items[i]->isEnabled(), expected[i].enabled);
    }
    // The grid's own menu: the order command and the print item.
    QMenu *gridMenu = document->GridWindow()->CubeGrid()->PopupMenu();
    ASSERT_NE(gridMenu, nullptr);
    EXPECT_EQ(gridMenu->actions().at(0)->text(), u"Αλλαγή σειράς διαστάσεων"_s);
    EXPECT_EQ(gridMenu->actions().at(2)->text(), u"Εκτύπωση"_s);
    EXPECT_TRUE(gridMenu->actions().at(2)->isEnabled());
}

TEST_F(CubeDocumentViewsTest, ChartSummaryAfterEveryBuild)
{
    struct Case {
        const char *name;
        QString ySummary;
        bool qtyActive;
        QString expected;
    };
    // A requested summary stays when it exists and is active; otherwise the first active one takes
    // over. A match without case keeps the caller's spelling, so "qty" stays "qty" and is not
    // rewritten to "Qty".
    const std::vector<Case> cases = {
        { "empty", {}, true, u"Amount"_s },
        { "an active one stays", u"Qty"_s, true, u"Qty"_s },
        { "found without case", u"qty"_s, true, u"qty"_s },
        { "names no summary", u"Nothing"_s, true, u"Amount"_s },
        { "inactive", u"Qty"_s, false, u"Amount"_s },
    };
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    TGraphCubeFRM *chart = document->ChartWindow();
    EXPECT_EQ(chart->ChartView()->YSummary(), u"Amount"_s) << "the first build chose the first summary";
    EXPECT_TRUE(chart->ChartView()->Active());
    // The cases run on one document, so each sets both the requested summary and Qty's state and
    // leaves nothing to the case before. The choice is made during the build, which is why the
    // name is read after it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chart->ChartView()->SetYSummary(c.ySummary);
        document->Cube()->FindSummary(u"Qty"_s)->SetActive(c.qtyActive);
        document->Cube()->BuildCube();
        EXPECT_EQ(chart->ChartView()->YSummary(), c.expected);
        EXPECT_TRUE(chart->ChartView()->Active());
    }
    // The first active summary when the first one is off, so that the chart
    // never goes flat while a summary is on; the first of all when none is.
    chart->ChartView()->SetYSummary(QString());
    // Amount is first but off, so the empty request must settle on Qty, the second summary.
    document->Cube()->FindSummary(u"Amount"_s)->SetActive(false);
    document->Cube()->FindSummary(u"Qty"_s)->SetActive(true);
    document->Cube()->BuildCube();
    EXPECT_EQ(chart->ChartView()->YSummary(), u"Qty"_s);
    EXPECT_GT(chart->ChartView()->MasterChart()->SeriesCount(), 0);
    // Adds up every point of every series. The source values are all positive, so a sum of zero
    // would mean that the chart drew the inactive summary.
    double sum = 0;
    for (int i = 0; i < chart->ChartView()->MasterChart()->SeriesCount(); ++i)
        for (int p = 0; p < chart->ChartView()->MasterChart()->Series(i)->Count(); ++p)
            sum += chart->ChartView()->MasterChart()->Series(i)->YValue(p);
    EXPECT_GT(sum, 0) << "bars of the active summary, not zeros";
    chart->ChartView()->SetYSummary(u"Qty"_s);
    // Amount is still off from above, so now no summary is active. The request for Qty is not kept
    // and the choice falls back to Amount, the first in the collection.
    document->Cube()->FindSummary(u"Qty"_s)->SetActive(false);
    document->Cube()->BuildCube();
    EXPECT_EQ(chart->ChartView()->YSummary(), u"Amount"_s);
}

TEST_F(CubeDocumentViewsTest, ACubeWithoutSummariesBuildsWithItsChartOff)
{
    // Having no summary is not an error: the document opens and the grid is shown, and only the
    // chart is switched off.
    TCubeDocument *document = open([](TUniCube &cube) { cube.Summaries()->Clear(); });
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->ChartWindow()->ChartView()->Active());
    EXPECT_TRUE(document->GridWindow()->isVisible());
}

TEST_F(CubeDocumentViewsTest, AFailingFirstBuildIsNotACube)
{
    // A shown dimension whose column the data lacks fails the build.
    TCubeDocument *document = open([](TUniCube &cube) {
        auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
        d->SetCubeFieldName(u"Missing"_s);
    });
    // The exception of the first build ends the opening, so no document is left. The user gets the
    // one message about the file's format rather than the text of the build error.
    EXPECT_EQ(document, nullptr);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, u"This is not a recognizable Korvan Cube Format!"_s);
    // The views must not stay behind in the panels, and the left panel must not keep an opened
    // width.
    EXPECT_TRUE(top()->dockClients().isEmpty());
    EXPECT_TRUE(left()->dockClients().isEmpty());
    EXPECT_EQ(left()->width(), 0);
}

TEST_F(CubeDocumentViewsTest, ViewCommandsReopenACollapsedPanel)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    TGridCubeFRM *grid = document->GridWindow();
    TGraphCubeFRM *chart = document->ChartWindow();
    // The chart goes first, then the grid, the last visible one: the panel collapses.
    chart->close();
    EXPECT_EQ(left()->width(), form->ClientWidth() - 20);
    grid->close();
    EXPECT_EQ(left()->width(), 0);
    EXPECT_TRUE(form->VSplitter()->isHidden());
    menuItem(document, 1)->trigger(); // "Διαμόρφωση αριθμιτικών"
    // The panel reopens at a third of the client width, not at the width it had after opening.
    EXPECT_EQ(left()->width(), form->ClientWidth() / 3);
    EXPECT_TRUE(grid->isVisible());
    // The command brings back its own view only; the chart shares the panel and stays closed.
    EXPECT_FALSE(chart->isVisible());
    EXPECT_EQ(grid->HostDockSite(), left());

    // A floating view is shown where it floats.
    TDockManager::instance().floatClient(chart, QRect(200, 200, 400, 300));
    chart->hide();
    // The chart has left the panel by now, so the command must show it in place and not dock it
    // again.
    menuItem(document, 2)->trigger();
    EXPECT_TRUE(chart->isVisible());
    EXPECT_TRUE(chart->isFloating());
}

TEST_F(CubeDocumentViewsTest, ViewCommandsShowTabAndSideBySideHosts)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    TDockManager &manager = TDockManager::instance();
    TGridCubeFRM *grid = document->GridWindow();
    TGraphCubeFRM *chart = document->ChartWindow();
    TPivotCubeFRM *pivot = document->PivotWindow();
    // The grid leaves the panel first, so that the drop below joins two floating windows and does
    // not dock into the panel.
    manager.floatClient(grid, QRect(100, 100, 500, 300));
    grid->show();
    // The chart onto the middle of the floating grid: a tab host.
    grid->dockDrop(chart, grid->clientArea()->mapToGlobal(grid->clientArea()->rect().center()));
    settle();
    // The cast gives null unless the drop made tabs, and the assertion then stops the test before
    // the pointer is used.
    auto *pages = dynamic_cast<TDockPageControl *>(chart->HostDockSite());
    ASSERT_NE(pages, nullptr);
    pages->host()->hide();
    menuItem(document, 2)->trigger();
    EXPECT_TRUE(pages->host()->isVisible()) << "the whole tab host comes back";

    // The pivot beside a floating view: a side-by-side host, hidden and shown again.
    manager.floatClient(pivot, QRect(50, 400, 600, 68));
    TPlainView *other = floatingView(u"Άλλο"_s, QSize(500, 300));
    // The point lies three pixels from the left edge, which makes a side-by-side host, where the
    // middle used above makes tabs.
    other->dockDrop(pivot, other->clientArea()->mapToGlobal(QPoint(3, 100)));
    settle();
    auto *conjoin = dynamic_cast<TConjoinDockHost *>(pivot->HostDockSite());
    ASSERT_NE(conjoin, nullptr);
    conjoin->hide();
    // Emptied so that the title checked below must have been rebuilt by the command.
    conjoin->setWindowTitle(QString());
    menuItem(document, 0)->trigger();
    EXPECT_TRUE(conjoin->isVisible());
    // The host's caption is the title of each client followed by a space, which is why it ends in
    // one.
    EXPECT_EQ(conjoin->windowTitle(), u"Άλλο "_s + pivot->windowTitle() + u' ');
}

TEST_F(CubeDocumentViewsTest, EmptiedPanelsTakeTheViewsBackAtTheNextBuild)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    TDockManager &manager = TDockManager::instance();
    // All three views have to leave, because the build below takes them back into panels that are
    // empty. The left panel holds two of them and is empty only when both are out.
    manager.floatClient(document->PivotWindow(), QRect(10, 10, 598, 68));
    manager.floatClient(document->GridWindow(), QRect(10, 100, 400, 300));
    manager.floatClient(document->ChartWindow(), QRect(420, 100, 400, 300));
    ASSERT_TRUE(top()->dockClients().isEmpty());
    ASSERT_TRUE(left()->dockClients().isEmpty());
    document->Cube()->BuildCube();
    EXPECT_EQ(document->PivotWindow()->HostDockSite(), top());
    EXPECT_EQ(document->GridWindow()->HostDockSite(), left());
    EXPECT_EQ(document->ChartWindow()->HostDockSite(), left());
    // With a view still in a panel a build leaves the others where they are.
    manager.floatClient(document->ChartWindow(), QRect(420, 100, 400, 300));
    // The left panel still holds the grid and the top one the pivot, so a chart that the user
    // floated is not pulled back.
    document->Cube()->BuildCube();
    EXPECT_TRUE(document->ChartWindow()->isFloating());
}

TEST_F(CubeDocumentViewsTest, CloseRemovesTheButtonAndCollapsesThePanels)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    // QPointers turn null when their object is deleted, so the checks below can tell freed windows
    // from hidden ones.
    QPointer<QWidget> pivot = document->PivotWindow();
    QPointer<QWidget> grid = document->GridWindow();
    QPointer<QWidget> chart = document->ChartWindow();
    QPointer<TCubeToolButton> button = cubeButton(document);
    QPointer<TCubeDocument> alive = document;
    document->printSettings().PrintFont = QFont();
    menuItem(document, 9)->trigger(); // "Κλείσιμο"
    // The command runs from the document's own menu, so the document cannot be deleted while the
    // menu is still at work. settle() runs the deferred delete; without it the check of alive
    // would come too early.
    settle();
    EXPECT_TRUE(pivot.isNull());
    EXPECT_TRUE(grid.isNull());
    EXPECT_TRUE(chart.isNull());
    EXPECT_TRUE(button.isNull());
    EXPECT_TRUE(alive.isNull()) << "the document goes once its menu has returned";
    EXPECT_EQ(cubeDocument(), nullptr);
    EXPECT_EQ(top()->height(), 0);
    EXPECT_EQ(left()->width(), 0);
    EXPECT_TRUE(form->HSplitter()->isHidden());
    EXPECT_TRUE(form->VSplitter()->isHidden());
}

TEST_F(CubeDocumentViewsTest, ViewThemesFollowTheThemeAndTheActiveDocument)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    // Themes are numbered from 1, so ThemeCount itself is the last valid one.
    for (int theme = 1; theme <= ThemeCount; ++theme) {
        for (const bool active : { true, false }) {
            // Theme and state in one number: 21 is theme 2 active, 20 is theme 2 inactive.
            SCOPED_TRACE(theme * 10 + active);
            SetCurrentTheme(theme);
            document->ApplyViewTheme(active);
            const TThemeColors c = themeColors(theme);
            // An inactive document differs in the accent only; the window colour is the same in
            // both states.
            const QColor accent = active ? c.AccentColor : c.InactiveAccentColor;
            TCubeGrid *grid = document->GridWindow()->CubeGrid();
            EXPECT_EQ(grid->Color(), c.WindowColor);
            // The cells are painted from the viewport's palette, so the grid's own Color() could
            // be right while the cells still show the old theme.
            EXPECT_EQ(grid->viewport()->palette().color(QPalette::Base), c.WindowColor)
                << "what the cells show";
            EXPECT_EQ(grid->FixedColor(), accent);
            TUniPivot *bar = document->PivotWindow()->UniPivot();
            EXPECT_EQ(bar->ButtonColor(), c.WindowColor);
            EXPECT_EQ(bar->Color(), accent);
            EXPECT_EQ(document->ChartWindow()->GradientStartColor(), c.WindowColor);
            EXPECT_EQ(document->ChartWindow()->GradientEndColor(), accent);
        }
    }
    // The theme menu repaints the cells of a docked grid.
    form->ppColor()->actions().at(1)->trigger();
    EXPECT_EQ(document->GridWindow()->CubeGrid()->viewport()->palette().color(QPalette::Base),
        themeColors(2).WindowColor);
    SetCurrentTheme(ThemeCount);
    // Every build themes the one open document as the active one.
    document->ApplyViewTheme(false);
    // The views were just given the inactive accent, so finding the active one afterwards proves
    // that the build itself applied the theme.
    document->Cube()->BuildCube();
    EXPECT_EQ(document->GridWindow()->CubeGrid()->FixedColor(), themeColors(ThemeCount).AccentColor);
}

TEST_F(CubeDocumentViewsTest, GridCommandsRebuildAndTheirErrorsAreShown)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    TCubeGrid *grid = document->GridWindow()->CubeGrid();
    // Counted before each build: the chart view re-installs its own
    // after-build handler on every drawing.
    int builds = 0;
    // The counter is a local variable held by reference, so the handler may run only while this
    // test's body does.
    document->Cube()->OnBeforeBuilding = [&](QObject *) { ++builds; };
    // Resize a column, switch a summary off and on: the width stays.
    const int city = grid->FindColumn(u"City"_s);
    grid->horizontalHeader()->resizeSection(city, 177);
    // Puts the resized width on record before the rebuilds, which lay the columns out again.
    grid->StoreColumnWidths();
    QAction *qty = nullptr;
    // The menu items carry display names, so the search uses "Ποσότητα" and not the field name
    // Qty.
    for (QAction *item : grid->SummariesMenu()->actions())
        if (item->text() == u"Ποσότητα"_s)
            qty = item;
    ASSERT_NE(qty, nullptr);
    qty->trigger();
    EXPECT_FALSE(grid->ColumnVisible(grid->FindColumn(u"Qty"_s)))
        << "the pivot bar hides an inactive summary";
    qty->trigger();
    // Two triggers, one switching off and one switching on, give two builds: each command rebuilds
    // once.
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(grid->ColumnVisible(grid->FindColumn(u"Qty"_s)));
    EXPECT_EQ(grid->ColumnWidth(city), 177);
    EXPECT_EQ(grid->ColumnTitle(city), u"Πόλη"_s);

    // A build that fails: its message, and the document stays.
    auto *bad = static_cast<TDimensionField *>(document->Cube()->Dimensions()->Add());
    bad->SetCubeFieldName(u"Missing"_s);
    // The command itself is fine, but its rebuild meets the added dimension, whose column the data
    // lacks. Unlike a failing first build, this one shows the error's own text, which names the
    // column.
    grid->TotalsItem()->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.contains(u"Missing"_s));
    EXPECT_EQ(cubeDocument(), document);
}

TEST_F(CubeDocumentViewsTest, ChartWindowDrawsTheCubeAfterEveryBuild)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    TGraphCubeFRM *window = document->ChartWindow();
    TChartView *view = window->ChartView();
    TChart *chart = window->SDBChart();
    EXPECT_EQ(view->MasterChart(), chart);
    EXPECT_FALSE(view->ThreeDims());
    EXPECT_FALSE(view->SeeSubTotals());
    EXPECT_FALSE(view->ShowAutoTitle());
    EXPECT_EQ(view->DefSeriesStyle(), gsBar) << "the document's style";
    EXPECT_TRUE(chart->Model().GradientVisible());
    EXPECT_TRUE(chart->Model().BackWallTransparent());

    // One bar series per member of the first shown dimension, in its order.
    struct Bar {
        QString title;
        double y;
    };
    // Reads the chart as it stands at the moment of the call, so it can be used again after each
    // build. A series without points reports -1, which matches no expected height.
    const auto bars = [&] {
        std::vector<Bar> out;
        for (int i = 0; i < chart->SeriesCount(); ++i) {
            const TChartSeries *s = chart->Series(i);
            EXPECT_EQ(s->Kind(), skBar);
            EXPECT_EQ(s->Count(), 1);
            out.push_back({ s->Title(), s->Count() ? s->YValue(0) : -1 });
        }
        return out;
    };
    // Amount's bars are 10.5 × (1+3+5+7+9+11) = 378 for Αττική and 10.5 × (2+4+6+8+10+12) = 441
    // for Κρήτη. The size check leaves this lambda only, which keeps the loop from indexing past
    // the shorter list.
    const auto expectBars = [&](const std::vector<Bar> &expected) {
        const std::vector<Bar> got = bars();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].title, expected[i].title);
            EXPECT_DOUBLE_EQ(got[i].y, expected[i].y);
        }
    };
    // Amount is 10.5 per row number; Αττική has the odd row numbers.
    expectBars({ { u"Αττική"_s, 10.5 * 36 }, { u"Κρήτη"_s, 10.5 * 42 } });

    // Another summary, then another first dimension: each build redraws.
    view->SetYSummary(u"Qty"_s);
    // The new summary reaches the bars with the build. Qty equals the row number, so the heights
    // are the plain sums 36 and 42.
    document->Cube()->BuildCube();
    expectBars({ { u"Αττική"_s, 36 }, { u"Κρήτη"_s, 42 } });
    // With Region not shown, City becomes the first shown dimension and supplies the series.
    document->Cube()->FindDimension(u"Region"_s)->SetShow(false);
    document->Cube()->BuildCube();
    // The heights are 22, 30 and 26. The cities come in alphabetical order, not in the order of
    // the source rows, where Χανιά precedes Πειραιάς.
    expectBars({ { u"Αθήνα"_s, 1 + 4 + 7 + 10 }, { u"Πειραιάς"_s, 3 + 6 + 9 + 12 },
        { u"Χανιά"_s, 2 + 5 + 8 + 11 } });

    // A cube that loses its summaries switches the chart off; it keeps what it shows.
    document->Cube()->Summaries()->Clear();
    // The cube had summaries when it was opened, so this covers switching the chart off in a
    // running document, not at its first build.
    document->Cube()->BuildCube();
    EXPECT_FALSE(view->Active());
}

} // namespace

// A long build shows a progress window that follows the build's steps and
// goes when the build is over; a short one shows none.
TEST_F(CubeDocumentViewsTest, ALongBuildShowsItsProgress)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->progress(), nullptr);
    EXPECT_EQ(document->progress()->window(), nullptr) << "the example builds at once";
    const int delay = TCubeProgress::delayMs;
    // With no delay the window appears at the first progress step, and the test needs neither a
    // large cube nor any waiting.
    TCubeProgress::delayMs = 0;
    TUniCube *cube = document->Cube();
    // The signals are sent by hand in the order of a real build: start, steps, end. The document
    // hears them as it would from BuildCube(), while the test can look at the window between two
    // steps.
    emit cube->aboutToBuild();
    emit cube->buildProgress(250, 1000);
    QProgressDialog *window = document->progress()->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The window shows the step number as the signal gave it, 250 of 1000, and not a percentage
    // such as 25.
    EXPECT_EQ(window->value(), 250);
    emit cube->buildProgress(750, 1000);
    EXPECT_EQ(window->value(), 750);
    // The end of the build removes the window altogether; progress() stays with the document and
    // returns to having none.
    emit cube->built();
    EXPECT_EQ(document->progress()->window(), nullptr);
    // The delay is static and shared by every document, so it is put back for the tests that run
    // later.
    TCubeProgress::delayMs = delay;
}
