/*
 * Paints a chart into an image in memory and counts its pixels by colour, so that a test can judge
 * a drawing without a reference picture. The public counters differ only in the colour test they
 * hand to countPixels, which does the clipping and the scan.
 */
#include "chart_fixture.h"

#include <QPainter>

#include <cstdlib>

namespace charttest {

QImage render(TChartPainter &painter, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::magenta); // anything the chart leaves unpainted shows up
    QPainter p(&image);
    painter.Paint(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    // Painting has to end before the image is handed to the caller.
    p.end();
    return image;
}

namespace {
template <typename Match> int countPixels(const QImage &image, const QRect &area, Match match)
{
    // An area wholly outside the image leaves an empty box, and the count is 0.
    const QRect box = area.intersected(image.rect());
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (match(QColor(image.pixel(x, y))))
                ++count;
    return count;
}

int channelDistance(const QColor &a, const QColor &b)
{
    return std::max(
        { std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}
} // namespace

int pixelsDiffering(const QImage &image, const QRect &area, const QColor &background, int tolerance)
{
    return countPixels(
        image, area, [&](const QColor &c) { return channelDistance(c, background) > tolerance; });
}

int pixelsNear(const QImage &image, const QRect &area, const QColor &color, int tolerance)
{
    return countPixels(image, area, [&](const QColor &c) { return channelDistance(c, color) <= tolerance; });
}

int pixelsOfHue(const QImage &image, const QRect &area, const QColor &color, int hueTolerance)
{
    const int hue = color.hsvHue();
    return countPixels(image, area, [&](const QColor &c) {
        // Hue is a circle: 355 and 5 are 350 apart one way but 10 the other, which the default
        // tolerance just accepts.
        const int d = std::abs(c.hsvHue() - hue);
        return c.hsvSaturation() > 60 && std::min(d, 360 - d) <= hueTolerance;
    });
}

QString greekLabel(int index)
{
    static const QStringList names = {
        QStringLiteral("Ιανουάριος"),
        QStringLiteral("Θεσσαλονίκη"),
        QStringLiteral("Αθήνα"),
        QStringLiteral("Ηράκλειο"),
        QStringLiteral("Φεβρουάριος"),
        QStringLiteral("Πάτρα"),
        QStringLiteral("Λάρισα"),
        QStringLiteral("Σεπτέμβριος"),
    };
    // Index 8 starts again at the first name. The index must not be negative.
    return names.at(index % names.size());
}

} // namespace charttest
