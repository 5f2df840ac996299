/*
 * Works out axis ends, ticks and label spacing as plain arithmetic, with no state kept between
 * calls. Both scale functions put their two ends through normalise, get a step from niceStep and
 * its decimals from decimalsFor, then list the ticks with fillTicks. They differ in whether the
 * ends move out to multiples of the step or stay where they are. Label placement is separate and
 * rests on labelStep.
 */
#include "platform/chart/chartaxis.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Tolerance for float ratios that should be whole (0.3 / 0.1 is 2.9999...).
constexpr double kEps = 1e-9;
// More ticks than any axis can show: a guard against absurd ranges.
constexpr int kMaxTickCount = 1000;

// Rounds up to the next of 1, 2, 2.5, 5 or 10 times a power of ten: 0.23 has magnitude 0.1 and f
// 2.3, which gives 0.25.
double niceStep(double raw)
{
    // Written as a negation so that NaN is caught too, not just zero and negatives.
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    double nice = 10;
    if (f <= 1 + kEps)
        nice = 1;
    else if (f <= 2 + kEps)
        nice = 2;
    else if (f <= 2.5 + kEps)
        nice = 2.5;
    else if (f <= 5 + kEps)
        nice = 5;
    return nice * magnitude;
}

// Tries 0, 1, 2... decimals until the scaled step is whole: 0.25 becomes 2.5, then 25, so it needs
// 2.
int decimalsFor(double step)
{
    for (int d = 0; d < 15; ++d) {
        const double v = step * std::pow(10.0, d);
        if (std::abs(v - std::round(v)) < 1e-6 * std::max(1.0, std::abs(v)))
            return d;
    }
    return 15;
}

// A range of (nearly) no span, widened around its value so that the value
// sits inside an axis of readable steps.
void widenZeroSpan(double &lo, double &hi)
{
    if (hi - lo > std::max(std::abs(hi), std::abs(lo)) * 1e-12)
        return;
    const double v = lo;
    if (v == 0) {
        lo = 0;
        hi = 1;
        return;
    }
    // The absolute value keeps lo below hi for negatives: 50 becomes 45 to 55, and -50 becomes -55
    // to -45.
    const double d = std::abs(v) * 0.1;
    lo = v - d;
    hi = v + d;
}

bool normalise(double &lo, double &hi)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return false;
    if (lo > hi)
        std::swap(lo, hi);
    // Needs the ends in order, so it must come after the swap.
    widenZeroSpan(lo, hi);
    return true;
}

void fillTicks(TAxisScale &scale, double first, double last)
{
    scale.ticks.clear();
    const double n = std::round((last - first) / scale.step);
    // n is negative when no multiple of the step lies between fixed ends: 1.2 to 1.8 with step 1
    // gives first 2 and last 1. The list then stays empty.
    if (!(n >= 0) || n > kMaxTickCount)
        return;
    for (int i = 0; i <= int(n); ++i) {
        // Multiplying from the first tick keeps rounding errors from adding up along the axis.
        double t = first + i * scale.step;
        if (std::abs(t) < scale.step * kEps)
            t = 0;
        scale.ticks.append(t);
    }
}

int atLeastOne(int maxTicks)
{
    return std::max(1, maxTicks);
}

} // namespace

TAxisScale automaticAxisScale(double dataMin, double dataMax, int maxTicks)
{
    TAxisScale scale;
    double lo = dataMin;
    double hi = dataMax;
    if (!normalise(lo, hi)) {
        lo = 0;
        hi = 1;
    }
    // For data 3 to 97 and 5 ticks, 18.8 rounds up to 20 and the axis runs from 0 to 100.
    scale.step = niceStep((hi - lo) / atLeastOne(maxTicks));
    scale.minimum = std::floor(lo / scale.step + kEps) * scale.step;
    scale.maximum = std::ceil(hi / scale.step - kEps) * scale.step;
    if (scale.maximum <= scale.minimum)
        scale.maximum = scale.minimum + scale.step;
    scale.decimals = decimalsFor(scale.step);
    fillTicks(scale, scale.minimum, scale.maximum);
    // The tolerance above may round an end a hair inside the data.
    scale.minimum = std::min(scale.minimum, lo);
    scale.maximum = std::max(scale.maximum, hi);
    return scale;
}

TAxisScale fixedAxisScale(double minimum, double maximum, int maxTicks)
{
    double lo = minimum;
    double hi = maximum;
    if (!normalise(lo, hi))
        return automaticAxisScale(0, 1, maxTicks);
    TAxisScale scale;
    scale.minimum = lo;
    scale.maximum = hi;
    scale.step = niceStep((hi - lo) / atLeastOne(maxTicks));
    scale.decimals = decimalsFor(scale.step);
    // Rounds inwards, so 3 to 97 with step 20 has ticks 20 to 80. The tolerance keeps an end that
    // is itself a multiple.
    const double first = std::ceil(lo / scale.step - kEps) * scale.step;
    const double last = std::floor(hi / scale.step + kEps) * scale.step;
    fillTicks(scale, first, last);
    return scale;
}

QString axisLabel(double value, int decimals)
{
    const double unit = std::pow(10.0, -decimals);
    // Stops a tiny negative value from being written as minus zero: with 1 decimal, -0.04 becomes
    // 0.
    if (std::abs(value) < unit / 2)
        value = 0;
    return QLocale().toString(value, 'f', decimals);
}

int labelStep(double spacing, double extent)
{
    if (!(extent > 0))
        return 1;
    // Without room only label 0 is drawn. Half the int range lets bottomLabelLayout double the
    // step without overflow.
    if (!(spacing > 0))
        return std::numeric_limits<int>::max() / 2;
    const double steps = std::ceil(extent / spacing - kEps);
    if (steps > std::numeric_limits<int>::max() / 2)
        return std::numeric_limits<int>::max() / 2;
    return std::max(1, int(steps));
}

TLabelLayout bottomLabelLayout(
    double spacing, double widest, double textHeight, double gap, double maxTurnedLength)
{
    TLabelLayout layout;
    if (widest + gap <= spacing) {
        layout.maxLength = widest;
        return layout;
    }
    const double turnedLength = std::min(widest, std::max(maxTurnedLength, textHeight));
    // Turned labels stand in parallel strips; at 45 degrees the strips are
    // sqrt(2) times wider apart along the axis than their own height.
    const double need45 = (textHeight + gap) * M_SQRT2;
    const double need90 = textHeight + gap;
    if (spacing >= need45)
        return { 45, 1, turnedLength };
    if (spacing >= need90)
        return { 90, 1, turnedLength };
    const int flatStep = labelStep(spacing, widest + gap);
    const int turnedStep = labelStep(spacing, need45);
    // Short labels (numbers, codes) read better flat even if fewer are shown.
    if (flatStep <= 2 * turnedStep)
        return { 0, flatStep, widest };
    return { 45, turnedStep, turnedLength };
}
