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

using namespace Qt::StringLiterals;

namespace {

bool isNumber(double v)
{
    return std::isfinite(v);
}

// Lightness of a colour as the eye sees it, 0 to 255.
double luminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return 0.299 * rgb.red() + 0.587 * rgb.green() + 0.114 * rgb.blue();
}

QColor blend(const QColor &a, const QColor &b)
{
    const QColor x = a.toRgb(), y = b.toRgb();
    return QColor((x.red() + y.red()) / 2, (x.green() + y.green()) / 2, (x.blue() + y.blue()) / 2);
}

bool disjoint(const std::vector<double> &a, const std::vector<double> &b)
{
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j)
            ++i;
        else if (*j < *i)
            ++j;
        else
            return false;
    }
    return true;
}

std::vector<double> distinctX(const TChartSeries &series)
{
    std::vector<double> xs;
    for (const TChartPoint &p : series.Points())
        if (isNumber(p.x))
            xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    return xs;
}

// Indices of the drawable points (finite X) in X order, equal X keeping
// their order of addition.
std::vector<int> pointsByX(const TChartSeries &series)
{
    std::vector<int> order;
    for (int i = 0; i < series.Count(); ++i)
        if (isNumber(series.Points()[size_t(i)].x))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return series.Points()[size_t(a)].x < series.Points()[size_t(b)].x; });
    return order;
}

// A line of far more points than pixels drawn with the same look and a
// fraction of the work: per pixel column the first, lowest, highest and
// last point, in their order.
QPolygonF thinOut(const QPolygonF &line, double pixelsWide)
{
    if (line.size() <= 2 * pixelsWide + 2)
        return line;
    QPolygonF result;
    qsizetype i = 0;
    while (i < line.size()) {
        const double column = std::floor(line.at(i).x());
        qsizetype end = i;
        qsizetype low = i, high = i;
        while (end < line.size() && std::floor(line.at(end).x()) == column) {
            if (line.at(end).y() > line.at(low).y())
                low = end;
            if (line.at(end).y() < line.at(high).y())
                high = end;
            ++end;
        }
        qsizetype keep[] = { i, std::min(low, high), std::max(low, high), end - 1 };
        for (size_t k = 0; k < 4; ++k)
            if (k == 0 || keep[k] != keep[k - 1])
                result << line.at(keep[k]);
        i = end;
    }
    return result;
}

} // namespace

TChartPainter::TChartPainter(const TChartModel &model)
    : m_model(model)
{
}

std::vector<const TChartSeries *> TChartPainter::visibleSeries() const
{
    std::vector<const TChartSeries *> result;
    for (int i = 0; i < m_model.SeriesCount(); ++i)
        if (m_model.Series(i)->Visible())
            result.push_back(m_model.Series(i));
    return result;
}

double TChartPainter::mapX(double x) const
{
    const double span = m_xMax - m_xMin;
    return m_plot.left() + (span > 0 ? (x - m_xMin) / span : 0.5) * m_plot.width();
}

double TChartPainter::mapY(double y) const
{
    const double span = m_yScale.maximum - m_yScale.minimum;
    return m_plot.bottom() - (span > 0 ? (y - m_yScale.minimum) / span : 0) * m_plot.height();
}

double TChartPainter::XValueAt(double x) const
{
    if (m_plot.width() <= 0)
        return m_xMin;
    return m_xMin + (x - m_plot.left()) / m_plot.width() * (m_xMax - m_xMin);
}

double TChartPainter::YValueAt(double y) const
{
    if (m_plot.height() <= 0)
        return m_yScale.minimum;
    return m_yScale.minimum + (m_plot.bottom() - y) / m_plot.height() * (m_yScale.maximum - m_yScale.minimum);
}

// Bars and areas grow from zero, or from the nearer end of an axis that
// does not reach zero.
double TChartPainter::originY() const
{
    return mapY(std::clamp(0.0, m_yScale.minimum, m_yScale.maximum));
}

double TChartPainter::slotPixels() const
{
    const double span = m_xMax - m_xMin;
    if (span <= 0)
        return m_plot.width();
    return m_slot / span * m_plot.width();
}

double TChartPainter::markerRadius() const
{
    return std::clamp(slotPixels() * 0.2, 3 * m_unit, 7 * m_unit);
}

void TChartPainter::laneDepth(int lane, double &z0, double &z1) const
{
    const double lanes = std::max(1, m_laneCount);
    z0 = (lane + 0.12) / lanes;
    z1 = (lane + 0.88) / lanes;
}

// ---------------------------------------------------------------------------
// Whole chart

