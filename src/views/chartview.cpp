#include "views/chartview.h"

#include "cube/chartcube.h"
#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/chart/chartwidget.h"
#include "platform/table/memtable.h"
#include "platform/text/textcompare.h"
#include "platform/widgets/dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QLocale>
#include <QMenu>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A number as a label shows it: the user's decimal sign, no grouping, no
// trailing zeros.
QString numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

TChartSeriesKind kindOf(TGraphStyle style)
{
    switch (style) {
    case gsLine:
        return skLine;
    case gsArea:
        return skArea;
    case gsBar:
        return skBar;
    case gsPoint:
        return skPoint;
    case gsPie:
        return skPie;
    }
    return skLine;
}

} // namespace

TChartView::TChartView(QObject *parent)
    : QObject(parent)
    , m_work(std::make_unique<TUniCube>())
{
}

TChartView::~TChartView()
{
    m_seriesByName.clear();
}

void TChartView::SetMasterChart(TChart *chart)
{
    if (chart == m_chart)
        return;
    QObject::disconnect(m_clickLink);
    QObject::disconnect(m_menuLink);
    m_clickLink = {};
    m_menuLink = {};
    m_chart = chart;
    if (chart) {
        m_clickLink = connect(chart, &TChart::doubleClicked, this, &TChartView::ChartDoubleClicked);
        // The menu also opens as menus do: a right-click, or the menu key
        // (or Shift+F10) while the chart has the focus, which Tab gives it.
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        if (chart->focusPolicy() == Qt::NoFocus)
            chart->setFocusPolicy(Qt::StrongFocus);
        m_menuLink = connect(chart, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            if (m_menu && m_chart)
                m_menu->popup(m_chart->mapToGlobal(pos));
        });
    }
}

void TChartView::SetUniCube(TUniCube *cube)
{
    if (cube == m_cube)
        return;
    QObject::disconnect(m_builtLink);
    m_builtLink = {};
    m_cube = cube;
    if (cube)
        m_builtLink = connect(cube, &TUniCube::built, this, &TChartView::CubeBuilt);
}

void TChartView::SetActive(bool value)
{
    if (value != m_active)
        m_reload = true;
    m_active = value;
    if (m_active)
        Redraw();
}

void TChartView::SetYSummary(const QString &value)
{
    if (value != m_ySummary)
        m_ySummary = value;
}

void TChartView::SetDefSeriesStyle(TGraphStyle value)
{
    // The pie is always drawn in two dimensions: entering or leaving it
    // changes the rows the chart needs.
    if ((m_threeDims && value == gsPie) || (m_style == gsPie && value != gsPie))
        m_reload = true;
    m_style = value;
    if (!m_chart)
        return;
    if (value != gsPie) {
        TChartModel &m = m_chart->Model();
        m.SetAllowPanning(pmBoth);
        m.SetAllowZoom(true);
        m.SetBackWallPenVisible(true);
        m.SetAxesVisible(true);
        m.SetClipPoints(true);
        m.SetFrameVisible(true);
        m.SetWalls3DVisible(true);
    }
    Redraw();
}

TMemTable *TChartView::ChartTable() const
{
    return m_work->DataSet();
}

void TChartView::Clear()
{
    m_seriesByName.clear();
    if (m_chart) {
        m_chart->RemoveAllSeries();
        m_chart->Repaint();
    }
}

void TChartView::Redraw()
{
    Clear();
    Draw();
}

