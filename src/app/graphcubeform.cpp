#include "app/graphcubeform.h"

#include "platform/chart/chartwidget.h"
#include "platform/widgets/theme.h"
#include "views/chartview.h"

#include <QApplication>
#include <QVBoxLayout>

TGraphCubeFRM::TGraphCubeFRM(QWidget *owner)
    : TDockableFRM(owner)
    , m_chart(new TChart(clientArea()))
    , m_view(new TChartView(this))
{
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chart);

    TChartModel &model = m_chart->Model();
    const QColor face = QApplication::palette().color(QPalette::Button);
    model.SetBackWallColor(Qt::white);
    model.SetBackWallTransparent(true);
    model.SetGradientStartColor(face);
    model.SetGradientEndColor(face);
    model.SetGradientVisible(true);

    // The view starts two-dimensional, without subtotals, switched off, with
    // lines and no automatic title. Its style is not written here: writing
    // it redraws, and there is no cube yet.
    m_view->SetMasterChart(m_chart);
}

QColor TGraphCubeFRM::GradientStartColor() const
{
    return m_chart->Model().GradientStartColor();
}

QColor TGraphCubeFRM::GradientEndColor() const
{
    return m_chart->Model().GradientEndColor();
}

void TGraphCubeFRM::ApplyTheme(bool Active)
{
    const TThemeColors colors = currentThemeColors();
    TChartModel &model = m_chart->Model();
    model.SetGradientStartColor(colors.WindowColor);
    model.SetGradientEndColor(Active ? colors.AccentColor : colors.InactiveAccentColor);
}
