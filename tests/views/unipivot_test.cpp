/*
 * Drives the pivot bar, whose buttons switch a cube's dimensions on and off, together with the
 * cube and the grids tied to it. A click changes the Active state of the button's dimension and,
 * unless Shift is held, builds the cube; the build's notification then brings buttons and grid
 * columns into line. Buttons exist only while the result table is open, so the tests connect the
 * bar first and attach the cube afterwards. The helpers send clicks and pointer events, find open
 * filter windows and run the deletions still waiting for the event loop.
 */
#include "views/cubefilterform.h"
#include "views/cubegrid.h"
#include "views/unipivot.h"
#include "views/unipivotbutton.h"
#include "views/unipivotglyphs.h"
#include "views/unipivotlayout.h"

#include "platform/widgets/dialogs.h"
#include "unipivot_testcube.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

using namespace Qt::StringLiterals;
using pivottest::DimensionSpec;
using pivottest::TestCube;

namespace {

// Deletions the bar left for the event loop.
void settle()
{
    // processEvents() by itself leaves deferred deletions waiting for an outer event loop, which a
    // test does not run, so they are sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QList<TCubeFiltersFRM *> filterWindows()
{
    QList<TCubeFiltersFRM *> found;
    // Filter windows are top-level widgets, so they are looked up through the application; a
    // hidden one counts as closed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TCubeFiltersFRM *>(w); f && !f->isHidden())
            found << f;
    return found;
}

void closeFilterWindows()
{
    // The loop runs over a list of its own, so closing a window cannot disturb it. settle() then
    // runs the deletions that closing has queued.
    for (TCubeFiltersFRM *f : filterWindows())
        f->close();
    settle();
}

// A click on the caption part of a button, away from its drop button.
void clickButton(TPivotButton *button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The drop button keeps to the right edge, so a point 8 pixels from the left at half height
    // lies on the caption.
    QTest::mouseClick(button, Qt::LeftButton, modifiers, QPoint(8, button->height() / 2));
}

void enter(QWidget *w)
{
    // The event is sent straight to the widget, so the outcome does not depend on where the real
    // pointer stands. The local point also serves as the scene position.
    const QPointF local(2, 2);
    QEnterEvent event(local, local, w->mapToGlobal(local));
    QApplication::sendEvent(w, &event);
}

void leave(QWidget *w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

// Keyboard focus needs a shown bar; a hidden one still makes its buttons and lays them out.
enum class TShown { No, Yes };

// The bar, 600 x 37 pixels, on the cube (and the grid, when given), then the
// cube's first build, which makes the buttons.
void attachBar(TUniPivot &bar, TestCube &cube, TShown shown, TCubeGrid *grid = nullptr)
{
    // The size comes before the build, because the first layout divides the width the bar has at
    // that moment.
    bar.resize(600, 37);
    if (shown == TShown::Yes)
        bar.show();
    bar.SetDecisionCube(cube.cube.get());
    if (grid)
        bar.SetDecisionGrid(grid);
    // Attaching comes last, so that the bar and the grid are already connected when the first
    // build is announced.
    cube.attach();
}

QStringList trimmedCaptions(const TUniPivot &bar)
{
    QStringList captions;
    // Captions carry leading or trailing spaces as padding, and trimming leaves the dimension's
    // own caption.
    for (const TPivotButton *b : bar.Buttons())
        captions << b->Caption().trimmed();
    return captions;
}

} // namespace

TEST(PivotBar, MakesOneButtonPerActiveShownDimensionWhenTheResultOpens)
{
    // Each dimension tries one condition: Region is plain, Year is inactive, Product is not shown,
    // and Month is active and shown but was never opened. Region and Month get buttons, and
    // Month's starts switched off.
    TestCube cube({ { u"Region"_s, u"Περιοχή"_s }, { u"Year"_s, u"Έτος"_s, /*active*/ false },
        { u"Product"_s, u"Προϊόν"_s, true, /*show*/ false },
        { u"Month"_s, u"Μήνας του έτους, ολογράφως"_s, true, true, /*openActive*/ false } });
    TUniPivot bar;
    bar.resize(600, 37);
    // Set while no button exists, so each button has to take the colour when it is made.
    bar.SetButtonColor(QColor(0x12, 0x34, 0x56));
    bar.SetDecisionCube(cube.cube.get());
    EXPECT_EQ(bar.ButtonCount(), 0) << "no buttons before the result opens";

    cube.attach();
    ASSERT_EQ(bar.ButtonCount(), 2);
    EXPECT_EQ(trimmedCaptions(bar), QStringList({ u"Περιοχή"_s, u"Μήνας του έτους, ολογράφως"_s }));

    struct Expect {
        QString caption;
        bool state;
        QString glyph;
        QString hint;
    };
    const std::vector<Expect> expected = {
        { unipivotlayout::spacedCaption(u"Περιοχή"_s), true, PivotArrowGlyph,
            u"Περιοχή (Shift+Click Αλλαγή χωρίς υπολογισμό)"_s },
        // 26 characters: leading spaces; never opened: off
        { u"       Μήνας του έτους, ολογράφως"_s, false, PivotDisableGlyph,
            u"Μήνας του έτους, ολογράφως (Shift+Click Αλλαγή χωρίς υπολογισμό)"_s },
    };
    for (int i = 0; i < 2; ++i) {
        const TPivotButton *b = bar.Button(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(b->Caption(), expected[size_t(i)].caption);
        EXPECT_EQ(b->State(), expected[size_t(i)].state);
        EXPECT_EQ(b->DropButton()->Glyph(), expected[size_t(i)].glyph);
        EXPECT_EQ(b->toolTip(), expected[size_t(i)].hint);
        EXPECT_EQ(b->Color(), QColor(0x12, 0x34, 0x56));
    }
    EXPECT_EQ(bar.Button(0)->Dimension(), cube.dimension(u"Region"_s));
    EXPECT_EQ(bar.Button(1)->Dimension(), cube.dimension(u"Month"_s));
    // The first layout: two buttons, gap 5, slot round(580 / 2) = 290.
    EXPECT_EQ(bar.Button(0)->geometry(), QRect(5, 5, 280, 27));
    // The second button starts one slot and one gap after the first, 5 + 290 + 5 = 300. Both are
    // 290 - 10 = 280 wide and 37 - 10 = 27 high.
    EXPECT_EQ(bar.Button(1)->geometry(), QRect(300, 5, 280, 27));
}

TEST(PivotBar, ButtonsSurviveRebuildsAndFollowTheTableOpeningAndClosing)
{
    TestCube cube;
    TUniPivot bar;
    attachBar(bar, cube, TShown::No);
    ASSERT_EQ(bar.ButtonCount(), 4);
    // The pointers are kept and compared, so a rebuild that replaced the buttons with equal new
    // ones would fail here.
    const QList<TPivotButton *> before = bar.Buttons();

    // The first build came from attaching the cube, so this click brings the count to 2.
    clickButton(bar.Button(1)); // Year off, one build
    settle();
    EXPECT_EQ(cube.builds, 2);
    EXPECT_EQ(bar.Buttons(), before) << "an ordinary rebuild keeps the buttons";
    EXPECT_FALSE(bar.Button(1)->State());

    // Taken before closing, so that the same records can be loaded again to reopen the result.
    const QByteArray packet = cube.source->data();
    cube.source->close();
    settle();
    EXPECT_EQ(bar.ButtonCount(), 0) << "closing the source closes the result";

    // Year's Active went false with its click: the new buttons leave it out.
    cube.source->setData(packet);
    settle();
    EXPECT_EQ(trimmedCaptions(bar), QStringList({ u"Περιοχή"_s, u"Προϊόν"_s, u"Μήνας"_s }));
    // Year had the only button that was off, and it is not made again, so the ones left are all
    // on.
    for (const TPivotButton *b : bar.Buttons())
        EXPECT_TRUE(b->State());
}

TEST(PivotBar, ButtonsFollowTheDimensionOrderAfterABuild)
{
    TestCube cube;
    TUniPivot bar;
    attachBar(bar, cube, TShown::No);
    ASSERT_EQ(bar.ButtonCount(), 4);
    clickButton(bar.Button(1)); // Year off: its state must travel with it
    settle();
    // Places are recorded by position, not by button: after the reorder the same four rectangles
    // must be filled in the new order.
    std::vector<QRect> places;
    for (const TPivotButton *b : bar.Buttons())
        places.push_back(b->geometry());

    // As the dimension order window or a column drag moves them.
    cube.dimension(u"Month"_s)->SetIndex(0);
    // Moving Month to 0 gives Month, Region, Year, Product; moving Year to 3 then gives Month,
    // Region, Product, Year.
    cube.dimension(u"Year"_s)->SetIndex(3);
    EXPECT_EQ(trimmedCaptions(bar), QStringList({ u"Περιοχή"_s, u"Έτος"_s, u"Προϊόν"_s, u"Μήνας"_s }))
        << "the buttons wait for the build";
    cube.cube->BuildCube();
    settle();

    EXPECT_EQ(trimmedCaptions(bar), QStringList({ u"Μήνας"_s, u"Περιοχή"_s, u"Προϊόν"_s, u"Έτος"_s }));
    // Year's off state has gone with its button from position 1 to position 3.
    const std::vector<bool> states = { true, true, true, false };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.Button(i)->State(), states[size_t(i)]);
        EXPECT_EQ(bar.Button(i)->geometry(), places[size_t(i)]) << "each takes the place of its position";
    }
    // A click goes to the dimension of the button clicked, wherever it stands.
    clickButton(bar.Button(3));
    settle();
    // Month stood at position 3 before the move. A click that went by the old order would switch
    // Month off and leave Year off too.
    EXPECT_TRUE(cube.dimension(u"Year"_s)->Active());
    EXPECT_TRUE(cube.dimension(u"Month"_s)->Active());
}

TEST(PivotBar, TheKeyboardReachesAndSwitchesTheButtons)
{
    TScriptedDialogs dialogs;
    TestCube cube;
    TUniPivot bar;
    attachBar(bar, cube, TShown::Yes);
    bar.activateWindow();
    // A widget takes the keyboard focus only in the active window, so the Tab checks cannot start
    // earlier.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    ASSERT_EQ(bar.ButtonCount(), 4);
    for (const TPivotButton *b : bar.Buttons())
        EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus);
    bar.Button(0)->setFocus();
    QTest::keyClick(bar.Button(0), Qt::Key_Tab);
    EXPECT_TRUE(bar.Button(1)->hasFocus()) << "Tab goes from button to button";

    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool active; // Year after the key
        int builds;
    };
    // The cases run in order on the same Year button, each from the state the one before left.
    // Year starts on with one build done. Ctrl+Space must keep both the off state and the count of
    // 3 that Shift+Space left, and keypad Enter then switches Year on with the fourth build.
    const Case cases[] = {
        { "Space switches and builds", Qt::Key_Space, Qt::NoModifier, false, 2 },
        { "Enter switches back", Qt::Key_Return, Qt::NoModifier, true, 3 },
        { "Shift+Space only switches", Qt::Key_Space, Qt::ShiftModifier, false, 3 },
        { "Ctrl+Space does nothing", Qt::Key_Space, Qt::ControlModifier, false, 3 },
        { "keypad Enter switches and builds", Qt::Key_Enter, Qt::KeypadModifier, true, 4 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClick(bar.Button(1), c.key, c.modifiers);
        settle();
        EXPECT_EQ(cube.dimension(u"Year"_s)->Active(), c.active);
        EXPECT_EQ(cube.builds, c.builds);
    }

    // Alt+Down opens the filter of an on button.
    QTest::keyClick(bar.Button(1), Qt::Key_Down, Qt::AltModifier);
    // The last case left Year on, which the drop-down needs: a button that is off opens no filter.
    EXPECT_EQ(filterWindows().size(), 1);
    closeFilterWindows();

    // After a reorder Tab follows the new order.
    cube.dimension(u"Region"_s)->SetIndex(3);
    // The buttons take the new order only with a build. Region, Year, Product, Month becomes Year,
    // Product, Month, Region, so Tab from position 2 must reach Region at position 3.
    cube.cube->BuildCube();
    settle();
    ASSERT_EQ(bar.Button(3)->Dimension(), cube.dimension(u"Region"_s));
    bar.activateWindow(); // back from the filter window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    bar.Button(2)->setFocus();
    ASSERT_TRUE(bar.Button(2)->hasFocus());
    QTest::keyClick(bar.Button(2), Qt::Key_Tab);
    EXPECT_TRUE(bar.Button(3)->hasFocus());
}

