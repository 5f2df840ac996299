#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <vector>

// The chart's data: series with their points and the chart-wide settings.
// Plain data, no pixels: TChartPainter lays it out and draws it, TChart (the
// widget) owns one and repaints when it changes.

enum TChartSeriesKind { skLine, skArea, skBar, skPoint, skPie };

// Numbered as the bar-shape menu of the chart view tags its items.
enum TBarStyle : int {
    bsRectangle = 0,
    bsPyramid = 1,
    bsInvPyramid = 2,
    bsCylinder = 3,
    bsEllipse = 4,
    bsArrow = 5
};

// By series: one entry per series (its title). By values: one entry per
// point (its label and colour), for every series in turn, so that a chart
// made of one-point series lists its values too.
enum TLegendStyle { lsSeries, lsValues };

// What a mark (the small text at a point) shows. "Label" falls back to the
// value when the point has no label.
enum TMarksStyle { msValue, msLabel, msLabelValue, msPercent, msLabelPercent };

enum TGradientDirection { gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft, gdFromCenter };

// Drag directions the widget may pan in.
enum TPanningMode { pmNone, pmHorizontal, pmVertical, pmBoth };

struct TChartPoint {
    double x = 0;
    double y = 0;
    QString label;
    QColor color; // invalid: the automatic colour
    bool mark = true; // shows its mark while the series shows marks
};

class TChartModel;

class TChartSeries
{
public:
    explicit TChartSeries(TChartSeriesKind kind);

    TChartSeriesKind Kind() const { return m_kind; }

    QString Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    // Shown in the legend by series; the name when empty.
    QString Title() const { return m_title; }
    void SetTitle(const QString &title);
    QString LegendText() const { return m_title.isEmpty() ? m_name : m_title; }

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    // Bars only.
    TBarStyle BarStyle() const { return m_barStyle; }
    void SetBarStyle(TBarStyle style);

    bool MarksVisible() const { return m_marksVisible; }
    void SetMarksVisible(bool visible);
    TMarksStyle MarksStyle() const { return m_marksStyle; }
    void SetMarksStyle(TMarksStyle style);
    // A point whose mark is off shows none (a point that only carries a
    // label for the axis).
    void SetPointMarkVisible(int index, bool visible);
    // How the marks write a value; formatChartValue when none is set.
    std::function<QString(double value)> ValueFormat() const { return m_valueFormat; }
    void SetValueFormat(std::function<QString(double value)> format);
    // A value as this series' marks write it.
    QString ValueText(double value) const;

    // Invalid until the series joins a chart, which gives it a free palette
    // colour, unless one was set.
    QColor SeriesColor() const { return m_color; }
    void SetSeriesColor(const QColor &color);
    // Pies colour every slice from the palette; other kinds use the series colour.
    bool ColorEachPoint() const { return m_colorEachPoint; }
    void SetColorEachPoint(bool each);

    // Adds a point and returns its index. An invalid colour means automatic.
    int AddXY(double x, double y, const QString &label = {}, const QColor &color = {});
    // Adds a point at X = its index (pie slices, plain value lists).
    int Add(double value, const QString &label = {}, const QColor &color = {});
    void Delete(int index);
    void Clear();

    int Count() const { return int(m_points.size()); }
    const TChartPoint &Point(int index) const;
    double XValue(int index) const { return Point(index).x; }
    double YValue(int index) const { return Point(index).y; }
    void SetYValue(int index, double y);
    QString XLabel(int index) const { return Point(index).label; }
    void SetXLabel(int index, const QString &label);

    double YTotal() const;
    // Sum of the absolute values: the whole of a pie.
    double YAbsTotal() const;
    double MinY() const;
    double MaxY() const;
    double MinX() const;
    double MaxX() const;

    // The colour a point is drawn in: its own, else the palette's by index
    // (ColorEachPoint), else the series colour.
    QColor PointColor(int index) const;

    const std::vector<TChartPoint> &Points() const { return m_points; }

private:
    friend class TChartModel;
    void changed();
    void checkIndex(int index) const;

    TChartSeriesKind m_kind;
    QString m_name;
    QString m_title;
    bool m_visible = true;
    TBarStyle m_barStyle = bsRectangle;
    bool m_marksVisible = false;
    TMarksStyle m_marksStyle = msValue;
    std::function<QString(double value)> m_valueFormat;
    QColor m_color;
    bool m_colorEachPoint = false;
    std::vector<TChartPoint> m_points;
    TChartModel *m_owner = nullptr;
};

// The automatic colours, in the order series and slices take them.
const QList<QColor> &chartPalette();

// A value as the chart shows it: the user's grouping, up to three decimals.
QString formatChartValue(double value);

class TChartModel
{
public:
    TChartModel();
    TChartModel(const TChartModel &) = delete;
    TChartModel &operator=(const TChartModel &) = delete;
    ~TChartModel();

    // Called after every change, so that a widget can repaint.
    std::function<void()> OnChange;

    // Series. The chart owns them; pointers stay valid until removal.
    TChartSeries *AddSeries(TChartSeriesKind kind, const QString &name = {});
    TChartSeries *AddSeries(std::unique_ptr<TChartSeries> series);
    int SeriesCount() const { return int(m_series.size()); }
    // nullptr when the index is out of range.
    TChartSeries *Series(int index) const;
    int IndexOfSeries(const TChartSeries *series) const;
    void RemoveSeries(int index);
    void RemoveAllSeries();

