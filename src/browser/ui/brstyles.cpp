#include "browser/ui/brstyles.h"

#include "platform/widgets/theme.h"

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
    // Lightness alone misjudges saturated colours: white on (154, 154, 78)
    // has lightness 116 but reads at 2.96:1, black at 7.11:1.
    const QColor black(Qt::black), white(Qt::white);
    return contrastRatio(color, black) >= contrastRatio(color, white) ? black : white;
}

QColor headerTextColor(const QColor &headerBackground, const QColor &wanted)
{
    if (contrastRatio(headerBackground, wanted) >= MinimumTextContrast)
        return wanted;
    return ContrastTextColor(headerBackground);
}

void setThemeStyles(TBrStyles &styles, const QColor &windowColor, const QColor &accentColor,
    const QColor &toolbarColor, const QColor &inactiveAccentColor)
{
    styles[bsHeader].TextColor = QColor(Qt::white);
    styles[bsContent].Color = toolbarColor;
    styles[bsContentOdd].Color = windowColor;
    styles[bsContentEven].Color = inactiveAccentColor;
    for (int i : { bsFooter, bsSpare, bsGroupBox, bsGroup })
        styles[size_t(i)].Color = accentColor;
    // The grouping box's hint was grey or silver by lightness, which reads at
    // 1.4:1 to 3:1 on the themes' accents: it now takes black or white too.
    for (TBrStyle &style : styles)
        if (style.Color.isValid())
            style.TextColor = ContrastTextColor(style.Color);
}
