// TChartPainter: the series of a cartesian chart (bars, lines, areas, points)
// and their marks.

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

#include "platform/chart/chartpoints.h"

using namespace Qt::StringLiterals;
using namespace chartpaint;

// ---------------------------------------------------------------------------
// Series

void TChartPainter::paintSeries()
{
    const bool flat = m_layout.m_proj.flat();
    const int lanes = flat ? 1 : m_layout.m_laneCount;
    // The series of each kind in the chart's order, found in one pass: a
    // chart of a million one-bar series would otherwise be walked four
    // times a lane.
    std::vector<int> areas, bars, lines, points;
    for (int i = 0; i < m_model.SeriesCount(); ++i) {
        const TChartSeries *s = m_model.Series(i);
        if (!s->Visible())
            continue;
        switch (s->Kind()) {
        case skArea:
            areas.push_back(i);
            break;
        case skBar:
            bars.push_back(i);
            break;
        case skLine:
            lines.push_back(i);
            break;
        case skPoint:
            points.push_back(i);
            break;
        case skPie:
            break;
        }
    }
    for (int lane = lanes - 1; lane >= 0; --lane) {
        auto inLane = [&](int i) { return flat || m_layout.m_lane[size_t(i)] == lane; };
        for (int i : areas)
            if (inLane(i))
                paintLineOrArea(*m_model.Series(i), m_layout.m_lane[size_t(i)]);
        // Bars of one lane go from left to right, so that a bar's front
        // hides the side of its left neighbour.
        std::vector<std::pair<double, std::function<void()>>> shapes;
        for (int i : bars)
            if (inLane(i))
                paintBarSeries(
                    *m_model.Series(i), m_layout.m_lane[size_t(i)], m_layout.m_barSlot[size_t(i)], shapes);
        std::stable_sort(
            shapes.begin(), shapes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &shape : shapes)
            shape.second();
        for (int i : lines)
            if (inLane(i))
                paintLineOrArea(*m_model.Series(i), m_layout.m_lane[size_t(i)]);
        for (int i : points)
            if (inLane(i))
                paintPoints(*m_model.Series(i), m_layout.m_lane[size_t(i)]);
    }
}

void TChartPainter::paintBarSeries(const TChartSeries &series, int lane, int barSlot,
    std::vector<std::pair<double, std::function<void()>>> &items)
{
    const double slot = m_layout.slotPixels();
    // Series that share X values stand side by side in the slot; the group
    // is kept narrower than the chart, or a lone bar would fill it.
    const double group = std::min(slot * 0.72, m_layout.m_plot.width() * 0.35);
    const double each = group / std::max(1, m_layout.m_barLaneCount);
    const double width = each * 0.9;
    const double offset = -group / 2 + barSlot * each + each * 0.05;
    double z0 = 0, z1 = 1;
    if (!m_layout.m_proj.flat()) {
        m_layout.laneDepth(lane, z0, z1);
        // A thin bar keeps a depth near its width: a deep side would hide
        // the bar to its right.
        const QPointF depth = m_layout.m_proj(0, 0, 1) - m_layout.m_proj(0, 0, 0);
        const double full = std::hypot(depth.x(), depth.y());
        if (full > 0 && (z1 - z0) * full > width) {
            const double middle = (z0 + z1) / 2;
            const double half = width / full / 2;
            z0 = middle - half;
            z1 = middle + half;
        }
    }
    const double yOrigin = m_layout.originY();
    for (int i = 0; i < series.Count(); ++i) {
        const TChartPoint &p = series.Points()[size_t(i)];
        if (!isNumber(p.x) || !isNumber(p.y))
            continue;
        const double x0 = m_layout.mapX(p.x) + offset;
        if (x0 + width < m_layout.m_plot.left() - slot || x0 > m_layout.m_plot.right() + slot)
            continue;
        const double yValue = m_layout.mapY(p.y);
        const TBarStyle style = series.BarStyle();
        // A million bars in a few hundred pixels: most of them would
        // paint no face at all.
        if (!barLeavesNoTrace(m_layout.m_proj, style, x0, x0 + width, yValue, yOrigin, z0, z1)) {
            const QColor color = series.PointColor(i);
            items.emplace_back(x0, [=, this] {
                drawBarShape(m_painter, m_layout.m_proj, style, x0, x0 + width, yValue, yOrigin, z0, z1,
                    color, m_unit);
            });
        }
        if (series.MarksVisible()) {
            const bool below = yValue > yOrigin;
            const double z = below ? z0 : (z0 + z1) / 2;
            collectMark(series, i, m_layout.m_proj(x0 + width / 2, yValue, z), below);
        }
    }
}

