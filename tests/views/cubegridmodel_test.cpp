/*
 * Checks that TCubeResultModel shows a cube's result table cell by cell and keeps up with it. The
 * tests attach a SalesCube, hand its table to the model, change the cube and read the model again
 * without refreshing it by hand. A build arrives as one model reset, and columnsRemade is sent
 * besides only when the fields differ. The last test destroys the cube under a TCubeGrid, which
 * must end up empty.
 */
#include "cubegrid_fixture.h"

#include "views/cubegrid.h"
#include "views/cuberesultmodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace cubegridtest;

TEST(CubeResultModel, CellsAreTheTablesDisplayTextsInIndexOrder)
{
    SalesCube sales;
    sales.cube->SetShowSummaries(true);
    sales.attach();
    TMemTable *result = sales.cube->DataSet();
    // A different index order than the build's: the model follows it.
    result->setIndex(u"ByAmount"_s, u"Amount"_s, u"Amount"_s);
    TCubeResultModel model;
    model.setTable(result);
    ASSERT_EQ(model.rowCount(), result->recordCount());
    ASSERT_EQ(model.columnCount(), result->fieldCount());
    EXPECT_EQ(model.rowKindColumn(), result->fieldIndex(u"UniInternalSummaryType"_s));
    // The table's cursor and the model's row number advance together, so model row n is compared
    // with the nth record of the current index.
    result->first();
    for (int row = 0; row < model.rowCount(); ++row, result->next()) {
        for (int column = 0; column < model.columnCount(); ++column)
            EXPECT_EQ(model.index(row, column).data().toString(), result->field(column)->displayText())
                << row << "," << column;
        EXPECT_EQ(model.rowKind(row), result->fieldByName(u"UniInternalSummaryType"_s)->asInteger());
    }
    // Numbers stand right, texts left.
    const auto alignment = [&](const QString &name) {
        return model.index(0, result->fieldIndex(name)).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
            & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(u"Amount"_s), Qt::AlignRight);
    EXPECT_EQ(alignment(u"Region"_s), Qt::AlignLeft);
    // Out of range reads nothing.
    EXPECT_FALSE(model.index(model.rowCount(), 0).data().isValid());
    EXPECT_EQ(model.rowKind(-1), 0);
}

TEST(CubeResultModel, ResetsOncePerBuildAndRemakesColumnsOnlyWhenTheyChange)
{
    SalesCube sales;
    sales.attach();
    TCubeResultModel model;
    model.setTable(sales.cube->DataSet());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy remade(&model, &TCubeResultModel::columnsRemade);
    QSignalSpy rows(&model, &QAbstractItemModel::rowsInserted);
    // A title of its own marks column 0: it outlives a build that keeps the columns and gives way
    // to the field name once they change.
    model.setTitle(0, u"Περιοχή"_s);

    sales.cube->SetShowSummaries(true); // a build with more rows
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(remade.size(), 0);
    EXPECT_EQ(rows.size(), 0) << "never per row";
    EXPECT_EQ(model.rowCount(), sales.cube->DataSet()->recordCount());
    EXPECT_EQ(model.title(0), u"Περιοχή"_s) << "titles stay while the columns do";

    // The move and the build together add a single reset, so the count goes from 1 to 2.
    sales.cube->Dimensions()->Move(1, 0); // City first: the columns change
    sales.cube->BuildCube();
    EXPECT_EQ(resets.size(), 2);
    EXPECT_EQ(remade.size(), 1);
    EXPECT_EQ(model.fieldNames().mid(0, 2), QStringList({ u"City"_s, u"Region"_s }));
    EXPECT_EQ(model.title(0), u"City"_s);

    sales.source->close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(CubeResultModel, ACubeThatGoesAwayLeavesTheGridEmpty)
{
    // Held by pointer so that the cube can be destroyed while the grid still lives.
    auto sales = std::make_unique<SalesCube>();
    sales->attach();
    TCubeGrid grid;
    grid.SetAutoPopUp(true);
    grid.SetDecisionCube(sales->cube.get());
    ASSERT_GT(grid.resultModel()->rowCount(), 0);
    sales.reset();
    EXPECT_EQ(grid.DecisionCube(), nullptr);
    EXPECT_EQ(grid.resultModel()->rowCount(), 0);
    EXPECT_EQ(grid.ColumnCount(), 0);
    // The menu's commands do nothing without a cube.
    grid.TotalsItem()->trigger();
    // Renders the widget to a pixmap, which runs its painting with no cube behind it.
    grid.grab();
}
