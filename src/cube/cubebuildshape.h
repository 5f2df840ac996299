#pragma once

#include <QMetaObject>
#include <QStringList>

#include <memory>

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
    // Set once the source's rows change after the build (an edit the cube
    // was not rebuilt for); see watchSource.
    std::shared_ptr<bool> sourceChanged = std::make_shared<bool>(false);
    QMetaObject::Connection sourceLink;

    TCubeBuildShape() = default;
    TCubeBuildShape(const TCubeBuildShape &other);
    TCubeBuildShape &operator=(const TCubeBuildShape &) = delete;
    ~TCubeBuildShape();

    // From now on a change of the source's rows marks the shape changed.
    void watchSource();

    // Whether a build of other's shape gives this build's detail rows.
    bool sameDetailRows(const TCubeBuildShape &other) const
    {
        return source == other.source && sourceRows == other.sourceRows && !fed && !other.fed
            && !*sourceChanged && !*other.sourceChanged && facts == other.facts;
    }
};

// The shape a build of cube would have now.
TCubeBuildShape buildShapeOf(const TUniCube &cube);
