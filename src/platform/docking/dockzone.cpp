/*
 * Works out drop geometry from sizes and points alone, with no widget involved.
 */
#include "platform/docking/dockzone.h"

TDockAlign dockZoneAt(const QSize &client, const QPoint &point, QRect *dockRect)
{
    const int w = client.width();
    const int h = client.height();
    // Whole-number fifths: at width 203, w5 is 40, so the right zone runs from 160 to 203 and
    // takes the 3 spare pixels.
    const int w5 = w / 5;
    const int h5 = h / 5;

    struct Zone {
        QRect hit;
        TDockAlign align;
        QRect dock;
    };
    // Tested in this order; the first zone holding the point wins.
    const Zone zones[] = {
        { rectLTRB(0, 0, w5, h), alLeft, rectLTRB(0, 0, w / 2, h) },
        { rectLTRB(w5, 0, 4 * w5, h5), alTop, rectLTRB(0, 0, w, h / 2) },
        { rectLTRB(4 * w5, 0, w, h), alRight, rectLTRB(w / 2, 0, w, h) },
        { rectLTRB(w5, 4 * h5, 4 * w5, h), alBottom, rectLTRB(0, h / 2, w, h) },
        { rectLTRB(w5, h5, 4 * w5, 4 * h5), alClient, rectLTRB(w5, h5, 4 * w5, 4 * h5) },
    };
    // The side zones own the corners: in an area of 200 by 100, (10, 5) gives alLeft and (50, 5)
    // gives alTop.
    for (const Zone &zone : zones) {
        if (zone.hit.contains(point)) {
            if (dockRect)
                *dockRect = zone.dock;
            return zone.align;
        }
    }
    if (dockRect)
        *dockRect = QRect();
    return alNone;
}

QRect alignedHalf(const QRect &area, TDockAlign align)
{
    // The right and bottom halves take the odd pixel, so both halves meet without a gap: width 101
    // splits into 50 and 51.
    const int w = area.width(), h = area.height();
    switch (align) {
    case alLeft:
        return QRect(area.left(), area.top(), w / 2, h);
    case alRight:
        return QRect(area.left() + w / 2, area.top(), w - w / 2, h);
    case alTop:
        return QRect(area.left(), area.top(), w, h / 2);
    case alBottom:
        return QRect(area.left(), area.top() + h / 2, w, h - h / 2);
    case alClient:
    case alNone:
        break;
    }
    return area;
}