void TChartPainter::Paint(QPainter *painter, const QRectF &rect)
{
    m_marks.clear();
    m_legend.clear();
    m_legendRect = QRectF();
    m_labelsDrawn = 0;
    m_plot = QRectF();
    m_categories.clear();
    m_lane.assign(size_t(m_model.SeriesCount()), 0);
    m_laneCount = 1;
    m_barSlot.assign(size_t(m_model.SeriesCount()), 0);
    m_barLaneCount = 1;
    m_yScale = TAxisScale();
    m_labelLayout = TLabelLayout();
    m_proj = TProjection();
    if (!painter || !(rect.width() >= 4) || !(rect.height() >= 4))
        return;
    m_painter = painter;
    m_rect = rect;

    painter->save();
    painter->setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter->setClipRect(rect, Qt::IntersectClip);
    const QPaintDevice *device = painter->device();
    m_unit = device && device->logicalDpiY() > 0 ? device->logicalDpiY() / 96.0 : 1.0;

    // Text follows the application font, a little smaller in a small chart.
    m_font = QGuiApplication::font();
    if (m_font.pointSizeF() <= 0)
        m_font.setPointSizeF(m_font.pixelSize() > 0 ? m_font.pixelSize() * 0.75 : 9);
    const double scale
        = std::clamp(std::min(rect.width() / (460 * m_unit), rect.height() / (280 * m_unit)), 0.8, 1.0);
    m_font.setPointSizeF(m_font.pointSizeF() * scale);
    m_markFont = m_font;
    m_markFont.setPointSizeF(m_font.pointSizeF() * 0.9);
    painter->setFont(m_font);

    paintBackground(rect);
    QRectF area = rect.adjusted(10 * m_unit, 8 * m_unit, -10 * m_unit, -8 * m_unit);
    area = paintTitle(area);
    area = placeLegend(area);

    const auto series = visibleSeries();
    m_pieMode = !series.empty() && series.front()->Kind() == skPie;
    if (area.width() > 8 && area.height() > 8) {
        if (m_pieMode) {
            paintPie(area);
        } else {
            // A depth of a few pixels would only stack the series on top of
            // each other: below that the chart is drawn flat.
            const double depth
                = m_model.Chart3DPercent() / 100.0 * std::min(area.width(), area.height()) * 0.5;
            m_view3D = m_model.View3D() && depth >= 4 * m_unit;
            assignLanes(m_view3D);
            computeXRange();
            layoutAxes(area);
            if (m_plot.width() > 2 && m_plot.height() > 2) {
                paintWalls();
                if (m_model.AxesVisible())
                    paintGrid();
                painter->save();
                if (m_model.ClipPoints())
                    painter->setClipRegion(QRegion(plotSilhouette().toPolygon()), Qt::IntersectClip);
                paintSeries();
                painter->restore();
                paintAxes();
                paintBottomLabels();
                paintMarks();
            }
        }
    }
    paintLegend();
    painter->restore();
    m_painter = nullptr;
}

void TChartPainter::paintBackground(const QRectF &rect)
{
    if (!m_model.GradientVisible()) {
        m_painter->fillRect(rect, m_model.Color());
        return;
    }
    const QColor start = m_model.GradientStartColor();
    const QColor end = m_model.GradientEndColor();
    if (m_model.GradientDirection() == gdFromCenter) {
        QRadialGradient gradient(rect.center(), std::hypot(rect.width(), rect.height()) / 2);
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        m_painter->fillRect(rect, gradient);
        return;
    }
    QPointF from = rect.topLeft();
    QPointF to = rect.bottomLeft();
    switch (m_model.GradientDirection()) {
    case gdBottomTop:
        std::swap(from, to);
        break;
    case gdLeftRight:
        to = rect.topRight();
        break;
    case gdRightLeft:
        from = rect.topRight();
        to = rect.topLeft();
        break;
    default:
        break;
    }
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    m_painter->fillRect(rect, gradient);
}

namespace {
// Text drawn over the background: dark on light backgrounds, light on dark.
QColor textColorOver(const TChartModel &model)
{
    const QColor back = model.GradientVisible() ? blend(model.GradientStartColor(), model.GradientEndColor())
                                                : model.Color();
    return luminance(back) < 110 ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x33, 0x33, 0x33);
}
} // namespace

QRectF TChartPainter::paintTitle(const QRectF &area)
{
    const QString text = m_model.TitleText().trimmed();
    if (text.isEmpty())
        return area;
    QFont font = m_font;
    font.setBold(true);
    font.setPointSizeF(m_font.pointSizeF() * 1.2);
    const QFontMetricsF fm(font, m_painter->device());
    const QStringList lines = m_model.TitleText().split(u'\n');
    Qt::Alignment align = Qt::AlignHCenter;
    if (m_model.TitleAlignment() == Qt::AlignLeft)
        align = Qt::AlignLeft;
    else if (m_model.TitleAlignment() == Qt::AlignRight)
        align = Qt::AlignRight;
    m_painter->save();
    m_painter->setFont(font);
    m_painter->setPen(textColorOver(m_model));
    double y = area.top();
    for (const QString &line : lines) {
        if (y + fm.height() > area.bottom())
            break;
        const QString shown = fm.elidedText(line, Qt::ElideRight, area.width());
        m_painter->drawText(
            QRectF(area.left(), y, area.width(), fm.height()), align | Qt::AlignVCenter, shown);
        y += fm.lineSpacing();
    }
    m_painter->restore();
    QRectF rest = area;
    rest.setTop(std::min(area.bottom(), y + 6 * m_unit));
    return rest;
}

// ---------------------------------------------------------------------------
// Legend

