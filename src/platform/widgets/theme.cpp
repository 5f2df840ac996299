/*
 * Holds the number of the theme in force in one file-level variable and turns rows of the palette
 * table into QColor values. SetCurrentTheme stores the new number before it emits themeChanged, so
 * a slot that asks for currentThemeColors already gets the new colours. The contrast helpers work
 * apart from that state and depend only on the colours passed in.
 */
#include "platform/widgets/theme.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

int g_currentTheme = 1;

bool validTheme(int theme)
{
    return theme >= 1 && theme <= ThemeCount;
}

// Relative luminance after WCAG 2, for the contrast test.
double luminance(const QColor &c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger luminance first makes the argument order irrelevant. The 0.05 keeps the
    // divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor colorFromWin(std::uint32_t value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

int CurrentTheme()
{
    return g_currentTheme;
}

void SetCurrentTheme(int theme)
{
    // The fallback runs before the comparison, so an invalid number emits nothing while theme 1 is
    // in force.
    if (!validTheme(theme))
        theme = 1;
    if (theme == g_currentTheme)
        return;
    g_currentTheme = theme;
    emit TThemeNotifier::instance().themeChanged(theme);
}

TThemeColors themeColors(int theme)
{
    const TThemeRow &row = ThemePalette[std::size_t(validTheme(theme) ? theme - 1 : 0)];
    return { colorFromWin(row.WindowColor), colorFromWin(row.AccentColor), colorFromWin(row.ToolbarColor),
        colorFromWin(row.InactiveAccentColor) };
}

TThemeColors currentThemeColors()
{
    return themeColors(g_currentTheme);
}

void paintBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // A child widget shows its parent's background until auto-fill is on, so the palette alone
    // would change nothing visible.
    widget->setAutoFillBackground(true);
}

QColor readableTextColor(const QColor &background, const QColor &wanted)
{
    // 3:1 is the usual floor for text of this size on a coloured surface.
    if (contrastRatio(background, wanted) >= 3.0)
        return wanted;
    return contrastRatio(background, Qt::black) >= contrastRatio(background, Qt::white) ? QColor(Qt::black)
                                                                                        : QColor(Qt::white);
}

TThemeNotifier &TThemeNotifier::instance()
{
    static TThemeNotifier notifier;
    return notifier;
}
