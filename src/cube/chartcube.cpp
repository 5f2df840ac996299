#include "cube/chartcube.h"

#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "platform/text/textcompare.h"

#include <QStringList>

namespace {

int positionOf(const TCubeFields &fields, const TDimensionField *dimension)
{
    for (int i = 0; dimension && i < fields.Count(); ++i)
        if (fields.Dimension(i) == dimension)
            return i;
    return -1;
}

} // namespace

TChartAxes chartAxes(const TUniCube &cube)
{
    TChartAxes axes;
    const TMemField *first = cube.FirstDimensionField();
    if (!first)
        return axes;
    axes.xName = first->fieldName();
    const TCubeFields &dims = *cube.Dimensions();
    for (int i = 0; i < dims.Count() && !axes.x; ++i)
        if (sameFieldName(dims.Dimension(i)->CubeFieldName(), axes.xName))
            axes.x = dims.Dimension(i);
    for (int i = dims.Count() - 1; i >= 0; --i) {
        TDimensionField *d = dims.Dimension(i);
        // The caption is compared, as the chart has always done. Only an
        // opened dimension takes part in the build: one that is not would
        // leave the chart table without its values.
        if (d->Active() && d->Show() && d->OpenActive() && d->CubeFieldDisplay() != axes.xName) {
            axes.z = d;
            break;
        }
    }
    return axes;
}

void defineChartCube(TUniCube &work, const TUniCube &cube, const TChartAxes &axes, bool threeDims)
{
    work.SetBuildMode(bmNormal);
    work.Dimensions()->Assign(*cube.Dimensions());
    work.Summaries()->Assign(*cube.Summaries());
    work.SetShowSummaries(false);

    // The copies stand where their originals stand.
    const int x = positionOf(*cube.Dimensions(), axes.x);
    const int z = threeDims && axes.hasThirdDimension() ? positionOf(*cube.Dimensions(), axes.z) : -1;
    TCubeFields &dims = *work.Dimensions();
    QStringList partners;
    for (const int axis : { x, z })
        if (axis >= 0 && !dims.Dimension(axis)->SortBy().isEmpty())
            partners << dims.Dimension(axis)->SortBy();
    const auto isPartner = [&partners](const TDimensionField *d) {
        for (const QString &partner : partners)
            if (sameCubeFieldName(partner, d->CubeFieldName()))
                return true;
        return false;
    };
    for (int i = 0; i < dims.Count(); ++i) {
        TDimensionField *d = dims.Dimension(i);
        const bool shownInGrid = d->Active() && d->Show() && d->OpenActive();
        d->setFilterOnly(false);
        if (i == x || i == z) {
            d->SetActive(true);
            d->SetShow(true);
        } else if (isPartner(d)) {
            d->SetActive(true);
            d->SetShow(false);
            d->SetOpenActive(true);
        } else if (shownInGrid) {
            d->setFilterOnly(true);
        } else {
            d->SetActive(false);
            d->SetShow(false);
        }
    }
}

void buildChartCube(TUniCube &work, const TUniCube &cube, const TChartAxes &axes, bool threeDims)
{
    defineChartCube(work, cube, axes, threeDims);
    struct Detach {
        TUniCube &cube;
        ~Detach()
        {
            cube.SetDecisionDataset(nullptr);
            cube.SetFeed(nullptr);
        }
    } detach { work };
    // A live cube's working cube groups its rows on the same server.
    work.SetFeed(cube.Feed());
    work.SetDecisionDataset(cube.DecisionDataset());
}
