#pragma once

#include <QString>

class TDimensionField;
class TUniCube;

// What a chart of a cube re-aggregates: the dimensions it plots and the
// working cube that counts the rows of the cube's source by them alone. The
// chart view draws the working cube's result table; zyr-tool prints it
// (dump-cube --chart).

// The dimensions a chart of a cube plots, found as the last build left them.
struct TChartAxes {
    // The dimension behind the cube's FirstDimensionField: the first whose
    // CubeFieldName names that result column by the table's rule, the rule
    // by which the build made the column from it. nullptr when the cube
    // shows no dimension.
    TDimensionField *x = nullptr;
    // The name of X's column in the result (FirstDimensionField's name).
    QString xName;
    // Among the dimensions with Active, Show and OpenActive, the last one
    // whose caption (CubeFieldDisplay, not its name) differs from xName;
    // nullptr when there is none. X's own caption normally differs from its
    // name, so Z may be X itself.
    TDimensionField *z = nullptr;

    // Whether a Z other than X was found: the three-dimensional form can be
    // drawn.
    bool hasThirdDimension() const { return z && z != x; }
};

TChartAxes chartAxes(const TUniCube &cube);

// Gives work the definition that charts cube by axes: copies of the cube's
// dimensions and summaries, BuildMode bmNormal (the saved filters apply),
// no subtotal or total rows. X, and Z when threeDims and hasThirdDimension,
// are shown; the dimensions their SortBy names (by the cube's own look-up)
// take part hidden, so the chart's rows come in the grid's order; the other
// dimensions the grid shows only filter, so the chart counts the rows the
// grid counts; every other dimension is off.
void defineChartCube(TUniCube &work, const TUniCube &cube, const TChartAxes &axes, bool threeDims);

// Defines work as above and fills its result. When that definition groups
// the rows exactly as the cube's last build did, the result is a copy of
// that build's detail rows (the same numbers) and true is returned.
// Otherwise the working cube is built once over cube's source, attached to
// the source (and the cube's feed) for that build only, so that it does not
// rebuild by itself when the source opens again; a failed build
// propagates, the cube detached all the same.
bool buildChartCube(TUniCube &work, const TUniCube &cube, const TChartAxes &axes, bool threeDims);
