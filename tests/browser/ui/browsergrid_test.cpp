/*
 * Checks the browser report grid and the windows around it: theme colours, filtering, sorting,
 * grouping, master and detail lines, cell merging, menus, exports, print preview and the save-as
 * dialog. Grid tests load a small generated report into a real browser window, change the view
 * through the model or through simulated mouse and key input, then compare row counts, line kinds
 * and shown text. The model is flat: opening a group or master row inserts its lines below it as
 * further top-level rows, so expected positions are worked out by adding up lines. Dialogs,
 * previews and opened files are caught by scripted dialogs and callbacks on the grid, which must
 * be set before the command that triggers them.
 */
#include "browserui_fixture.h"

#include "browser/ui/brgridheader.h"
#include "browser/ui/brgridmodel.h"
#include "browser/ui/brgridview.h"
#include "browser/ui/brstyles.h"
#include "browser/ui/cxbrowserfrm.h"
#include "browser/ui/saveasfrm.h"
#include "browser/ui/ubasebrgrid.h"
#include "browserreport/browserreport.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace browseruitest;

namespace {

// Captions of a menu's items, "-" for separators.
QStringList captions(const QMenu *menu)
{
    QStringList list;
    for (const QAction *a : menu->actions())
        list << (a->isSeparator() ? u"-"_s : a->text());
    return list;
}

// Finds a menu item by the command code kept in its data. Separators are skipped because an action
// without data reads as 0 and would match a code of 0. The result is null when nothing matches,
// and the callers dereference it directly, so the code they pass must be in that menu.
QAction *item(const QMenu *menu, int code)
{
    for (QAction *a : menu->actions())
        if (a->data().toInt() == code && !a->isSeparator())
            return a;
    return nullptr;
}

// The names in the first column of level 0, in shown order.
QStringList names(const TBrGridModel &model)
{
    QStringList list;
    // The rows come from the view after its filter and sort, so comparing this list checks which
    // customers are left and their order in one step.
    for (int row : model.view().topRows())
        list << model.view().cellText(0, 0, row);
    return list;
}

// Loads the same four customers afresh for each test: Αλφα and Βήτα in Αθήνα, Γάμμα in Λάρισα and
// αλφα in Πάτρα. Columns 0, 1 and 2 of level 0 are name, city and balance; level 1 holds the
// invoices, with number and amount. Many expected counts below rest on this data, so a change to
// the report changes them too.
class BrowserGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The report has to be written first because the window loads it from its path. The grid
        // and model pointers are taken last, from the window that was just loaded.
        file = writeSmallReport();
        window = std::make_unique<TCxBrowserFRM>();
        window->LoadBrowserFile(file->path);
        grid = window->Grid();
        model = grid->Model();
    }

    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the report file outlives the window that loaded it.
    std::unique_ptr<SmallReport> file;
    std::unique_ptr<TCxBrowserFRM> window;
    // Grid and model are borrowed from the window and must not be deleted here; they are usable as
    // long as the window lives.
    TUBaseBrGrid *grid = nullptr;
    TBrGridModel *model = nullptr;
};

} // namespace

// Lightness is (largest channel + smallest channel + 1) div 2, so pure red gives (255 + 0 + 1) div
// 2 = 128 and (164, 96, 153) gives 261 div 2 = 130. The text colour is checked apart from it,
// since the two functions follow different rules.
TEST(BrowserStyles, LightnessAndContrast)
{
    // Lightness stays the designed formula; the text colour follows the
    // contrast, which lightness misjudges on saturated colours.
    const struct {
        QColor color;
        int lightness;
        QColor text;
    } cases[] = {
        { QColor(255, 255, 255), 255, Qt::black },
        { QColor(0, 0, 0), 0, Qt::white },
        { QColor(130, 130, 130), 130, Qt::black }, // 5.46:1 black, 3.85:1 white
        { QColor(255, 0, 0), 128, Qt::black },
        { QColor(200, 100, 1), 101, Qt::black }, // (200 + 1 + 1) div 2
        { QColor(154, 154, 78), 116, Qt::black }, // the Green theme's even rows: white was 2.96:1
        { QColor(0, 117, 117), 59, Qt::white }, // the Green theme's group rows: black was 3.8:1
        { QColor(164, 96, 153), 130, Qt::black }, // 4.71:1 black, 4.46:1 white
        { QColor(0, 63, 125), 63, Qt::white },
        { QColor(90, 90, 90), 90, Qt::white },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Lightness(c.color), c.lightness) << c.color.name().toStdString();
        EXPECT_EQ(ContrastTextColor(c.color), c.text) << c.color.name().toStdString();
    }
}

// The four input colours all differ, so a style that takes the wrong one fails. The text colour is
// derived from each background rather than passed in; the header is the exception, with white text
// and no background of its own.
TEST(BrowserStyles, ThemeColorsFillTheStyles)
{
    TBrStyles styles;
    const QColor window(255, 255, 255), light(200, 200, 200), toolbar(1, 2, 3), inactive(80, 80, 80);
    setThemeStyles(styles, window, light, toolbar, inactive);
    EXPECT_EQ(styles[bsHeader].TextColor, QColor(Qt::white));
    // An invalid colour means the style sets no background, which is why the contrast test below
    // skips the header and measures it against sample backgrounds.
    EXPECT_FALSE(styles[bsHeader].Color.isValid());
    EXPECT_EQ(styles[bsContent].Color, toolbar);
    EXPECT_EQ(styles[bsContent].TextColor, QColor(Qt::white));
    EXPECT_EQ(styles[bsContentOdd].Color, window);
    EXPECT_EQ(styles[bsContentOdd].TextColor, QColor(Qt::black));
    EXPECT_EQ(styles[bsContentEven].Color, inactive);
    EXPECT_EQ(styles[bsContentEven].TextColor, QColor(Qt::white));
    for (int i : { bsFooter, bsSpare, bsGroupBox, bsGroup }) {
        EXPECT_EQ(styles[size_t(i)].Color, light);
        EXPECT_EQ(styles[size_t(i)].TextColor, QColor(Qt::black));
    }
    // The same styles are filled a second time with a dark accent colour. The four styles that use
    // it must turn from black to white text, which shows that the text colour is worked out again
    // and not kept from the first call.
    setThemeStyles(styles, window, QColor(20, 40, 60), toolbar, inactive);
    for (int i : { bsFooter, bsSpare, bsGroupBox, bsGroup })
        EXPECT_EQ(styles[size_t(i)].TextColor, QColor(Qt::white));
}

