/*
 * Holds the series, their points and the chart's settings, and reports changes along one path: a
 * setter stores its value and ends in TChartModel::Changed, which calls OnChange or, inside a
 * batch, leaves the call to EndBatch. A series reaches that path through m_owner, which AddSeries
 * sets. The model also counts the palette colours in use, so code that gives, changes or removes
 * the colour of an owned series must keep those counts right. A bad point index throws, while a
 * bad series index is ignored or gives nullptr.
 */
#include "platform/chart/chartmodel.h"

#include "platform/base/error.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------
// Palette and value text

const QList<QColor> &chartPalette()
{
    // Muted, distinguishable on white and on tinted backgrounds, and still
    // apart when printed in grey.
    static const QList<QColor> palette = {
        QColor(0x3e, 0x7c, 0xb1), // blue
        QColor(0xf0, 0x8a, 0x24), // orange
        QColor(0x4e, 0xa5, 0x5a), // green
        QColor(0xd9, 0x4f, 0x4f), // red
        QColor(0x8a, 0x6c, 0xb8), // violet
        QColor(0x3f, 0xae, 0xb0), // teal
        QColor(0xe6, 0xc2, 0x3a), // yellow
        QColor(0xa0, 0x70, 0x52), // brown
        QColor(0xe3, 0x7f, 0xb1), // pink
        QColor(0x7f, 0x8c, 0x8d), // grey
        QColor(0x9c, 0xc1, 0x3b), // lime
        QColor(0x2c, 0x4f, 0x7c), // navy
    };
    return palette;
}

// Writes three decimals, then cuts trailing zeros, and the decimal point too if nothing is left
// behind it: 2.500 becomes 2.5 and 2.000 becomes 2. A value that is not finite gives an empty
// text.
QString formatChartValue(double value)
{
    if (!std::isfinite(value))
        return QString();
    const QLocale locale;
    // Rounding first turns -0.0004 into minus zero, which compares equal to 0 and is replaced
    // below, so no "-0" appears.
    const double rounded = std::round(value * 1000.0) / 1000.0;
    QString text = locale.toString(rounded == 0 ? 0.0 : rounded, 'f', 3);
    const QString point = locale.decimalPoint();
    const qsizetype dot = text.lastIndexOf(point);
    if (dot >= 0) {
        qsizetype end = text.size();
        while (end > dot + point.size() && text.at(end - 1) == u'0')
            --end;
        if (end == dot + point.size())
            end = dot;
        text.truncate(end);
    }
    return text;
}

// ---------------------------------------------------------------------------
// TChartSeries

TChartSeries::TChartSeries(TChartSeriesKind kind)
    : m_kind(kind)
{
    // Bars and pies show their marks unless told otherwise; pies colour
    // every slice and label it.
    m_marksVisible = kind == skBar || kind == skPie;
    m_colorEachPoint = kind == skPie;
    m_marksStyle = kind == skPie ? msLabel : msValue;
}

// A series that has not joined a chart has nobody to tell, so it can be filled beforehand without
// notifications.
void TChartSeries::changed()
{
    if (m_owner)
        m_owner->Changed();
}

// Runs before m_points is indexed or erased from, so a bad index throws with the series still
// unchanged.
void TChartSeries::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EZyrError(u"Chart series \"%1\": point index %2 is out of range (the series has %3 points)"_s
                            .arg(LegendText())
                            .arg(index)
                            .arg(Count()));
}

void TChartSeries::SetTitle(const QString &title)
{
    m_title = title;
    changed();
}

void TChartSeries::SetVisible(bool visible)
{
    m_visible = visible;
    changed();
}

void TChartSeries::SetBarStyle(TBarStyle style)
{
    // A number outside the enum, such as one cast from an int, falls back to the rectangle.
    if (style < bsRectangle || style > bsArrow)
        style = bsRectangle;
    m_barStyle = style;
    changed();
}

void TChartSeries::SetMarksVisible(bool visible)
{
    m_marksVisible = visible;
    changed();
}

void TChartSeries::SetMarksStyle(TMarksStyle style)
{
    m_marksStyle = style;
    changed();
}

