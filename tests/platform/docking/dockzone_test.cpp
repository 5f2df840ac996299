/*
 * Checks the geometry of docking without making a window. A table of client sizes and points runs
 * through dockZoneAt(), which names the zone and fills in the rectangle a dropped view would take;
 * a second table checks how alignedHalf() splits an area. Odd sizes appear in both, because
 * integer division decides which half gets the spare pixel.
 */
#include "platform/docking/dockzone.h"

#include <gtest/gtest.h>

namespace {

// One expectation, in client coordinates. A point in two bands shows which one wins: (450, 10) in
// a 500 by 300 area lies in the top 60 rows and also in the right fifth from x = 400, and is
// expected to dock right.
struct ZoneCase {
    const char *name;
    QSize client;
    QPoint point;
    TDockAlign zone;
    QRect dockRect; // left, top, width, height
};

// Zones of a view window: outer fifths are edges, tested left, top, right,
// bottom, centre; rectangles hold their left/top edges but not right/bottom.
const ZoneCase kZones[] = {
    { "left fifth", { 500, 300 }, { 50, 150 }, alLeft, { 0, 0, 250, 300 } },
    { "top band", { 500, 300 }, { 250, 30 }, alTop, { 0, 0, 500, 150 } },
    { "right fifth", { 500, 300 }, { 450, 10 }, alRight, { 250, 0, 250, 300 } },
    { "bottom band", { 500, 300 }, { 250, 280 }, alBottom, { 0, 150, 500, 150 } },
    { "centre", { 500, 300 }, { 250, 150 }, alClient, { 100, 60, 300, 180 } },
    // Corners belong to the side zones, which are tested first.
    { "top-left corner is left", { 500, 300 }, { 0, 0 }, alLeft, { 0, 0, 250, 300 } },
    { "bottom-right corner is right", { 500, 300 }, { 499, 299 }, alRight, { 250, 0, 250, 300 } },
    // Edges between zones.
    { "x = w/5 leaves the left zone", { 500, 300 }, { 100, 150 }, alClient, { 100, 60, 300, 180 } },
    { "x just below w/5 is left", { 500, 300 }, { 99, 150 }, alLeft, { 0, 0, 250, 300 } },
    { "x = 4*(w/5) is right", { 500, 300 }, { 400, 150 }, alRight, { 250, 0, 250, 300 } },
    { "y = h/5 leaves the top band", { 500, 300 }, { 250, 60 }, alClient, { 100, 60, 300, 180 } },
    { "y just below h/5 is top", { 500, 300 }, { 250, 59 }, alTop, { 0, 0, 500, 150 } },
    { "y = 4*(h/5) is bottom", { 500, 300 }, { 250, 240 }, alBottom, { 0, 150, 500, 150 } },
    // Integer division of odd sizes: w/5 = 20, 4*(w/5) = 80 (not 4*w/5 = 81).
    { "odd width: x = 80 is right", { 103, 57 }, { 80, 30 }, alRight, { 51, 0, 52, 57 } },
    { "odd width: x = 79 is centre", { 103, 57 }, { 79, 30 }, alClient, { 20, 11, 60, 33 } },
    { "odd height: bottom half starts at h/2", { 103, 57 }, { 50, 50 }, alBottom, { 0, 28, 103, 29 } },
    // Outside the client area.
    { "right of the area", { 500, 300 }, { 500, 150 }, alNone, {} },
    { "above the area", { 500, 300 }, { 250, -1 }, alNone, {} },
    { "left of the area", { 500, 300 }, { -1, 150 }, alNone, {} },
    { "below the area", { 500, 300 }, { 250, 300 }, alNone, {} },
    { "empty area", { 0, 0 }, { 0, 0 }, alNone, {} },
};

TEST(DockZone, ClassifiesPointsAndGivesDockRectangles)
{
    for (const ZoneCase &c : kZones) {
        SCOPED_TRACE(c.name);
        // Starts with junk values, so a point outside the area must be seen to reset it to a null
        // rectangle.
        QRect rect(1, 2, 3, 4);
        EXPECT_EQ(dockZoneAt(c.client, c.point, &rect), c.zone);
        EXPECT_EQ(rect, c.dockRect);
        EXPECT_EQ(dockZoneAt(c.client, c.point), c.zone) << "without a rectangle asked for";
    }
}

TEST(DockZone, AlignedHalvesCoverTheArea)
{
    // Offset and odd: the width 101 splits into 50 and 51, the right half starting at 10 + 50 =
    // 60; the height 51 splits into 25 and 26, the lower half starting at 20 + 25 = 45.
    const QRect area(10, 20, 101, 51);
    struct Case {
        TDockAlign align;
        QRect half;
    };
    const Case cases[] = {
        { alLeft, { 10, 20, 50, 51 } },
        { alRight, { 60, 20, 51, 51 } },
        { alTop, { 10, 20, 101, 25 } },
        { alBottom, { 10, 45, 101, 26 } },
        { alClient, area },
        { alNone, area },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.align));
        EXPECT_EQ(alignedHalf(area, c.align), c.half);
    }
    // Opposite halves meet without gap or overlap.
    EXPECT_EQ(alignedHalf(area, alLeft).united(alignedHalf(area, alRight)), area);
    // QRect counts whole pixels: the top half ends at row 44 and the bottom one begins at 45.
    EXPECT_FALSE(alignedHalf(area, alTop).intersects(alignedHalf(area, alBottom)));
}

} // namespace