// Every style of the grid in every theme: the text colour is black or
// white, the better of the two on the style's background, and reaches
// 4.5:1 (in these four themes one of them always does).
TEST(BrowserStyles, EveryStyleReadsAtLeastFourAndAHalfToOneInEveryTheme)
{
    // Indexed by the style number, so the names must stand in the order of the style constants and
    // there must be one for every entry of TBrStyles. A new style needs a name here, or the index
    // runs past the end.
    const char *styleNames[]
        = { "header", "content", "odd rows", "even rows", "footer", "spare", "grouping box", "group rows" };
    const QColor black(Qt::black), white(Qt::white);
    // Themes are numbered from 1, so the loop includes ThemeCount itself.
    for (int theme = 1; theme <= ThemeCount; ++theme) {
        const TThemeColors c = themeColors(theme);
        TBrStyles styles;
        setThemeStyles(styles, c.WindowColor, c.AccentColor, c.ToolbarColor, c.InactiveAccentColor);
        for (size_t i = 0; i < styles.size(); ++i) {
            SCOPED_TRACE(std::string("theme ") + std::to_string(theme) + ", " + styleNames[i]);
            const TBrStyle &style = styles[i];
            ASSERT_TRUE(style.TextColor.isValid());
            if (!style.Color.isValid())
                continue; // the header: measured on the header's own look below
            const double ratio = contrastRatio(style.Color, style.TextColor);
            EXPECT_TRUE(style.TextColor == black || style.TextColor == white);
            EXPECT_GE(ratio, 4.5) << style.Color.name().toStdString() << " "
                                  << style.TextColor.name().toStdString();
            // No tolerance is needed: the ratio comes from the same function with the same
            // arguments as one of the two candidates, so the better choice compares exactly equal.
            EXPECT_GE(ratio, std::max(contrastRatio(style.Color, black), contrastRatio(style.Color, white)));
        }
    }
    // The header's white captions on the header's look: kept where white
    // reads, else black or white by contrast.
    const struct {
        QColor background;
        QColor text;
    } headers[] = {
        { QColor(239, 239, 239), black }, // a light desktop's button face
        { QColor(53, 53, 53), white }, // a dark desktop's
        { QColor(0, 117, 117), white }, // 5.52:1 keeps white
        { QColor(0, 176, 176), black }, // white 2.68:1
        { QColor(4, 102, 200), white }, // 5.62:1
        { QColor(118, 118, 118), white }, // 4.54:1 keeps white
        { QColor(130, 130, 130), black }, // white 3.85:1 was kept by the old 3:1 floor
    };
    for (const auto &h : headers) {
        // White is passed as the preferred colour. It is kept at 4.54:1 on (118, 118, 118)
        // although black would also read there, and given up at 3.85:1 on (130, 130, 130), so the
        // limit lies between these two.
        const QColor text = headerTextColor(h.background, white);
        EXPECT_EQ(text, h.text) << h.background.name().toStdString();
        EXPECT_GE(contrastRatio(h.background, text), 4.5) << h.background.name().toStdString();
    }
}

// The user's wildcards become those of LIKE: * turns into % and ? into _. Text without wildcards
// comes back unchanged; the trailing % for a "begins with" search is not added here.
TEST(BrowserStyles, FormatFilterValue)
{
    EXPECT_EQ(FormatFilterValue(u"A*"_s), u"A%"_s);
    EXPECT_EQ(FormatFilterValue(u"?b*c?"_s), u"_b%c_"_s);
    EXPECT_EQ(FormatFilterValue(u"plain"_s), u"plain"_s);
}

// The filter goes through three stages: the typed text, the LIKE expression handed to the level's
// data set, and the rows that remain. The expression keeps the typed case, so matching both Αλφα
// and αλφα is the work of the comparison, not of a changed pattern.
TEST_F(BrowserGrid, FilterRowGivesTheTableItsPatternCaseInsensitively)
{
    // Greek letters have to match in either case under the C locale as well, so the result must
    // not hang on the process-wide default locale.
    for (const QLocale &locale : { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c() }) {
        QLocale::setDefault(locale);
        ASSERT_TRUE(model->view().setFilterText(0, 0, u"Α*"_s));
        EXPECT_EQ(grid->LevelDataSet(0)->filter(), u"[Όνομα] LIKE 'Α%'"_s);
        EXPECT_EQ(names(*model), (QStringList { u"Αλφα"_s, u"αλφα"_s })) << locale.name().toStdString();
        // Without wildcards: the values that begin with the text.
        ASSERT_TRUE(model->view().setFilterText(0, 0, u"γά"_s));
        EXPECT_EQ(names(*model), QStringList { u"Γάμμα"_s });
        // An empty text removes the column's filter and brings back all four customers. Without
        // this the second pass of the loop would start from a filtered view.
        ASSERT_TRUE(model->view().setFilterText(0, 0, QString()));
        EXPECT_EQ(model->view().topRows().size(), 4u);
    }
    // The default locale is shared by the whole process. It is set back to Greek because the
    // footer below is expected with a decimal comma, and later tests compare such texts too.
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    // A number column that cannot take the text: refused, the filter stays.
    ASSERT_TRUE(model->view().setFilterText(0, 1, u"Αθ"_s));
    EXPECT_FALSE(model->view().setFilterText(0, 2, u"abc"_s));
    EXPECT_FALSE(model->view().state(0).filterError.isEmpty());
    // The refused text on the balance column must not disturb the city filter set just before:
    // Αλφα and Βήτα remain, and the footer adds up the filtered rows, 10,50 + 7,00 = 17,50.
    EXPECT_EQ(names(*model), (QStringList { u"Αλφα"_s, u"Βήτα"_s }));
    EXPECT_EQ(model->view().topFooterTexts()[2], u"17,50"_s);
}

