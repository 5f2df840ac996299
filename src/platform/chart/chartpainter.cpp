// TChartPainter: the whole chart, its background, title and legend.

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

// The model is held by reference and not copied, so it has to outlive the painter. Paint reads it
// afresh on every call; after a change to the model, Layout() describes the old state until the
// next Paint.
TChartPainter::TChartPainter(const TChartModel &model)
    : m_model(model)
{
}

// A fifth of the slot, kept between 3 and 7 units. At a unit of 1 a slot of 20 pixels gives 4, one
// of 10 is raised from 2 to 3, and one of 50 is cut from 10 to 7.
double TChartPainter::markerRadius() const
{
    return std::clamp(m_layout.slotPixels() * 0.2, 3 * m_unit, 7 * m_unit);
}

// ---------------------------------------------------------------------------
// Whole chart

void TChartPainter::Paint(QPainter *painter, const QRectF &rect)
{
    // The old results are dropped before the size check below, so a Paint that returns early
    // leaves no plot, legend or categories of the previous drawing in Layout().
    m_marks.clear();
    m_layout.m_markBoxes.clear();
    m_layout.m_legend.clear();
    m_layout.m_legendRect = QRectF();
    m_layout.m_labelsDrawn = 0;
    m_layout.m_plot = QRectF();
    m_layout.m_categories.clear();
    // Lanes and bar slots are indexed by the series' place in the model, hidden series included,
    // hence SeriesCount() and not the number of visible ones.
    m_layout.m_lane.assign(size_t(m_model.SeriesCount()), 0);
    m_layout.m_laneCount = 1;
    m_layout.m_barSlot.assign(size_t(m_model.SeriesCount()), 0);
    m_layout.m_barLaneCount = 1;
    m_layout.m_yScale = TAxisScale();
    m_layout.m_labelLayout = TLabelLayout();
    m_layout.m_proj = TProjection();
    m_visible.clear();
    // Written as negated comparisons so that a width or height that is not a number is turned away
    // as well.
    if (!painter || !(rect.width() >= 4) || !(rect.height() >= 4))
        return;
    // Model order is kept: the first entry decides between pie and axes, and the legend lists the
    // series in this order.
    for (int i = 0; i < m_model.SeriesCount(); ++i)
        if (m_model.Series(i)->Visible())
            m_visible.push_back(m_model.Series(i));
    // Borrowed for the length of this call and cleared at its end. The private drawing methods use
    // it unchecked, so they may run only from here.
    m_painter = painter;
    m_rect = rect;

    painter->save();
    painter->setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Intersecting keeps a clip the caller has already set; the restore at the end brings it back.
    painter->setClipRect(rect, Qt::IntersectClip);
    const QPaintDevice *device = painter->device();
    // A device of 96 dpi gives 1, one of 192 dpi gives 2. All gaps and pen widths are multiples of
    // this.
    m_unit = device && device->logicalDpiY() > 0 ? device->logicalDpiY() / 96.0 : 1.0;

    // Text follows the application font, a little smaller in a small chart.
    m_font = QGuiApplication::font();
    // A font sized in pixels reports no point size. 72 points to 96 pixels make the factor 0.75,
    // so 16 pixels become 12 points.
    if (m_font.pointSizeF() <= 0)
        m_font.setPointSizeF(m_font.pixelSize() > 0 ? m_font.pixelSize() * 0.75 : 9);
    // The tighter side decides: 414 by 280 units gives 0.9, anything from 460 by 280 up gives 1,
    // and a very small chart stops at 0.8 to stay readable.
    const double scale
        = std::clamp(std::min(rect.width() / (460 * m_unit), rect.height() / (280 * m_unit)), 0.8, 1.0);
    m_font.setPointSizeF(m_font.pointSizeF() * scale);
    m_markFont = m_font;
    m_markFont.setPointSizeF(m_font.pointSizeF() * 0.9);
    painter->setFont(m_font);

    paintBackground(rect);
    // From here each step takes its share and hands on the rest. The title is drawn at once, while
    // the legend is only given its place and is drawn last by paintLegend.
    QRectF area = rect.adjusted(10 * m_unit, 8 * m_unit, -10 * m_unit, -8 * m_unit);
    area = paintTitle(area);
    area = placeLegend(area);

    const auto &series = visibleSeries();
    m_layout.m_pieMode = !series.empty() && series.front()->Kind() == skPie;
    if (area.width() > 8 && area.height() > 8) {
        if (m_layout.m_pieMode) {
            paintPie(area);
        } else {
            // A depth of a few pixels would only stack the series on top of
            // each other: below that the chart is drawn flat.
            const double depth
                = m_model.Chart3DPercent() / 100.0 * std::min(area.width(), area.height()) * 0.5;
            // With 15 percent and a smaller side of 200 pixels the depth is 15 and the chart is
            // 3D; with 2 percent it is 2, under the limit of 4 units.
            m_layout.m_view3D = m_model.View3D() && depth >= 4 * m_unit;
            assignLanes(m_layout.m_view3D);
            // Has to run before layoutAxes, which reads the X range, the slot and the categories
            // set here.
            computeXRange();
            layoutAxes(area);
            if (m_layout.m_plot.width() > 2 && m_layout.m_plot.height() > 2) {
                paintWalls();
                if (m_model.AxesVisible())
                    paintGrid();
                // The clip is confined to the series by this save and restore, because axis labels
                // lie outside the plot and marks may too.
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
    // Half the diagonal as radius makes the end colour fall exactly on the corners: 300 by 400
    // gives 250.
    if (m_model.GradientDirection() == gdFromCenter) {
        QRadialGradient gradient(rect.center(), std::hypot(rect.width(), rect.height()) / 2);
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        m_painter->fillRect(rect, gradient);
        return;
    }
    // Top to bottom is the starting case; the switch only moves the ends, so a direction it does
    // not list is drawn that way too.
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

QRectF TChartPainter::paintTitle(const QRectF &area)
{
    // Trimming only decides whether there is a title. The lines are split from the untrimmed text,
    // so blank lines keep their height.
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
        // A line that does not fit whole is dropped together with all after it, and y then still
        // stands below the last line drawn.
        if (y + fm.height() > area.bottom())
            break;
        const QString shown = fm.elidedText(line, Qt::ElideRight, area.width());
        m_painter->drawText(
            QRectF(area.left(), y, area.width(), fm.height()), align | Qt::AlignVCenter, shown);
        y += fm.lineSpacing();
    }
    m_painter->restore();
    QRectF rest = area;
    // Held at the bottom edge so that the remaining area never gets a negative height.
    rest.setTop(std::min(area.bottom(), y + 6 * m_unit));
    return rest;
}

// ---------------------------------------------------------------------------
// Legend

QRectF TChartPainter::placeLegend(const QRectF &area)
{
    if (!m_model.LegendVisible())
        return area;
    const QFontMetricsF fm(m_font, m_painter->device());
    const double pad = 6 * m_unit;
    const double swatch = std::round(9 * m_unit);
    const double rowHeight = std::max(fm.height(), swatch) + 3 * m_unit;
    // The whole box may take 32 percent of the width. Of 500 pixels at a unit of 1 that is 160,
    // which leaves 134 for text after 12 of padding, 9 of swatch and 5 of gap.
    const double maxText = area.width() * 0.32 - 2 * pad - swatch - 5 * m_unit;
    if (maxText < fm.averageCharWidth() * 4)
        return area;
    const int maxRows = int((area.height() - 2 * pad) / rowHeight);
    if (maxRows < 1)
        return area;
    // One entry more than fit tells that the list is cut: the rest would
    // only be built to be thrown away (a million members list a few dozen).
    const size_t wanted = size_t(maxRows) + 1;
    for (const TChartSeries *s : visibleSeries()) {
        if (m_layout.m_legend.size() >= wanted)
            break;
        // The fallback name uses the number in the model, so it does not change when other series
        // are hidden.
        if (m_model.LegendStyle() == lsSeries) {
            const QString text = s->LegendText().isEmpty()
                ? QCoreApplication::translate("TChartPainter", "Σειρά %1").arg(m_model.IndexOfSeries(s) + 1)
                : s->LegendText();
            m_layout.m_legend.push_back(
                { s->ColorEachPoint() && s->Count() > 0 ? s->PointColor(0) : s->SeriesColor(), text });
            continue;
        }
        for (int i = 0; i < s->Count() && m_layout.m_legend.size() < wanted; ++i) {
            const TChartPoint &p = s->Points()[size_t(i)];
            // Points without a numeric Y are not drawn, so they get no entry and do not count
            // towards the limit.
            if (!isNumber(p.y))
                continue;
            m_layout.m_legend.push_back(
                { s->PointColor(i), p.label.isEmpty() ? formatChartValue(p.y) : p.label });
        }
    }
    if (m_layout.m_legend.empty())
        return area;
    // With room for 9 rows, 10 entries mean a cut list: 8 stay and the ellipsis takes the ninth
    // row. Its invalid colour tells paintLegend to draw no swatch.
    if (int(m_layout.m_legend.size()) > maxRows) {
        m_layout.m_legend.resize(size_t(std::max(0, maxRows - 1)));
        m_layout.m_legend.push_back({ QColor(), QString(QChar(0x2026)) });
    }
    // Only the entries shown are measured: a chart of a million members
    // lists a few dozen of them.
    double textWidth = 0;
    for (const TChartLayout::TLegendEntry &e : m_layout.m_legend)
        textWidth = std::max(textWidth, fm.horizontalAdvance(e.text));
    textWidth = std::min(textWidth, maxText);
    const double width = 2 * pad + swatch + 5 * m_unit + textWidth;
    const double height = 2 * pad + rowHeight * double(m_layout.m_legend.size());
    m_layout.m_legendRect = QRectF(area.right() - width, area.center().y() - height / 2, width, height);
    QRectF rest = area;
    rest.setRight(m_layout.m_legendRect.left() - 10 * m_unit);
    return rest;
}

void TChartPainter::paintLegend()
{
    if (m_layout.m_legend.empty() || m_layout.m_legendRect.isEmpty())
        return;
    // These measures must stay equal to those in placeLegend, which sized the box from them;
    // otherwise rows run out of it or leave a gap.
    const QFontMetricsF fm(m_font, m_painter->device());
    const double pad = 6 * m_unit;
    const double swatch = std::round(9 * m_unit);
    const double rowHeight = std::max(fm.height(), swatch) + 3 * m_unit;
    m_painter->save();
    m_painter->setFont(m_font);
    m_painter->setPen(QPen(QColor(0, 0, 0, 45), 1 * m_unit));
    m_painter->setBrush(QColor(255, 255, 255, 215));
    m_painter->drawRoundedRect(m_layout.m_legendRect, 4 * m_unit, 4 * m_unit);
    const double textLeft = m_layout.m_legendRect.left() + pad + swatch + 5 * m_unit;
    const double textWidth = m_layout.m_legendRect.right() - pad - textLeft;
    double y = m_layout.m_legendRect.top() + pad;
    for (const TChartLayout::TLegendEntry &e : m_layout.m_legend) {
        if (e.color.isValid()) {
            const QRectF box(
                m_layout.m_legendRect.left() + pad, y + (rowHeight - swatch) / 2, swatch, swatch);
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
