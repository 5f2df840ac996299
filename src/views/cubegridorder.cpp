#include "views/cubegridorder.h"

#include "cube/unicube.h"

void moveDimensionsToColumns(TUniCube &cube, const QStringList &visibleColumnFields)
{
    TCubeFields &dimensions = *cube.Dimensions();
    dimensions.BeginUpdate();
    try {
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
    } catch (...) {
        dimensions.EndUpdate();
        throw;
    }
    dimensions.EndUpdate();
}