// Stable means that names equal without regard to case stay in their earlier order in both
// directions. A descending sort made by simply reversing the ascending one would put αλφα before
// Αλφα and fail here.
TEST_F(BrowserGrid, SortIsCaseInsensitiveAndStable)
{
    for (const QLocale &locale : { QLocale(QLocale::Greek, QLocale::Greece), QLocale::c() }) {
        QLocale::setDefault(locale);
        // Sorting the other way first makes the ascending sort do real work, so the expected order
        // cannot be left over from the loaded report.
        model->view().setSort(0, 0, Qt::DescendingOrder);
        model->view().setSort(0, 0, Qt::AscendingOrder);
        // "Αλφα" and "αλφα" are equal: they keep their order.
        EXPECT_EQ(names(*model), (QStringList { u"Αλφα"_s, u"αλφα"_s, u"Βήτα"_s, u"Γάμμα"_s }));
        // Toggling the column that is already sorted ascending turns it to descending; the pair
        // Αλφα, αλφα must still not swap.
        model->view().toggleSort(0, 0);
        EXPECT_EQ(names(*model), (QStringList { u"Γάμμα"_s, u"Βήτα"_s, u"Αλφα"_s, u"αλφα"_s }));
    }
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    // Sorting by balance replaces the sort by name. The order is numeric: 7,00 for Βήτα comes
    // before 10,50 for Αλφα, while a comparison as text would put the 1 before the 7.
    model->view().setSort(0, 2, Qt::AscendingOrder);
    EXPECT_EQ(names(*model), (QStringList { u"Γάμμα"_s, u"αλφα"_s, u"Βήτα"_s, u"Αλφα"_s }));
}

// Grouping by city turns four customers into three closed group rows. Opening Αθήνα adds two
// customers and a group footer, so the count goes from 3 to 6 with the footer at row 3.
TEST_F(BrowserGrid, GroupsNestWithFootersAndUngroup)
{
    model->view().groupBy(1);
    ASSERT_EQ(model->rowCount(), 3);
    const QModelIndex athens = model->index(0, 0);
    EXPECT_EQ(model->lineAt(athens).kind, TBrLineKind::Group);
    EXPECT_EQ(model->view().groupText(model->lineAt(athens).group), u"Πόλη: Αθήνα"_s);
    // Open, it shows two rows and the group footer, one step in.
    grid->View()->expand(athens);
    ASSERT_EQ(model->rowCount(), 3 + 3);
    // Nesting is told by depth and not by a model parent, because all shown lines are top-level
    // rows of the flat model.
    EXPECT_EQ(model->depth(model->index(1, 0)), 1);
    const TBrLine footer = model->lineAt(model->index(3, 0));
    ASSERT_EQ(footer.kind, TBrLineKind::GroupFooter);
    EXPECT_EQ(model->view().footerTexts(footer.node)[2], u"17,50"_s);
    // A second column nests inside the first; the outer group stays open.
    model->view().groupBy(0);
    EXPECT_EQ(model->view().groupColumns(), (QList<int> { 1, 0 }));
    ASSERT_TRUE(grid->View()->isExpanded(model->index(0, 0)));
    // Fetched after the second groupBy, since that rebuilds the lines. With Αθήνα still open, row
    // 1 is now the first inner group instead of a customer.
    const QModelIndex inner = model->index(1, 0);
    EXPECT_EQ(model->view().groupText(model->lineAt(inner).group), u"Όνομα: Αλφα"_s);
    // The outer column is removed while the inner one is still grouped, so the remaining group has
    // to move up to the outermost place before it is removed as well. Afterwards the four plain
    // customer rows are back.
    model->view().ungroup(1);
    model->view().ungroup(0);
    EXPECT_FALSE(model->view().isGrouped());
    EXPECT_EQ(model->rowCount(), 4);
}

// Opening the first customer puts five lines under it: captions, filters, two invoices and a
// footer. They take rows 1 to 5 and push the next customer to row 6.
TEST_F(BrowserGrid, MasterRowsShowTheirDetailLines)
{
    const QModelIndex first = model->index(0, 0);
    ASSERT_TRUE(model->isExpandable(first));
    EXPECT_FALSE(model->isExpandable(model->index(1, 0))); // no invoices: no expand button
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    grid->View()->expand(first);
    // The detail lines are inserted under their master row.
    ASSERT_EQ(inserted.size(), 1);
    // The arguments of rowsInserted are parent, first and last. One signal for rows 1 to 5 means
    // the block arrives in a single step, so views keep their other rows.
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 5);
    ASSERT_EQ(model->rowCount(), 4 + 5);
    EXPECT_EQ(model->lineAt(model->index(1, 0)).kind, TBrLineKind::Captions);
    EXPECT_EQ(model->lineAt(model->index(2, 0)).kind, TBrLineKind::Filters);
    EXPECT_EQ(model->lineAt(model->index(3, 0)).kind, TBrLineKind::Data);
    EXPECT_EQ(model->lineAt(model->index(5, 0)).kind, TBrLineKind::Footer);
    // The detail footer sums the invoices of this master alone, 3,00 + 5,25 = 8,25.
    EXPECT_EQ(model->view().footerTexts(model->lineAt(model->index(5, 0)).node)[1], u"8,25"_s);
    EXPECT_EQ(model->depth(model->index(3, 0)), 1);
    EXPECT_EQ(model->lineAt(model->index(6, 0)).kind, TBrLineKind::Data); // the next customer
    EXPECT_EQ(model->depth(model->index(6, 0)), 0);
    // A detail filter that leaves nothing shows "Τίποτα"; the master stays open.
    ASSERT_TRUE(model->view().setFilterText(1, 0, u"X*"_s));
    // The captions and the filter row stay when no invoice passes, so that the filter can still be
    // changed. With the single Empty line that makes 3 lines under the master and 7 rows in all.
    ASSERT_EQ(model->rowCount(), 4 + 3);
    EXPECT_EQ(model->lineAt(model->index(3, 0)).kind, TBrLineKind::Empty);
    // Shut again, the lines go.
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    grid->View()->collapse(model->index(0, 0));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 3);
    EXPECT_EQ(model->rowCount(), 4);
}

// The expand arrow on the teal gutter of the Green theme: drawn in the
// colour that reads there, only on rows that have lines under them.
TEST_F(BrowserGrid, ExpandArrowStandsOutOnTheGutter)
{
    const TThemeColors green = themeColors(1);
    grid->SetThemeColors(green.WindowColor, green.AccentColor, green.ToolbarColor, green.InactiveAccentColor);
    window->resize(700, 400);
    window->show();
    TBrGridView *view = grid->View();
    // Counts the pixels in the gutter of one row that reach 4.5:1 against the gutter's colour. The
    // plain gutter has a ratio of 1:1 and adds nothing, so whatever is counted belongs to the
    // arrow. View coordinates are used directly as image coordinates, which fits a device pixel
    // ratio of 1.
    auto arrowPixels = [&](int row) {
        const QImage image = view->viewport()->grab().toImage();
        const QRect line = view->visualRect(model->index(row, 0));
        int count = 0;
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = 0; x < view->indentation(); ++x)
                if (contrastRatio(image.pixelColor(x, y), green.ToolbarColor) >= 4.5)
                    ++count;
        return count;
    };
    EXPECT_GE(arrowPixels(0), 12); // customer 1 has invoices
    EXPECT_EQ(arrowPixels(1), 0); // customer 2 has none
    view->expand(model->index(0, 0));
    EXPECT_GE(arrowPixels(0), 12);
}

