/*
 * Paints the chart's bars, ribbons, areas and markers with an oblique depth effect. Solids are
 * built as lists of corner points, and drawConvexSolid finds each face's outward normal, drops the
 * faces turned away and hands the rest to paintFace, which shades, projects and draws them.
 * Ribbons and areas are open surfaces, so they go to paintFace directly and let it turn the normal
 * towards the viewer. Cylinders, ellipses and markers get their roundness from gradients instead
 * of faces. Nothing is sorted by depth: later painting covers earlier painting, so the order of
 * calls inside each shape matters.
 */
#include "platform/chart/chartshapes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// Holds both places and directions in the space made by world(), where y points up, unlike the
// device pixels of TPoint3.
struct TVec {
    double x = 0;
    double y = 0;
    double z = 0;
};

double dot(const TVec &a, const TVec &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Device points become a right-handed space with y up and z into the
// screen, one unit of depth as long as the projected depth offset, so that
// normals and light come out the same at any depth setting.
double depthLength(const TProjection &proj)
{
    // With offsets 3 and 4 a unit of depth is 5 pixels long. A flat projection gets 1 instead of
    // 0, so that viewDirection does not divide by zero and solids keep a depth from which normals
    // can be computed.
    const double length = std::hypot(proj.dx, proj.dy);
    return length > 0 ? length : 1;
}

TVec world(const TPoint3 &p, double length)
{
    return { p.x, -p.y, p.z * length };
}

// The direction along which the projection sees: a face is turned to the
// viewer when its outward normal points against it.
TVec viewDirection(const TProjection &proj)
{
    // Two points fall on the same pixel when going one unit deeper is undone by moving dx left and
    // dy down, which gives this vector. For offsets 3 and 4 it is (-0.6, -0.8, 1): top (0, 1, 0),
    // right (1, 0, 0) and front (0, 0, -1) all give a negative dot product and are seen, while
    // left (-1, 0, 0) gives 0.6 and is hidden. Its length is not 1, so use the sign of a product
    // with it, not the size.
    const double length = depthLength(proj);
    return { -proj.dx / length, -proj.dy / length, 1 };
}

// Sums a term for each edge, the closing one included, so no single corner decides the result and
// repeated corners do no harm. The vector is twice as long as the face's area and is zero for a
// face without area. Its sign follows the winding, which is why callers orient it afterwards.
TVec newellNormal(const std::vector<TVec> &points)
{
    TVec n;
    for (size_t i = 0; i < points.size(); ++i) {
        const TVec &a = points[i];
        const TVec &b = points[(i + 1) % points.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Shoelace sum over the edges. The sign depends on the winding, so paintFace compares the absolute
// value.
double polygonArea(const QPolygonF &polygon)
{
    double area = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF &a = polygon.at(i);
        const QPointF &b = polygon.at((i + 1) % polygon.size());
        area += a.x() * b.y() - b.x() * a.y();
    }
    return area / 2;
}

// The outline is derived from the fill that was already shaded, so edges darken together with
// their face. Round joins keep the sharp corners of narrow faces from growing long mitre spikes.
QPen edgePen(const QColor &fill, double unit)
{
    QPen pen(shadeColor(fill, 0.82), 0.7 * unit);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Paints one face turned towards the viewer, shaded by its normal. Faces
// seen edge-on (no area) are left out.
// Faces smaller than this (in square pixels) are not painted.
constexpr double smallestFace = 0.25;

void paintFace(QPainter *painter, const QPolygonF &polygon, TVec normal, const TProjection &proj,
    const QColor &color, double unit, bool frontGradient, double contrast = 1.0)
{
    // The area is measured without the projection's help from the caller: the polygon is already
    // in device pixels. A ribbon quad in a flat projection collapses to a line and ends here.
    if (std::abs(polygonArea(polygon)) < smallestFace)
        return;
    // Open surfaces such as ribbons have no outside, so the side that is seen is the one to be
    // lit. Normals from drawConvexSolid already face the viewer and pass unchanged.
    if (dot(normal, viewDirection(proj)) > 0)
        normal = { -normal.x, -normal.y, -normal.z };
    // Contrast scales the distance of the light from neutral 1: a light of 1.2 at contrast 0.6
    // becomes 1.12, and at contrast 0 every slant would look the same.
    const double light = 1 + (lightFactor(normal.x, normal.y, normal.z) - 1) * contrast;
    const QColor fill = shadeColor(color, light);
    painter->setPen(edgePen(fill, unit));
    if (frontGradient) {
        const QRectF box = polygon.boundingRect();
        QLinearGradient gradient(box.topLeft(), box.topRight());
        gradient.setColorAt(0, shadeColor(fill, 1.10));
        gradient.setColorAt(1, shadeColor(fill, 0.93));
        painter->setBrush(gradient);
    } else {
        painter->setBrush(fill);
    }
    painter->drawPolygon(polygon);
}

QPolygonF project(const TProjection &proj, const std::vector<TPoint3> &points)
{
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const TPoint3 &p : points)
        polygon << proj(p);
    return polygon;
}

// Six faces with mixed winding, which drawConvexSolid evens out. Here top is the smaller y, since
// device y grows downwards, and z0 is the depth nearer to the viewer.
std::vector<std::vector<TPoint3>> boxFaces(
    double x0, double x1, double top, double bottom, double z0, double z1)
{
    return {
        { { x0, top, z0 }, { x1, top, z0 }, { x1, bottom, z0 }, { x0, bottom, z0 } }, // front
        { { x0, top, z1 }, { x1, top, z1 }, { x1, bottom, z1 }, { x0, bottom, z1 } }, // back
        { { x0, top, z0 }, { x1, top, z0 }, { x1, top, z1 }, { x0, top, z1 } }, // top
        { { x0, bottom, z0 }, { x1, bottom, z0 }, { x1, bottom, z1 }, { x0, bottom, z1 } }, // bottom
        { { x0, top, z0 }, { x0, bottom, z0 }, { x0, bottom, z1 }, { x0, top, z1 } }, // left
        { { x1, top, z0 }, { x1, bottom, z0 }, { x1, bottom, z1 }, { x1, top, z1 } }, // right
    };
}

// A pyramid with its base rectangle at yBase and its apex at yApex.
std::vector<std::vector<TPoint3>> pyramidFaces(
    double x0, double x1, double yBase, double yApex, double z0, double z1)
{
    // The apex sits over the middle of the base in both width and depth. Nothing requires yApex to
    // be above yBase, so the same faces serve pyramids that point down.
    const TPoint3 apex { (x0 + x1) / 2, yApex, (z0 + z1) / 2 };
    const TPoint3 a { x0, yBase, z0 }, b { x1, yBase, z0 }, c { x1, yBase, z1 }, d { x0, yBase, z1 };
    return { { a, b, c, d }, { a, b, apex }, { b, c, apex }, { c, d, apex }, { d, a, apex } };
}

// A triangle from the base line at yBase to the tip, pushed back from z0 to z1.
std::vector<std::vector<TPoint3>> prismFaces(
    double x0, double x1, double yBase, double yTip, double z0, double z1)
{
    // The two triangles come first, then the base and the two slanted sides. As with the pyramid,
    // the tip may lie on either side of the base.
    const double xc = (x0 + x1) / 2;
    return {
        { { x0, yBase, z0 }, { x1, yBase, z0 }, { xc, yTip, z0 } },
        { { x0, yBase, z1 }, { x1, yBase, z1 }, { xc, yTip, z1 } },
        { { x0, yBase, z0 }, { x1, yBase, z0 }, { x1, yBase, z1 }, { x0, yBase, z1 } },
        { { x0, yBase, z0 }, { xc, yTip, z0 }, { xc, yTip, z1 }, { x0, yBase, z1 } },
        { { x1, yBase, z0 }, { xc, yTip, z0 }, { xc, yTip, z1 }, { x1, yBase, z1 } },
    };
}

// Draws the body as one outline with a horizontal gradient and then lays the upper cap over it.
// The rims are ellipses sampled in x and depth, so they lean with the projection.
void drawCylinder(QPainter *painter, const TProjection &proj, double x0, double x1, double top, double bottom,
    double z0, double z1, const QColor &color, double unit)
{
    const double xc = (x0 + x1) / 2;
    const double rx = (x1 - x0) / 2;
    const double zc = (z0 + z1) / 2;
    const double rz = (z1 - z0) / 2;
    // Left and right ends of the projected circle, where the sides touch it.
    const double tRight = std::atan2(rz * proj.dx, rx);
    // The projected x of a rim point is xc + rx cos t + (zc + rz sin t) dx, which is greatest
    // where tan t = rz dx / rx. With rx = 10 and rz dx = 10 that is 45 degrees, and the leftmost
    // point lies half a turn further on.
    const double tLeft = tRight + M_PI;
    auto rim = [&](double y, double t) { return proj(xc + rx * std::cos(t), y, zc + rz * std::sin(t)); };

    const QPointF leftEnd = rim(bottom, tLeft);
    const QPointF rightEnd = rim(bottom, tRight);
    QLinearGradient shading(QPointF(leftEnd.x(), 0), QPointF(rightEnd.x(), 0));
    shading.setColorAt(0, shadeColor(color, 0.80));
    shading.setColorAt(0.32, shadeColor(color, 1.22));
    shading.setColorAt(0.62, color);
    shading.setColorAt(1, shadeColor(color, 0.68));

    // Without depth the rims would shrink to lines, so the cylinder becomes a plain rectangle that
    // keeps the rounded shading.
    if (proj.flat() || rz <= 0) {
        painter->setPen(edgePen(color, unit));
        painter->setBrush(shading);
        painter->drawRect(QRectF(QPointF(x0, top), QPointF(x1, bottom)));
        return;
    }

    constexpr int kSteps = 40;
    QPolygonF body;
    // Runs from tLeft half a turn forward to tRight + 2 pi, passing the angles where the sine is
    // negative and the rim is nearest to the viewer.
    for (int k = 0; k <= kSteps; ++k) // the front half of the lower rim
        body << rim(bottom, tLeft + (tRight + 2 * M_PI - tLeft) * k / kSteps);
    // Continues from the right end back to the left one, so the polygon closes along the left
    // side. Taking the back half makes the body reach under the whole cap and leaves no gap
    // between them.
    for (int k = 0; k <= kSteps; ++k) // the back half of the upper rim
        body << rim(top, tRight + (tLeft - tRight) * k / kSteps);
    painter->setPen(edgePen(color, unit));
    painter->setBrush(shading);
    painter->drawPolygon(body);

    QPolygonF cap;
    // The end angle is left out because it equals the first one and drawPolygon closes the outline
    // itself. The cap must be painted after the body to cover its upper part.
    for (int k = 0; k < 2 * kSteps; ++k)
        cap << rim(top, 2 * M_PI * k / (2 * kSteps));
    const QColor capColor = shadeColor(color, 1.12);
    painter->setPen(edgePen(capColor, unit));
    painter->setBrush(capColor);
    painter->drawPolygon(cap);
}

// Stays an upright ellipse at any projection: it is moved to the middle of its depth range and
// gets its volume from a highlight placed up and left of the centre.
void drawEllipseShape(QPainter *painter, const TProjection &proj, double x0, double x1, double top,
    double bottom, double z0, double z1, const QColor &color, double unit)
{
    // Projecting the origin at the middle depth yields the bare offset, which then moves the whole
    // box.
    const QPointF shift = proj(0, 0, (z0 + z1) / 2);
    const QRectF box = QRectF(QPointF(x0, top), QPointF(x1, bottom)).translated(shift);
    QRadialGradient gradient(box.center(), std::max(box.width(), box.height()) / 2,
        box.center() - QPointF(box.width() * 0.2, box.height() * 0.25));
    gradient.setColorAt(0, shadeColor(color, 1.45));
    gradient.setColorAt(0.55, color);
    gradient.setColorAt(1, shadeColor(color, 0.72));
    painter->setPen(edgePen(color, unit));
    painter->setBrush(gradient);
    painter->drawEllipse(box);
}

// Splits the length between a prism head, whose tip is at yValue, and a box shaft that reaches
// back to yOrigin. For a width of 20 from 200 up to 100 the head is min(55, 18) = 18 long, the
// neck lies at 118 and the shaft is 8.4 wide.
void drawArrow(QPainter *painter, const TProjection &proj, double x0, double x1, double yValue,
    double yOrigin, double z0, double z1, const QColor &color, double unit)
{
    const double width = x1 - x0;
    const double height = std::abs(yOrigin - yValue);
    const double head = std::min(height * 0.55, width * 0.9);
    const double xc = (x0 + x1) / 2;
    const double shaft = width * 0.21;
    // Device y grows downwards, so a value above the origin has the smaller y.
    const bool up = yValue < yOrigin;
    const double neck = up ? yValue + head : yValue - head;
    // The depth of the arrow is kept thinner than a bar so that it reads as
    // a marker, not a column.
    const double zc = (z0 + z1) / 2;
    const double zh = (z1 - z0) * 0.35;
    auto shaftSolid = [&] {
        // The head takes at most 55 % of the height, so a shaft this short occurs just for arrows
        // little more than a pixel high.
        if (std::abs(neck - yOrigin) > 0.5)
            drawConvexSolid(painter, proj,
                boxFaces(xc - shaft, xc + shaft, std::min(neck, yOrigin), std::max(neck, yOrigin), zc - zh,
                    zc + zh),
                color, unit);
    };
    auto headSolid = [&] {
        drawConvexSolid(painter, proj, prismFaces(x0, x1, neck, yValue, zc - zh, zc + zh), color, unit);
    };
    // Seen from above, the upper part hides the lower one.
    if (up) {
        shaftSolid();
        headSolid();
    } else {
        headSolid();
        shaftSolid();
    }
}

} // namespace

// Above 1 the factor is the share of the way to white, below 1 a plain multiplier. Channel 100
// becomes 131 at 1.2 and 50 at 0.5. Factors from 2 up give white and from 0 down give black; alpha
// is kept.
QColor shadeColor(const QColor &color, double factor)
{
    const QColor rgb = color.toRgb();
    auto channel = [factor](int c) {
        double v = factor >= 1 ? c + (255 - c) * std::min(1.0, factor - 1) : c * std::max(0.0, factor);
        return std::clamp(int(std::lround(v)), 0, 255);
    };
    return QColor(channel(rgb.red()), channel(rgb.green()), channel(rgb.blue()), rgb.alpha());
}

// The normal may have any length, since the cosine is divided by it; a zero normal gets the
// neutral 1. Lit faces run from 0.78 to 1.2 and faces turned from the light sink no lower than
// 0.66. A top face gets about 1.11, a front about 1.00 and a right side about 0.74.
double lightFactor(double nx, double ny, double nz)
{
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length == 0)
        return 1;
    static const double lx = -0.35, ly = 0.8, lz = -0.55;
    static const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const double d = (nx * lx + ny * ly + nz * lz) / (length * ll);
    return 0.78 + 0.42 * std::max(d, 0.0) - 0.12 * std::max(-d, 0.0);
}

void drawConvexSolid(QPainter *painter, const TProjection &proj,
    const std::vector<std::vector<TPoint3>> &faces, const QColor &color, double unit)
{
    // The average of all corners lies inside a convex solid, even though corners shared by several
    // faces are counted more than once. It serves as the reference for telling inside from
    // outside.
    const double length = depthLength(proj);
    TVec centre;
    int count = 0;
    for (const auto &face : faces)
        for (const TPoint3 &p : face) {
            const TVec w = world(p, length);
            centre.x += w.x;
            centre.y += w.y;
            centre.z += w.z;
            ++count;
        }
    if (count == 0)
        return;
    centre = { centre.x / count, centre.y / count, centre.z / count };
    const TVec view = viewDirection(proj);

    for (const auto &face : faces) {
        if (face.size() < 3)
            continue;
        std::vector<TVec> points;
        for (const TPoint3 &p : face)
            points.push_back(world(p, length));
        TVec n = newellNormal(points);
        const TVec out { points[0].x - centre.x, points[0].y - centre.y, points[0].z - centre.z };
        // Any corner of the face shows which way is out, because the whole solid lies on one side
        // of the face's plane. This is what lets callers give faces in any winding, and why a
        // concave solid would come out wrong.
        if (dot(n, out) < 0)
            n = { -n.x, -n.y, -n.z };
        // Drops faces that look away or are seen edge-on; the small margin absorbs rounding. The
        // faces left do not overlap on screen for a convex solid, so they can be painted in any
        // order.
        if (dot(n, view) >= -1e-9)
            continue;
        // A normal purely along the depth axis marks the front face, which gets the left-to-right
        // gradient.
        const bool front = std::abs(n.x) < 1e-9 && std::abs(n.y) < 1e-9;
        paintFace(painter, project(proj, face), n, proj, color, unit, front);
    }
}

bool barLeavesNoTrace(const TProjection &proj, TBarStyle style, double x0, double x1, double yValue,
    double yOrigin, double z0, double z1)
{
    // Must stay the same test as in drawBarShape, or the two would disagree about which bars are
    // painted. Writing !(x1 > x0) also catches NaN limits.
    if (!(x1 > x0) || std::abs(yValue - yOrigin) < 0.5 || !std::isfinite(yValue))
        return true;
    if (style != bsRectangle)
        return false;
    // The projection shifts depth by (dx, -dy): the box's faces are
    // parallelograms of these areas. Every face under the painting
    // threshold (with room for the rounding of the face's own area) means
    // that no face is painted.
    const double width = x1 - x0;
    // In a flat chart a bar 0.1 wide and 2 high covers 0.2 square pixels and leaves nothing. With
    // a depth of 1 and dx = 10 its side covers 20, so it counts as painted.
    const double height = std::abs(yValue - yOrigin);
    const double depth = std::abs(z1 - z0);
    const double largest
        = std::max({ width * height, width * depth * std::abs(proj.dy), height * depth * std::abs(proj.dx) });
    return largest < smallestFace * (1 - 1e-9);
}

void drawBarShape(QPainter *painter, const TProjection &proj, TBarStyle style, double x0, double x1,
    double yValue, double yOrigin, double z0, double z1, const QColor &color, double unit)
{
    if (!(x1 > x0) || std::abs(yValue - yOrigin) < 0.5 || !std::isfinite(yValue))
        return;
    // Box, cylinder and ellipse look the same either way up and take the sorted pair. Pyramids and
    // arrows need to know which end is the value, so they get yValue and yOrigin as they are.
    const double top = std::min(yValue, yOrigin);
    const double bottom = std::max(yValue, yOrigin);
    switch (style) {
    case bsPyramid:
        drawConvexSolid(painter, proj, pyramidFaces(x0, x1, yOrigin, yValue, z0, z1), color, unit);
        break;
    case bsInvPyramid:
        // The same solid with the ends swapped: the base lies at the value and the apex at the
        // origin.
        drawConvexSolid(painter, proj, pyramidFaces(x0, x1, yValue, yOrigin, z0, z1), color, unit);
        break;
    case bsCylinder:
        drawCylinder(painter, proj, x0, x1, top, bottom, z0, z1, color, unit);
        break;
    case bsEllipse:
        drawEllipseShape(painter, proj, x0, x1, top, bottom, z0, z1, color, unit);
        break;
    case bsArrow:
        drawArrow(painter, proj, x0, x1, yValue, yOrigin, z0, z1, color, unit);
        break;
    case bsRectangle:
    default:
        drawConvexSolid(painter, proj, boxFaces(x0, x1, top, bottom, z0, z1), color, unit);
        break;
    }
}

// Paints one quad for each segment in line order, then the front edge over them. In a flat
// projection the quads have no area and are skipped, which leaves a plain polyline.
void drawRibbon(QPainter *painter, const TProjection &proj, const QPolygonF &line, double z0, double z1,
    const QColor &color, double unit)
{
    const double length = depthLength(proj);
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line.at(i);
        const QPointF b = line.at(i + 1);
        const std::vector<TPoint3> quad
            = { { a.x(), a.y(), z0 }, { b.x(), b.y(), z0 }, { b.x(), b.y(), z1 }, { a.x(), a.y(), z1 } };
        std::vector<TVec> points;
        for (const TPoint3 &p : quad)
            points.push_back(world(p, length));
        // Softer shading than solids: a ribbon turns at every point and full
        // contrast makes a busy line look striped.
        paintFace(painter, project(proj, quad), newellNormal(points), proj, color, unit, false, 0.6);
    }
    QPen front(shadeColor(color, 0.7), 1.2 * unit);
    front.setJoinStyle(Qt::RoundJoin);
    front.setCapStyle(Qt::RoundCap);
    painter->setPen(front);
    painter->setBrush(Qt::NoBrush);
    QPolygonF edge;
    for (const QPointF &p : line)
        edge << proj(p.x(), p.y(), z0);
    painter->drawPolyline(edge);
}