TEST(PivotBar, ShiftClicksOnlySwitchAndTheNextPlainClickBuildsThemAll)
{
    TestCube cube;
    TUniPivot bar;
    attachBar(bar, cube, TShown::Yes);
    ASSERT_EQ(bar.ButtonCount(), 4);
    EXPECT_EQ(cube.builds, 1);
    clickButton(bar.Button(1)); // Year off
    EXPECT_EQ(cube.builds, 2);
    // After a build the names are those of the switched-on dimensions in their order, each
    // followed by a semicolon.
    EXPECT_EQ(cube.cube->ShownFieldNames(), u"Region;Product;Month;"_s);

    clickButton(bar.Button(0), Qt::ShiftModifier); // Region off
    clickButton(bar.Button(1), Qt::ShiftModifier); // Year on
    clickButton(bar.Button(2), Qt::ShiftModifier); // Product off
    EXPECT_EQ(cube.builds, 2) << "Shift+Click does not build";
    EXPECT_FALSE(cube.dimension(u"Region"_s)->Active());
    EXPECT_TRUE(cube.dimension(u"Year"_s)->Active());
    EXPECT_FALSE(cube.dimension(u"Product"_s)->Active());
    EXPECT_TRUE(cube.result()->findField(u"Region"_s) != nullptr);
    EXPECT_EQ(cube.cube->FirstDimensionField()->fieldName(), u"Region"_s)
        << "the result stays as built until the next build";

    // Shift+Click has already switched Region and Product off and Year on. This click takes Month
    // off as well, so a single build from 2 to 3 applies four switches and leaves Year alone.
    clickButton(bar.Button(3)); // Month off, and the one build
    settle();
    EXPECT_EQ(cube.builds, 3);
    EXPECT_EQ(cube.cube->ShownFieldNames(), u"Year;"_s);
    EXPECT_EQ(cube.cube->FirstDimensionField()->fieldName(), u"Year"_s);
    ASSERT_EQ(bar.ButtonCount(), 4);
    const std::vector<bool> states = { false, true, false, false };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.Button(i)->State(), states[size_t(i)]) << i;
        EXPECT_EQ(
            bar.Button(i)->DropButton()->Glyph(), states[size_t(i)] ? PivotArrowGlyph : PivotDisableGlyph)
            << i;
    }
}