// "Ανάπτυξη όλων" opens every group and master row; the arrow, a double
// click and the keys then open and shut one line at a time.
TEST_F(BrowserGrid, ExpandAllThenOneLineAtATime)
{
    window->resize(800, 500);
    window->show();
    TBrGridView *view = grid->View();
    model->view().groupBy(1);
    grid->ExecuteCommand(cmExpandAll);
    QApplication::processEvents();
    // Αθήνα: its group line, two customers (the first with two invoices:
    // captions, filters, rows, footer), the group footer; then Πάτρα...
    const QModelIndex athens = model->index(0, 0);
    ASSERT_TRUE(view->isExpanded(athens));
    const QModelIndex master = model->index(1, 0);
    ASSERT_TRUE(model->isExpandable(master));
    ASSERT_TRUE(view->isExpanded(master));
    // The fully open row count and the number of lines under the first customer are taken once,
    // before the steps. Every step is then checked against them: open with the master open, open -
    // under with it shut.
    const int open = model->rowCount();
    const int under
        = int(model->view().openLineCount(model->flatLineAt(master).node, model->flatLineAt(master).line));
    ASSERT_GT(under, 2);
    // The arrow is drawn in the indentation to the left of the cell, so the click goes half an
    // indentation before the cell's edge, at mid height.
    const auto arrow = [&](const QModelIndex &index) {
        const QRect cell = view->visualRect(index);
        return QPoint(cell.left() - view->indentation() / 2, cell.center().y());
    };
    // The steps depend on their order, each one starting from the state the last one left. The
    // master index can be used throughout because lines come and go below row 1, never above it.
    const struct {
        const char *name;
        std::function<void()> act;
        bool masterOpen;
    } steps[] = {
        { "the arrow shuts it",
            [&] { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, arrow(master)); }, false },
        { "the arrow opens it",
            [&] { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, arrow(master)); }, true },
        { "minus shuts the current line",
            [&] {
                // Keys act on the current line, so the master has to be made current first. The
                // plus step after this relies on the same current line.
                view->setCurrentIndex(master);
                QTest::keyClick(view, Qt::Key_Minus);
            },
            false },
        { "plus opens it", [&] { QTest::keyClick(view, Qt::Key_Plus); }, true },
        { "a double click shuts it",
            [&] {
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(master).center());
            },
            false },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        QApplication::processEvents();
        EXPECT_EQ(view->isExpanded(master), step.masterOpen);
        EXPECT_EQ(model->rowCount(), step.masterOpen ? open : open - under);
        // The group stays open, and so does the master after it.
        EXPECT_TRUE(view->isExpanded(athens));
        // The master is at row 1, so the next customer follows its open lines: with 5 lines under
        // it that is row 1 + 5 + 1 = 7. When the master is shut it is row 2.
        const QModelIndex next = model->index(step.masterOpen ? 1 + under + 1 : 2, 0);
        EXPECT_EQ(model->lineAt(next).kind, TBrLineKind::Data);
        EXPECT_EQ(model->depth(next), 1);
    }
    // "Συρρίκνωση όλων" shuts everything, the exception too.
    grid->ExecuteCommand(cmCollapseAll);
    EXPECT_EQ(model->rowCount(), 3);
    // The last step left the master shut by hand. Reaching the full count again shows that this
    // exception was forgotten and not carried over into the new expand.
    grid->ExecuteCommand(cmExpandAll);
    EXPECT_EQ(model->rowCount(), open);
}

// Enabled and checked states are brought up to date by PopupUpdate, not when the grid changes, so
// the test calls it again before reading the items after each change.
TEST_F(BrowserGrid, MenuStatesFollowGroupingAndTheBox)
{
    QMenu *menu = grid->PopupMenu();
    EXPECT_EQ(captions(menu),
        (QStringList { u"Ανάπτυξη όλων"_s, u"Συρρίκνωση όλων"_s, u"-"_s, u"Πλαίσιο ομαδοποίησης"_s,
            u"Συγχώνευση κελιών"_s, u"-"_s, u"Εκτύπωση"_s, u"Export σε EXCEL"_s, u"Export σε TEXT"_s }));
    grid->PopupUpdate(menu);
    // Expand and collapse are disabled while nothing is grouped, even though the report has master
    // rows that can be opened.
    EXPECT_FALSE(item(menu, cmExpandAll)->isEnabled());
    EXPECT_FALSE(item(menu, cmCollapseAll)->isEnabled());
    EXPECT_TRUE(item(menu, cmGroupingBox)->isChecked());
    EXPECT_FALSE(item(menu, cmCellMerging)->isChecked());
    model->view().groupBy(1);
    grid->PopupUpdate(menu);
    EXPECT_TRUE(item(menu, cmExpandAll)->isEnabled());
    EXPECT_TRUE(item(menu, cmCollapseAll)->isEnabled());
    grid->ExecuteCommand(cmExpandAll);
    EXPECT_TRUE(grid->View()->isExpanded(model->index(0, 0)));
    grid->ExecuteCommand(cmCollapseAll);
    EXPECT_FALSE(grid->View()->isExpanded(model->index(0, 0)));
    // Goes through the menu action rather than the code, which checks that the code kept in the
    // action's data leads to the command that hides the box.
    grid->PopupCommand(item(menu, cmGroupingBox));
    grid->PopupUpdate(menu);
    EXPECT_FALSE(grid->GroupingBoxVisible());
    EXPECT_FALSE(item(menu, cmGroupingBox)->isChecked());

    // A grid without levels disables every command, and a command that
    // still arrives does nothing.
    TUBaseBrGrid empty;
    empty.PopupUpdate(empty.PopupMenu());
    for (QAction *a : empty.PopupMenu()->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    }
    empty.ExecuteCommand(cmCellMerging);
    EXPECT_FALSE(empty.MergeCells());
}