void TChartPainter::paintLineOrArea(const TChartSeries &series, int lane)
{
    double z0 = 0, z1 = 1;
    m_layout.laneDepth(lane, z0, z1);
    const bool flat = m_layout.m_proj.flat();
    const double zMid = flat ? 0 : (z0 + z1) / 2;
    const QColor color = series.SeriesColor().isValid() ? series.SeriesColor() : chartPalette().first();
    const double slot = m_layout.slotPixels();
    const double yBase = m_layout.originY();

    // Runs of consecutive drawable points; a point without a value breaks
    // the line.
    std::vector<QPolygonF> runs(1);
    std::vector<std::vector<int>> runIndex(1);
    for (int i : pointsByX(series)) {
        const TChartPoint &p = series.Points()[size_t(i)];
        if (!isNumber(p.y)) {
            if (!runs.back().isEmpty()) {
                runs.emplace_back();
                runIndex.emplace_back();
            }
            continue;
        }
        runs.back() << QPointF(m_layout.mapX(p.x), m_layout.mapY(p.y));
        runIndex.back().push_back(i);
    }

    for (size_t r = 0; r < runs.size(); ++r) {
        QPolygonF run = thinOut(runs[r], m_layout.m_plot.width());
        if (run.isEmpty())
            continue;
        if (series.Kind() == skArea) {
            // A lone value fills its slot, like a step.
            if (run.size() == 1) {
                const QPointF only = run.first();
                run = QPolygonF() << QPointF(only.x() - slot / 2, only.y())
                                  << QPointF(only.x() + slot / 2, only.y());
            }
            if (flat) {
                QPolygonF shape = run;
                shape << QPointF(run.last().x(), yBase) << QPointF(run.first().x(), yBase);
                QLinearGradient gradient(0, m_layout.m_plot.top(), 0, m_layout.m_plot.bottom());
                QColor upper = color;
                upper.setAlpha(235);
                QColor lower = shadeColor(color, 1.35);
                lower.setAlpha(215);
                gradient.setColorAt(0, upper);
                gradient.setColorAt(1, lower);
                m_painter->setPen(Qt::NoPen);
                m_painter->setBrush(gradient);
                m_painter->drawPolygon(shape);
                QPen edge(shadeColor(color, 0.75), 1.6 * m_unit);
                edge.setJoinStyle(Qt::RoundJoin);
                m_painter->setPen(edge);
                m_painter->setBrush(Qt::NoBrush);
                m_painter->drawPolyline(run);
            } else {
                drawArea3D(m_painter, m_layout.m_proj, run, yBase, z0, z1, color, m_unit);
            }
        } else if (flat) {
            QPen pen(color, 2.2 * m_unit);
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setCapStyle(Qt::RoundCap);
            m_painter->setPen(pen);
            m_painter->setBrush(Qt::NoBrush);
            m_painter->drawPolyline(run);
            // Dots at the values while they stand well apart.
            const bool dots = run.size() == 1 || slot > 14 * m_unit;
            if (run.size() == 1) {
                // A lone value has no line to show it: a full dot does.
                drawMarker(m_painter, run.first(), markerRadius(), color, false, m_unit);
            } else if (dots) {
                const double radius = 3.2 * m_unit;
                for (const QPointF &point : run) {
                    m_painter->setPen(QPen(color, 1.8 * m_unit));
                    m_painter->setBrush(Qt::white);
                    m_painter->drawEllipse(point, radius, radius);
                }
            }
        } else if (run.size() == 1) {
            drawMarker(m_painter, m_layout.m_proj(run.first().x(), run.first().y(), zMid), markerRadius(),
                color, true, m_unit);
        } else {
            drawRibbon(m_painter, m_layout.m_proj, run, z0, z1, color, m_unit);
        }
        if (series.MarksVisible())
            for (int i : runIndex[r]) {
                const TChartPoint &p = series.Points()[size_t(i)];
                collectMark(series, i, m_layout.m_proj(m_layout.mapX(p.x), m_layout.mapY(p.y), zMid), false);
            }
    }
}

void TChartPainter::paintPoints(const TChartSeries &series, int lane)
{
    double z0 = 0, z1 = 1;
    m_layout.laneDepth(lane, z0, z1);
    const bool flat = m_layout.m_proj.flat();
    const double zMid = flat ? 0 : (z0 + z1) / 2;
    const double radius = markerRadius();
    for (int i : pointsByX(series)) {
        const TChartPoint &p = series.Points()[size_t(i)];
        if (!isNumber(p.y))
            continue;
        const QPointF centre = m_layout.m_proj(m_layout.mapX(p.x), m_layout.mapY(p.y), zMid);
        drawMarker(m_painter, centre, radius, series.PointColor(i), !flat, m_unit);
        if (series.MarksVisible())
            collectMark(series, i, centre - QPointF(0, radius), false);
    }
}