TEST(PivotBar, ClickingANeverOpenedDimensionOpensItWithAFullBuild)
{
    // The way of clicking decides whether the build follows at once or is only marked as due, so
    // each runs on a new cube.
    for (const bool shift : { true, false }) {
        SCOPED_TRACE(shift ? "Shift+Click" : "Click");
        TestCube cube(
            { { u"Region"_s, u"Περιοχή"_s }, { u"Month"_s, u"Μήνας"_s, true, true, /*openActive*/ false } });
        TUniPivot bar;
        attachBar(bar, cube, TShown::Yes);
        ASSERT_EQ(bar.ButtonCount(), 2);
        TDimensionField *month = cube.dimension(u"Month"_s);
        TDimensionField *region = cube.dimension(u"Region"_s);
        // Values are collected only when a build reads the dimension, so Month has none before it
        // is opened.
        EXPECT_EQ(month->SavedValues().Count(), 0);
        // A saved filter names a value to leave out. It is set before the full build to show that
        // collecting values again does not lose it.
        region->SavedFilters().Add(u"Βόλος"_s);
        EXPECT_EQ(cube.cube->BuildMode(), bmNormal);

        clickButton(bar.Button(1), shift ? Qt::ShiftModifier : Qt::NoModifier);
        settle();
        EXPECT_TRUE(month->OpenActive());
        EXPECT_TRUE(bar.Button(1)->State());
        // With Shift nothing is built yet, so the cube has to remember that Month's values are
        // still to be read: its mode stays bmFull until the next build. After a plain click that
        // build has run and the mode is back to bmNormal.
        if (shift) {
            EXPECT_EQ(cube.builds, 1);
            EXPECT_EQ(cube.cube->BuildMode(), bmFull) << "the next build is a full one";
        } else {
            EXPECT_EQ(cube.builds, 2);
            EXPECT_EQ(cube.cube->BuildMode(), bmNormal);
            EXPECT_EQ(month->SavedValues().Count(), 3) << "the full build collected the months";
            EXPECT_EQ(region->SavedFilters().Texts(), QStringList { u"Βόλος"_s })
                << "a full build keeps the filters";
            // Column 0 is Region. physicalRow() turns a position in the result's order into the
            // row number by which the column's text is read.
            for (int row = 0; row < cube.result()->recordCount(); ++row)
                EXPECT_NE(cube.result()->column(0).text(cube.result()->physicalRow(row)), u"Βόλος"_s);
            EXPECT_EQ(cube.cube->ShownFieldNames(), u"Region;Month;"_s);
        }
    }
}