// Switching merging on takes a snapshot of the columns sorted at that moment. Later sorts leave it
// alone; merging has to be switched off and on to take a new one.
TEST_F(BrowserGrid, CellMergingOnlyInSortedColumnsUntilToggledAgain)
{
    model->view().setSort(0, 1, Qt::AscendingOrder);
    grid->ToggleCellMerging();
    EXPECT_TRUE(grid->MergeCells());
    EXPECT_EQ(model->view().state(0).merged, (std::vector<bool> { false, true, false }));
    // Two rows of Αθήνα: the second is drawn blank.
    EXPECT_FALSE(model->mergedWithAbove(model->index(0, 1), 1));
    // By city the rows run Αθήνα, Αθήνα, Λάρισα, Πάτρα. Row 0 has nothing above it to merge with,
    // while row 1 repeats its value.
    EXPECT_TRUE(model->mergedWithAbove(model->index(1, 1), 1));
    // Sorting another column later does not merge it...
    model->view().setSort(0, 0, Qt::AscendingOrder);
    EXPECT_FALSE(model->view().state(0).merged[0]);
    // ...until merging goes off (clearing every level) and on again.
    model->view().setColumnMerged(1, 0, true);
    grid->ToggleCellMerging();
    for (int k = 0; k < model->levelCount(); ++k) {
        for (bool m : model->view().state(k).merged) {
            EXPECT_FALSE(m);
        }
    }
    grid->ToggleCellMerging();
    // Column 1 is no longer marked because the later sort by name replaced the sort by city.
    EXPECT_EQ(model->view().state(0).merged, (std::vector<bool> { true, false, false }));
    // A new load switches merging off.
    window->LoadBrowserFile(file->path);
    EXPECT_FALSE(grid->MergeCells());
}

// Whatever follows the last dot of the file name is replaced, so a.b.c becomes a.b.xlsx. A dot in
// a folder name does not count: /d.x/name has no extension and gets one added.
TEST(BrowserExportNames, LastExtensionReplaced)
{
    const struct {
        QString chosen;
        TBrExportKind kind;
        QString expected;
    } cases[] = {
        { u"/d/report.asc"_s, TBrExportKind::Spreadsheet, u"/d/report.xlsx"_s },
        { u"/d/report.asc"_s, TBrExportKind::Text, u"/d/report.txt"_s },
        { u"/d/a.b.c"_s, TBrExportKind::Spreadsheet, u"/d/a.b.xlsx"_s },
        { u"/d.x/name"_s, TBrExportKind::Text, u"/d.x/name.txt"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TUBaseBrGrid::ExportFileName(c.chosen, c.kind), c.expected) << c.chosen.toStdString();
}

TEST(SaveAsWindow, FileNameRulesAndWildcardsRefused)
{
    TScriptedDialogs dialogs;
    TSaveAsFRM window;
    EXPECT_EQ(window.EdFName()->text(), u"*.asc"_s);
    EXPECT_EQ(window.RColorButton5()->text(), u"&ΟΚ"_s);
    EXPECT_EQ(window.RColorButton6()->text(), u"&Άκυρο"_s);
    window.SetDirectory(u"/tmp"_s);
    const struct {
        QString typed;
        QString expected;
    } cases[] = { { u"report"_s, u"/tmp/report.asc"_s }, { u"a.b.c"_s, u"/tmp/a.b.c"_s } };
    for (const auto &c : cases) {
        window.EdFName()->setText(c.typed);
        EXPECT_EQ(window.FileName(), c.expected);
    }
    // The root folder already ends in a slash; joining must not give //x.asc.
    window.SetDirectory(u"/"_s);
    window.EdFName()->setText(u"x"_s);
    EXPECT_EQ(window.FileName(), u"/x.asc"_s);
    // The starting "*.asc" is a mask, not a name.
    window.EdFName()->setText(u"*.asc"_s);
    window.RColorButton5Click();
    EXPECT_EQ(window.result(), int(QDialog::Rejected));
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The filter is a list of label and mask pairs parted by bars, so two parts make one entry in
    // the combo box, and the mask is the second part.
    window.SetFilter(u"Αρχεία TXT|*.txt"_s);
    EXPECT_EQ(window.FilterComboBox1()->count(), 1);
    EXPECT_EQ(window.Mask(), u"*.txt"_s);
}

// Typed names and paths: relative ones below the shown folder, absolute
// ones (and "~/") as they are, blanks around them dropped once, and names
// that cannot be written refused with the window kept open.
TEST(SaveAsWindow, TypedPathsAbsoluteRelativeAndRefused)
{
    TScriptedDialogs dialogs;
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(u"out/deep"_s));
    ASSERT_TRUE(QDir(root.path()).mkpath(u"elsewhere"_s));
    const QString out = root.filePath(u"out"_s);
    TSaveAsFRM window;
    window.SetFilter(u"Αρχεία XLSX|*.xlsx"_s);
    // The shown folder is root/out. Its neighbour root/elsewhere and its subfolder deep let the
    // cases go up, down and sideways without touching anything outside the temporary folder.
    window.SetDirectory(out);
    struct Case {
        const char *name;
        QString typed;
        QString fileName; // what FileName() gives
        bool accepted;
        QString shown; // the name edit after OK
        QString message; // part of the refusal, empty when accepted
    };
    // The extension is judged by the last part of the path, so ../out/deep/x still gets .xlsx.
    // FileName() gives a path even for refused input; it is the OK button that checks it for a
    // missing folder, a missing name or a mask. The home case expects acceptance just where the
    // home folder exists on the machine.
    const Case cases[] = {
        { "a plain name", u"inv"_s, out + u"/inv.xlsx"_s, true, u"inv"_s, {} },
        { "blanks around it", u"  inv  "_s, out + u"/inv.xlsx"_s, true, u"inv"_s, {} },
        { "an extension of its own", u"inv.b"_s, out + u"/inv.b"_s, true, u"inv.b"_s, {} },
        { "an absolute path is not joined", root.filePath(u"elsewhere/inv"_s),
            root.filePath(u"elsewhere/inv.xlsx"_s), true, root.filePath(u"elsewhere/inv"_s), {} },
        { "a relative path into a subfolder", u"deep/inv"_s, out + u"/deep/inv.xlsx"_s, true, u"deep/inv"_s,
            {} },
        { "a relative path up", u"../inv"_s, root.filePath(u"inv.xlsx"_s), true, u"../inv"_s, {} },
        { "a dot in a folder's name only", u"../out/deep/x"_s, out + u"/deep/x.xlsx"_s, true,
            u"../out/deep/x"_s, {} },
        { "the home folder", u"~/inv"_s, QDir::homePath() + u"/inv.xlsx"_s,
            QFileInfo(QDir::homePath()).isDir(), u"~/inv"_s, {} },
        { "a folder that does not exist", u"missing/inv"_s, out + u"/missing/inv.xlsx"_s, false,
            u"missing/inv"_s, u"missing"_s },
        { "a folder without a name", u"deep/"_s, out + u"/deep/.xlsx"_s, false, u"deep/"_s, u"όνομα"_s },
        { "a mask", u" *.xlsx "_s, out + u"/*.xlsx"_s, false, u"*.xlsx"_s, u"όνομα"_s },
        { "only blanks", u"   "_s, out + u"/.xlsx"_s, false, QString(), u"όνομα"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves all the cases, so the messages and the result are reset each time.
        // Otherwise an Accepted from an earlier case would hide a refusal that failed to happen,
        // or the reverse.
        dialogs.messages.clear();
        window.setResult(QDialog::Rejected);
        window.EdFName()->setText(c.typed);
        window.RColorButton5Click();
        EXPECT_EQ(window.result(), int(c.accepted ? QDialog::Accepted : QDialog::Rejected));
        EXPECT_EQ(window.EdFName()->text(), c.shown);
        // Both sides have to be in clean form for cases such as ../inv, which resolves to a file
        // beside the out folder.
        EXPECT_EQ(window.FileName(), QDir::cleanPath(c.fileName));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.isEmpty());
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(dialogs.messages[0].text.contains(c.message))
                << dialogs.messages[0].text.toStdString();
        }
    }
}

