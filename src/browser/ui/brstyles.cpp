#include "browser/ui/brstyles.h"

#include <algorithm>

int Lightness(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const int largest = std::max({ rgb.red(), rgb.green(), rgb.blue() });
    const int smallest = std::min({ rgb.red(), rgb.green(), rgb.blue() });
    return ((largest + smallest) * 255 + 255) / 510;
}

QColor ContrastTextColor(const QColor &color)
{
    return Lightness(color) > 130 ? QColor(Qt::black) : QColor(Qt::white);
}

void setThemeStyles(TBrStyles &styles, const QColor &windowColor, const QColor &accentColor,
    const QColor &toolbarColor, const QColor &inactiveAccentColor)
{
    styles[bsHeader].TextColor = QColor(Qt::white);
    styles[bsContent].Color = toolbarColor;
    styles[bsContentOdd].Color = windowColor;
    styles[bsContentOdd].TextColor = ContrastTextColor(windowColor);
    styles[bsContentEven].Color = inactiveAccentColor;
    styles[bsContentEven].TextColor = ContrastTextColor(inactiveAccentColor);
    for (int i : { bsFooter, bsSpare, bsGroupBox })
        styles[size_t(i)].Color = accentColor;
    styles[bsGroupBox].TextColor
        = Lightness(styles[bsGroupBox].Color) > 128 ? QColor(128, 128, 128) : QColor(192, 192, 192);
    styles[bsGroup].Color = accentColor;
}