void TChartView::Draw()
{
    if (!m_chart)
        throw EZyrError(u"***You must set Chart***"_s);
    if (!m_cube)
        throw EZyrError(u"***You must set UniCube***"_s);

    TChartModel &model = m_chart->Model();
    // One repaint for the whole drawing, also when it fails half-way.
    model.BeginBatch();
    struct EndBatch {
        TChartModel &model;
        ~EndBatch() { model.EndBatch(); }
    } endBatch { model };
    model.SetLegendVisible(m_legend);
    // A fixed axis belongs to the drawing that fixed it.
    model.SetLeftAxisAutomatic(true);

    // The first drawing makes the menu; from then on the view follows the
    // cube's builds and the chart's double-click.
    if (!m_menu)
        buildMenu();

    if (!m_active || !m_cube->FirstDimensionField())
        return;

    const TChartAxes axes = chartAxes(*m_cube);
    const QString &xName = axes.xName;
    const QString zName = axes.z ? axes.z->CubeFieldName() : QString();
    const bool threeDims = m_threeDims && axes.hasThirdDimension() && m_style != gsPie;
    if (m_reload)
        loadChartTable(axes, threeDims);
    if (threeDims) {
        buildTotalSeries(xName);
        buildZSeries(*axes.z);
        fillThreeDims(xName, zName);
    } else {
        fillTwoDims(xName);
    }
    if (m_percent)
        percentLabels();
    fillSummaryMenu();
    autoTitle(axes);
    if (OnAfterDrawChart)
        OnAfterDrawChart(this);
}

void TChartView::CubeBuilt()
{
    if (!m_cube)
        return;
    if (m_followsCube)
        followCube();
    else if (!m_menu)
        return; // a view that never drew takes no part in builds
    // A chart that went away leaves nothing to draw; the build is not its
    // business to fail.
    if (!m_chart)
        return;
    m_reload = true;
    Redraw();
}

void TChartView::followCube()
{
    const TCubeFields &summaries = *m_cube->Summaries();
    if (summaries.Count() == 0) {
        if (m_active)
            m_reload = true;
        m_active = false;
        return;
    }
    // The chart keeps its summary while that one is there and active;
    // otherwise it takes the first active one (the first of all when none
    // is active), so that it does not chart a column the build left empty.
    const TSummaryField *shown = m_ySummary.isEmpty() ? nullptr : m_cube->FindSummary(m_ySummary);
    if (!shown || !shown->Active()) {
        const TCubeField *fallback = summaries.GetCubeField(0);
        for (int i = 0; i < summaries.Count(); ++i) {
            if (summaries.GetCubeField(i)->Active()) {
                fallback = summaries.GetCubeField(i);
                break;
            }
        }
        m_ySummary = fallback->CubeFieldName();
    }
    m_active = true;
}

