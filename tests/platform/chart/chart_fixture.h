#pragma once

#include "platform/chart/chartmodel.h"
#include "platform/chart/chartpainter.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

namespace charttest {

// Paints the model with the given painter into a fresh image of that size.
QImage render(TChartPainter &painter, QSize size = { 640, 400 });

// Pixels inside the rectangle that differ from `background` by more than
// `tolerance` in some channel.
int pixelsDiffering(const QImage &image, const QRect &area, const QColor &background, int tolerance = 12);

// Pixels inside the rectangle within `tolerance` of `color` in every channel.
int pixelsNear(const QImage &image, const QRect &area, const QColor &color, int tolerance = 36);

// Pixels inside the rectangle of the colour's hue, in any shade of it (lit,
// shaded or blended with white), saturated enough not to be a grey.
int pixelsOfHue(const QImage &image, const QRect &area, const QColor &color, int hueTolerance = 10);

// A short list of Greek category names, cycled.
QString greekLabel(int index);

} // namespace charttest
