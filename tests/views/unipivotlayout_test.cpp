/*
 * Checks the arithmetic that places pivot bar buttons, pads their captions and fits the drop
 * button, working on plain sizes and rectangles without creating a widget. The expected values are
 * literals, so a changed gap or rounding shows up as an exact mismatch. The caption, layout and
 * drop button tables all contain halves that round to even, so a fault in that rounding can fail
 * several tests at once.
 */
#include "views/unipivotlayout.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

using namespace unipivotlayout;

TEST(PivotLayoutArithmetic, RoundsHalvesToEven)
{
    // Ties go to the even neighbour on both sides of zero, while 2.4 and 2.6 round normally. The
    // last two values recur below: 290.5 is (601 - 20) / 2 and 53.5 is (185 - 18 - 60) / 2.
    const std::vector<std::pair<double, int>> cases = {
        { 0.5, 0 },
        { 1.5, 2 },
        { 2.5, 2 },
        { 3.5, 4 },
        { -0.5, 0 },
        { -1.5, -2 },
        { -2.5, -2 },
        { 2.4, 2 },
        { 2.6, 3 },
        { -2.6, -3 },
        { 7.0, 7 },
        { 290.5, 290 },
        { 53.5, 54 },
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(roundHalfEven(value), expected) << value;
}

TEST(PivotLayoutArithmetic, CaptionSpacingCountsSixPixelsACharacter)
{
    // Trailing and leading are counts of spaces: k or m divided by 6, rounded up. Once k is no
    // longer positive, the padding moves from behind the caption to the front.
    struct Case {
        int length;
        int buttonWidth;
        int trailing;
        int leading;
    };
    // Worked out by hand from the rule, halves rounded to even:
    // k = round((W - 18 - 6L) / 2) - 6, m = (6L - (W - 18) + 30) * 2.
    const std::vector<Case> cases = {
        { 0, 185, 13, 0 }, // round(83.5) = 84, k = 78 -> 13
        { 10, 185, 8, 0 }, // round(53.5) = 54, k = 48 -> 8
        { 11, 185, 8, 0 }, // round(50.5) = 50, k = 44 -> ceil(7.33) = 8
        { 13, 185, 7, 0 }, // round(44.5) = 44, k = 38 -> 7
        { 24, 185, 1, 0 }, // round(11.5) = 12, k = 6 -> 1
        { 25, 185, 1, 0 }, // round(8.5) = 8, k = 2 -> 1
        { 26, 185, 0, 7 }, // round(5.5) = 6, k = 0; m = 38 -> 7
        { 27, 185, 0, 9 }, // k = -4; m = 50 -> 9
        { 40, 185, 0, 35 }, // m = 206 -> 35
        { 5, 100, 4, 0 }, // round(26) = 26, k = 20 -> 4
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " characters in " << c.buttonWidth);
        const QString caption(c.length, QChar(u'Δ'));
        const QString spaced = spacedCaption(caption, c.buttonWidth);
        EXPECT_EQ(spaced.size(), c.leading + c.length + c.trailing);
        EXPECT_EQ(spaced.left(c.leading), QString(c.leading, QLatin1Char(' ')));
        EXPECT_EQ(spaced.mid(c.leading, c.length), caption);
        EXPECT_EQ(spaced.mid(c.leading + c.length), QString(c.trailing, QLatin1Char(' ')));
    }
}

namespace {

// One bar taken through both steps: first is the layout made for bar, resized is what those same
// rectangles become for resizedTo.
struct LayoutCase {
    const char *name;
    int count;
    QSize bar;
    bool vertical;
    std::vector<QRect> first;
    QSize resizedTo;
    std::vector<QRect> resized;
};

} // namespace

TEST(PivotLayoutArithmetic, FirstAndResizeLayoutsUseTheirOwnGaps)
{
    // When resized, horizontal buttons share the width left after 10 pixels each, so three in 600
    // get (600 - 30) / 3 = 190 and start 200 apart.
    const std::vector<LayoutCase> cases = {
        { "three in 600", 3, { 600, 37 }, false,
            { { 5, 5, 180, 27 }, { 200, 5, 180, 27 }, { 395, 5, 180, 27 } }, { 600, 37 },
            { { 5, 5, 190, 27 }, { 205, 5, 190, 27 }, { 405, 5, 190, 27 } } },
        { "four in 600", 4, { 600, 37 }, false,
            { { 2, 5, 142, 27 }, { 150, 5, 142, 27 }, { 298, 5, 142, 27 }, { 446, 5, 142, 27 } }, { 600, 50 },
            // round((600 - 40) / 4) = 140; top stays, height follows the bar
            { { 5, 5, 140, 40 }, { 155, 5, 140, 40 }, { 305, 5, 140, 40 }, { 455, 5, 140, 40 } } },
        { "two in 601, halves to even", 2, { 601, 37 }, false,
            // slot = round(581 / 2) = 290
            { { 5, 5, 280, 27 }, { 300, 5, 280, 27 } }, { 601, 37 },
            { { 5, 5, 290, 27 }, { 305, 5, 290, 27 } } },
        { "vertical three", 3, { 150, 300 }, true,
            { { 5, 5, 140, 40 }, { 5, 50, 140, 40 }, { 5, 95, 140, 40 } }, { 200, 120 },
            // only the widths follow the bar
            { { 5, 5, 190, 40 }, { 5, 50, 190, 40 }, { 5, 95, 190, 40 } } },
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QRect> rects = firstLayout(c.count, c.bar, c.vertical);
        EXPECT_EQ(rects, c.first);
        // Works in place on the rectangles from firstLayout, whose tops and, in a vertical bar,
        // heights must survive.
        resizeLayout(rects, c.resizedTo, c.vertical);
        EXPECT_EQ(rects, c.resized);
    }
}

TEST(PivotLayoutArithmetic, NoButtonsNoLayout)
{
    EXPECT_TRUE(firstLayout(0, { 600, 37 }, false).empty());
    std::vector<QRect> none;
    resizeLayout(none, { 600, 37 }, false);
    EXPECT_TRUE(none.empty());
}

TEST(PivotLayoutArithmetic, DropButtonKeepsToTheRightAndCentres)
{
    struct Case {
        QSize button;
        QRect drop;
    };
    // Height is the button's less 15, but at least 18. A button 10 high therefore gets a negative
    // top, (10 - 18) / 2 = -4.
    const std::vector<Case> cases = {
        { { 185, 41 }, { 164, 8, 18, 26 } }, // as made: 3 from the right, (41 - 26) / 2 = 7.5 -> 8
        { { 142, 27 }, { 121, 4, 18, 18 } }, // never below 18; (27 - 18) / 2 = 4.5 -> 4
        { { 190, 50 }, { 169, 8, 18, 35 } }, // anchored top and bottom: grows with the button
        { { 60, 10 }, { 39, -4, 18, 18 } }, // a button lower than the minimum
    };
    for (const Case &c : cases)
        EXPECT_EQ(dropButtonRect(c.button), c.drop) << c.button.width() << "x" << c.button.height();
}
