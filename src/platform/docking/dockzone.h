#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a dropped window goes relative to its target, in the class library's
// alignment vocabulary.
enum TDockAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Classifies a point of a view's client area (size `client`) into the five
// drop zones: the outer fifths are the edges, the middle is the centre. The
// dock rectangle (the area the dropped window would take) is returned in
// client coordinates through `dockRect`, or null for alNone.
TDockAlign dockZoneAt(const QSize &client, const QPoint &point, QRect *dockRect = nullptr);

// The half of `area` that a window docked with `align` takes (alLeft: the
// left half, and so on); the whole area for alClient and alNone.
QRect alignedHalf(const QRect &area, TDockAlign align);

// Rectangle from left, top, right, bottom where right and bottom are outside.
inline QRect rectLTRB(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}
