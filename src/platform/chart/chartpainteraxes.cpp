// TChartPainter: lanes, the X range, the axes and their labels, walls and grid.

#include "platform/chart/chartpainter.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "platform/chart/chartcolors.h"
#include "platform/chart/chartpoints.h"

using namespace Qt::StringLiterals;
using namespace chartpaint;

// ---------------------------------------------------------------------------
// Axes and layout

// Series that share no X value share a lane: one series per row of values
// then reads as one row of bars. Bars stand side by side in their slot, flat
// and in 3D alike, so a group of bars hides none of them; in 3D the other
// kinds take lanes one behind the other, behind the bars.
namespace {

// First fit: each wanted visible series goes into the first lane that has none of its X values, or
// opens a new one. Entries of other series in lanes are left as they were, and the result is the
// number of lanes, 0 when nothing is wanted. Series with X values {1, 2}, {3} and {2, 3} get lanes
// 0, 0 and 1, so the result is 2.
template <typename Wanted> int packLanes(const TChartModel &model, Wanted wanted, std::vector<int> &lanes)
{
    std::vector<std::vector<double>> laneXs;
    for (int i = 0; i < model.SeriesCount(); ++i) {
        const TChartSeries *s = model.Series(i);
        if (!s->Visible() || !wanted(*s))
            continue;
        // The code below relies on these being in rising order, both for comparing the ends and
        // for the merge.
        const std::vector<double> xs = distinctX(*s);
        // Series of a member each (one bar apiece, X rising) mostly start
        // beyond everything a lane holds: that is settled at once and they
        // are appended, so a million members take no quadratic time.
        const auto beyond = [&xs](const std::vector<double> &laneX) {
            // A series without any X value collides with nothing and so takes the first lane.
            return xs.empty() || laneX.empty() || laneX.back() < xs.front();
        };
        size_t lane = 0;
        // The cheap comparison of the ends comes first; the two lists are compared in full only
        // where they overlap.
        while (lane < laneXs.size() && !beyond(laneXs[lane]) && !disjoint(laneXs[lane], xs))
            ++lane;
        if (lane == laneXs.size())
            laneXs.emplace_back();
        std::vector<double> &laneX = laneXs[lane];
        const size_t before = laneX.size();
        laneX.insert(laneX.end(), xs.begin(), xs.end());
        // Where the new values start inside the lane's range, two sorted runs meet at before and
        // are merged: {1, 5} and {3} become {1, 3, 5}. The lane must stay sorted, since the next
        // series is tested against its last value.
        if (before > 0 && !xs.empty() && xs.front() <= laneX[before - 1]) {
            std::inplace_merge(laneX.begin(), laneX.begin() + std::ptrdiff_t(before), laneX.end());
            laneX.erase(std::unique(laneX.begin(), laneX.end()), laneX.end());
        }
        lanes[size_t(i)] = int(lane);
    }
    return int(laneXs.size());
}

} // namespace

void TChartPainter::assignLanes(bool view3D)
{
    // Both lists start at 0 for every series, because packLanes writes only the entries of the
    // series it was asked for.
    const size_t count = size_t(m_model.SeriesCount());
    m_layout.m_lane.assign(count, 0);
    m_layout.m_barSlot.assign(count, 0);
    const int barSlots = packLanes(
        m_model, [](const TChartSeries &s) { return s.Kind() == skBar; }, m_layout.m_barSlot);
    // At least one, also in a chart without bars, and likewise for the lane count below.
    m_layout.m_barLaneCount = std::max(1, barSlots);
    m_layout.m_laneCount = 1;
    // In a flat chart all series keep lane 0 of a single lane; only the bar slots matter.
    if (!view3D)
        return;
    const auto behind = [](const TChartSeries &s) { return s.Kind() != skBar && s.Kind() != skPie; };
    const int others = packLanes(m_model, behind, m_layout.m_lane);
    // Bars share lane 0 however many slots they need, so the other kinds start at 1 when there are
    // bars. Bars with three line series on the same X values give the lines lanes 1, 2 and 3, four
    // lanes in all.
    const int first = barSlots > 0 ? 1 : 0;
    for (int i = 0; i < m_model.SeriesCount(); ++i)
        if (behind(*m_model.Series(i)))
            m_layout.m_lane[size_t(i)] += first;
    m_layout.m_laneCount = std::max(1, first + others);
}