void TChartView::ChartDoubleClicked()
{
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

void TChartView::loadChartTable(const TChartAxes &axes, bool threeDims)
{
    // The flag is cleared also when the build fails, so that a broken
    // definition does not rebuild at every redraw.
    struct ClearFlag {
        bool &flag;
        ~ClearFlag() { flag = false; }
    } clearFlag { m_reload };
    ++m_reloadCount;
    buildChartCube(*m_work, *m_cube, axes, threeDims);
}

QString TChartView::summaryText(double value) const
{
    // As the grid shows the summary: its number format, the user's locale.
    const TMemTable &chartTable = *m_work->DataSet();
    if (const TMemField *field = chartTable.active() ? chartTable.findField(m_ySummary) : nullptr)
        return field->column().displayTextOf(value);
    return numberText(value);
}

QString TChartView::pointLabel(const QString &text, const QString &fieldName, double y)
{
    QString label = text;
    if (OnGetLabel)
        OnGetLabel(this, fieldName, label);
    if (m_seeSubTotals)
        label += u" :"_s + summaryText(y);
    return label;
}

void TChartView::fillTwoDims(const QString &xName)
{
    const TMemTable &chartTable = *m_work->DataSet();
    TChartModel &model = m_chart->Model();
    TChartSeries *pie = m_style == gsPie ? createSeries(gsPie, QString()) : nullptr;
    // A line or an area joins its points, so all members go into one series
    // named after the summary; a series per member would draw lone points.
    TChartSeries *joined = nullptr;
    if (m_style == gsLine || m_style == gsArea) {
        joined = createSeries(m_style, QString());
        const TSummaryField *summary = m_cube->FindSummary(m_ySummary);
        joined->SetTitle(summary ? summary->CubeFieldDisplay() : m_ySummary);
    }
    if (!chartTable.active())
        return;
    const TMemColumn &xColumn = chartTable.fieldByName(xName)->column();
    const TMemColumn &yColumn = chartTable.fieldByName(m_ySummary)->column();
    const int rows = chartTable.recordCount();
    double lastY = 0;
    for (int p = 0; p < rows; ++p) {
        const int row = chartTable.physicalRow(p);
        const double y = yColumn.number(row);
        lastY = y;
        const QString label = pointLabel(xColumn.text(row), xName, y);
        if (pie) {
            pie->Add(y, label);
        } else if (joined) {
            joined->AddXY(p + 1, y, label);
        } else {
            // Every member is a series of its own, so the legend can list
            // them in their colours.
            TChartSeries *series = createSeries(m_style, QString());
            series->SetTitle(label);
            series->AddXY(p + 1, y, label);
        }
    }
    if (rows > 0)
        model.SetLegendStyle(lsValues);
    if (rows == 1)
        model.SetLeftAxisMinMax(std::min(0.0, lastY), std::max(0.0, lastY));
}

void TChartView::buildTotalSeries(const QString &xName)
{
    const TMemTable &chartTable = *m_work->DataSet();
    TChartSeries *total = createSeries(gsBar, u"TotSeries"_s);
    total->SetBarStyle(bsArrow);
    if (!chartTable.active())
        return;
    const TMemColumn &xColumn = chartTable.fieldByName(xName)->column();
    int counter = 0;
    for (int p = 0; p < chartTable.recordCount(); ++p) {
        const int row = chartTable.physicalRow(p);
        if (xColumn.isNull(row))
            continue;
        const QString text = xColumn.text(row);
        if (text.isEmpty() || text == m_cube->TotalString() || text == m_cube->FinalTotalString())
            continue;
        // The zero-height point only names its group on the axis: no "0" mark.
        total->SetPointMarkVisible(total->AddXY(++counter, 0, text), false);
    }
}

void TChartView::buildZSeries(const TDimensionField &z)
{
    const QStringList values = z.SavedValues().Texts();
    for (const QString &value : values)
        createSeries(m_style, value);
}

void TChartView::fillThreeDims(const QString &xName, const QString &zName)
{
    const TMemTable &chartTable = *m_work->DataSet();
    TChartModel &model = m_chart->Model();
    TChartSeries *total = seriesByName(u"TotSeries"_s);
    model.SetLegendStyle(lsSeries);
    if (!chartTable.active() || !total)
        return;
    const TMemColumn &xColumn = chartTable.fieldByName(xName)->column();
    const TMemColumn &zColumn = chartTable.fieldByName(zName)->column();
    const TMemColumn &yColumn = chartTable.fieldByName(m_ySummary)->column();
    const QString totalText = tr("Σύνολο: ");
    // Each Z text is looked up once, not once per row.
    QHash<QString, TChartSeries *> seriesOfText;
    int group = 0;
    double sum = 0;
    for (int p = 0; p < chartTable.recordCount(); ++p) {
        const int row = chartTable.physicalRow(p);
        // The cube leaves a repeated X empty: a non-empty X opens a group.
        if (!xColumn.isNull(row) && !xColumn.text(row).isEmpty()) {
            ++group;
            if (group > 1) {
                total->AddXY(group - 1, sum, totalText + summaryText(sum));
                total->SetTitle(totalText);
            }
            sum = 0;
        }
        const double y = yColumn.number(row);
        sum += y;
        const QString zText = zColumn.text(row);
        auto cached = seriesOfText.constFind(zText);
        if (cached == seriesOfText.cend())
            cached = seriesOfText.insert(zText, seriesByName(zText));
        TChartSeries *series = *cached;
        if (!series)
            continue; // a value outside the saved list counts in the total only
        const QString label = pointLabel(zText, zName, y);
        series->AddXY(group, y, label);
        series->SetTitle(label);
    }
    if (group > 0)
        total->AddXY(group, sum, u"Total "_s + summaryText(sum));
}

void TChartView::percentLabels()
{
    if (!m_threeDims)
        return;
    TChartSeries *first = m_chart->Series(0);
    if (!first)
        return;
    const double total = first->YTotal();
    if (total == 0)
        return;
    for (int i = 0; i < first->Count(); ++i) {
        const double p = std::round((first->YValue(i) * 100 / total + 1e-14) * 100) / 100;
        first->SetXLabel(i, first->XLabel(i) + u' ' + numberText(p) + u'%');
    }
}

void TChartView::autoTitle(const TChartAxes &axes)
{
    if (!m_showAutoTitle)
        return;
    QString xPart, yPart, zPart;
    if (axes.x)
        xPart = u"X: "_s + axes.x->CubeFieldDisplay();
    if (const TSummaryField *y = m_cube->FindSummary(m_ySummary))
        yPart = u" Y: "_s + y->CubeFieldDisplay();
    if (axes.z)
        zPart = u" Z: "_s + axes.z->CubeFieldDisplay();
    TChartModel &model = m_chart->Model();
    model.SetTitleAlignment(Qt::AlignLeft);
    model.SetTitleText(m_threeDims ? xPart + yPart + zPart : xPart + yPart);
}

TChartSeries *TChartView::createSeries(TGraphStyle style, const QString &name)
{
    TChartSeries *series = m_chart->AddSeries(kindOf(style), name);
    if (style == gsBar)
        series->SetBarStyle(m_barStyle);
    series->SetMarksVisible(m_labels);
    // Marks write values as the grid does, in the summary's display format.
    // The chart may outlive the view: then its own format serves.
    series->SetValueFormat([view = QPointer<TChartView>(this)](double value) {
        return view ? view->summaryText(value) : formatChartValue(value);
    });
    const QString key = QLocale().toUpper(name);
    if (!m_seriesByName.contains(key)) // the first of a name stays
        m_seriesByName.insert(key, m_chart->SeriesCount() - 1);
    return series;
}

TChartSeries *TChartView::seriesByName(const QString &name) const
{
    const auto found = m_seriesByName.constFind(QLocale().toUpper(name));
    return found == m_seriesByName.cend() ? nullptr : m_chart->Series(*found);
}

void TChartView::command(const std::function<void()> &action)
{
    runShowingErrors(nullptr, action);
}

void TChartView::buildMenu()
{
    m_menu = std::make_unique<QMenu>();

    m_styleMenu = m_menu->addMenu(tr("Τύποι γραφήματος"));
    auto addStyle = [this](QMenu *menu, const QString &caption, int tag, TGraphStyle style) {
        QAction *action = menu->addAction(caption);
        action->setData(tag);
        connect(action, &QAction::triggered, this,
            [this, style] { command([this, style] { SetDefSeriesStyle(style); }); });
    };
    addStyle(m_styleMenu, u"Line"_s, 0, gsLine);
    addStyle(m_styleMenu, u"Area"_s, 1, gsArea);
    QMenu *barMenu = m_styleMenu->addMenu(u"Bar"_s);
    barMenu->menuAction()->setData(2);
    const struct {
        const char16_t *caption;
        TBarStyle shape;
    } shapes[] = {
        { u"Arrow", bsArrow },
        { u"Cilinder", bsCylinder },
        { u"Ellipse", bsEllipse },
        { u"InvPyramid", bsInvPyramid },
        { u"Pyramid", bsPyramid },
        { u"Rectangle", bsRectangle },
    };
    for (const auto &s : shapes) {
        QAction *action = barMenu->addAction(QString::fromUtf16(s.caption));
        action->setData(int(s.shape));
        const TBarStyle shape = s.shape;
        connect(action, &QAction::triggered, this, [this, shape] {
            command([this, shape] {
                m_barStyle = shape;
                SetDefSeriesStyle(gsBar);
            });
        });
    }
    addStyle(m_styleMenu, u"Point"_s, 3, gsPoint);
    addStyle(m_styleMenu, u"Pie"_s, 4, gsPie);

    m_summaryMenu = m_menu->addMenu(tr("Πεδίο συνόλου"));
    connect(m_summaryMenu, &QMenu::aboutToShow, this, &TChartView::tickSummary);

    if (OnChangeDimOrder) {
        QAction *order = m_menu->addAction(tr("Αλλαγή σειράς διαστάσεων"));
        connect(order, &QAction::triggered, this, [this, order] {
            command([this, order] {
                m_reload = true;
                if (OnChangeDimOrder)
                    OnChangeDimOrder(order);
                Redraw();
            });
        });
    }

    m_depthMenu = m_menu->addMenu(tr("Ρύθμιση 3D"));
    for (int tag = 0; tag <= 10; ++tag) {
        QAction *action = m_depthMenu->addAction(QString::number(tag * 10) + u'%');
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag] {
            if (m_chart)
                m_chart->Model().SetChart3DPercent(tag == 0 ? 1 : tag * 10);
        });
    }

    m_menu->addSeparator();

    auto addCheck = [this](const QString &caption, bool checked, const std::function<void(bool)> &apply) {
        QAction *action = m_menu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(checked);
        connect(action, &QAction::triggered, this, [this, apply](bool on) {
            command([this, apply, on] {
                apply(on);
                Redraw();
            });
        });
    };
    addCheck(tr("Ένδειξη %"), m_percent, [this](bool on) { m_percent = on; });
    addCheck(tr("Δύο διαστάσεις"), !m_threeDims, [this](bool on) {
        m_threeDims = !on;
        m_reload = true;
    });
    addCheck(tr("Ετικέτες"), false, [this](bool on) { m_labels = on; });
    addCheck(tr("Σύνολα τρίτης διάστασης"), m_seeSubTotals, [this](bool on) { m_seeSubTotals = on; });
    addCheck(tr("Λεζάντα"), m_legend, [this](bool on) { m_legend = on; });

    QAction *print = m_menu->addAction(tr("Εκτύπωση"));
    connect(print, &QAction::triggered, this, [this] {
        command([this] {
            if (m_chart)
                m_chart->Print();
        });
    });
}

