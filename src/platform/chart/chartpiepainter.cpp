// TChartPainter: a chart drawn as the pie of its first visible series.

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
// Pie

void TChartPainter::paintPie(const QRectF &area)
{
    // The series list must hold at least one visible series, since front() has no element to
    // return from an empty one.
    const TChartSeries *series = visibleSeries().front();
    const QFontMetricsF fm(m_markFont, m_painter->device());
    const double u = m_unit;
    const int count = series->Count();

    // One entry per point, in the series' order, so the same index serves values, texts and point
    // colours. A negative value takes a slice by its size; one that is not a number counts as 0
    // and gets none.
    std::vector<double> values(static_cast<size_t>(count), 0.0);
    double total = 0;
    for (int i = 0; i < count; ++i) {
        const double y = series->Points()[size_t(i)].y;
        values[size_t(i)] = isNumber(y) ? std::abs(y) : 0;
        total += values[size_t(i)];
    }
    // Without a total there are no slices to label, so no room is kept for marks either.
    const bool marks = series->MarksVisible() && total > 0;
    std::vector<QString> texts(static_cast<size_t>(count));
    double widest = 0;
    if (marks)
        for (int i = 0; i < count; ++i)
            if (values[size_t(i)] > 0) {
                // Empty for a point whose mark is switched off; such a slice is drawn but gets no
                // label below.
                texts[size_t(i)] = markText(*series, i);
                widest = std::max(widest, fm.horizontalAdvance(texts[size_t(i)]));
            }
    // Capped so that long texts cannot squeeze the pie away; what exceeds the cap is elided when
    // drawn.
    const double labelWidth = std::min(widest, area.width() * 0.22);
    const double leader = 20 * u;

    // Tilt and rim grow with the depth setting; 1% is all but flat.
    const double t = m_model.View3D() ? m_model.Chart3DPercent() / 100.0 : 0;
    // At 0 this gives a circle without a rim, at 100% a height of 0.4 of the width and a rim of
    // 0.32 of the radius.
    const double ratio = 1 - 0.6 * std::pow(t, 0.6);
    const double rimFactor = 0.32 * std::pow(t, 0.6);
    // Room is taken on both sides even if the labels all fall on one, which keeps the pie centred.
    // Text starts at most 22 units beyond the pie's side (10 to the elbow, 12 more), within the 24
    // reserved.
    const double availW = area.width() - (marks ? 2 * (labelWidth + leader + 4 * u) : 8 * u);
    const double availH = area.height() - (marks ? 2 * (fm.height() + 6 * u) : 8 * u);
    // The pie with its rim is 2 * ry + rim high, that is rx * (2 * ratio + rimFactor); dividing by
    // that factor gives the widest radius that fits. At 100% depth the factor is 1.12, so a height
    // of 224 allows a radius of 200. The lower bound keeps the radius positive in a tiny area.
    const double rx = std::max(8 * u, std::min(availW / 2, availH / (2 * ratio + rimFactor)));
    const double ry = rx * ratio;
    const double rim = rx * rimFactor;
    // Raised by half the rim, so that face and rim together are centred in the area.
    const QPointF c(area.center().x(), area.center().y() - rim / 2);
    m_layout.m_plot = QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry + rim);
    m_layout.m_proj = TProjection { 0, rim };

    // Degrees run counter-clockwise from three o'clock; the sine is subtracted because y grows
    // downwards. dropBy shifts the point down, to the rim's lower edge.
    auto at = [&](double degrees, double dropBy = 0) {
        const double r = qDegreesToRadians(degrees);
        return QPointF(c.x() + rx * std::cos(r), c.y() - ry * std::sin(r) + dropBy);
    };
    // Both ends are included and the direction follows from and to, so two arcs run in opposite
    // directions join into a closed band.
    auto arc = [&](double from, double to, double dropBy) {
        QPolygonF points;
        const int steps = std::max(2, int(std::abs(to - from) / 3));
        for (int k = 0; k <= steps; ++k)
            points << at(from + (to - from) * k / steps, dropBy);
        return points;
    };

    m_painter->save();
    // Reached for a series without points as well as for one whose values are all zero or not
    // numbers.
    if (total <= 0) {
        // Nothing to share out: the empty outline of the pie.
        m_painter->setPen(QPen(QColor(0, 0, 0, 70), 1 * u, Qt::DashLine));
        m_painter->setBrush(QColor(0, 0, 0, 14));
        if (rim > 0.5) {
            QPolygonF side = arc(-180, 0, 0);
            const QPolygonF lower = arc(0, -180, rim);
            side << lower;
            m_painter->drawPolygon(side);
        }
        m_painter->drawEllipse(c, rx, ry);
        m_painter->restore();
        return;
    }

    // Slices run clockwise from twelve o'clock.
    struct TSlice {
        // Index of the point in the series, not of the slice: points without a share are skipped.
        // Going clockwise, from is greater than to.
        int index;
        double from;
        double to;
    };
    std::vector<TSlice> slices;
    // Angles fall from 90 to -270. Values 1, 1 and 2 give 90 to 0, 0 to -90 and -90 to -270.
    double angle = 90;
    for (int i = 0; i < count; ++i) {
        if (values[size_t(i)] <= 0)
            continue;
        const double sweep = values[size_t(i)] / total * 360;
        slices.push_back({ i, angle, angle - sweep });
        angle -= sweep;
    }

    // The rim shows on the front half, from 180 to 360 degrees (here -180..0).
    if (rim > 0.5) {
        // The gradient spans the whole pie, not one slice, so the shading runs on evenly from
        // slice to slice. Setting a colour at the same position again replaces the previous
        // slice's.
        QLinearGradient shading(c.x() - rx, 0, c.x() + rx, 0);
        for (const TSlice &s : slices) {
            // Cuts the slice to its front part: -90 to -270 leaves -90 to -180, while 90 to 0
            // leaves nothing and is skipped.
            const double lo = std::max(s.to, -180.0);
            const double hi = std::min(s.from, 0.0);
            if (hi <= lo)
                continue;
            const QColor color = series->PointColor(s.index);
            shading.setColorAt(0, shadeColor(color, 0.6));
            shading.setColorAt(0.4, shadeColor(color, 0.86));
            shading.setColorAt(1, shadeColor(color, 0.66));
            QPolygonF side = arc(hi, lo, 0);
            const QPolygonF lower = arc(lo, hi, rim);
            side << lower;
            m_painter->setPen(QPen(shadeColor(color, 0.55), 0.6 * u));
            m_painter->setBrush(shading);
            m_painter->drawPolygon(side);
        }
    }
    // The faces come after the rims, so that their edges lie on top.
    for (const TSlice &s : slices) {
        QPolygonF sector;
        sector << c << arc(s.from, s.to, 0);
        m_painter->setPen(
            QPen(QColor(255, 255, 255, 200), 1.2 * u, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        m_painter->setBrush(series->PointColor(s.index));
        m_painter->drawPolygon(sector);
    }
    // A soft light from the upper left.
    QRadialGradient light(c - QPointF(rx * 0.35, ry * 0.45), rx * 1.3);
    light.setColorAt(0, QColor(255, 255, 255, 70));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(light);
    m_painter->drawEllipse(c, rx, ry);

    if (marks) {
        struct TLabel {
            QPointF edge;
            QPointF elbow;
            // Starts at the elbow's height and is then moved by settle; edge and elbow stay as
            // they are.
            double y;
            QString text;
            double value;
        };
        std::vector<TLabel> left, right;
        for (const TSlice &s : slices) {
            const QString &text = texts[size_t(s.index)];
            if (text.isEmpty())
                continue;
            const double mid = (s.from + s.to) / 2;
            const double r = qDegreesToRadians(mid);
            // Labels of the lower half start from the rim's lower edge, or their leader would
            // cross the rim.
            const double drop = std::sin(r) < 0 ? rim : 0;
            const QPointF edge = at(mid, drop);
            const QPointF elbow(
                c.x() + (rx + 10 * u) * std::cos(r), c.y() - (ry + 10 * u) * std::sin(r) + drop);
            (std::cos(r) >= 0 ? right : left)
                .push_back({ edge, elbow, elbow.y(), text, values[size_t(s.index)] });
        }
        const double lineHeight = fm.height() + 2 * u;
        auto settle = [&](std::vector<TLabel> &side) {
            // Too many to stack: the smallest slices lose their labels.
            const size_t room = size_t(std::max(0.0, area.height() / lineHeight));
            if (side.size() > room) {
                std::vector<TLabel> kept = side;
                std::sort(kept.begin(), kept.end(),
                    [](const TLabel &a, const TLabel &b) { return a.value > b.value; });
                kept.resize(room);
                side = std::move(kept);
            }
            // Both passes below compare neighbours, so the labels must be in order of height.
            std::sort(side.begin(), side.end(), [](const TLabel &a, const TLabel &b) { return a.y < b.y; });
            const double top = area.top() + lineHeight / 2;
            const double bottom = area.bottom() - lineHeight / 2;
            // First downwards, pushing each label a line below the one before, then upwards,
            // pulling back what ran past the bottom. With lines of 20 in an area from 0 to 60,
            // labels at 45 and 48 become 45 and 65, then 30 and 50. As no more labels are left
            // than fit, the second pass cannot push one above the top.
            for (size_t k = 0; k < side.size(); ++k)
                side[k].y = std::max(side[k].y, k ? side[k - 1].y + lineHeight : top);
            for (size_t k = side.size(); k-- > 0;)
                side[k].y = std::min(side[k].y, k + 1 < side.size() ? side[k + 1].y - lineHeight : bottom);
        };
        settle(left);
        settle(right);
        m_painter->setFont(m_markFont);
        const QColor text = textColorOver(m_model);
        auto draw = [&](const std::vector<TLabel> &side, bool onRight) {
            for (const TLabel &l : side) {
                // The text starts a little beyond the elbow, never inside the pie.
                const double column = onRight ? std::max(l.elbow.x(), c.x() + 10 * u) + 12 * u
                                              : std::min(l.elbow.x(), c.x() - 10 * u) - 12 * u;
                const QPointF end(onRight ? column - 3 * u : column + 3 * u, l.y);
                QPolygonF leaderLine;
                // The elbow takes the settled height, so the slant falls between edge and elbow
                // and the last stretch stays level.
                leaderLine << l.edge << QPointF(l.elbow.x(), l.y) << end;
                m_painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0.8 * u));
                m_painter->setBrush(Qt::NoBrush);
                m_painter->drawPolyline(leaderLine);
                // At least four average characters, so that something readable is left where the
                // area is narrow.
                const double width = std::max(labelWidth, fm.averageCharWidth() * 4);
                const QString shown = fm.elidedText(l.text, Qt::ElideRight, width);
                const QRectF box = onRight
                    ? QRectF(column, l.y - fm.height() / 2, width, fm.height())
                    : QRectF(column - width, l.y - fm.height() / 2, width, fm.height());
                m_painter->setPen(text);
                // Aligned towards the pie, so a text shorter than the box still sits next to its
                // leader.
                m_painter->drawText(
                    box, (onRight ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, shown);
            }
        };
        draw(left, false);
        draw(right, true);
    }
    m_painter->restore();
}