    // Legend.
    bool LegendVisible() const { return m_legendVisible; }
    void SetLegendVisible(bool visible);
    TLegendStyle LegendStyle() const { return m_legendStyle; }
    void SetLegendStyle(TLegendStyle style);

    // The left (value) axis: automatic, or fixed to a range.
    bool LeftAxisAutomatic() const { return m_leftAutomatic; }
    void SetLeftAxisAutomatic(bool automatic);
    double LeftAxisMinimum() const { return m_leftMin; }
    double LeftAxisMaximum() const { return m_leftMax; }
    // Fixes the range (the ends in either order) and turns Automatic off.
    void SetLeftAxisMinMax(double minimum, double maximum);
    bool AxesVisible() const { return m_axesVisible; }
    void SetAxesVisible(bool visible);

    // Title above the plot; lines separated by '\n'.
    QString TitleText() const { return m_titleText; }
    void SetTitleText(const QString &text);
    Qt::AlignmentFlag TitleAlignment() const { return m_titleAlignment; }
    void SetTitleAlignment(Qt::AlignmentFlag alignment);

    // Background: a plain colour, or a two-colour gradient over it.
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    bool GradientVisible() const { return m_gradientVisible; }
    void SetGradientVisible(bool visible);
    QColor GradientStartColor() const { return m_gradientStart; }
    void SetGradientStartColor(const QColor &color);
    QColor GradientEndColor() const { return m_gradientEnd; }
    void SetGradientEndColor(const QColor &color);
    TGradientDirection GradientDirection() const { return m_gradientDirection; }
    void SetGradientDirection(TGradientDirection direction);

    // The back wall behind the plot; transparent leaves the background seen.
    QColor BackWallColor() const { return m_backWallColor; }
    void SetBackWallColor(const QColor &color);
    bool BackWallTransparent() const { return m_backWallTransparent; }
    void SetBackWallTransparent(bool transparent);
    bool BackWallPenVisible() const { return m_backWallPen; }
    void SetBackWallPenVisible(bool visible);
    // The left wall and the floor of the 3D box.
    bool Walls3DVisible() const { return m_walls3D; }
    void SetWalls3DVisible(bool visible);
    // The outline around the plot.
    bool FrameVisible() const { return m_frameVisible; }
    void SetFrameVisible(bool visible);
    // Series are cut at the plot's edges (a fixed axis may cut bars).
    bool ClipPoints() const { return m_clipPoints; }
    void SetClipPoints(bool clip);

    // 3D: an oblique projection with the given depth, as a percentage of
    // the plot (1 to 100).
    bool View3D() const { return m_view3D; }
    void SetView3D(bool view3D);
    int Chart3DPercent() const { return m_chart3DPercent; }
    void SetChart3DPercent(int percent);

    // Mouse zoom (drag a box down-right; drag up-left to undo) and panning
    // (drag with the right button).
    bool AllowZoom() const { return m_allowZoom; }
    void SetAllowZoom(bool allow);
    TPanningMode AllowPanning() const { return m_panning; }
    void SetAllowPanning(TPanningMode mode);

    // Margins of a printed chart, in percent of the page.
    QMarginsF PrintMargins() const { return m_printMargins; }
    void SetPrintMargins(const QMarginsF &margins);

    void Changed();
    // Changes between BeginBatch and the matching EndBatch call OnChange
    // once, at the end: filling a million series asks for one repaint.
    void BeginBatch() { ++m_batch; }
    void EndBatch();

private:
    friend class TChartSeries;
    QColor freeSeriesColor() const;
    // Keeps m_paletteUse in step when a series' colour comes or goes.
    void countColor(const QColor &color, int delta);

    // How many series use each palette colour, so that a new series finds
    // its colour without looking at every series before it.
    std::vector<int> m_paletteUse;

    std::vector<std::unique_ptr<TChartSeries>> m_series;
    int m_batch = 0;
    bool m_changedInBatch = false;
    bool m_legendVisible = true;
    TLegendStyle m_legendStyle = lsSeries;
    bool m_leftAutomatic = true;
    double m_leftMin = 0;
    double m_leftMax = 0;
    bool m_axesVisible = true;
    QString m_titleText;
    Qt::AlignmentFlag m_titleAlignment = Qt::AlignHCenter;
    QColor m_color = Qt::white;
    bool m_gradientVisible = false;
    QColor m_gradientStart = Qt::white;
    QColor m_gradientEnd = Qt::white;
    TGradientDirection m_gradientDirection = gdTopBottom;
    QColor m_backWallColor = Qt::white;
    bool m_backWallTransparent = false;
    bool m_backWallPen = true;
    bool m_walls3D = true;
    bool m_frameVisible = true;
    bool m_clipPoints = true;
    bool m_view3D = true;
    int m_chart3DPercent = 15;
    bool m_allowZoom = true;
    TPanningMode m_panning = pmBoth;
    QMarginsF m_printMargins { 10, 10, 10, 10 };
};
