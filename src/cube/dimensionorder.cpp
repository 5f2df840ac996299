#include "cube/dimensionorder.h"

#include "cube/unicube.h"

#include <algorithm>

// The rules that put a cube's dimensions in a new order. Both keep a
// dimension's SortBy partner right in front of it, so that the build orders
// the partner's values first.

void TUniCube::ReorderDimensions(const TCubeFields &list)
{
    // A position past the end (a partner listed as well as named by SortBy)
    // goes to the last place instead of failing half-way through the moves.
    const auto moveTo = [this](TDimensionField *d, int position) {
        d->SetIndex(std::min(position, m_dimensions->Count() - 1));
    };
    TCubeFieldsUpdate update(m_dimensions.get());
    int k = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TCubeField *entry = list.GetCubeField(i);
        const auto *entryDimension = dynamic_cast<const TDimensionField *>(entry);
        if (entryDimension && !entryDimension->SortBy().isEmpty()) {
            // A SortBy naming no dimension is ignored.
            if (TDimensionField *partner = FindDimension(entryDimension->SortBy())) {
                moveTo(partner, i + k);
                ++k;
            }
        }
        if (TDimensionField *d = FindDimension(entry->CubeFieldName()))
            moveTo(d, i + k);
    }
}

void moveDimensionsToColumns(TUniCube &cube, const QStringList &visibleColumnFields)
{
    TCubeFields &dimensions = *cube.Dimensions();
    TCubeFieldsUpdate update(&dimensions);
    int n = 0;
    for (const QString &name : visibleColumnFields) {
        if (TDimensionField *d = cube.FindDimension(name))
            d->SetIndex(n++);
    }
    // Sort keys before the dimensions they order. A key that stands after
    // its dimension moves in front of it and the walk skips past both; a
    // key already in front is moved up against it (taking the key out
    // shifts the dimension one place up).
    int i = 0;
    while (i < dimensions.Count()) {
        const TDimensionField *d = dimensions.Dimension(i);
        TDimensionField *key = d->SortBy().isEmpty() ? nullptr : cube.FindDimension(d->SortBy());
        if (!key || key == d) {
            ++i;
            continue;
        }
        const int at = key->Index();
        if (at > i) {
            key->SetIndex(i);
            i += 2;
        } else {
            key->SetIndex(i - 1);
            ++i;
        }
    }
}
