#pragma once

#include <QColor>
#include <QString>

#include <array>

// The grid's eight styles and the colour rules that fill them from a theme.

// ((largest + smallest) * 255 + 255) div 510 of the colour's red, green and
// blue: 0 to 255.
int Lightness(const QColor &color);
// Black or white, whichever contrasts more with the colour (WCAG 2
// relative luminance); on every colour one of them reaches at least 4.58:1.
QColor ContrastTextColor(const QColor &color);

// One style: a background and a text colour, each possibly unset (then the
// desktop's own look is used).
struct TBrStyle {
    QColor Color; // invalid: not set
    QColor TextColor; // invalid: not set
};

// What each style is used for, by its number.
enum TBrStyleIndex {
    bsHeader = 0,
    bsContent = 1,
    bsContentOdd = 2,
    bsContentEven = 3,
    bsFooter = 4,
    bsSpare = 5,
    bsGroupBox = 6,
    bsGroup = 7,
};

using TBrStyles = std::array<TBrStyle, 8>;

// Fills the styles from the theme's four colours, in the order the
// colours are handed around. Every style with a colour gets the text colour
// that reads best on it; the header's text is white, for the header's own
// look to make readable (headerTextColor).
void setThemeStyles(TBrStyles &styles, const QColor &windowColor, const QColor &accentColor,
    const QColor &toolbarColor, const QColor &inactiveAccentColor);

// The header's white captions on the header's own background: white where
// it reaches 4.5:1 there, else the better of black and white.
QColor headerTextColor(const QColor &headerBackground, const QColor &wanted);
