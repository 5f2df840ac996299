/*
 * Checks the arithmetic behind a chart's axes, partly with tables of exact results and partly with
 * sweeps over many ranges that test rules instead of numbers. Scales come from automaticAxisScale,
 * which may move the ends out to whole steps, or from fixedAxisScale, which leaves them in place;
 * expectScale holds both to the same rules for ticks. The label tests then cover the text of a
 * number, how many labels to skip and how far to turn them.
 */
#include "platform/chart/chartaxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The fields from lo to maxTicks are what a scale function is given; those from min on are what it
// has to return.
struct ScaleCase {
    const char *name;
    double lo;
    double hi;
    int maxTicks;
    double min;
    double max;
    double step;
    int tickCount;
    int decimals;
};

void expectScale(const TAxisScale &s, const ScaleCase &c)
{
    EXPECT_NEAR(s.minimum, c.min, 1e-9) << c.name;
    EXPECT_NEAR(s.maximum, c.max, 1e-9) << c.name;
    EXPECT_NEAR(s.step, c.step, 1e-12) << c.name;
    EXPECT_EQ(s.decimals, c.decimals) << c.name;
    // A wrong count leaves this helper only, so the caller's loop still goes on to the next case.
    ASSERT_EQ(s.ticks.size(), c.tickCount) << c.name;
    // The tolerances grow with the size of the numbers, since rounding errors do too. The
    // remainder is taken to the nearest multiple, so a tick a hair below one gives almost 0 and
    // not almost a full step.
    for (qsizetype i = 0; i < s.ticks.size(); ++i) {
        EXPECT_GE(s.ticks[i], s.minimum - 1e-9) << c.name;
        EXPECT_LE(s.ticks[i], s.maximum + 1e-9) << c.name;
        // Every tick is a whole multiple of the step.
        EXPECT_NEAR(std::remainder(s.ticks[i], s.step), 0, 1e-9 * std::max(1.0, std::abs(s.ticks[i])))
            << c.name;
        if (i > 0) {
            EXPECT_NEAR(s.ticks[i] - s.ticks[i - 1], s.step, 1e-9 * std::max(1.0, s.step)) << c.name;
        }
    }
}

TEST(AutomaticAxisScale, RoundStepsAroundTheData)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The steps fit the span divided by maxTicks, rounded up to 1, 2, 2.5 or 5 times a power of
    // ten: -350 to 1200 gives 1550 / 5 = 310, so 500, and the ends move out to -500 and 1500. A
    // zero span is first widened by a tenth of the value each way, so -30 becomes -33 to -27, then
    // -34 to -26 with step 2. Zero itself and a NaN end fall back to 0 to 1, and maxTicks of 0
    // counts as 1.
    const std::vector<ScaleCase> cases = {
        { "plain thousands", 0, 1000, 5, 0, 1000, 200, 6, 0 },
        { "step of 2.5", 0, 1234, 5, 0, 1250, 250, 6, 0 },
        { "negative and positive", -350, 1200, 5, -500, 1500, 500, 5, 0 },
        { "only negative", -80, -20, 4, -80, -20, 20, 4, 0 },
        { "reversed ends", 1000, 0, 5, 0, 1000, 200, 6, 0 },
        { "fractions", 0.3, 0.9, 6, 0.3, 0.9, 0.1, 7, 1 },
        { "quarters", 0, 1, 4, 0, 1, 0.25, 5, 2 },
        { "one interval", 0, 1e6, 1, 0, 1e6, 1e6, 2, 0 },
        { "no room for ticks", 0, 1000, 0, 0, 1000, 1000, 2, 0 },
        { "zero span at zero", 0, 0, 5, 0, 1, 0.2, 6, 1 },
        { "zero span positive", 500, 500, 4, 450, 550, 25, 5, 0 },
        { "zero span negative", -30, -30, 4, -34, -26, 2, 5, 0 },
        { "not a number", nan, 5, 5, 0, 1, 0.2, 6, 1 },
    };
    for (const ScaleCase &c : cases)
        expectScale(automaticAxisScale(c.lo, c.hi, c.maxTicks), c);
}

TEST(AutomaticAxisScale, AlwaysCoversTheDataWithFewTicks)
{
    struct Range {
        double lo;
        double hi;
    };
    const std::vector<Range> ranges
        = { { 0, 7 }, { -1, 1 }, { 3.2, 3.3 }, { -12345, 98765 }, { 0, 0.00042 }, { 1e-7, 3e-7 },
              { -5e9, 2e10 }, { 999.9, 1000.1 }, { -0.5, -0.4999 }, { 0, 54321 }, { -8533.058, 26231.768 } };
    for (const Range &r : ranges)
        for (int maxTicks : { 1, 3, 5, 8, 12 }) {
            const TAxisScale s = automaticAxisScale(r.lo, r.hi, maxTicks);
            EXPECT_LE(s.minimum, r.lo) << r.lo << ".." << r.hi << " / " << maxTicks;
            EXPECT_GE(s.maximum, r.hi) << r.lo << ".." << r.hi << " / " << maxTicks;
            // maxTicks guides the step and is no strict cap: in the table above 0 to 1000 with 5
            // has six ticks. The bound here is looser still, 4 ticks for 1 and 26 for 12.
            EXPECT_LE(s.ticks.size(), 2 * maxTicks + 2) << r.lo << ".." << r.hi << " / " << maxTicks;
            // Even the coarsest axis has a tick at both ends of at least one interval.
            EXPECT_GE(s.ticks.size(), 2) << r.lo << ".." << r.hi << " / " << maxTicks;
            // Brings the step to a number from 1 up to 10: 250 is divided by 100 and gives 2.5.
            const double mantissa = s.step / std::pow(10.0, std::floor(std::log10(s.step)));
            const bool nice = std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9
                || std::abs(mantissa - 2.5) < 1e-9 || std::abs(mantissa - 5) < 1e-9;
            EXPECT_TRUE(nice) << "step " << s.step;
        }
}