void TChartPainter::computeXRange()
{
    // Sorted and without duplicates, the map gives the range from its ends, the slot from its
    // smallest gap, and the categories from its entries.
    std::map<double, QString> labels;
    bool anyLabel = false;
    bool pad = false;
    for (const TChartSeries *s : visibleSeries()) {
        if (s->Kind() == skPie)
            continue;
        for (const TChartPoint &p : s->Points()) {
            // Only X is tested, so a point whose Y is not a number still keeps its category on the
            // axis.
            if (!isNumber(p.x))
                continue;
            // Several series may name the same X: the first label that is not empty wins, and
            // later ones do not replace it.
            auto [it, inserted] = labels.emplace(p.x, p.label);
            if (!inserted && it->second.isEmpty())
                it->second = p.label;
            anyLabel = anyLabel || !p.label.isEmpty();
        }
        // Areas run from wall to wall; anything else sits in the middle of
        // its slot.
        if (s->Kind() != skArea || s->Count() < 2)
            pad = true;
    }
    // Stands when there are fewer than two different X values and therefore no gap to measure.
    m_layout.m_slot = 1;
    if (labels.empty()) {
        m_layout.m_xMin = 0;
        m_layout.m_xMax = 1;
    } else {
        // The values 1, 2 and 4 have gaps of 1 and 2, so the slot is 1. Stepping past the first
        // entry is valid because the empty map was dealt with above.
        double smallest = std::numeric_limits<double>::max();
        for (auto it = labels.begin(), next = std::next(it); next != labels.end(); ++it, ++next)
            smallest = std::min(smallest, next->first - it->first);
        if (labels.size() > 1 && smallest > 0)
            m_layout.m_slot = smallest;
        const double first = labels.begin()->first;
        const double last = labels.rbegin()->first;
        // Half a slot is added at both ends when padding is needed: bars at 1 to 4 give 0.5 to
        // 4.5, while areas alone give 1 to 4. A single X is widened in any case, since a range of
        // no width could not be mapped.
        m_layout.m_xMin = pad || first == last ? first - m_layout.m_slot / 2 : first;
        m_layout.m_xMax = pad || first == last ? last + m_layout.m_slot / 2 : last;
    }
    // A zoom replaces the range but not the slot, which still comes from the data. An empty or
    // reversed window is ignored.
    if (m_viewport.zoomed && m_viewport.xMax > m_viewport.xMin) {
        m_layout.m_xMin = m_viewport.xMin;
        m_layout.m_xMax = m_viewport.xMax;
    }
    m_layout.m_categories.clear();
    // One label anywhere makes the axis one of categories, and X values without a label then show
    // an empty one. With no label at all, a single entry whose X is not a number tells layoutAxes
    // to make up the ticks itself.
    if (anyLabel)
        for (const auto &[x, label] : labels)
            m_layout.m_categories.push_back({ x, label });
    else if (!labels.empty())
        m_layout.m_categories.push_back(
            { std::numeric_limits<double>::quiet_NaN(), QString() }); // numeric axis, filled by layout
}