void TChartView::fillSummaryMenu()
{
    if (!m_summaryMenu)
        return;
    // The clicked item may be the one running this drawing: remove it now,
    // delete it later.
    const QList<QAction *> old = m_summaryMenu->actions();
    for (QAction *action : old) {
        m_summaryMenu->removeAction(action);
        action->deleteLater();
    }
    const TCubeFields *summaries = m_cube->Summaries();
    for (int i = 0; i < summaries->Count(); ++i) {
        const TSummaryField *s = summaries->Summary(i);
        QAction *action = m_summaryMenu->addAction(s->CubeFieldDisplay());
        action->setData(i);
        const QString name = s->CubeFieldName();
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, name] {
            command([this, name] {
                SetYSummary(name);
                Redraw();
            });
        });
    }
    tickSummary();
}

void TChartView::tickSummary()
{
    // The charted summary is ticked; YSummary may have been written since
    // the menu was filled, so this runs again when the submenu opens.
    if (!m_summaryMenu || !m_cube)
        return;
    const TCubeFields *summaries = m_cube->Summaries();
    for (QAction *action : m_summaryMenu->actions()) {
        const int i = action->data().toInt();
        action->setChecked(i >= 0 && i < summaries->Count()
            && sameCubeFieldName(summaries->Summary(i)->CubeFieldName(), m_ySummary));
    }
}