QRectF TChartPainter::placeLegend(const QRectF &area)
{
    if (!m_model.LegendVisible())
        return area;
    for (const TChartSeries *s : visibleSeries()) {
        if (m_model.LegendStyle() == lsSeries) {
            const QString text = s->LegendText().isEmpty()
                ? QCoreApplication::translate("TChartPainter", "Σειρά %1").arg(m_model.IndexOfSeries(s) + 1)
                : s->LegendText();
            m_legend.push_back(
                { s->ColorEachPoint() && s->Count() > 0 ? s->PointColor(0) : s->SeriesColor(), text });
            continue;
        }
        for (int i = 0; i < s->Count(); ++i) {
            const TChartPoint &p = s->Points()[size_t(i)];
            if (!isNumber(p.y))
                continue;
            m_legend.push_back({ s->PointColor(i), p.label.isEmpty() ? formatChartValue(p.y) : p.label });
        }
    }
    if (m_legend.empty())
        return area;

    const QFontMetricsF fm(m_font, m_painter->device());
    const double pad = 6 * m_unit;
    const double swatch = std::round(9 * m_unit);
    const double rowHeight = std::max(fm.height(), swatch) + 3 * m_unit;
    double textWidth = 0;
    for (const TLegendEntry &e : m_legend)
        textWidth = std::max(textWidth, fm.horizontalAdvance(e.text));
    const double maxText = area.width() * 0.32 - 2 * pad - swatch - 5 * m_unit;
    if (maxText < fm.averageCharWidth() * 4) {
        m_legend.clear();
        return area;
    }
    textWidth = std::min(textWidth, maxText);
    const int maxRows = int((area.height() - 2 * pad) / rowHeight);
    if (maxRows < 1) {
        m_legend.clear();
        return area;
    }
    if (int(m_legend.size()) > maxRows) {
        m_legend.resize(size_t(std::max(0, maxRows - 1)));
        m_legend.push_back({ QColor(), QString(QChar(0x2026)) });
    }
    const double width = 2 * pad + swatch + 5 * m_unit + textWidth;
    const double height = 2 * pad + rowHeight * double(m_legend.size());
    m_legendRect = QRectF(area.right() - width, area.center().y() - height / 2, width, height);
    QRectF rest = area;
    rest.setRight(m_legendRect.left() - 10 * m_unit);
    return rest;
}

