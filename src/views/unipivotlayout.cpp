#include "views/unipivotlayout.h"

#include <algorithm>
#include <cmath>

namespace unipivotlayout {

namespace {

// Spaces to cover a number of pixels at 6 pixels per character, rounded up.
int spacesFor(int pixels)
{
    return (pixels + 5) / 6;
}

// The distances a new drop button keeps to its button's top and bottom.
constexpr int dropTopGap()
{
    // Centred in a new button: (41 - 26) / 2 = 7.5 rounds to the even 8.
    return 8;
}
constexpr int dropBottomGap()
{
    return NewButtonHeight - dropTopGap() - DropButtonHeight;
}

} // namespace

int roundHalfEven(double value)
{
    // nearbyint follows the rounding mode, which is to-nearest-even unless
    // someone changed it; do not depend on that.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    double result = lower;
    if (fraction > 0.5)
        result = lower + 1;
    else if (fraction == 0.5)
        result = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    return int(result);
}

QString spacedCaption(const QString &caption, int buttonWidth, int dropWidth)
{
    const int length = int(caption.size());
    const int room = buttonWidth - dropWidth;
    const int k = roundHalfEven((room - 6.0 * length) / 2.0) - 6;
    if (k > 0)
        return caption + QString(spacesFor(k), QLatin1Char(' '));
    const int m = (6 * length - room + 30) * 2;
    if (m > 0)
        return QString(spacesFor(m), QLatin1Char(' ')) + caption;
    return caption;
}

std::vector<QRect> firstLayout(int count, QSize bar, bool vertical)
{
    std::vector<QRect> rects;
    if (count <= 0)
        return rects;
    rects.reserve(size_t(count));
    const int width = bar.width();
    const int height = bar.height();
    if (vertical) {
        for (int i = 0; i < count; ++i)
            rects.emplace_back(5, 45 * i + 5, width - 10, 40);
        return rects;
    }
    const int gap = count < 4 ? 5 : 2;
    const int slot = roundHalfEven(double(width - 2 * gap * count) / count);
    int x = 0;
    for (int i = 0; i < count; ++i) {
        rects.emplace_back(x + gap, 5, slot - 2 * gap, height - 10);
        x += slot + gap;
    }
    return rects;
}

void resizeLayout(std::vector<QRect> &buttons, QSize bar, bool vertical)
{
    const int count = int(buttons.size());
    if (count == 0)
        return;
    if (vertical) {
        for (QRect &r : buttons)
            r.setWidth(bar.width() - 10);
        return;
    }
    const int w = roundHalfEven(double(bar.width() - 10 * count) / count);
    for (int i = 0; i < count; ++i) {
        QRect &r = buttons[size_t(i)];
        r = QRect(i * w + 10 * i + 5, r.top(), w, bar.height() - 10);
    }
}

QRect dropButtonRect(QSize button)
{
    const int height = std::max(DropButtonMinimum, button.height() - dropTopGap() - dropBottomGap());
    const int top = roundHalfEven((button.height() - height) / 2.0);
    return QRect(button.width() - DropButtonRightGap - DropButtonWidth, top, DropButtonWidth, height);
}

} // namespace unipivotlayout
