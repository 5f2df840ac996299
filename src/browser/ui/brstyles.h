#pragma once

#include <QColor>
#include <QString>

#include <array>

// The grid's eight styles and the colour rules that fill them from a theme.

// ((largest + smallest) * 255 + 255) div 510 of the colour's red, green and
// blue: 0 to 255.
int Lightness(const QColor &color);
// Black on a colour lighter than 130, white otherwise.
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
// colours are handed around.
void setThemeStyles(TBrStyles &styles, const QColor &windowColor, const QColor &accentColor,
    const QColor &toolbarColor, const QColor &inactiveAccentColor);
