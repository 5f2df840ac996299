#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

// The arithmetic of the pivot bar, apart from its widgets so that it can be
// checked number by number.
namespace unipivotlayout {

// Width a new button has before the bar lays it out; the caption spacing
// is computed against it.
inline constexpr int NewButtonWidth = 185;
inline constexpr int NewButtonHeight = 41;
inline constexpr int DropButtonWidth = 18;
inline constexpr int DropButtonHeight = 26;
inline constexpr int DropButtonMinimum = 18;
inline constexpr int DropButtonRightGap = 3;
inline constexpr int MinimumBarHeight = 28;

// Rounds to the nearest integer, halves to the even one.
int roundHalfEven(double value);

// The caption with the spaces that keep it clear of the drop button,
// counting 6 pixels per character whatever the font: trailing spaces while
// it fits beside the drop button, leading ones when it is too long.
QString spacedCaption(
    const QString &caption, int buttonWidth = NewButtonWidth, int dropWidth = DropButtonWidth);

// Button rectangles right after the buttons were made. vertical: the bar is
// aligned to its parent's left or right edge.
std::vector<QRect> firstLayout(int count, QSize bar, bool vertical);

// The same buttons after the bar was resized: horizontally the gaps differ
// from the first layout and the tops stay; vertically only the widths change.
void resizeLayout(std::vector<QRect> &buttons, QSize bar, bool vertical);

// Where the drop button sits in a button of the given size: anchored to the
// right edge, stretched with the button's height but never below 18 pixels,
// and centred vertically.
QRect dropButtonRect(QSize button);

} // namespace unipivotlayout