void TChartSeries::SetPointMarkVisible(int index, bool visible)
{
    checkIndex(index);
    m_points[size_t(index)].mark = visible;
    changed();
}

void TChartSeries::SetValueFormat(std::function<QString(double value)> format)
{
    m_valueFormat = std::move(format);
    changed();
}

QString TChartSeries::ValueText(double value) const
{
    // The custom format is asked only for finite values; a null cell goes to formatChartValue and
    // gives an empty text.
    if (m_valueFormat && std::isfinite(value))
        return m_valueFormat(value);
    return formatChartValue(value);
}

void TChartSeries::SetSeriesColor(const QColor &color)
{
    // The old colour must be released before m_color is overwritten. Without an owner there is
    // nothing to count yet, as AddSeries counts the colour on joining.
    if (m_owner) {
        m_owner->countColor(m_color, -1);
        m_owner->countColor(color, +1);
    }
    m_color = color;
    changed();
}

void TChartSeries::SetColorEachPoint(bool each)
{
    m_colorEachPoint = each;
    changed();
}

int TChartSeries::AddXY(double x, double y, const QString &label, const QColor &color)
{
    m_points.push_back(TChartPoint { x, y, label, color, true });
    changed();
    return Count() - 1;
}

int TChartSeries::Add(double value, const QString &label, const QColor &color)
{
    // Count() is read before the point is appended, so the first point gets X 0, the second X 1.
    return AddXY(double(Count()), value, label, color);
}

// Later points move down one index but keep the X they were given.
void TChartSeries::Delete(int index)
{
    checkIndex(index);
    m_points.erase(m_points.begin() + index);
    changed();
}

// Drops the points only: the title, colour and other settings stay, and so does the colour's
// palette count.
void TChartSeries::Clear()
{
    m_points.clear();
    changed();
}

const TChartPoint &TChartSeries::Point(int index) const
{
    checkIndex(index);
    return m_points[size_t(index)];
}

// A y that is not finite is accepted and turns the point into a gap, which totals and ranges skip.
void TChartSeries::SetYValue(int index, double y)
{
    checkIndex(index);
    m_points[size_t(index)].y = y;
    changed();
}

void TChartSeries::SetXLabel(int index, const QString &label)
{
    checkIndex(index);
    m_points[size_t(index)].label = label;
    changed();
}

// Points whose value is not a number (a null cell) are left out of sums and
// ranges, and not drawn.
double TChartSeries::YTotal() const
{
    double total = 0;
    for (const TChartPoint &p : m_points)
        if (std::isfinite(p.y))
            total += p.y;
    return total;
}

// Values 30 and -10 give 40 here but 20 in YTotal, so shares of this sum stay positive and add up
// to the whole.
double TChartSeries::YAbsTotal() const
{
    double total = 0;
    for (const TChartPoint &p : m_points)
        if (std::isfinite(p.y))
            total += std::abs(p.y);
    return total;
}

namespace {
// NaN stands for "nothing found yet" and is also the result for a series without usable points, so
// callers must check for it.
template <typename Get, typename Pick>
double extreme(const std::vector<TChartPoint> &points, Get get, Pick pick)
{
    double result = std::numeric_limits<double>::quiet_NaN();
    for (const TChartPoint &p : points) {
        const double v = get(p);
        // The y is tested even when get reads x, so a null cell does not stretch the X range: with
        // (1, 5) and (9, NaN), MaxX is 1.
        if (!std::isfinite(v) || !std::isfinite(p.y))
            continue;
        result = std::isnan(result) ? v : pick(result, v);
    }
    return result;
}
} // namespace

double TChartSeries::MinY() const
{
    return extreme(
        m_points, [](const TChartPoint &p) { return p.y; },
        [](double a, double b) { return std::min(a, b); });
}

double TChartSeries::MaxY() const
{
    return extreme(
        m_points, [](const TChartPoint &p) { return p.y; },
        [](double a, double b) { return std::max(a, b); });
}

double TChartSeries::MinX() const
{
    return extreme(
        m_points, [](const TChartPoint &p) { return p.x; },
        [](double a, double b) { return std::min(a, b); });
}

double TChartSeries::MaxX() const
{
    return extreme(
        m_points, [](const TChartPoint &p) { return p.x; },
        [](double a, double b) { return std::max(a, b); });
}