void TChartPainter::paintLegend()
{
    if (m_legend.empty() || m_legendRect.isEmpty())
        return;
    const QFontMetricsF fm(m_font, m_painter->device());
    const double pad = 6 * m_unit;
    const double swatch = std::round(9 * m_unit);
    const double rowHeight = std::max(fm.height(), swatch) + 3 * m_unit;
    m_painter->save();
    m_painter->setFont(m_font);
    m_painter->setPen(QPen(QColor(0, 0, 0, 45), 1 * m_unit));
    m_painter->setBrush(QColor(255, 255, 255, 215));
    m_painter->drawRoundedRect(m_legendRect, 4 * m_unit, 4 * m_unit);
    const double textLeft = m_legendRect.left() + pad + swatch + 5 * m_unit;
    const double textWidth = m_legendRect.right() - pad - textLeft;
    double y = m_legendRect.top() + pad;
    for (const TLegendEntry &e : m_legend) {
        if (e.color.isValid()) {
            const QRectF box(m_legendRect.left() + pad, y + (rowHeight - swatch) / 2, swatch, swatch);
            m_painter->setPen(QPen(shadeColor(e.color, 0.7), 0.8 * m_unit));
            m_painter->setBrush(e.color);
            m_painter->drawRoundedRect(box, 2 * m_unit, 2 * m_unit);
        }
        m_painter->setPen(QColor(0x33, 0x33, 0x33));
        m_painter->drawText(QRectF(textLeft, y, textWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(e.text, Qt::ElideRight, textWidth));
        y += rowHeight;
    }
    m_painter->restore();
}

// ---------------------------------------------------------------------------
// Axes and layout

// Series that share no X value share a lane: one series per row of values
// then reads as one row of bars. Bars stand side by side in their slot, flat
// and in 3D alike, so a group of bars hides none of them; in 3D the other
// kinds take lanes one behind the other, behind the bars.
namespace {

template <typename Wanted> int packLanes(const TChartModel &model, Wanted wanted, std::vector<int> &lanes)
{
    std::vector<std::vector<double>> laneXs;
    for (int i = 0; i < model.SeriesCount(); ++i) {
        const TChartSeries *s = model.Series(i);
        if (!s->Visible() || !wanted(*s))
            continue;
        const std::vector<double> xs = distinctX(*s);
        size_t lane = 0;
        while (lane < laneXs.size() && !disjoint(laneXs[lane], xs))
            ++lane;
        if (lane == laneXs.size())
            laneXs.emplace_back();
        std::vector<double> merged;
        std::merge(
            laneXs[lane].begin(), laneXs[lane].end(), xs.begin(), xs.end(), std::back_inserter(merged));
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        laneXs[lane] = std::move(merged);
        lanes[size_t(i)] = int(lane);
    }
    return int(laneXs.size());
}

} // namespace

void TChartPainter::assignLanes(bool view3D)
{
    const size_t count = size_t(m_model.SeriesCount());
    m_lane.assign(count, 0);
    m_barSlot.assign(count, 0);
    const int barSlots = packLanes(
        m_model, [](const TChartSeries &s) { return s.Kind() == skBar; }, m_barSlot);
    m_barLaneCount = std::max(1, barSlots);
    m_laneCount = 1;
    if (!view3D)
        return;
    const auto behind = [](const TChartSeries &s) { return s.Kind() != skBar && s.Kind() != skPie; };
    const int others = packLanes(m_model, behind, m_lane);
    const int first = barSlots > 0 ? 1 : 0;
    for (int i = 0; i < m_model.SeriesCount(); ++i)
        if (behind(*m_model.Series(i)))
            m_lane[size_t(i)] += first;
    m_laneCount = std::max(1, first + others);
}

void TChartPainter::computeXRange()
{
    std::map<double, QString> labels;
    bool anyLabel = false;
    bool pad = false;
    for (const TChartSeries *s : visibleSeries()) {
        if (s->Kind() == skPie)
            continue;
        for (const TChartPoint &p : s->Points()) {
            if (!isNumber(p.x))
                continue;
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
    m_slot = 1;
    if (labels.empty()) {
        m_xMin = 0;
        m_xMax = 1;
    } else {
        double smallest = std::numeric_limits<double>::max();
        for (auto it = labels.begin(), next = std::next(it); next != labels.end(); ++it, ++next)
            smallest = std::min(smallest, next->first - it->first);
        if (labels.size() > 1 && smallest > 0)
            m_slot = smallest;
        const double first = labels.begin()->first;
        const double last = labels.rbegin()->first;
        m_xMin = pad || first == last ? first - m_slot / 2 : first;
        m_xMax = pad || first == last ? last + m_slot / 2 : last;
    }
    if (m_viewport.zoomed && m_viewport.xMax > m_viewport.xMin) {
        m_xMin = m_viewport.xMin;
        m_xMax = m_viewport.xMax;
    }
    m_categories.clear();
    if (anyLabel)
        for (const auto &[x, label] : labels)
            m_categories.push_back({ x, label });
    else if (!labels.empty())
        m_categories.push_back(
            { std::numeric_limits<double>::quiet_NaN(), QString() }); // numeric axis, filled by layout
}

void TChartPainter::layoutAxes(const QRectF &area)
{
    const QFontMetricsF fm(m_font, m_painter->device());
    const double h = fm.height();
    const double tick = 4 * m_unit;
    const double gap = 4 * m_unit;
    const bool axes = m_model.AxesVisible();
    const int depthPercent = m_view3D ? m_model.Chart3DPercent() : 0;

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
        if (isNumber(mn) && isNumber(mx)) {
            lo = std::min(lo, mn);
            hi = std::max(hi, mx);
            dataMinX = std::min(dataMinX, s->MinX());
            dataMaxX = std::max(dataMaxX, s->MaxX());
        }
        includeZero = includeZero || s->Kind() == skBar || s->Kind() == skArea;
        marks = marks || (s->MarksVisible() && s->Count() > 0);
    }
    m_hasData = lo <= hi;
    if (m_hasData && includeZero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    if (m_hasData && marks) { // room for the marks above the highest bar
        const double span = hi - lo > 0 ? hi - lo : std::abs(hi);
        if (hi > 0)
            hi += span * 0.08;
        if (lo < 0)
            lo -= span * 0.08;
    }

    const bool numericX = m_categories.size() == 1 && std::isnan(m_categories.front().x);
    std::vector<TCategory> categories = numericX ? std::vector<TCategory> {} : m_categories;
    double bottomHeight = axes ? h + tick + gap : 2 * m_unit;
    double leftWidth = axes && m_hasData ? fm.horizontalAdvance(u"0000"_s) + tick + gap : 2 * m_unit;
    double dx = 0, dy = 0, plotW = 0, plotH = 0, top = 0;
    double widestCategory = -1;
    for (int pass = 0; pass < 3; ++pass) {
        const double w0 = area.width() - leftWidth;
        const double h0 = area.height() - bottomHeight - h / 2;
        const double depth = depthPercent / 100.0 * std::max(0.0, std::min(w0, h0)) * 0.5;
        dx = std::round(depth);
        dy = std::round(depth * 0.75);
        top = std::max(dy, h / 2);
        plotW = std::max(1.0, w0 - dx);
        plotH = std::max(1.0, area.height() - bottomHeight - top);

        const int maxTicks = std::max(1, int(plotH / (h * 2.8)));
        if (m_viewport.zoomed && m_viewport.yMax > m_viewport.yMin)
            m_yScale = fixedAxisScale(m_viewport.yMin, m_viewport.yMax, maxTicks);
        else if (!m_model.LeftAxisAutomatic())
            m_yScale = fixedAxisScale(m_model.LeftAxisMinimum(), m_model.LeftAxisMaximum(), maxTicks);
        else if (m_hasData)
            m_yScale = automaticAxisScale(lo, hi, maxTicks);
        else
            m_yScale = automaticAxisScale(0, 100, std::min(maxTicks, 5));

        if (axes && m_hasData) {
            double widest = 0;
            for (double t : m_yScale.ticks)
                widest = std::max(widest, fm.horizontalAdvance(axisLabel(t, m_yScale.decimals)));
            leftWidth = std::min(widest, area.width() * 0.3) + tick + gap;
        }

        if (!axes) {
            bottomHeight = 2 * m_unit;
            continue;
        }
        if (numericX) {
            const double sample = std::max(
                fm.horizontalAdvance(axisLabel(dataMinX, 2)), fm.horizontalAdvance(axisLabel(dataMaxX, 2)));
            const int ticks = std::max(1, int(plotW / (sample * 1.6 + gap)));
            const TAxisScale xs = automaticAxisScale(dataMinX, dataMaxX, ticks);
            categories.clear();
            for (double t : xs.ticks)
                if (t >= m_xMin - 1e-9 && t <= m_xMax + 1e-9)
                    categories.push_back({ t, axisLabel(t, xs.decimals) });
            m_slot = std::max(m_slot, xs.step);
        }
        if (numericX || widestCategory < 0)
            widestCategory = widestLabel(fm, categories);
        const double widest = widestCategory;
        const double span = m_xMax - m_xMin;
        const double spacing = span > 0
            ? (numericX && categories.size() > 1 ? (categories[1].x - categories[0].x) / span * plotW
                                                 : m_slot / span * plotW)
            : plotW;
        if (categories.size() <= 1) {
            m_labelLayout = { 0, 1, std::min(widest, plotW) };
        } else {
            // Turned labels take at most a quarter of the height; longer
            // ones are elided.
            const double room = area.height() * 0.25;
            const double maxTurned = std::max(3 * h, room / M_SQRT1_2 - h);
            m_labelLayout = bottomLabelLayout(spacing, widest, h, gap * 1.5, maxTurned);
            if (m_labelLayout.angle == 90)
                m_labelLayout.maxLength = std::min(m_labelLayout.maxLength, std::max(3 * h, room));
            if (m_labelLayout.angle == 0)
                m_labelLayout.maxLength
                    = std::min(m_labelLayout.maxLength, std::max(h, spacing * m_labelLayout.step - gap));
        }
        double labelsHeight = h;
        if (m_labelLayout.angle == 45)
            labelsHeight = (std::min(widest, m_labelLayout.maxLength) + h) * M_SQRT1_2;
        else if (m_labelLayout.angle == 90)
            labelsHeight = std::min(widest, m_labelLayout.maxLength);
        if (categories.empty())
            labelsHeight = 0;
        bottomHeight = std::min(labelsHeight, area.height() * 0.4) + tick + gap;
        // The first label reaches left of its slot when it is wide or turned:
        // the left margin makes room for it.
        if (!categories.empty() && span > 0) {
            const double firstOffset = (categories.front().x - m_xMin) / span * plotW;
            const double length = std::min(widest, m_labelLayout.maxLength);
            double reach = 0;
            if (m_labelLayout.angle == 0)
                reach = std::min(length, fm.horizontalAdvance(categories.front().label)) / 2;
            else if (m_labelLayout.angle == 45)
                reach = length * M_SQRT1_2;
            leftWidth = std::max(leftWidth, std::min(reach - firstOffset, area.width() * 0.35));
        }
    }
    if (numericX)
        m_categories = categories;
    plotW = std::max(1.0, area.width() - leftWidth - dx);
    m_leftLabelWidth = leftWidth;
    m_proj = TProjection { dx, dy };
    m_plot = QRectF(area.left() + leftWidth, area.top() + top, plotW, plotH);
}

// The widest label in the visible range. Thousands of labels are not all
// measured: the longest texts hold the widest one, or one close to it.
double TChartPainter::widestLabel(const QFontMetricsF &fm, const std::vector<TCategory> &categories) const
{
    std::vector<const QString *> labels;
    for (const TCategory &c : categories)
        if (c.x >= m_xMin && c.x <= m_xMax)
            labels.push_back(&c.label);
    constexpr size_t kMeasured = 64;
    if (labels.size() > kMeasured) {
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
    const QRectF p = m_plot;
    const double dx = m_proj.dx, dy = m_proj.dy;
    QPolygonF polygon;
    polygon << p.bottomLeft() << p.topLeft() << QPointF(p.left() + dx, p.top() - dy)
            << QPointF(p.right() + dx, p.top() - dy) << QPointF(p.right() + dx, p.bottom() - dy)
            << p.bottomRight();
    return polygon;
}

void TChartPainter::paintWalls()
{
    const QRectF p = m_plot;
    const double dx = m_proj.dx, dy = m_proj.dy;
    const QRectF back = p.translated(dx, -dy);
    const QColor wall = m_model.BackWallColor();
    const bool clear = m_model.BackWallTransparent();
    m_painter->save();
    m_painter->setPen(Qt::NoPen);
    if (!clear) {
        m_painter->setBrush(wall);
        m_painter->drawRect(back);
    }
    if (!m_proj.flat() && m_model.Walls3DVisible()) {
        QPolygonF left;
        left << p.topLeft() << back.topLeft() << back.bottomLeft() << p.bottomLeft();
        QPolygonF floor;
        floor << p.bottomLeft() << p.bottomRight() << back.bottomRight() << back.bottomLeft();
        const QPen edge(QColor(0, 0, 0, 55), 0.8 * m_unit);
        m_painter->setPen(edge);
        m_painter->setBrush(clear ? QColor(0, 0, 0, 12) : shadeColor(wall, 0.96));
        m_painter->drawPolygon(left);
        m_painter->setBrush(clear ? QColor(0, 0, 0, 24) : shadeColor(wall, 0.91));
        m_painter->drawPolygon(floor);
    }
    if (m_model.BackWallPenVisible()) {
        m_painter->setPen(QPen(QColor(0, 0, 0, 70), 0.8 * m_unit));
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawRect(back);
    }
    m_painter->restore();
}

void TChartPainter::paintGrid()
{
    const QRectF p = m_plot;
    const double dx = m_proj.dx, dy = m_proj.dy;
    m_painter->save();
    auto line = [&](double y) {
        m_painter->drawLine(QPointF(p.left() + dx, y - dy), QPointF(p.right() + dx, y - dy));
        if (!m_proj.flat() && m_model.Walls3DVisible())
            m_painter->drawLine(QPointF(p.left(), y), QPointF(p.left() + dx, y - dy));
    };
    m_painter->setPen(QPen(QColor(0, 0, 0, 30), 1 * m_unit));
    for (double t : m_yScale.ticks) {
        const double y = mapY(t);
        if (y < p.top() - 0.5 || y > p.bottom() + 0.5 || (t == 0 && m_yScale.minimum < 0))
            continue;
        line(y);
    }
    // The zero line stands out where negative values hang below it.
    if (m_yScale.minimum < 0 && m_yScale.maximum > 0) {
        m_painter->setPen(QPen(QColor(0, 0, 0, 120), 1.2 * m_unit));
        line(mapY(0));
    }
    m_painter->restore();
}

void TChartPainter::paintAxes()
{
    const QRectF p = m_plot;
    m_painter->save();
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
    if (m_hasData) {
        const QFontMetricsF fm(m_font, m_painter->device());
        m_painter->setFont(m_font);
        const QColor text = textColorOver(m_model);
        double lastY = std::numeric_limits<double>::max();
        for (double t : m_yScale.ticks) {
            const double y = mapY(t);
            if (y < p.top() - 0.5 || y > p.bottom() + 0.5)
                continue;
            m_painter->setPen(axisPen);
            m_painter->drawLine(QPointF(p.left() - tick, y), QPointF(p.left(), y));
            // Ticks are spaced for the font, but a fixed range may crowd them.
            if (lastY - y < fm.height() * 0.9)
                continue;
            lastY = y;
            const double width = m_leftLabelWidth - tick - gap;
            m_painter->setPen(text);
            m_painter->drawText(
                QRectF(p.left() - tick - gap - width, y - fm.height() / 2, width, fm.height()),
                Qt::AlignRight | Qt::AlignVCenter,
                fm.elidedText(axisLabel(t, m_yScale.decimals), Qt::ElideLeft, width));
        }
    }
    m_painter->restore();
}

void TChartPainter::paintBottomLabels()
{
    if (!m_model.AxesVisible() || m_categories.empty())
        return;
    const QFontMetricsF fm(m_font, m_painter->device());
    const double h = fm.height();
    const double tick = 4 * m_unit;
    const double gap = 4 * m_unit;
    const QRectF p = m_plot;
    const int step = std::max(1, m_labelLayout.step);
    const double slot = m_categories.size() > 1 ? std::abs(mapX(m_categories[1].x) - mapX(m_categories[0].x))
                                                : m_plot.width();
    m_painter->save();
    m_painter->setFont(m_font);
    const QPen axisPen(QColor(0x70, 0x70, 0x70), 1 * m_unit);
    const QColor text = textColorOver(m_model);
    int shown = 0;
    for (size_t i = 0; i < m_categories.size(); ++i) {
        const TCategory &c = m_categories[i];
        const double x = mapX(c.x);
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
        const QString label = fm.elidedText(c.label, Qt::ElideRight, std::max(h, m_labelLayout.maxLength));
        const double width = fm.horizontalAdvance(label) + 1;
        const double y = p.bottom() + tick + gap / 2;
        m_painter->setPen(text);
        if (m_labelLayout.angle == 0) {
            double left = x - width / 2;
            left = std::clamp(left, m_rect.left() + 2 * m_unit,
                std::max(m_rect.left(), m_rect.right() - width - 2 * m_unit));
            m_painter->drawText(QRectF(left, y, width, h), Qt::AlignCenter, label);
        } else {
            m_painter->save();
            if (m_labelLayout.angle == 45) {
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
    m_labelsDrawn = shown;
    m_painter->restore();
}

// ---------------------------------------------------------------------------
// Series

void TChartPainter::paintSeries()
{
    const bool flat = m_proj.flat();
    const int lanes = flat ? 1 : m_laneCount;
    for (int lane = lanes - 1; lane >= 0; --lane) {
        auto inLane = [&](int i) { return flat || m_lane[size_t(i)] == lane; };
        for (int i = 0; i < m_model.SeriesCount(); ++i) {
            const TChartSeries *s = m_model.Series(i);
            if (s->Visible() && s->Kind() == skArea && inLane(i))
                paintLineOrArea(*s, m_lane[size_t(i)]);
        }
        // Bars of one lane go from left to right, so that a bar's front
        // hides the side of its left neighbour.
        std::vector<std::pair<double, std::function<void()>>> bars;
        for (int i = 0; i < m_model.SeriesCount(); ++i) {
            const TChartSeries *s = m_model.Series(i);
            if (s->Visible() && s->Kind() == skBar && inLane(i))
                paintBarSeries(*s, m_lane[size_t(i)], m_barSlot[size_t(i)], bars);
        }
        std::stable_sort(
            bars.begin(), bars.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &bar : bars)
            bar.second();
        for (int i = 0; i < m_model.SeriesCount(); ++i) {
            const TChartSeries *s = m_model.Series(i);
            if (s->Visible() && s->Kind() == skLine && inLane(i))
                paintLineOrArea(*s, m_lane[size_t(i)]);
        }
        for (int i = 0; i < m_model.SeriesCount(); ++i) {
            const TChartSeries *s = m_model.Series(i);
            if (s->Visible() && s->Kind() == skPoint && inLane(i))
                paintPoints(*s, m_lane[size_t(i)]);
        }
    }
}

void TChartPainter::paintBarSeries(const TChartSeries &series, int lane, int barSlot,
    std::vector<std::pair<double, std::function<void()>>> &items)
{
    const double slot = slotPixels();
    // Series that share X values stand side by side in the slot; the group
    // is kept narrower than the chart, or a lone bar would fill it.
    const double group = std::min(slot * 0.72, m_plot.width() * 0.35);
    const double each = group / std::max(1, m_barLaneCount);
    const double width = each * 0.9;
    const double offset = -group / 2 + barSlot * each + each * 0.05;
    double z0 = 0, z1 = 1;
    if (!m_proj.flat()) {
        laneDepth(lane, z0, z1);
        // A thin bar keeps a depth near its width: a deep side would hide
        // the bar to its right.
        const QPointF depth = m_proj(0, 0, 1) - m_proj(0, 0, 0);
        const double full = std::hypot(depth.x(), depth.y());
        if (full > 0 && (z1 - z0) * full > width) {
            const double middle = (z0 + z1) / 2;
            const double half = width / full / 2;
            z0 = middle - half;
            z1 = middle + half;
        }
    }
    const double yOrigin = originY();
    for (int i = 0; i < series.Count(); ++i) {
        const TChartPoint &p = series.Points()[size_t(i)];
        if (!isNumber(p.x) || !isNumber(p.y))
            continue;
        const double x0 = mapX(p.x) + offset;
        if (x0 + width < m_plot.left() - slot || x0 > m_plot.right() + slot)
            continue;
        const double yValue = mapY(p.y);
        const QColor color = series.PointColor(i);
        const TBarStyle style = series.BarStyle();
        items.emplace_back(x0, [=, this] {
            drawBarShape(m_painter, m_proj, style, x0, x0 + width, yValue, yOrigin, z0, z1, color, m_unit);
        });
        if (series.MarksVisible()) {
            const bool below = yValue > yOrigin;
            const double z = below ? z0 : (z0 + z1) / 2;
            collectMark(series, i, m_proj(x0 + width / 2, yValue, z), below);
        }
    }
}

void TChartPainter::paintLineOrArea(const TChartSeries &series, int lane)
{
    double z0 = 0, z1 = 1;
    laneDepth(lane, z0, z1);
    const bool flat = m_proj.flat();
    const double zMid = flat ? 0 : (z0 + z1) / 2;
    const QColor color = series.SeriesColor().isValid() ? series.SeriesColor() : chartPalette().first();
    const double slot = slotPixels();
    const double yBase = originY();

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
        runs.back() << QPointF(mapX(p.x), mapY(p.y));
        runIndex.back().push_back(i);
    }

    for (size_t r = 0; r < runs.size(); ++r) {
        QPolygonF run = thinOut(runs[r], m_plot.width());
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
                QLinearGradient gradient(0, m_plot.top(), 0, m_plot.bottom());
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
                drawArea3D(m_painter, m_proj, run, yBase, z0, z1, color, m_unit);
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
            drawMarker(m_painter, m_proj(run.first().x(), run.first().y(), zMid), markerRadius(), color, true,
                m_unit);
        } else {
            drawRibbon(m_painter, m_proj, run, z0, z1, color, m_unit);
        }
        if (series.MarksVisible())
            for (int i : runIndex[r]) {
                const TChartPoint &p = series.Points()[size_t(i)];
                collectMark(series, i, m_proj(mapX(p.x), mapY(p.y), zMid), false);
            }
    }
}

void TChartPainter::paintPoints(const TChartSeries &series, int lane)
{
    double z0 = 0, z1 = 1;
    laneDepth(lane, z0, z1);
    const bool flat = m_proj.flat();
    const double zMid = flat ? 0 : (z0 + z1) / 2;
    const double radius = markerRadius();
    for (int i : pointsByX(series)) {
        const TChartPoint &p = series.Points()[size_t(i)];
        if (!isNumber(p.y))
            continue;
        const QPointF centre = m_proj(mapX(p.x), mapY(p.y), zMid);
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
    const QString value = formatChartValue(p.y);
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

// Marks go above their point (below a negative bar), inside the chart, and
// a mark that would cover one already placed is left out.
void TChartPainter::paintMarks()
{
    if (m_marks.empty())
        return;
    const QFontMetricsF fm(m_markFont, m_painter->device());
    const double padX = 4 * m_unit;
    const double padY = 1.5 * m_unit;
    const double lift = 4 * m_unit;
    const double maxWidth = std::max(fm.averageCharWidth() * 6, m_rect.width() * 0.3);
    std::vector<QRectF> placed;
    m_painter->save();
    m_painter->setFont(m_markFont);
    auto taken = [&](const QRectF &box) {
        const QRectF room = box.adjusted(-m_unit, -m_unit, m_unit, m_unit);
        return std::any_of(placed.begin(), placed.end(), [&](const QRectF &r) { return r.intersects(room); });
    };
    const double smallest = 2 * padX + fm.averageCharWidth();
    for (const TMark &mark : m_marks) {
        // Dense points: most marks have no room, found before making their text.
        const double h0 = fm.height() + 2 * padY;
        if (taken(QRectF(mark.anchor.x() - smallest / 2,
                mark.below ? mark.anchor.y() + lift : mark.anchor.y() - lift - h0, smallest, h0)))
            continue;
        const QString full = markText(*mark.series, mark.index);
        if (full.isEmpty())
            continue;
        const QString text = fm.elidedText(full, Qt::ElideRight, maxWidth);
        const double w = fm.horizontalAdvance(text) + 2 * padX;
        const double h = fm.height() + 2 * padY;
        QRectF box(
            mark.anchor.x() - w / 2, mark.below ? mark.anchor.y() + lift : mark.anchor.y() - lift - h, w, h);
        box.moveLeft(std::clamp(box.left(), m_rect.left(), std::max(m_rect.left(), m_rect.right() - w)));
        box.moveTop(std::clamp(box.top(), m_rect.top(), std::max(m_rect.top(), m_rect.bottom() - h)));
        if (taken(box))
            continue;
        placed.push_back(box);
        m_painter->setPen(QPen(QColor(0, 0, 0, 55), 0.8 * m_unit));
        m_painter->setBrush(QColor(255, 255, 255, 228));
        m_painter->drawRoundedRect(box, 3 * m_unit, 3 * m_unit);
        m_painter->setPen(QColor(0x33, 0x33, 0x33));
        m_painter->drawText(box, Qt::AlignCenter, text);
    }
    m_painter->restore();
}

// ---------------------------------------------------------------------------
// Pie

void TChartPainter::paintPie(const QRectF &area)
{
    const TChartSeries *series = visibleSeries().front();
    const QFontMetricsF fm(m_markFont, m_painter->device());
    const double u = m_unit;
    const int count = series->Count();

    std::vector<double> values(static_cast<size_t>(count), 0.0);
    double total = 0;
    for (int i = 0; i < count; ++i) {
        const double y = series->Points()[size_t(i)].y;
        values[size_t(i)] = isNumber(y) ? std::abs(y) : 0;
        total += values[size_t(i)];
    }
    const bool marks = series->MarksVisible() && total > 0;
    std::vector<QString> texts(static_cast<size_t>(count));
    double widest = 0;
    if (marks)
        for (int i = 0; i < count; ++i)
            if (values[size_t(i)] > 0) {
                texts[size_t(i)] = markText(*series, i);
                widest = std::max(widest, fm.horizontalAdvance(texts[size_t(i)]));
            }
    const double labelWidth = std::min(widest, area.width() * 0.22);
    const double leader = 20 * u;

    // Tilt and rim grow with the depth setting; 1% is all but flat.
    const double t = m_model.View3D() ? m_model.Chart3DPercent() / 100.0 : 0;
    const double ratio = 1 - 0.6 * std::pow(t, 0.6);
    const double rimFactor = 0.32 * std::pow(t, 0.6);
    const double availW = area.width() - (marks ? 2 * (labelWidth + leader + 4 * u) : 8 * u);
    const double availH = area.height() - (marks ? 2 * (fm.height() + 6 * u) : 8 * u);
    const double rx = std::max(8 * u, std::min(availW / 2, availH / (2 * ratio + rimFactor)));
    const double ry = rx * ratio;
    const double rim = rx * rimFactor;
    const QPointF c(area.center().x(), area.center().y() - rim / 2);
    m_plot = QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry + rim);
    m_proj = TProjection { 0, rim };

    auto at = [&](double degrees, double dropBy = 0) {
        const double r = qDegreesToRadians(degrees);
        return QPointF(c.x() + rx * std::cos(r), c.y() - ry * std::sin(r) + dropBy);
    };
    auto arc = [&](double from, double to, double dropBy) {
        QPolygonF points;
        const int steps = std::max(2, int(std::abs(to - from) / 3));
        for (int k = 0; k <= steps; ++k)
            points << at(from + (to - from) * k / steps, dropBy);
        return points;
    };

    m_painter->save();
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
        int index;
        double from;
        double to;
    };
    std::vector<TSlice> slices;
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
        QLinearGradient shading(c.x() - rx, 0, c.x() + rx, 0);
        for (const TSlice &s : slices) {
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
            std::sort(side.begin(), side.end(), [](const TLabel &a, const TLabel &b) { return a.y < b.y; });
            const double top = area.top() + lineHeight / 2;
            const double bottom = area.bottom() - lineHeight / 2;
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
                leaderLine << l.edge << QPointF(l.elbow.x(), l.y) << end;
                m_painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0.8 * u));
                m_painter->setBrush(Qt::NoBrush);
                m_painter->drawPolyline(leaderLine);
                const double width = std::max(labelWidth, fm.averageCharWidth() * 4);
                const QString shown = fm.elidedText(l.text, Qt::ElideRight, width);
                const QRectF box = onRight
                    ? QRectF(column, l.y - fm.height() / 2, width, fm.height())
                    : QRectF(column - width, l.y - fm.height() / 2, width, fm.height());
                m_painter->setPen(text);
                m_painter->drawText(
                    box, (onRight ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, shown);
            }
        };
        draw(left, false);
        draw(right, true);
    }
    m_painter->restore();
}
