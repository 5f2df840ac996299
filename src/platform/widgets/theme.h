#pragma once

#include <QColor>
#include <QObject>

#include <array>
#include <cstdint>

class QWidget;

// One row of the theme table: Windows colour values $00BBGGRR (red in the
// low byte), in the order the rest of the program hands them around.
struct TThemeRow {
    std::uint32_t WindowColor;
    std::uint32_t AccentColor;
    std::uint32_t ToolbarColor;
    std::uint32_t InactiveAccentColor;
};

// The four themes, row 0 is theme 1 ("Green").
inline constexpr std::array<TThemeRow, 4> ThemePalette = { {
    { 0x00E6FED3u, 0x00757500u, 0x00B0B000u, 0x004E9A9Au }, // 1 Green
    { 0x00BDEFF0u, 0x004E8FA5u, 0x00A3C8D3u, 0x0087AFDCu }, // 2 WHeat
    { 0x00C19344u, 0x007D3F00u, 0x00C86604u, 0x009960A4u }, // 3 AegeanBlue
    { 0x00E8E8E8u, 0x00B99991u, 0x00FEBEABu, 0x00C7C7C7u }, // 4 Ice
} };

inline constexpr int ThemeCount = int(ThemePalette.size());

// The colours of one theme, converted for painting.
struct TThemeColors {
    QColor WindowColor;
    QColor AccentColor;
    QColor ToolbarColor;
    QColor InactiveAccentColor;
};

// $00BBGGRR to QColor.
QColor colorFromWin(std::uint32_t value);

// The theme in force, 1 to 4 (1 at start).
int CurrentTheme();
// Sets the theme in force; a number outside 1 to 4 falls back to 1, so the
// table is never indexed out of range. Announces a change on themeNotifier().
void SetCurrentTheme(int theme);

// Colours of a theme (an invalid number gives theme 1), or of the current one.
TThemeColors themeColors(int theme);
TThemeColors currentThemeColors();

// Paints a widget's background (its Window role) with a solid colour.
void paintBackground(QWidget *widget, const QColor &color);
// The contrast ratio of two colours (WCAG 2: 1 to 21).
double contrastRatio(const QColor &a, const QColor &b);
// The contrast that body text must reach on its background (WCAG 2, AA).
inline constexpr double MinimumTextContrast = 4.5;
// Colour for text drawn on a background: the wanted one when it reads well
// there, otherwise black or white, whichever contrasts more.
QColor readableTextColor(const QColor &background, const QColor &wanted);

// Announces theme changes, so that any window can repaint itself.
class TThemeNotifier : public QObject
{
    Q_OBJECT
public:
    static TThemeNotifier &instance();

signals:
    void themeChanged(int theme);
};