// The window starts with the report's name and the type's extension, the
// extension follows the type, and the tree shows and selects the folder.
TEST(SaveAsWindow, StartsWithTheReportsNameAndSelectsTheFolder)
{
    TSaveAsFRM window;
    window.SetFilter(u"Αρχεία XLSX|*.xlsx"_s);
    EXPECT_EQ(window.EdFName()->text(), u"*.xlsx"_s); // not "*.asc" while the type is a workbook
    EXPECT_EQ(window.DefaultExtension(), u".xlsx"_s);
    const struct {
        QString report;
        QString name;
    } names[] = {
        { u"Πελάτες"_s, u"Πελάτες.xlsx"_s },
        { u" Πωλήσεις 2024 "_s, u"Πωλήσεις 2024.xlsx"_s },
        { u"Α/Β*Γ?"_s, u"Α_Β_Γ_.xlsx"_s },
        { QString(), u"*.xlsx"_s },
    };
    for (const auto &n : names) {
        window.SetDefaultName(n.report);
        EXPECT_EQ(window.EdFName()->text(), n.name) << n.report.toStdString();
    }
    window.SetDefaultName(u"Πελάτες"_s);
    window.SetFilter(u"Αρχεία TXT|*.txt|Ολα τα αρχεία (*.*)|*.*"_s);
    EXPECT_EQ(window.EdFName()->text(), u"Πελάτες.txt"_s);
    window.FilterComboBox1()->setCurrentIndex(1); // "*.*" names no extension
    EXPECT_EQ(window.DefaultExtension(), u".asc"_s);
    // A name typed by the user that already ends in .txt must come through the change of type
    // without a second extension.
    window.EdFName()->setText(u"άλλο.txt"_s);
    window.FilterComboBox1()->setCurrentIndex(0);
    EXPECT_EQ(window.EdFName()->text(), u"άλλο.txt"_s);

    QTemporaryDir root;
    const QString deep = root.filePath(u"α/β/γ"_s);
    ASSERT_TRUE(QDir().mkpath(deep));
    window.SetDirectory(deep);
    const auto *model = static_cast<const QFileSystemModel *>(window.DirListBox()->model());
    const QModelIndex current = window.DirListBox()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(model->filePath(current), deep);
    EXPECT_TRUE(window.DirListBox()->selectionModel()->isSelected(current));
    // Selecting a folder is not enough to show it in a tree: each folder above it has to be
    // expanded as well, so the loop walks up to the top.
    for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
        EXPECT_TRUE(window.DirListBox()->isExpanded(up)) << model->filePath(up).toStdString();
    EXPECT_EQ(window.LabPath()->text(), QDir::toNativeSeparators(deep));
    // The place list names the place the folder lies in.
    const QString place = window.DriveComboBox1()->currentData().toString();
    EXPECT_TRUE(deep == place || deep.startsWith(place.endsWith(u'/') ? place : place + u'/'))
        << place.toStdString();
}

// Detail lines are exported although no master row is open, while filter rows and hidden columns
// are left out. Fields are parted by semicolons, and detail lines begin with an empty field as
// their indent.
TEST_F(BrowserGrid, TextExportHoldsWhatTheGridShows)
{
    TScriptedDialogs dialogs;
    QTemporaryDir out;
    QString opened;
    // Takes the place of running the dialog. It sees the window after the export has prepared it,
    // types a name, and returns true as OK would.
    grid->OnRunSaveAs = [&](TSaveAsFRM &w) {
        EXPECT_EQ(w.windowTitle(), u"Export σε TEXT"_s);
        EXPECT_EQ(w.Filter(), u"Αρχεία TXT|*.txt"_s);
        EXPECT_EQ(w.EdFName()->text(), u"Πελάτες.txt"_s); // the report's name
        w.SetDirectory(out.path());
        w.EdFName()->setText(u"report"_s);
        return true;
    };
    grid->OnOpenFile = [&](const QString &name) { opened = name; };
    ASSERT_TRUE(model->view().setFilterText(0, 1, u"Αθ"_s));
    model->setColumnHidden(0, 1, true);
    EXPECT_TRUE(grid->StatusText().isEmpty());
    grid->ExportGrid(TBrExportKind::Text);
    const QString path = out.filePath(u"report.txt"_s);
    EXPECT_EQ(opened, path);
    EXPECT_EQ(grid->StatusText(), u"Η εξαγωγή γράφτηκε στο «%1»."_s.arg(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // The line ;;8,25 is the indent, an empty number and the sum 3,00 + 5,25. The last line has an
    // empty name and 10,50 + 7,00 = 17,50; the city column between them is hidden, and the
    // customers outside the filter are missing from the sum.
    EXPECT_EQ(lines,
        (QStringList { u"Όνομα;Υπόλοιπο"_s, u"Αλφα;10,50"_s, u";Αριθμός;Ποσό"_s, u";Τ-1;3,00"_s,
            u";Τ-3;5,25"_s, u";;8,25"_s, u"Βήτα;7,00"_s, u";Αριθμός;Ποσό"_s, u";Τ-2;4,00"_s, u";;4,00"_s,
            u";17,50"_s }))
        << lines.join(u'|').toStdString();

    // The file is there: a No to the question leaves it as it is.
    f.close();
    dialogs.answers = { QMessageBox::No };
    opened.clear();
    // Showing the city column again makes a second export differ from the first. If the file were
    // rewritten after the No, Πόλη would stand between the name and the balance and the last check
    // would fail.
    model->setColumnHidden(0, 1, false);
    grid->ExportGrid(TBrExportKind::Text);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, u"Το αρχείο '%1' υπάρχει ήδη\nΝα επικαλυφθεί;"_s.arg(path));
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(u"Όνομα;Υπόλοιπο\r\nΑλφα;10,50\r\n"_s));
}

