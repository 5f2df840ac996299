#include "cube/chartcube.h"

#include "cube/cubebuildshape.h"
#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "platform/table/tablerows.h"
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

// When the working cube's definition groups the source rows exactly as the
// cube's last build did (the same dimensions in the index, the same shown
// ones, filters and summaries), its rows are the detail rows of that build:
// each group of the same rows merged in the same order, a calculated
// summary evaluated on the same sums, a group of one row holding its source
// row's cells. They are copied instead of scanning the source again.
// Anything else (a chart grouping fewer dimensions than the grid, whose
// sums would add in another order) is built from the source.
bool takeChartRowsFromResult(TUniCube &work, const TUniCube &cube)
{
    const TCubeBuildShape *built = cube.LastBuildShape();
    const TMemTable &from = *cube.DataSet();
    if (!built || !from.active() || from.rowCount() != built->resultRows || !cube.DecisionDataset()
        || !cube.DecisionDataset()->active())
        return false;
    // The working cube's shape over the cube's source.
    TCubeBuildShape wanted = buildShapeOf(work);
    wanted.source = cube.DecisionDataset();
    wanted.sourceRows = cube.DecisionDataset()->rowCount();
    wanted.fed = cube.Feed() != nullptr;
    if (!built->sameDetailRows(wanted))
        return false;
    const int typeColumn = from.fieldCount() - 1;
    if (typeColumn < 0 || !sameFieldName(from.column(typeColumn).name(), u"UniInternalSummaryType"))
        return false;
    std::vector<int> rows;
    rows.reserve(size_t(from.rowCount()));
    const TMemColumn &type = from.column(typeColumn);
    for (int row = 0; row < from.rowCount(); ++row) {
        if (type.isNull(row))
            return false; // a row the build made without a kind: leave it to a build
        if (type.integer(row) == 0)
            rows.push_back(row);
    }

    TMemTable &to = *work.DataSet();
    to.disableControls();
    struct Enable {
        TMemTable &table;
        ~Enable() { table.enableControls(); }
    } enable { to };
    to.close();
    work.m_firstDimensionField = nullptr;
    to.clearFields();
    for (const TFieldDef &def : from.fieldDefs())
        to.addField(def.name, def.dataType, def.size, def.required);
    to.createDataSet();
    appendTableRows(to, from, rows);

    // As a build of the working cube leaves its table: the summaries'
    // number formats, the first shown dimension.
    const TCubeFields &summaries = *work.Summaries();
    for (int i = 0; i < summaries.Count(); ++i) {
        const TSummaryField *f = summaries.Summary(i);
        const int column = f->CubeFieldName().isEmpty() ? -1 : to.fieldIndex(f->CubeFieldName());
        if (column < 0)
            continue;
        const TColumnKind kind = to.column(column).kind();
        if (kind == TColumnKind::Integer || kind == TColumnKind::Real)
            to.field(column)->setDisplayFormat(f->DisplayFormat());
    }
    const TCubeFields &dims = *work.Dimensions();
    for (int i = 0; i < dims.Count() && !work.m_firstDimensionField; ++i) {
        const TDimensionField *d = dims.Dimension(i);
        if (work.takesPart(d) && d->Show())
            work.m_firstDimensionField = to.findField(d->CubeFieldName());
    }
    if (to.active())
        to.first();
    return true;
}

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

bool buildChartCube(TUniCube &work, const TUniCube &cube, const TChartAxes &axes, bool threeDims)
{
    defineChartCube(work, cube, axes, threeDims);
    // Its rows are read once; nobody drills into them.
    work.SetKeepsDrillIndex(false);
    if (takeChartRowsFromResult(work, cube))
        return true;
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
    return false;
}
