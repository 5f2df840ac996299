/*
 * Turns a glyph name into a pixmap from the program's resources, preferring an SVG and trying a
 * PNG only where no SVG exists. Results are kept in a cache that is never emptied, blank ones
 * included.
 */
#include "views/unipivotglyphs.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

QString glyphPath(const QString &name, const QString &extension)
{
    return QStringLiteral(":/glyphs/") + name + extension;
}

} // namespace

bool hasGlyph(const QString &name)
{
    return QFile::exists(glyphPath(name, QStringLiteral(".svg")))
        || QFile::exists(glyphPath(name, QStringLiteral(".png")));
}

QPixmap glyphPixmap(const QString &name, QSize size, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 0)
        devicePixelRatio = 1.0;
    const QString key = name + QLatin1Char('/') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height()) + QLatin1Char('@') + QString::number(devicePixelRatio);
    static QHash<QString, QPixmap> cache;
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();

    // Rounded up so that a fractional ratio loses no edge: 12 at 1.2 is 14.4, hence 15 pixels.
    const QSize pixels(
        int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; this fill is also the whole result when no picture
    // loads.
    image.fill(Qt::transparent);
    const QString svg = glyphPath(name, QStringLiteral(".svg"));
    if (QFile::exists(svg)) {
        QSvgRenderer renderer(svg);
        if (renderer.isValid()) {
            QPainter painter(&image);
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
    } else {
        const QImage png(glyphPath(name, QStringLiteral(".png")));
        if (!png.isNull()) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, png.size() != pixels);
            painter.drawImage(QRect(QPoint(0, 0), pixels), png);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // Makes painters treat the pixmap in logical units; otherwise 12 at ratio 2 would be laid out
    // as 24.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}