QColor TChartSeries::PointColor(int index) const
{
    const TChartPoint &p = Point(index);
    if (p.color.isValid())
        return p.color;
    if (m_colorEachPoint) {
        const QList<QColor> &palette = chartPalette();
        // Wraps round after the last colour: with 12 entries, point 13 takes entry 1.
        return palette.at(index % palette.size());
    }
    return m_color.isValid() ? m_color : chartPalette().first();
}

// ---------------------------------------------------------------------------
// TChartModel

TChartModel::TChartModel() = default;

// Detaches the series before the vector destroys them, so that none can notify a model that is
// going away.
TChartModel::~TChartModel()
{
    for (auto &series : m_series)
        series->m_owner = nullptr;
}

// Inside a batch the change is only remembered; EndBatch makes the call.
void TChartModel::Changed()
{
    if (m_batch > 0) {
        m_changedInBatch = true;
        return;
    }
    if (OnChange)
        OnChange();
}

void TChartModel::EndBatch()
{
    // Batches nest, and only the outermost end reports: with two open, the first call takes 2 to 1
    // and the second 1 to 0. A batch without changes reports nothing, and a surplus EndBatch does
    // nothing.
    if (m_batch > 0 && --m_batch == 0 && m_changedInBatch) {
        // Cleared before the call, so that a batch opened from within OnChange starts with a fresh
        // flag.
        m_changedInBatch = false;
        Changed();
    }
}

// The first palette colour no series uses yet; when all are taken, the
// palette starts over.
QColor TChartModel::freeSeriesColor() const
{
    const QList<QColor> &palette = chartPalette();
    // m_paletteUse is empty until the first colour is counted, so an entry beyond its end counts
    // as free.
    for (qsizetype i = 0; i < palette.size(); ++i)
        if (size_t(i) >= m_paletteUse.size() || m_paletteUse[size_t(i)] == 0)
            return palette.at(i);
    return palette.at(int(m_series.size()) % palette.size());
}

// Callers pair each +1 with a later -1 for the same colour. Invalid colours and colours outside
// the palette change no count.
void TChartModel::countColor(const QColor &color, int delta)
{
    if (!color.isValid())
        return;
    const QList<QColor> &palette = chartPalette();
    m_paletteUse.resize(size_t(palette.size()), 0);
    // Every palette entry that equals the colour counts it, as the search
    // by equality did.
    for (qsizetype i = 0; i < palette.size(); ++i)
        if (palette.at(i) == color)
            m_paletteUse[size_t(i)] += delta;
}

TChartSeries *TChartModel::AddSeries(TChartSeriesKind kind, const QString &name)
{
    auto series = std::make_unique<TChartSeries>(kind);
    series->SetName(name);
    return AddSeries(std::move(series));
}

// Takes ownership. A null pointer is refused without a notification, so m_series holds no null
// entries.
TChartSeries *TChartModel::AddSeries(std::unique_ptr<TChartSeries> series)
{
    if (!series)
        return nullptr;
    // Set directly, not through SetSeriesColor, so that the colour is counted once, just below,
    // and reported once, after the series is in the list.
    if (!series->m_color.isValid())
        series->m_color = freeSeriesColor();
    countColor(series->m_color, +1);
    series->m_owner = this;
    // The vector may move its pointers as it grows, but the series themselves stay put on the
    // heap, which keeps pointers handed out earlier valid.
    m_series.push_back(std::move(series));
    Changed();
    return m_series.back().get();
}

TChartSeries *TChartModel::Series(int index) const
{
    if (index < 0 || index >= SeriesCount())
        return nullptr;
    return m_series[size_t(index)].get();
}

// Gives -1 for a series that is not in this chart, and for nullptr.
int TChartModel::IndexOfSeries(const TChartSeries *series) const
{
    for (int i = 0; i < SeriesCount(); ++i)
        if (m_series[size_t(i)].get() == series)
            return i;
    return -1;
}

void TChartModel::RemoveSeries(int index)
{
    if (index < 0 || index >= SeriesCount())
        return;
    // Must come before the erase, which destroys the series and its colour with it.
    countColor(m_series[size_t(index)]->m_color, -1);
    m_series.erase(m_series.begin() + index);
    Changed();
}