// Works from back to front: the base where it can show, the end face at the last point, the top
// ribbon, and last the front, which covers whatever lies behind it. A flat projection leaves just
// the front.
void drawArea3D(QPainter *painter, const TProjection &proj, const QPolygonF &line, double yBase, double z0,
    double z1, const QColor &color, double unit)
{
    if (line.isEmpty())
        return;
    const double length = depthLength(proj);
    auto face = [&](const std::vector<TPoint3> &points) {
        std::vector<TVec> w;
        for (const TPoint3 &p : points)
            w.push_back(world(p, length));
        paintFace(painter, project(proj, points), newellNormal(w), proj, color, unit, false);
    };
    // Below the base line the top of the solid is the base itself.
    const bool below = std::any_of(line.begin(), line.end(), [&](const QPointF &p) { return p.y() > yBase; });
    if (below)
        face({ { line.first().x(), yBase, z0 }, { line.last().x(), yBase, z0 },
            { line.last().x(), yBase, z1 }, { line.first().x(), yBase, z1 } });
    const QPointF last = line.last();
    face({ { last.x(), yBase, z0 }, { last.x(), last.y(), z0 }, { last.x(), last.y(), z1 },
        { last.x(), yBase, z1 } });
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line.at(i);
        const QPointF b = line.at(i + 1);
        face({ { a.x(), a.y(), z0 }, { b.x(), b.y(), z0 }, { b.x(), b.y(), z1 }, { a.x(), a.y(), z1 } });
    }
    QPolygonF front;
    for (const QPointF &p : line)
        front << proj(p.x(), p.y(), z0);
    // The two base corners are added after the line's points, so the first line.size() points
    // remain the upper edge that is outlined below.
    front << proj(last.x(), yBase, z0) << proj(line.first().x(), yBase, z0);
    const QRectF box = front.boundingRect();
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, shadeColor(color, 1.06));
    gradient.setColorAt(1, shadeColor(color, 0.9));
    // The fill has no outline, so the base and the two ends stay unmarked and the line alone is
    // stroked.
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawPolygon(front);
    QPen edge(shadeColor(color, 0.72), 1.2 * unit);
    edge.setJoinStyle(Qt::RoundJoin);
    painter->setPen(edge);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(front.mid(0, line.size()));
}

void drawMarker(
    QPainter *painter, const QPointF &centre, double radius, const QColor &color, bool ball, double unit)
{
    if (ball) {
        // The focal point is shifted up and left by about half the radius, which keeps it inside
        // the circle and puts the highlight on the same side as the light of the solids.
        QRadialGradient gradient(centre, radius, centre - QPointF(radius * 0.35, radius * 0.4));
        gradient.setColorAt(0, shadeColor(color, 1.6));
        gradient.setColorAt(0.5, color);
        gradient.setColorAt(1, shadeColor(color, 0.68));
        painter->setBrush(gradient);
        painter->setPen(QPen(shadeColor(color, 0.65), 0.6 * unit));
    } else {
        painter->setBrush(color);
        painter->setPen(QPen(shadeColor(color, 0.7), 1.0 * unit));
    }
    painter->drawEllipse(centre, radius, radius);
}
