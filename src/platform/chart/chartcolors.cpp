// Colours the painter derives from the chart's own.

#include "platform/chart/chartcolors.h"

namespace {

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

} // namespace

namespace chartpaint {

QColor textColorOver(const TChartModel &model)
{
    const QColor back = model.GradientVisible() ? blend(model.GradientStartColor(), model.GradientEndColor())
                                                : model.Color();
    return luminance(back) < 110 ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x33, 0x33, 0x33);
}

} // namespace chartpaint