TEST(PivotBar, DropButtonFollowsThePointerOnlyWhileItsButtonIsOn)
{
    TestCube cube;
    TUniPivot bar;
    attachBar(bar, cube, TShown::Yes);
    ASSERT_EQ(bar.ButtonCount(), 4);
    clickButton(bar.Button(0)); // Region off
    settle();
    TPivotButton *off = bar.Button(0);
    TPivotButton *on = bar.Button(1);
    ASSERT_FALSE(off->State());

    // Off: the red glyph stays, and neither the click nor Alt+Down opens anything.
    enter(off->DropButton());
    EXPECT_EQ(off->DropButton()->Glyph(), PivotDisableGlyph);
    QTest::mouseClick(off->DropButton(), Qt::LeftButton);
    off->setFocus();
    QTest::keyClick(off, Qt::Key_Down, Qt::AltModifier);
    leave(off->DropButton());
    EXPECT_EQ(off->DropButton()->Glyph(), PivotDisableGlyph);
    EXPECT_TRUE(filterWindows().isEmpty());

    // On: green under the pointer, blue away from it; both ways open the filter.
    enter(on->DropButton());
    EXPECT_EQ(on->DropButton()->Glyph(), PivotEnterGlyph);
    leave(on->DropButton());
    EXPECT_EQ(on->DropButton()->Glyph(), PivotArrowGlyph);
    QTest::mouseClick(on->DropButton(), Qt::LeftButton);
    ASSERT_EQ(filterWindows().size(), 1);
    EXPECT_EQ(filterWindows().front()->PivotButton(), on);
    // Closed before the keyboard is tried, so that the next count of 1 can come only from
    // Alt+Down.
    closeFilterWindows();
    on->setFocus();
    QTest::keyClick(on, Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(filterWindows().size(), 1);
    EXPECT_EQ(filterWindows().front()->Dimension(), cube.dimension(u"Year"_s));
    closeFilterWindows();
    QTest::keyClick(on, Qt::Key_Down);
    EXPECT_TRUE(filterWindows().isEmpty()) << "Down without Alt is not the drop-down key";
    // One build came from attaching the cube and one from switching Region off; hovering, opening
    // and closing added none.
    EXPECT_EQ(cube.builds, 2) << "the drop button never switches its dimension";
}

TEST(PivotBar, GlyphsAreCarriedAndDrawnAtTwelvePixels)
{
    for (const QString &name : { PivotArrowGlyph, PivotEnterGlyph, PivotDisableGlyph }) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(hasGlyph(name));
        // Pixels run from 0 to 11 each way, so (0, 0) and (11, 11) are opposite corners and (5, 5)
        // touches the centre.
        const QImage image = glyphPixmap(name, QSize(12, 12)).toImage();
        ASSERT_EQ(image.size(), QSize(12, 12));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "corners are transparent";
        EXPECT_EQ(qAlpha(image.pixel(11, 11)), 0);
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << "the white mark crosses the centre";
    }
    // The three discs differ by their colour: blue, green, red.
    const QColor arrow = glyphPixmap(PivotArrowGlyph, QSize(12, 12)).toImage().pixelColor(2, 6);
    const QColor enter = glyphPixmap(PivotEnterGlyph, QSize(12, 12)).toImage().pixelColor(2, 6);
    const QColor disable = glyphPixmap(PivotDisableGlyph, QSize(12, 12)).toImage().pixelColor(2, 6);
    // The sampled pixel (2, 6) lies left of the white mark at half height, so it shows the colour
    // of the disc. Only the strongest channel is checked, which leaves the exact shade free.
    EXPECT_GT(arrow.blue(), arrow.red());
    EXPECT_GT(arrow.blue(), arrow.green());
    EXPECT_GT(enter.green(), enter.red());
    EXPECT_GT(enter.green(), enter.blue());
    EXPECT_GT(disable.red(), disable.green());
    EXPECT_GT(disable.red(), disable.blue());
    EXPECT_FALSE(hasGlyph(u"NOSUCHGLYPH"_s));
    // An unknown name still gives a pixmap that is not null, so a caller can draw the result
    // without testing it.
    EXPECT_FALSE(glyphPixmap(u"NOSUCHGLYPH"_s, QSize(12, 12)).isNull()) << "a missing picture draws nothing";
}