void TChartModel::RemoveAllSeries()
{
    m_series.clear();
    // With no series left all counts are zero; countColor sizes the list again when the next
    // colour arrives.
    m_paletteUse.clear();
    Changed();
}

// Like the other plain setters below, this notifies even if the value is the same as before; put
// several calls in a batch to get a single OnChange.
void TChartModel::SetLegendVisible(bool visible)
{
    m_legendVisible = visible;
    Changed();
}

void TChartModel::SetLegendStyle(TLegendStyle style)
{
    m_legendStyle = style;
    Changed();
}

// The fixed range is kept while the axis is automatic, so switching back to fixed restores the
// last one.
void TChartModel::SetLeftAxisAutomatic(bool automatic)
{
    m_leftAutomatic = automatic;
    Changed();
}

void TChartModel::SetLeftAxisMinMax(double minimum, double maximum)
{
    // Checked before anything is stored, so a rejected range leaves the axis as it was.
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        throw EZyrError(
            u"Chart left axis: the range %1 to %2 is not a pair of numbers"_s.arg(minimum).arg(maximum));
    m_leftMin = std::min(minimum, maximum);
    m_leftMax = std::max(minimum, maximum);
    m_leftAutomatic = false;
    Changed();
}

void TChartModel::SetAxesVisible(bool visible)
{
    m_axesVisible = visible;
    Changed();
}

void TChartModel::SetTitleText(const QString &text)
{
    m_titleText = text;
    Changed();
}

void TChartModel::SetTitleAlignment(Qt::AlignmentFlag alignment)
{
    m_titleAlignment = alignment;
    Changed();
}

void TChartModel::SetColor(const QColor &color)
{
    m_color = color;
    Changed();
}

// While this is on, textColorOver picks the text colour from the average of the two gradient
// colours instead of from m_color.
void TChartModel::SetGradientVisible(bool visible)
{
    m_gradientVisible = visible;
    Changed();
}

void TChartModel::SetGradientStartColor(const QColor &color)
{
    m_gradientStart = color;
    Changed();
}

void TChartModel::SetGradientEndColor(const QColor &color)
{
    m_gradientEnd = color;
    Changed();
}

void TChartModel::SetGradientDirection(TGradientDirection direction)
{
    m_gradientDirection = direction;
    Changed();
}

void TChartModel::SetBackWallColor(const QColor &color)
{
    m_backWallColor = color;
    Changed();
}

void TChartModel::SetBackWallTransparent(bool transparent)
{
    m_backWallTransparent = transparent;
    Changed();
}

void TChartModel::SetBackWallPenVisible(bool visible)
{
    m_backWallPen = visible;
    Changed();
}

void TChartModel::SetWalls3DVisible(bool visible)
{
    m_walls3D = visible;
    Changed();
}

void TChartModel::SetFrameVisible(bool visible)
{
    m_frameVisible = visible;
    Changed();
}

void TChartModel::SetClipPoints(bool clip)
{
    m_clipPoints = clip;
    Changed();
}

void TChartModel::SetView3D(bool view3D)
{
    m_view3D = view3D;
    Changed();
}

void TChartModel::SetChart3DPercent(int percent)
{
    // 0 becomes 1 and 150 becomes 100. A flat chart is chosen with SetView3D, not with a depth of
    // zero.
    m_chart3DPercent = std::clamp(percent, 1, 100);
    Changed();
}

void TChartModel::SetAllowZoom(bool allow)
{
    m_allowZoom = allow;
    Changed();
}

void TChartModel::SetAllowPanning(TPanningMode mode)
{
    m_panning = mode;
    Changed();
}

void TChartModel::SetPrintMargins(const QMarginsF &margins)
{
    // With at most 40 percent a side, two opposite margins take no more than 80, so at least a
    // fifth of the page is left each way. Negative margins become 0.
    auto clampPercent = [](qreal v) { return std::clamp<qreal>(v, 0, 40); };
    m_printMargins = QMarginsF(clampPercent(margins.left()), clampPercent(margins.top()),
        clampPercent(margins.right()), clampPercent(margins.bottom()));
    Changed();
}