// The export never writes over the open report's own file, whatever name
// reaches it (here a hard link named as an export); the preview's save
// commands learn that file too.
TEST_F(BrowserGrid, AnExportNeverWritesOverTheOpenReport)
{
    TScriptedDialogs dialogs;
    QTemporaryDir out;
    const QString document = out.filePath(u"report.pbw"_s);
    {
        QFile documentFile(document);
        ASSERT_TRUE(documentFile.open(QIODevice::WriteOnly));
        documentFile.write("the report");
    }
    const QString alias = out.filePath(u"alias.txt"_s);
    // A hard link gives the same file a second path, so comparing names or resolved paths would
    // not notice it. Both names lie in the same temporary folder because a hard link cannot cross
    // file systems.
    ASSERT_EQ(::link(QFile::encodeName(document).constData(), QFile::encodeName(alias).constData()), 0);
    grid->SetDocumentFileName(document);
    QString opened;
    grid->OnOpenFile = [&](const QString &name) { opened = name; };
    grid->OnRunSaveAs = [&](TSaveAsFRM &w) {
        w.SetDirectory(out.path());
        w.EdFName()->setText(u"alias"_s);
        return true;
    };
    grid->ExportGrid(TBrExportKind::Text);
    // Exactly one message: the refusal comes instead of the usual question about replacing an
    // existing file, even though alias.txt exists.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs.messages[0].text,
        u"Το αρχείο '%1' είναι το ανοιχτό έγγραφο και δεν γράφεται από πάνω."_s.arg(alias));
    EXPECT_TRUE(opened.isEmpty());
    QFile documentFile(document);
    ASSERT_TRUE(documentFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(documentFile.readAll(), "the report");

    // Another name is written as usual.
    grid->OnRunSaveAs = [&](TSaveAsFRM &w) {
        w.SetDirectory(out.path());
        w.EdFName()->setText(u"other"_s);
        return true;
    };
    grid->ExportGrid(TBrExportKind::Text);
    EXPECT_EQ(opened, out.filePath(u"other.txt"_s));
    // Still the one message from before, so the second export ran without a warning or a question.
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// Looks inside the workbook, which is a zip archive, for the balance as a true number and for the
// text of the group rows.
TEST_F(BrowserGrid, WorkbookExportIsARealWorkbookOfGroups)
{
    if (QStandardPaths::findExecutable(u"unzip"_s).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    TScriptedDialogs dialogs;
    QTemporaryDir out;
    grid->OnRunSaveAs = [&](TSaveAsFRM &w) {
        EXPECT_EQ(w.Filter(), u"Αρχεία XLSX|*.xlsx"_s);
        EXPECT_EQ(w.EdFName()->text(), u"Πελάτες.xlsx"_s);
        w.SetDirectory(out.path());
        // The dialog would leave a.b.c as it is, but the export then puts its own extension in
        // place of the last one, which gives a.b.xlsx.
        w.EdFName()->setText(u"a.b.c"_s);
        return true;
    };
    grid->OnOpenFile = [](const QString &) {};
    model->view().groupBy(1);
    grid->ExportGrid(TBrExportKind::Spreadsheet);
    const QString path = out.filePath(u"a.b.xlsx"_s);
    ASSERT_TRUE(QFile::exists(path));
    QProcess unzip;
    unzip.start(u"unzip"_s, { u"-p"_s, path, u"xl/worksheets/sheet1.xml"_s });
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QByteArray sheet = unzip.readAllStandardOutput();
    // The cell holds 10.5 with a point, whatever the locale. The text export writes the same value
    // as 10,50.
    EXPECT_TRUE(sheet.contains("<v>10.5</v>")) << sheet.left(2000).toStdString(); // a number as a number
    // The group row's text, inline or among the shared strings.
    unzip.start(u"unzip"_s, { u"-p"_s, path, u"xl/sharedStrings.xml"_s });
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString strings = QString::fromUtf8(sheet + unzip.readAllStandardOutput());
    EXPECT_TRUE(strings.contains(u"Πόλη: Αθήνα"_s));
    EXPECT_TRUE(strings.contains(u"Πόλη: Λάρισα"_s));
}

// The preview callback receives the finished report, so its title and line count can be read
// without a print window.
TEST_F(BrowserGrid, PrintCommandPreviewsTheWholeGrid)
{
    QString previewed;
    int lines = 0;
    grid->OnPreview = [&](TBrGridReport &report) {
        previewed = report.Report().ReportTitle();
        lines = report.RecordCount();
    };
    // Nothing has been expanded, yet the detail lines are counted: 4 + 4 + 3 + 1 = 12. The detail
    // filter rows that the screen shows are not among them.
    grid->ExecuteCommand(cmPrint);
    EXPECT_EQ(previewed, u"Πελάτες"_s);
    // 4 customers, under two of them captions, rows and footer, and the footer.
    EXPECT_EQ(lines, 4 + (1 + 2 + 1) + (1 + 1 + 1) + 1);
}

// Filters of the detail level act on the invoices, while the customers stay in place. Here they
// are typed into an editor opened in the grid and confirmed with Return.
TEST_F(BrowserGrid, DetailLevelsHaveAFilterRow)
{
    TScriptedDialogs dialogs;
    TBrGridView *view = grid->View();
    window->resize(800, 500);
    window->show();
    const QModelIndex first = model->index(0, 0);
    view->expand(first);
    QApplication::processEvents();
    // The filter row is the second line under the first customer: master at 0, captions at 1,
    // filters at 2.
    const QModelIndex filters = model->index(2, 0);
    ASSERT_EQ(model->lineAt(filters).kind, TBrLineKind::Filters);
    // Typing into a detail filter cell filters that level; the master stays open.
    QLineEdit *editor = view->editDetailFilter(filters, 0);
    ASSERT_NE(editor, nullptr);
    editor->setText(u"τ-3"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(model->view().state(1).filters[0], u"τ-3"_s);
    EXPECT_EQ(grid->LevelDataSet(1)->filter(), u"[Αριθμός] LIKE 'τ-3%'"_s);
    // The filter has changed the lines, so indexes taken before it are fetched again. One invoice
    // is left, which makes 4 lines under the master: captions, filters, the row and the footer.
    const QModelIndex again = model->index(0, 0);
    EXPECT_TRUE(view->isExpanded(again));
    ASSERT_EQ(model->rowCount(), 4 + 4);
    EXPECT_EQ(model->view().cellText(1, 0, model->lineAt(model->index(3, 0)).row), u"Τ-3"_s);
    // A text the level cannot take is refused with a message; the filter stays.
    QLineEdit *amount = view->editDetailFilter(model->index(2, 0), 1);
    ASSERT_NE(amount, nullptr);
    amount->setText(u"abc"_s);
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(dialogs.messages.size(), 1);
    // The refused abc is not stored for the amount column, and the filter on the number column is
    // untouched.
    EXPECT_EQ(model->view().state(1).filters, (QStringList { u"τ-3"_s, QString() }));
    // The detail captions' drop-down lists what the other columns leave.
    QStringList offered;
    grid->OnFilterDropDown = [&](QMenu &menu) {
        for (const QAction *a : menu.actions())
            if (!a->isSeparator())
                offered << a->text();
    };
    // The column's own filter τ-3 is ignored when its list is built, or Τ-3 would be the single
    // choice. The list covers the whole level, so it also holds Τ-2, which belongs to another
    // customer.
    grid->showLevelFilterDropDown(1, 0, QPoint());
    EXPECT_EQ(offered, (QStringList { u"(Όλα)"_s, u"Τ-1"_s, u"Τ-2"_s, u"Τ-3"_s }));
}

// The choices for a column come from the rows that pass the filters of the other columns. With the
// city set to Αθήνα, the name list shrinks to two names, while the city list still offers all
// three cities.
TEST_F(BrowserGrid, FilterDropDownOffersWhatTheOtherColumnsLeave)
{
    QStringList offered;
    grid->OnFilterDropDown = [&](QMenu &menu) {
        offered.clear();
        for (const QAction *a : menu.actions())
            if (!a->isSeparator())
                offered << a->text();
    };
    // The city filter narrows the names' list, not its own.
    ASSERT_TRUE(model->view().setFilterText(0, 1, u"Αθήνα"_s));
    grid->showLevelFilterDropDown(0, 0, QPoint());
    EXPECT_EQ(offered, (QStringList { u"(Όλα)"_s, u"Αλφα"_s, u"Βήτα"_s }));
    grid->showLevelFilterDropDown(0, 1, QPoint());
    EXPECT_EQ(offered, (QStringList { u"(Όλα)"_s, u"Αθήνα"_s, u"Λάρισα"_s, u"Πάτρα"_s }));
    // Picking another city works at once, and reaches the filter row's edit.
    grid->OnFilterDropDown = [&](QMenu &menu) {
        for (QAction *a : menu.actions())
            if (a->text() == u"Λάρισα"_s)
                a->trigger();
    };
    grid->showLevelFilterDropDown(0, 1, QPoint());
    EXPECT_EQ(names(*model), QStringList { u"Γάμμα"_s });
    EXPECT_EQ(grid->View()->gridHeader()->filterEdit(1)->text(), u"Λάρισα"_s);
}

// The window's button menu holds the grid menu's items followed by a separator and a close item.
// Both menus are driven by the same grid, but each needs its own PopupUpdate call.
TEST(BrowserWindow, ButtonMenuRepeatsTheGridMenuAndClosesQueued)
{
    auto file = writeSmallReport();
    QWidget host;
    // Open returns an owning pointer; releasing it leaves the window to its parent, the host
    // widget. The QPointer does not own the window and turns null when it is deleted, which the
    // end of this test relies on.
    QPointer<TCxBrowserFRM> window = TCxBrowserFRM::Open(file->path, &host).release();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), u"Πελάτες"_s);
    EXPECT_TRUE(window->isHidden()) << "shown by whoever embeds it";
    QMenu *menu = window->buttonMenu();
    ASSERT_NE(menu, nullptr);
    QStringList expected = captions(window->Grid()->PopupMenu());
    expected << u"-"_s << u"Κλείσιμο"_s;
    EXPECT_EQ(captions(menu), expected);
    // Grouping enables the expand item. Without it the comparison below could pass with both items
    // merely disabled.
    window->Grid()->Model()->view().groupBy(0);
    window->Grid()->PopupUpdate(menu);
    window->Grid()->PopupUpdate(window->Grid()->PopupMenu());
    for (int code : { cmExpandAll, cmGroupingBox, cmCellMerging, cmPrint })
        EXPECT_EQ(item(menu, code)->isEnabled(), item(window->Grid()->PopupMenu(), code)->isEnabled());
    EXPECT_TRUE(item(menu, cmExpandAll)->isEnabled());
    EXPECT_EQ(item(menu, cmGroupingBox)->isChecked(),
        item(window->Grid()->PopupMenu(), cmGroupingBox)->isChecked());
    // "Κλείσιμο" with nobody listening: the window goes on the next turn of
    // the loop.
    menu->actions().last()->trigger();
    // The window is still alive right after the click, so the code that handles the menu can
    // finish before its own window goes.
    EXPECT_TRUE(window);
    // Deferred deletions are asked for by type, because an ordinary processEvents call made here
    // would not carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

// A failed load has to throw and clean up after itself: the parent passed to Open must not be left
// with a half-built window among its children.
TEST(BrowserWindow, AFileThatIsNotAReportLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.pbw"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(300, 'x'));
    f.close();
    QWidget host;
    try {
        // The load is expected to throw, so the line after it is reached just when no error came
        // and then fails the test.
        TCxBrowserFRM::Open(path, &host);
        FAIL() << "no error";
    } catch (const EZyrError &e) {
        // English for zyr-tool, Greek in the viewer.
        EXPECT_EQ(e.message(), u"'%1' is not a browser report file"_s.arg(path));
        EXPECT_EQ(interfaceMessage(e), u"Το '%1' δεν είναι αρχείο browser"_s.arg(path));
    }
    EXPECT_TRUE(host.findChildren<TCxBrowserFRM *>().isEmpty());
}