TEST(PivotBar, ResizingAndAligningLayTheButtonsOutAgain)
{
    TestCube cube;
    TUniPivot bar;
    attachBar(bar, cube, TShown::No);
    ASSERT_EQ(bar.ButtonCount(), 4);
    // These places come from the build that makes the buttons. They are 148 apart, at 2, 150, 298
    // and 446, and differ from what a resize to the same width gives.
    const std::vector<QRect> first
        = { { 2, 5, 142, 27 }, { 150, 5, 142, 27 }, { 298, 5, 142, 27 }, { 446, 5, 142, 27 } };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.Button(i)->geometry(), first[size_t(i)]) << i;

    // Qt holds back the resize event of a hidden widget until it is shown, so the bar is shown
    // first and the next resize lays the buttons out at once.
    bar.show();
    bar.resize(600, 50);
    // A resize shares the width evenly: 600 / 4 = 150 for each button, less 5 on either side,
    // gives 140 at 5, 155, 305 and 455. The height is 50 - 10 = 40.
    const std::vector<QRect> resized
        = { { 5, 5, 140, 40 }, { 155, 5, 140, 40 }, { 305, 5, 140, 40 }, { 455, 5, 140, 40 } };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.Button(i)->geometry(), resized[size_t(i)]) << i;
    // The drop button keeps to its button's right edge and centre.
    EXPECT_EQ(bar.Button(0)->DropButton()->geometry(), unipivotlayout::dropButtonRect(QSize(140, 40)));

    // Aligned to the left, the buttons stand one below the other, each 600 - 10 = 590 wide. They
    // stay 40 high and 45 apart, so their tops are at 5, 50, 95 and 140.
    bar.SetAlign(alLeft);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.Button(i)->geometry(), QRect(5, 45 * i + 5, 590, 40)) << i;
    // Only the width follows the bar now, 300 - 10 = 290; the taller bar leaves the button height
    // at 40.
    bar.resize(300, 200);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.Button(i)->geometry(), QRect(5, 45 * i + 5, 290, 40)) << i;
}

