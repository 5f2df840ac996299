#pragma once

#include <QStringList>

class TMemTable;
class TUniCube;

// What decides the detail rows of a build: the source, the dimensions that
// order and group its rows (and which of them are shown), the filters that
// drop rows, the summaries and the result's columns. Subtotals, totals and
// their captions are not part of it. Two builds of one shape over the same
// rows give the same detail rows, number for number.
struct TCubeBuildShape {
    const TMemTable *source = nullptr;
    int sourceRows = -1;
    bool fed = false; // the rows came from a feed, not from the source
    // The definition, one fact an entry.
    QStringList facts;
    // Rows of the result the build wrote (detail, subtotal and total).
    int resultRows = -1;

    bool sameDetailRows(const TCubeBuildShape &other) const
    {
        return source == other.source && sourceRows == other.sourceRows && !fed && !other.fed
            && facts == other.facts;
    }
};

// The shape a build of cube would have now.
TCubeBuildShape buildShapeOf(const TUniCube &cube);
