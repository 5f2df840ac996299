#pragma once

#include "cube/unicube.h"
#include "platform/chart/chartmodel.h"
#include "platform/chart/chartwidget.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class TChartSeries;
class TMemTable;
struct TChartAxes;

enum TGraphStyle { gsLine, gsArea, gsBar, gsPoint, gsPie };

// Draws a cube into a chart control. Every reload re-aggregates the cube's
// source through the view's working cube with only the chart's dimensions
// switched on, so the chart never depends on the cube's own layout. Once it
// has drawn, the view reloads and draws once after every build of the cube.
class TChartView : public QObject
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject *sender)>;
    // The host may rewrite the label of every point.
    using TChartViewLabel = std::function<void(QObject *sender, const QString &fieldName, QString &label)>;

    explicit TChartView(QObject *parent = nullptr);
    ~TChartView() override;

    TChart *MasterChart() const { return m_chart; }
    void SetMasterChart(TChart *chart);
    TUniCube *UniCube() const { return m_cube; }
    // Follows the cube's builds from now on.
    void SetUniCube(TUniCube *cube);

    // Whether each build also picks the charted summary and the switch from
    // the cube: the current summary while it is there and active, else the
    // first one; on while the cube has summaries. Off by default.
    bool followsCube() const { return m_followsCube; }
    void setFollowsCube(bool value) { m_followsCube = value; }

    bool Active() const { return m_active; }
    // A change asks for a reload; True redraws. A reload builds the view's
    // own working cube, never the cube it shows (SetDefSeriesStyle alike).
    void SetActive(bool value);
    bool ThreeDims() const { return m_threeDims; }
    void SetThreeDims(bool value) { m_threeDims = value; }
    bool SeeSubTotals() const { return m_seeSubTotals; }
    void SetSeeSubTotals(bool value) { m_seeSubTotals = value; }
    // The chart table holds every summary column, so no reload is needed.
    const QString &YSummary() const { return m_ySummary; }
    void SetYSummary(const QString &value);
    TGraphStyle DefSeriesStyle() const { return m_style; }
    void SetDefSeriesStyle(TGraphStyle value);
    bool ShowAutoTitle() const { return m_showAutoTitle; }
    void SetShowAutoTitle(bool value) { m_showAutoTitle = value; }

    TNotifyEvent OnAfterDrawChart;
    TNotifyEvent OnChangeDimOrder;
    TChartViewLabel OnGetLabel;

    // Switches the popup menu also drives.
    TBarStyle BarStyle() const { return m_barStyle; }
    bool Labels() const { return m_labels; }
    bool LegendOn() const { return m_legend; }
    bool Percent() const { return m_percent; }

    // Removes every series from the chart.
    void Clear();
    // Fills the chart; raises EZyrError without a chart or a cube.
    void Draw();
    void Redraw();

    // After every build of the cube, and on the chart's double-click.
    void CubeBuilt();
    void ChartDoubleClicked();

    // Built by the first drawing; nullptr before.
    QMenu *PopupMenu() const { return m_menu.get(); }
    // The re-aggregated rows the chart shows.
    TMemTable *ChartTable() const;
    // Working-cube builds so far.
    int ReloadCount() const { return m_reloadCount; }

private:
    void followCube();
    void buildMenu();
    void fillSummaryMenu();
    void tickSummary();
    // Rebuilds the working cube for the axes (cube/chartcube.h).
    void loadChartTable(const TChartAxes &axes, bool threeDims);
    void fillTwoDims(const QString &xName);
    void buildTotalSeries(const QString &xName);
    void buildZSeries(const TDimensionField &z);
    void fillThreeDims(const QString &xName, const QString &zName);
    void percentLabels();
    void autoTitle(const TChartAxes &axes);
    QString pointLabel(const QString &text, const QString &fieldName, double y);
    // A value of the charted summary as text, as the grid shows it.
    QString summaryText(double value) const;

    TChartSeries *createSeries(TGraphStyle style, const QString &name);
    TChartSeries *seriesByName(const QString &name) const;
    // Runs a menu command; errors become a message box, never an exception in the event loop.
    void command(const std::function<void()> &action);

    QPointer<TChart> m_chart;
    QPointer<TUniCube> m_cube;
    QMetaObject::Connection m_builtLink;
    QMetaObject::Connection m_clickLink;
    QMetaObject::Connection m_menuLink;
    bool m_followsCube = false;
    bool m_active = false;
    bool m_threeDims = false;
    bool m_seeSubTotals = false;
    QString m_ySummary;
    TGraphStyle m_style = gsLine;
    bool m_showAutoTitle = false;

    // The view's own cube over the main cube's source; its result table
    // is what the chart shows.
    std::unique_ptr<TUniCube> m_work;
    // The drawing's series by their upper-cased names (the first of a name
    // wins), made as they are created.
    QHash<QString, int> m_seriesByName;
    bool m_reload = false;
    int m_reloadCount = 0;

    TBarStyle m_barStyle = bsRectangle;
    bool m_labels = false;
    bool m_legend = false;
    bool m_percent = false;

    std::unique_ptr<QMenu> m_menu;
    QMenu *m_styleMenu = nullptr;
    QMenu *m_summaryMenu = nullptr;
    QMenu *m_depthMenu = nullptr;
};