TEST(PivotBar, ColoursAndTheMinimumHeight)
{
    TestCube cube;
    TUniPivot bar;
    EXPECT_EQ(bar.minimumHeight(), 28);
    // Set before there are buttons, so they must take the setting over when they are made.
    bar.SetUseTheme(true);
    bar.SetColor(QColor(0x00, 0x75, 0x75));
    EXPECT_EQ(bar.palette().color(QPalette::Window), QColor(0x00, 0x75, 0x75));
    bar.SetDecisionCube(cube.cube.get());
    cube.attach();
    ASSERT_EQ(bar.ButtonCount(), 4);
    EXPECT_TRUE(bar.Button(0)->UseTheme());
    // Here the buttons already exist, so the bar has to pass the new colour on to them.
    bar.SetButtonColor(QColor(0xD3, 0xFE, 0xE6));
    for (const TPivotButton *b : bar.Buttons())
        EXPECT_EQ(b->Color(), QColor(0xD3, 0xFE, 0xE6));
}

// A click reaches the grid through the cube's build notification: the grid
// takes its columns from the dimensions the bar switched.
TEST(PivotBar, AClickReachesTheGridThroughTheCubesBuild)
{
    // The last number of each dimension is the width of its grid column. Product is not shown, so
    // three buttons stand for four dimensions.
    TestCube cube(
        { { u"Region"_s, u"Περιοχή"_s, true, true, true, 80 }, { u"Year"_s, u"Έτος"_s, true, true, true, 60 },
            { u"Product"_s, u"Προϊόν"_s, true, /*show*/ false, true, 100 },
            { u"Month"_s, u"Μήνας"_s, true, true, true, 50 } });
    TCubeGrid grid;
    grid.resize(800, 300);
    grid.SetDecisionCube(cube.cube.get());
    TUniPivot bar;
    attachBar(bar, cube, TShown::Yes, &grid);
    ASSERT_EQ(bar.ButtonCount(), 3);

    // What a grid column should look like; an empty title means that only its visibility is
    // checked.
    struct Column {
        QString field;
        QString title;
        int width;
        bool visible;
    };
    const auto check = [&](const std::vector<Column> &columns) {
        for (const Column &c : columns) {
            SCOPED_TRACE(c.field.toStdString());
            const int column = grid.FindColumn(c.field);
            // A failed ASSERT leaves just this lambda: the remaining columns of the call are
            // skipped, but the test itself goes on.
            ASSERT_GE(column, 0);
            EXPECT_EQ(grid.ColumnVisible(column), c.visible);
            if (c.title.isEmpty())
                continue;
            EXPECT_EQ(grid.ColumnTitle(column), c.title) << "without the caption's padding";
            EXPECT_EQ(grid.ColumnTitleAlignment(column), Qt::AlignCenter);
            EXPECT_EQ(grid.ColumnWidth(column), c.width);
        }
    };
    // The last two rows belong to no dimension: Amount is a summary with a width of 70, and
    // UniInternalSummaryType is in the table but stays hidden.
    check({ { u"Region"_s, u"Περιοχή"_s, 80, true }, { u"Year"_s, u"Έτος"_s, 60, true },
        { u"Product"_s, {}, 0, false }, // no button: hidden
        { u"Month"_s, u"Μήνας"_s, 50, true }, { u"Amount"_s, u"Ποσό"_s, 70, true },
        { u"UniInternalSummaryType"_s, {}, 0, false } });

    // Off: its column goes; a width kept meanwhile comes back with it.
    clickButton(bar.Button(0));
    settle();
    check({ { u"Region"_s, u"Περιοχή"_s, 80, false }, { u"Year"_s, u"Έτος"_s, 60, true } });
    // Region is off at this point, so the width is only stored in the dimension; the column shows
    // 123 after the build that brings it back.
    cube.dimension(u"Region"_s)->SetCubeFieldSize(123);
    // Switching the summary off does not build by itself here. The click on Region does, and that
    // one build shows Region and hides Amount, which keeps its title and its width of 70.
    cube.cube->Summaries()->GetCubeField(0)->SetActive(false);
    clickButton(bar.Button(0));
    settle();
    check({ { u"Region"_s, u"Περιοχή"_s, 123, true }, { u"Amount"_s, u"Ποσό"_s, 70, false } });
}

