#pragma once

#include "platform/chart/chartmodel.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>

#include <vector>

class QPainter;

// Drawing primitives of the chart's pseudo-3D look. A point is given by its
// place on the front plane of the plot (x, y in device pixels) and its depth
// z from 0 (front) to 1 (back wall); the oblique projection moves deeper
// points right by dx and up by dy pixels per unit of depth. With dx = dy = 0
// everything is drawn flat.

struct TPoint3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct TProjection {
    double dx = 0;
    double dy = 0;

    QPointF operator()(double x, double y, double z) const { return { x + z * dx, y - z * dy }; }
    QPointF operator()(const TPoint3 &p) const { return (*this)(p.x, p.y, p.z); }
    bool flat() const { return dx == 0 && dy == 0; }
};

// A colour made lighter (factor > 1, towards white) or darker (< 1).
QColor shadeColor(const QColor &color, double factor);

// The brightness factor of a surface with the given normal (x right, y up,
// z into the screen), lit from the upper left front.
double lightFactor(double nx, double ny, double nz);

// A convex solid given by its faces (any winding); only the faces turned to
// the viewer are painted, each shaded by its slant. `unit` is the pixel size
// of a hairline on the device.
void drawConvexSolid(QPainter *painter, const TProjection &proj,
    const std::vector<std::vector<TPoint3>> &faces, const QColor &color, double unit);

// Whether drawBarShape with these arguments paints nothing: a bar thinner
// than a pixel in a chart of many members. Only sure answers are true; a
// shape whose faces are not checked counts as painted.
bool barLeavesNoTrace(const TProjection &proj, TBarStyle style, double x0, double x1, double yValue,
    double yOrigin, double z0, double z1);

// One bar from yOrigin to yValue (front-plane pixels), between x0 and x1
// and depths z0 and z1, in the given shape.
void drawBarShape(QPainter *painter, const TProjection &proj, TBarStyle style, double x0, double x1,
    double yValue, double yOrigin, double z0, double z1, const QColor &color, double unit);

// A ribbon along a polyline (front-plane pixels) from depth z0 to z1: the 3D
// form of a line.
void drawRibbon(QPainter *painter, const TProjection &proj, const QPolygonF &line, double z0, double z1,
    const QColor &color, double unit);

// An area under a polyline down to yBase, with its top ribbon and end face.
void drawArea3D(QPainter *painter, const TProjection &proj, const QPolygonF &line, double yBase, double z0,
    double z1, const QColor &color, double unit);

// A point marker: a disc when flat, a shaded ball in 3D.
void drawMarker(
    QPainter *painter, const QPointF &centre, double radius, const QColor &color, bool ball, double unit);