// Label sizes set the margins, the margins set the plot size, and the plot size sets the ticks and
// the turning of the labels. The circle is worked through in passes, and the scale, label layout,
// projection and plot rectangle left at the end are what the drawing methods read.
void TChartPainter::layoutAxes(const QRectF &area)
{
    const QFontMetricsF fm(m_font, m_painter->device());
    const double h = fm.height();
    const double tick = 4 * m_unit;
    const double gap = 4 * m_unit;
    const bool axes = m_model.AxesVisible();
    const int depthPercent = m_layout.m_view3D ? m_model.Chart3DPercent() : 0;

    // Y data range.
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    bool includeZero = false;
    bool marks = false;
    double dataMinX = std::numeric_limits<double>::max();
    double dataMaxX = std::numeric_limits<double>::lowest();
    for (const TChartSeries *s : visibleSeries()) {
        if (s->Kind() == skPie)
            continue;
        const double mn = s->MinY();
        const double mx = s->MaxY();
        // A series without numeric Y values must not affect the Y range, and its X values are left
        // out of the numeric axis too.
        if (isNumber(mn) && isNumber(mx)) {
            lo = std::min(lo, mn);
            hi = std::max(hi, mx);
            dataMinX = std::min(dataMinX, s->MinX());
            dataMaxX = std::max(dataMaxX, s->MaxX());
        }
        // Bars and areas are measured from zero, so zero has to lie in the range: values from 40
        // to 90 are shown on 0 to 90.
        includeZero = includeZero || s->Kind() == skBar || s->Kind() == skArea;
        marks = marks || (s->MarksVisible() && s->Count() > 0);
    }
    // The limits start out reversed, so they are still reversed when no series had a number.
    m_layout.m_hasData = lo <= hi;
    if (m_layout.m_hasData && includeZero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    if (m_layout.m_hasData && marks) { // room for the marks above the highest bar
        // A range of 0 to 90 grows to 97.2. Where all values are equal the span would be 0, so the
        // value itself serves: 50 alone grows to 54. The lower end moves only when it is negative,
        // which keeps bars standing on zero.
        const double span = hi - lo > 0 ? hi - lo : std::abs(hi);
        if (hi > 0)
            hi += span * 0.08;
        if (lo < 0)
            lo -= span * 0.08;
    }

    const bool numericX = m_layout.m_categories.size() == 1 && std::isnan(m_layout.m_categories.front().x);
    std::vector<TChartLayout::TCategory> categories
        = numericX ? std::vector<TChartLayout::TCategory> {} : m_layout.m_categories;
    // First guesses for the margins, one line of text below and four digits at the left, which the
    // passes then correct.
    double bottomHeight = axes ? h + tick + gap : 2 * m_unit;
    double leftWidth = axes && m_layout.m_hasData ? fm.horizontalAdvance(u"0000"_s) + tick + gap : 2 * m_unit;
    double dx = 0, dy = 0, plotW = 0, plotH = 0, top = 0;
    double widestCategory = -1;
    for (int pass = 0; pass < 3; ++pass) {
        const double w0 = area.width() - leftWidth;
        const double h0 = area.height() - bottomHeight - h / 2;
        // Same formula as the test in Paint, but on the space the margins leave. With 15 percent
        // and a smaller side of 200 the depth is 15, which makes dx 15 and dy 11.
        const double depth = depthPercent / 100.0 * std::max(0.0, std::min(w0, h0)) * 0.5;
        dx = std::round(depth);
        dy = std::round(depth * 0.75);
        // Above the plot there must be room for the back wall's rise, or for the upper half of the
        // topmost tick label if that is more.
        top = std::max(dy, h / 2);
        plotW = std::max(1.0, w0 - dx);
        plotH = std::max(1.0, area.height() - bottomHeight - top);

        // One tick per 2.8 lines of text: a plot of 280 pixels with lines of 15 takes at most 6.
        const int maxTicks = std::max(1, int(plotH / (h * 2.8)));
        // A zoom goes before the axis limits of the model, and those before the data. Without data
        // a plain 0 to 100 is used.
        if (m_viewport.zoomed && m_viewport.yMax > m_viewport.yMin)
            m_layout.m_yScale = fixedAxisScale(m_viewport.yMin, m_viewport.yMax, maxTicks);
        else if (!m_model.LeftAxisAutomatic())
            m_layout.m_yScale
                = fixedAxisScale(m_model.LeftAxisMinimum(), m_model.LeftAxisMaximum(), maxTicks);
        else if (m_layout.m_hasData)
            m_layout.m_yScale = automaticAxisScale(lo, hi, maxTicks);
        else
            m_layout.m_yScale = automaticAxisScale(0, 100, std::min(maxTicks, 5));

        // Set anew in each pass, because a new scale may have shorter labels. Without data
        // paintAxes writes no labels, so nothing is measured.
        if (axes && m_layout.m_hasData) {
            double widest = 0;
            for (double t : m_layout.m_yScale.ticks)
                widest = std::max(widest, fm.horizontalAdvance(axisLabel(t, m_layout.m_yScale.decimals)));
            leftWidth = std::min(widest, area.width() * 0.3) + tick + gap;
        }

        // Without axes there are no bottom labels to fit; later passes only settle the scale
        // against the fixed margins.
        if (!axes) {
            bottomHeight = 2 * m_unit;
            continue;
        }
        if (numericX) {
            // The ends of the data, written with two decimals, stand in for the tick labels, which
            // are not known yet. For a sample of 40 pixels, a gap of 4 and a plot of 400 this asks
            // for 5 ticks.
            const double sample = std::max(
                fm.horizontalAdvance(axisLabel(dataMinX, 2)), fm.horizontalAdvance(axisLabel(dataMaxX, 2)));
            const int ticks = std::max(1, int(plotW / (sample * 1.6 + gap)));
            const TAxisScale xs = automaticAxisScale(dataMinX, dataMaxX, ticks);
            categories.clear();
            // The small tolerance keeps a tick that rounding has put a hair outside the end of the
            // range.
            for (double t : xs.ticks)
                if (t >= m_layout.m_xMin - 1e-9 && t <= m_layout.m_xMax + 1e-9)
                    categories.push_back({ t, axisLabel(t, xs.decimals) });
            m_layout.m_slot = std::max(m_layout.m_slot, xs.step);
        }
        // Category texts are the same in every pass and are measured once; numeric ticks are
        // rebuilt and measured again. The mark for "not measured" is negative because 0 is a real
        // result when all labels are empty.
        if (numericX || widestCategory < 0)
            widestCategory = widestLabel(fm, categories);
        const double widest = widestCategory;
        const double span = m_layout.m_xMax - m_layout.m_xMin;
        // Pixels from one label position to the next: a slot of 1 in a span of 4 over 400 pixels
        // gives 100. Numeric axes use the distance of their first two ticks instead.
        const double spacing = span > 0
            ? (numericX && categories.size() > 1 ? (categories[1].x - categories[0].x) / span * plotW
                                                 : m_layout.m_slot / span * plotW)
            : plotW;
        // A lone label has no neighbour to collide with, so it lies flat and may use the whole
        // plot width.
        if (categories.size() <= 1) {
            m_layout.m_labelLayout = { 0, 1, std::min(widest, plotW) };
        } else {
            // Turned labels take at most a quarter of the height; longer
            // ones are elided.
            const double room = area.height() * 0.25;
            // At 45 degrees a label of length L and height h rises (L + h) * 0.707, so the longest
            // one is found by turning that round. A height of 400 gives room for 100, and with h
            // at 15 the length is about 126.
            const double maxTurned = std::max(3 * h, room / M_SQRT1_2 - h);
            m_layout.m_labelLayout = bottomLabelLayout(spacing, widest, h, gap * 1.5, maxTurned);
            // An upright label is as tall as it is long, so the room itself is the limit.
            if (m_layout.m_labelLayout.angle == 90)
                m_layout.m_labelLayout.maxLength
                    = std::min(m_layout.m_labelLayout.maxLength, std::max(3 * h, room));
            // A flat label may reach to the next one that is shown: a spacing of 30 with every
            // second label and a gap of 4 leaves 56 pixels.
            if (m_layout.m_labelLayout.angle == 0)
                m_layout.m_labelLayout.maxLength = std::min(m_layout.m_labelLayout.maxLength,
                    std::max(h, spacing * m_layout.m_labelLayout.step - gap));
        }
        double labelsHeight = h;
        // The height of the turned text box: a length of 80 and a line of 15 need about 67 pixels.
        if (m_layout.m_labelLayout.angle == 45)
            labelsHeight = (std::min(widest, m_layout.m_labelLayout.maxLength) + h) * M_SQRT1_2;
        else if (m_layout.m_labelLayout.angle == 90)
            labelsHeight = std::min(widest, m_layout.m_labelLayout.maxLength);
        if (categories.empty())
            labelsHeight = 0;
        // Capped so that long labels cannot squeeze out the plot; the next pass starts from this
        // height.
        bottomHeight = std::min(labelsHeight, area.height() * 0.4) + tick + gap;
        // The first label reaches left of its slot when it is wide or turned:
        // the left margin makes room for it.
        if (!categories.empty() && span > 0) {
            // A flat label reaches half its width to the left of its tick, a label at 45 degrees
            // 0.707 of its length, an upright one hardly at all. If the first label is 80 wide and
            // its tick 15 pixels into the plot, the margin must be at least 25.
            const double firstOffset = (categories.front().x - m_layout.m_xMin) / span * plotW;
            const double length = std::min(widest, m_layout.m_labelLayout.maxLength);
            double reach = 0;
            if (m_layout.m_labelLayout.angle == 0)
                reach = std::min(length, fm.horizontalAdvance(categories.front().label)) / 2;
            else if (m_layout.m_labelLayout.angle == 45)
                reach = length * M_SQRT1_2;
            leftWidth = std::max(leftWidth, std::min(reach - firstOffset, area.width() * 0.35));
        }
    }
    // The ticks take the place of the marker entry, so paintBottomLabels can treat both sorts of
    // axis alike.
    if (numericX)
        m_layout.m_categories = categories;
    // The left margin was settled last in the pass, after plotW had been computed, so the width is
    // taken from it again.
    plotW = std::max(1.0, area.width() - leftWidth - dx);
    m_layout.m_leftLabelWidth = leftWidth;
    m_layout.m_proj = TProjection { dx, dy };
    m_layout.m_plot = QRectF(area.left() + leftWidth, area.top() + top, plotW, plotH);
}

// The widest label in the visible range. Thousands of labels are not all
// measured: the longest texts hold the widest one, or one close to it.
double TChartPainter::widestLabel(
    const QFontMetricsF &fm, const std::vector<TChartLayout::TCategory> &categories) const
{
    // Pointers into the caller's list avoid copying the texts; they last only as long as this
    // call.
    std::vector<const QString *> labels;
    for (const TChartLayout::TCategory &c : categories)
        if (c.x >= m_layout.m_xMin && c.x <= m_layout.m_xMax)
            labels.push_back(&c.label);
    constexpr size_t kMeasured = 64;
    if (labels.size() > kMeasured) {
        // Moves the 64 longest texts to the front without sorting the rest. Length in characters
        // only estimates the width, which is why several candidates are then measured.
        std::nth_element(labels.begin(), labels.begin() + kMeasured, labels.end(),
            [](const QString *a, const QString *b) { return a->size() > b->size(); });
        labels.resize(kMeasured);
    }
    double widest = 0;
    for (const QString *label : labels)
        widest = std::max(widest, fm.horizontalAdvance(*label));
    return widest;
}

QPolygonF TChartPainter::plotSilhouette() const
{
    const QRectF p = m_layout.m_plot;
    const double dx = m_layout.m_proj.dx, dy = m_layout.m_proj.dy;
    QPolygonF polygon;
    // The outline of the front plot and the back wall together, six corners in order. In a flat
    // chart dx and dy are 0 and it shrinks to the plot rectangle. Paint clips the series to it and
    // paintAxes draws it as the frame.
    polygon << p.bottomLeft() << p.topLeft() << QPointF(p.left() + dx, p.top() - dy)
            << QPointF(p.right() + dx, p.top() - dy) << QPointF(p.right() + dx, p.bottom() - dy)
            << p.bottomRight();
    return polygon;
}

void TChartPainter::paintWalls()
{
    const QRectF p = m_layout.m_plot;
    const double dx = m_layout.m_proj.dx, dy = m_layout.m_proj.dy;
    // The plot moved right and up by the depth; in a flat chart it is the plot itself.
    const QRectF back = p.translated(dx, -dy);
    const QColor wall = m_model.BackWallColor();
    const bool clear = m_model.BackWallTransparent();
    m_painter->save();
    m_painter->setPen(Qt::NoPen);
    if (!clear) {
        m_painter->setBrush(wall);
        m_painter->drawRect(back);
    }
    if (!m_layout.m_proj.flat() && m_model.Walls3DVisible()) {
        QPolygonF left;
        left << p.topLeft() << back.topLeft() << back.bottomLeft() << p.bottomLeft();
        QPolygonF floor;
        floor << p.bottomLeft() << p.bottomRight() << back.bottomRight() << back.bottomLeft();
        const QPen edge(QColor(0, 0, 0, 55), 0.8 * m_unit);
        m_painter->setPen(edge);
        // With a transparent back wall a faint black tint still shows the depth. In both cases the
        // floor comes out darker than the left wall, so the two can be told apart.
        m_painter->setBrush(clear ? QColor(0, 0, 0, 12) : shadeColor(wall, 0.96));
        m_painter->drawPolygon(left);
        m_painter->setBrush(clear ? QColor(0, 0, 0, 24) : shadeColor(wall, 0.91));
        m_painter->drawPolygon(floor);
    }
    // Drawn after the walls so that they do not cover it, and also when the back wall is
    // transparent.
    if (m_model.BackWallPenVisible()) {
        m_painter->setPen(QPen(QColor(0, 0, 0, 70), 0.8 * m_unit));
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawRect(back);
    }
    m_painter->restore();
}

void TChartPainter::paintGrid()
{
    const QRectF p = m_layout.m_plot;
    const double dx = m_layout.m_proj.dx, dy = m_layout.m_proj.dy;
    m_painter->save();
    // The line lies on the back wall, raised by dy. In 3D a slanted piece along the left wall
    // joins it to the front edge, where paintAxes puts the tick of the same value.
    auto line = [&](double y) {
        m_painter->drawLine(QPointF(p.left() + dx, y - dy), QPointF(p.right() + dx, y - dy));
        if (!m_layout.m_proj.flat() && m_model.Walls3DVisible())
            m_painter->drawLine(QPointF(p.left(), y), QPointF(p.left() + dx, y - dy));
    };
    m_painter->setPen(QPen(QColor(0, 0, 0, 30), 1 * m_unit));
    for (double t : m_layout.m_yScale.ticks) {
        const double y = m_layout.mapY(t);
        // Half a pixel of tolerance keeps the ticks on the plot's edges despite rounding. On a
        // scale from -20 to 80 the zero tick is passed over, because a darker line is drawn for it
        // below.
        if (y < p.top() - 0.5 || y > p.bottom() + 0.5 || (t == 0 && m_layout.m_yScale.minimum < 0))
            continue;
        line(y);
    }
    // The zero line stands out where negative values hang below it.
    if (m_layout.m_yScale.minimum < 0 && m_layout.m_yScale.maximum > 0) {
        m_painter->setPen(QPen(QColor(0, 0, 0, 120), 1.2 * m_unit));
        line(m_layout.mapY(0));
    }
    m_painter->restore();
}

void TChartPainter::paintAxes()
{
    const QRectF p = m_layout.m_plot;
    m_painter->save();
    // The frame has its own switch and is drawn even when the axes are hidden.
    if (m_model.FrameVisible()) {
        m_painter->setPen(QPen(QColor(0, 0, 0, 60), 0.8 * m_unit));
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawPolygon(plotSilhouette());
    }
    if (!m_model.AxesVisible()) {
        m_painter->restore();
        return;
    }
    const double tick = 4 * m_unit;
    const double gap = 4 * m_unit;
    const QPen axisPen(QColor(0x70, 0x70, 0x70), 1 * m_unit);
    m_painter->setPen(axisPen);
    m_painter->drawLine(p.topLeft(), p.bottomLeft());
    m_painter->drawLine(p.bottomLeft(), p.bottomRight());
    if (m_layout.m_hasData) {
        const QFontMetricsF fm(m_font, m_painter->device());
        m_painter->setFont(m_font);
        const QColor text = textColorOver(m_model);
        // Ticks rise, so y falls from one to the next. The huge start value lets the first label
        // through; later ones closer than 0.9 of a line, 13.5 pixels for a line of 15, keep their
        // tick mark but get no text.
        double lastY = std::numeric_limits<double>::max();
        for (double t : m_layout.m_yScale.ticks) {
            const double y = m_layout.mapY(t);
            if (y < p.top() - 0.5 || y > p.bottom() + 0.5)
                continue;
            m_painter->setPen(axisPen);
            m_painter->drawLine(QPointF(p.left() - tick, y), QPointF(p.left(), y));
            // Ticks are spaced for the font, but a fixed range may crowd them.
            if (lastY - y < fm.height() * 0.9)
                continue;
            lastY = y;
            // Takes off the tick and gap that layoutAxes added to the margin, so the text ends
            // just before the tick. Longer numbers are cut at the left.
            const double width = m_layout.m_leftLabelWidth - tick - gap;
            m_painter->setPen(text);
            m_painter->drawText(
                QRectF(p.left() - tick - gap - width, y - fm.height() / 2, width, fm.height()),
                Qt::AlignRight | Qt::AlignVCenter,
                fm.elidedText(axisLabel(t, m_layout.m_yScale.decimals), Qt::ElideLeft, width));
        }
    }
    m_painter->restore();
}

void TChartPainter::paintBottomLabels()
{
    if (!m_model.AxesVisible() || m_layout.m_categories.empty())
        return;
    const QFontMetricsF fm(m_font, m_painter->device());
    const double h = fm.height();
    const double tick = 4 * m_unit;
    const double gap = 4 * m_unit;
    const QRectF p = m_layout.m_plot;
    // Used as a divisor in the loop, so it must not be 0.
    const int step = std::max(1, m_layout.m_labelLayout.step);
    // How dense the ticks are, judged by the first two categories.
    const double slot = m_layout.m_categories.size() > 1
        ? std::abs(m_layout.mapX(m_layout.m_categories[1].x) - m_layout.mapX(m_layout.m_categories[0].x))
        : m_layout.m_plot.width();
    m_painter->save();
    m_painter->setFont(m_font);
    const QPen axisPen(QColor(0x70, 0x70, 0x70), 1 * m_unit);
    const QColor text = textColorOver(m_model);
    int shown = 0;
    // The label step counts from the first category and not from the first visible one, so panning
    // over categories leaves the same ones labelled while the step is unchanged.
    for (size_t i = 0; i < m_layout.m_categories.size(); ++i) {
        const TChartLayout::TCategory &c = m_layout.m_categories[i];
        const double x = m_layout.mapX(c.x);
        if (x < p.left() - 0.5 || x > p.right() + 0.5)
            continue;
        // Ticks at every value while they stand apart, else at the labels.
        const bool labelled = i % size_t(step) == 0;
        if (labelled || slot >= 3 * m_unit) {
            m_painter->setPen(axisPen);
            m_painter->drawLine(QPointF(x, p.bottom()), QPointF(x, p.bottom() + tick));
        }
        if (!labelled)
            continue;
        const QString label
            = fm.elidedText(c.label, Qt::ElideRight, std::max(h, m_layout.m_labelLayout.maxLength));
        const double width = fm.horizontalAdvance(label) + 1;
        const double y = p.bottom() + tick + gap / 2;
        m_painter->setPen(text);
        if (m_layout.m_labelLayout.angle == 0) {
            double left = x - width / 2;
            left = std::clamp(left, m_rect.left() + 2 * m_unit,
                std::max(m_rect.left(), m_rect.right() - width - 2 * m_unit));
            m_painter->drawText(QRectF(left, y, width, h), Qt::AlignCenter, label);
        } else {
            m_painter->save();
            // The origin moves to just under the tick before the turn, and the text box below ends
            // at that origin. The label's last letter is thus at its tick and the rest runs down
            // to the left, or straight down at 90 degrees, as layoutAxes assumed for the margins.
            if (m_layout.m_labelLayout.angle == 45) {
                m_painter->translate(x + h * 0.25, y + h * 0.35);
                m_painter->rotate(-45);
            } else {
                m_painter->translate(x, y);
                m_painter->rotate(-90);
            }
            m_painter->drawText(QRectF(-width, -h / 2, width, h), Qt::AlignRight | Qt::AlignVCenter, label);
            m_painter->restore();
        }
        ++shown;
    }
    // Counts the labels that were placed, not the ticks, for readers of Layout().
    m_layout.m_labelsDrawn = shown;
    m_painter->restore();
}