TEST(PivotBar, TheGridsLayoutEndsWithItsFittingRule)
{
    TestCube cube({ { u"Region"_s, u"Περιοχή"_s, true, true, true, 100 },
        { u"Year"_s, u"Έτος"_s, true, true, true, 200 } });
    TCubeGrid grid;
    grid.resize(800, 300);
    grid.SetDecisionCube(cube.cube.get());
    grid.SetAutoFixColWidth(true); // no source yet: nothing to fit
    cube.attach(); // no bar: the grid follows the cube on its own
    // T = 30 + 100 + 200 + 70 = 400 against 800 pixels: every width doubles.
    EXPECT_EQ(grid.ColumnWidth(grid.FindColumn(u"Region"_s)), 200);
    EXPECT_EQ(grid.ColumnWidth(grid.FindColumn(u"Year"_s)), 400);
    // The summary column is stretched by the same factor as the dimensions, 70 * 800 / 400 = 140.
    EXPECT_EQ(grid.ColumnWidth(grid.FindColumn(u"Amount"_s)), 140);
}

TEST(PivotBar, EveryBarAndGridOfACubeFollowItsBuilds)
{
    TestCube cube;
    TCubeGrid first, second;
    first.SetDecisionCube(cube.cube.get());
    second.SetDecisionCube(cube.cube.get());
    TUniPivot one, two;
    one.SetDecisionCube(cube.cube.get());
    // Each bar has a grid of its own, but both bars and both grids listen to the one cube.
    one.SetDecisionGrid(&first);
    two.SetDecisionCube(cube.cube.get());
    two.SetDecisionGrid(&second);
    cube.attach();
    EXPECT_EQ(two.ButtonCount(), 4);
    EXPECT_EQ(one.ButtonCount(), 4) << "both bars follow the table";
    // The number found in the second grid is used for the first as well, since both take their
    // columns from the same result.
    const int column = second.FindColumn(u"Region"_s);
    EXPECT_EQ(second.ColumnTitle(column), u"Περιοχή"_s);
    EXPECT_EQ(first.ColumnTitle(first.FindColumn(u"Region"_s)), u"Περιοχή"_s);
    // Both bars show a switch made through the other.
    clickButton(one.Button(0));
    settle();
    // The second bar was not clicked; it learns of the switch from the build that the click
    // caused.
    EXPECT_FALSE(two.Button(0)->State());
    EXPECT_EQ(two.Button(0)->DropButton()->Glyph(), one.Button(0)->DropButton()->Glyph());
    EXPECT_FALSE(first.ColumnVisible(column));
    EXPECT_FALSE(second.ColumnVisible(column));
}