// ---------------------------------------------------------------------------
// Marks

QString TChartPainter::markText(const TChartSeries &series, int index) const
{
    const TChartPoint &p = series.Points()[size_t(index)];
    if (!p.mark)
        return QString();
    const QString value = series.ValueText(p.y);
    auto percent = [&] {
        const double total = series.YAbsTotal();
        const double share = total > 0 ? std::abs(p.y) / total * 100 : 0;
        return formatChartValue(std::round(share * 10) / 10) + u'%';
    };
    switch (series.MarksStyle()) {
    case msLabel:
        return p.label.isEmpty() ? value : p.label;
    case msLabelValue:
        return p.label.isEmpty() ? value : p.label + u' ' + value;
    case msPercent:
        return percent();
    case msLabelPercent:
        return p.label.isEmpty() ? percent() : p.label + u' ' + percent();
    case msValue:
    default:
        return value;
    }
}

void TChartPainter::collectMark(const TChartSeries &series, int index, const QPointF &anchor, bool below)
{
    m_marks.push_back({ anchor, &series, index, below });
}

// Marks go above their point (below a negative bar), inside the chart. A
// mark that would cover one already placed (or the legend) is moved up (down
// under a negative bar) by a mark's height, once or twice; where that does
// not help it is left out.
void TChartPainter::paintMarks()
{
    if (m_marks.empty())
        return;
    const QFontMetricsF fm(m_markFont, m_painter->device());
    const double padX = 4 * m_unit;
    const double padY = 1.5 * m_unit;
    const double lift = 4 * m_unit;
    const double maxWidth = std::max(fm.averageCharWidth() * 6, m_rect.width() * 0.3);
    const double h = fm.height() + 2 * padY;
    constexpr int Places = 3; // where it belongs, then one or two marks further out
    std::vector<QRectF> placed;
    if (m_model.LegendVisible() && !m_layout.m_legendRect.isEmpty())
        placed.push_back(m_layout.m_legendRect);
    m_painter->save();
    m_painter->setFont(m_markFont);
    auto taken = [&](const QRectF &box) {
        const QRectF room = box.adjusted(-m_unit, -m_unit, m_unit, m_unit);
        return std::any_of(placed.begin(), placed.end(), [&](const QRectF &r) { return r.intersects(room); });
    };
    // The box of a mark of width w at its n-th place, kept inside the chart.
    auto boxAt = [&](const TMark &mark, double w, int n) {
        const double shift = n * (h + 2 * m_unit);
        QRectF box(mark.anchor.x() - w / 2,
            mark.below ? mark.anchor.y() + lift + shift : mark.anchor.y() - lift - h - shift, w, h);
        box.moveLeft(std::clamp(box.left(), m_rect.left(), std::max(m_rect.left(), m_rect.right() - w)));
        box.moveTop(std::clamp(box.top(), m_rect.top(), std::max(m_rect.top(), m_rect.bottom() - h)));
        return box;
    };
    const double smallest = 2 * padX + fm.averageCharWidth();
    for (const TMark &mark : m_marks) {
        // Dense points: most marks have no room, found before making their text.
        bool room = false;
        for (int n = 0; n < Places && !room; ++n)
            room = !taken(boxAt(mark, smallest, n));
        if (!room)
            continue;
        const QString full = markText(*mark.series, mark.index);
        if (full.isEmpty())
            continue;
        const QString text = fm.elidedText(full, Qt::ElideRight, maxWidth);
        const double w = fm.horizontalAdvance(text) + 2 * padX;
        QRectF box;
        for (int n = 0; n < Places && box.isNull(); ++n)
            if (const QRectF candidate = boxAt(mark, w, n); !taken(candidate))
                box = candidate;
        if (box.isNull())
            continue;
        placed.push_back(box);
        m_layout.m_markBoxes.push_back({ box, text });
        m_painter->setPen(QPen(QColor(0, 0, 0, 55), 0.8 * m_unit));
        m_painter->setBrush(QColor(255, 255, 255, 228));
        m_painter->drawRoundedRect(box, 3 * m_unit, 3 * m_unit);
        m_painter->setPen(QColor(0x33, 0x33, 0x33));
        m_painter->drawText(box, Qt::AlignCenter, text);
    }
    m_painter->restore();
}