TEST(FixedAxisScale, EndsStayTicksAreRoundMultiples)
{
    // With the top fixed at 1234 the ticks stop at 1000, where the automatic scale would go on to
    // 1250. Around a lone 7 the ends are 6.3 and 7.7, neither of them a tick; those are 6.5, 7 and
    // 7.5.
    const std::vector<ScaleCase> cases = {
        { "top not on a tick", 0, 1234, 5, 0, 1234, 250, 5, 0 },
        { "negative to zero", -500, 0, 5, -500, 0, 100, 6, 0 },
        { "reversed negative", 0, -1234.5, 4, -1234.5, 0, 500, 3, 0 },
        { "offset range", 100, 200, 4, 100, 200, 25, 5, 0 },
        { "zero span", 7, 7, 4, 6.3, 7.7, 0.5, 3, 1 },
        { "zero span at zero", 0, 0, 4, 0, 1, 0.25, 5, 2 },
    };
    for (const ScaleCase &c : cases)
        expectScale(fixedAxisScale(c.lo, c.hi, c.maxTicks), c);
}

TEST(AxisLabel, UsesTheUsersNumberFormat)
{
    struct Case {
        double value;
        int decimals;
        const char16_t *text;
    };
    // Thousands are parted by a dot and decimals by a comma. A value that rounds to zero must lose
    // its minus sign, so -0.0001 with two decimals is 0,00.
    const std::vector<Case> cases = {
        { 2500, 0, u"2.500" },
        { 1234.5, 1, u"1.234,5" },
        { 0.25, 2, u"0,25" },
        { -15000, 0, u"-15.000" },
        { -0.0001, 2, u"0,00" },
        { 1e-17, 1, u"0,0" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(axisLabel(c.value, c.decimals), QString::fromUtf16(c.text)) << c.value;
}

TEST(LabelStep, EveryHowManyThLabelFits)
{
    struct Case {
        double spacing;
        double extent;
        int step;
    };
    // The step is the smallest whole number of spacings that covers the extent: 31 / 10 rounds up
    // to 4, while 30 / 10 is exactly 3. It is 1 even for labels without any extent.
    const std::vector<Case> cases = {
        { 50, 30, 1 },
        { 30, 30, 1 },
        { 10, 30, 3 },
        { 10, 31, 4 },
        { 3, 29, 10 },
        { 10, 0, 1 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(labelStep(c.spacing, c.extent), c.step) << c.spacing << " " << c.extent;
    // Labels on top of each other: only the first one can be drawn.
    EXPECT_GT(labelStep(0, 10), 1000000);
    // A negative spacing is treated like zero and must not give a negative or small step.
    EXPECT_GT(labelStep(-5, 10), 1000000);
}

TEST(BottomLabelLayout, FlatThenTurnedThenThinned)
{
    struct Case {
        const char *name;
        double spacing;
        double widest;
        double maxTurned;
        int angle;
        int step;
        double maxLength;
    };
    const double h = 15;
    const double gap = 6;
    // Flat labels need their width plus the gap, 60 + 6 = 66. Turned by 45 degrees they need (15 +
    // 6) * √2, about 29.7, and upright 21, so a spacing of 50 turns them and 25 stands them up.
    // When no angle fits, labels are skipped: width 25 at spacing 3 needs 31 / 3, so every 11th is
    // drawn flat, and width 80 at spacing 10 needs 29.7 / 10, so every 3rd at 45 degrees.
    const std::vector<Case> cases = {
        { "fits flat", 100, 60, 200, 0, 1, 60 },
        { "exactly fits flat", 66, 60, 200, 0, 1, 60 },
        { "turned 45", 50, 60, 200, 45, 1, 60 },
        { "upright", 25, 60, 200, 90, 1, 60 },
        { "upright and elided", 25, 300, 120, 90, 1, 120 },
        { "short labels thinned flat", 3, 25, 200, 0, 11, 25 },
        { "long labels thinned turned", 10, 80, 200, 45, 3, 80 },
        { "elision never below a line height", 50, 60, 5, 45, 1, 15 },
    };
    for (const Case &c : cases) {
        const TLabelLayout layout = bottomLabelLayout(c.spacing, c.widest, h, gap, c.maxTurned);
        EXPECT_EQ(layout.angle, c.angle) << c.name;
        EXPECT_EQ(layout.step, c.step) << c.name;
        EXPECT_DOUBLE_EQ(layout.maxLength, c.maxLength) << c.name;
    }
}

TEST(BottomLabelLayout, ThinnedFlatLabelsNeverTouch)
{
    for (double spacing : { 1.0, 2.5, 4.0, 7.0, 13.0 })
        for (double widest : { 10.0, 24.0, 40.0 }) {
            const TLabelLayout layout = bottomLabelLayout(spacing, widest, 15, 6, 200);
            // The distance between drawn labels is step times spacing, and what it has to cover
            // depends on the angle chosen. The turned case allows a tiny slack because √2 is not
            // exact in a double.
            if (layout.angle == 0)
                EXPECT_GE(layout.step * spacing, widest + 6) << spacing << " " << widest;
            else if (layout.angle == 90)
                EXPECT_GE(layout.step * spacing, 15 + 6) << spacing << " " << widest;
            else
                EXPECT_GE(layout.step * spacing, (15 + 6) * M_SQRT2 - 1e-9) << spacing << " " << widest;
        }
}

} // namespace