TEST(PivotBar, ForgetsACubeOrGridThatGoesAway)
{
    // Both are held by pointer so that each can be destroyed while the bar still lives.
    auto cube = std::make_unique<TestCube>();
    auto grid = std::make_unique<TCubeGrid>();
    grid->SetDecisionCube(cube->cube.get());
    TUniPivot bar;
    bar.SetDecisionCube(cube->cube.get());
    bar.SetDecisionGrid(grid.get());
    cube->attach();
    ASSERT_EQ(bar.ButtonCount(), 4);

    // The grid goes first, with the cube still alive, so that the next build would reach a deleted
    // grid if the bar had kept its pointer.
    grid.reset();
    EXPECT_EQ(bar.DecisionGrid(), nullptr);
    cube->cube->BuildCube(); // lays out no grid
    EXPECT_EQ(bar.ButtonCount(), 4);

    // Destroys the cube inside the TestCube and leaves the rest of it standing. The bar must drop
    // its pointer and its buttons as well.
    cube->cube.reset();
    settle();
    EXPECT_EQ(bar.DecisionCube(), nullptr);
    EXPECT_EQ(bar.ButtonCount(), 0);
}

TEST(PivotBar, ReportsAShownDimensionWithoutAColumnAndAFailedBuild)
{
    // Records the message boxes, so that their icon and text can be checked afterwards.
    TScriptedDialogs dialogs;
    // Colour is shown and active but never opened. The first build succeeds with it, yet the bar
    // finds no column of that name, so it makes no button and reports the field.
    TestCube cube({ { u"Region"_s, u"Περιοχή"_s },
        { u"Colour"_s, u"Χρώμα"_s, true, true, /*openActive*/ false }, { u"Year"_s, u"Έτος"_s } });
    TUniPivot bar;
    bar.show();
    bar.SetDecisionCube(cube.cube.get());
    cube.attach();
    EXPECT_EQ(trimmedCaptions(bar), QStringList({ u"Περιοχή"_s, u"Έτος"_s }));
    settle();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs.messages[0].text, u"Field 'Colour' not found"_s);

    // A build that fails in the middle of a click closes the result, which
    // takes the buttons, the clicked one too.
    cube.dimension(u"Year"_s)->SetCubeFieldName(u"Nothing"_s);
    // The click switches Region off and starts the build, which fails on Year's new field name
    // while the button is still handling the mouse event. The button must therefore live until the
    // event loop deletes it; settle() runs that deletion.
    clickButton(bar.Button(0));
    settle();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, u"Field 'Nothing' not found"_s);
    EXPECT_EQ(bar.ButtonCount(), 0);
}

TEST(PivotBar, CaptionsNeverRunUnderTheDropButton)
{
    // Captions of 10, 25, 26 and 40 characters, each on buttons of several widths.
    const QStringList captions = { u"Περιφέρεια"_s, u"Κατηγορία προϊόντος ειδών"_s,
        u"Κατηγορία προϊόντος ειδώνΑ"_s, u"Ονομασία του πωλητή και του καταστήματος"_s };
    for (const QString &caption : captions) {
        TestCube cube({ { u"Region"_s, caption }, { u"Year"_s, u"Έτος"_s } });
        TUniPivot bar;
        bar.resize(1000, 37);
        bar.show();
        // One flat colour is needed, because later each pixel that differs from it counts as drawn
        // on.
        bar.SetButtonColor(QColor(0xE6, 0xFE, 0xD3));
        bar.SetDecisionCube(cube.cube.get());
        cube.attach();
        ASSERT_EQ(bar.ButtonCount(), 2);
        TPivotButton *button = bar.Button(0);
        // The width is set on the button directly, past the bar's layout, to reach sizes from very
        // narrow to very wide.
        for (const int width : { 80, 142, 185, 400 }) {
            SCOPED_TRACE(testing::Message() << caption.size() << " characters in " << width);
            button->resize(width, 27);
            // The button alone, without its drop button painted over it.
            QImage image(button->size(), QImage::Format_RGB32);
            // DrawChildren is missing from the flags, and that is what keeps the drop button out
            // of the picture.
            button->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            // The area is cut to the button without its outermost pixel on each side, where a
            // drawn edge would be counted as caption.
            const QRect drop
                = button->DropButton()->geometry().intersected(button->rect().adjusted(1, 1, -1, -1));
            // The scan starts one column left of the drop button, so a caption that merely touches
            // it fails too. QRect's right() and bottom() are the last pixels inside, hence the <=
            // in both loops.
            int inked = 0;
            for (int y = drop.top(); y <= drop.bottom(); ++y)
                for (int x = drop.left() - 1; x <= drop.right(); ++x)
                    inked += image.pixelColor(x, y) != bar.ButtonColor();
            EXPECT_EQ(inked, 0);
        }
    }
}
