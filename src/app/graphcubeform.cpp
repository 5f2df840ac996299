#include "app/graphcubeform.h"

#include "platform/widgets/theme.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The chart's area: its background gradient, top to bottom.
class TChartArea : public QWidget
{
public:
    TChartArea(TGraphCubeFRM *window, QWidget *parent)
        : QWidget(parent)
        , m_window(window)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, m_window->GradientStartColor());
        gradient.setColorAt(1, m_window->GradientEndColor());
        painter.fillRect(rect(), gradient);
    }

private:
    TGraphCubeFRM *m_window;
};

} // namespace

TGraphCubeFRM::TGraphCubeFRM(QWidget *owner)
    : TDockableFRM(owner)
    , m_start(QApplication::palette().color(QPalette::Button))
    , m_end(m_start)
{
    m_chart = new TChartArea(this, clientArea());
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chart);
}

void TGraphCubeFRM::ApplyTheme(bool Active)
{
    const TThemeColors colors = currentThemeColors();
    m_start = colors.WindowColor;
    m_end = Active ? colors.AccentColor : colors.InactiveAccentColor;
    m_chart->update();
}
