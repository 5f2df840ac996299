/*
 * Runs BuildAndPreview on a cube fed from a table in memory and looks at the preview while it is
 * open. The call is modal, so a timer queued beforehand reads the page count, the orientation and
 * the state of the data set, then closes the window. The values are checked after the call has
 * returned, together with the data set's controls being enabled again.
 */
#include "app/reportframe.h"
#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "cubereport/cubereport.h"
#include "platform/table/memtable.h"
#include "reportui/reportpreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

TEST(BuildAndPreview, PreviewsTheCubesReportAndTellsItsViewsAgainAfterwards)
{
    TMemTable source;
    source.addField(u"Region"_s, ftString, 20);
    source.addField(u"Amount"_s, ftFloat);
    source.createDataSet();
    // beginBulk gives the index of the first new row, and the cells are addressed from there until
    // endBulk.
    const int first = source.beginBulk(60);
    for (int i = 0; i < 60; ++i) {
        source.setString(0, first + i, u"Περιοχή %1"_s.arg(i));
        source.setReal(1, first + i, i);
    }
    source.endBulk();
    TUniCube cube;
    cube.Dimensions()->Add()->SetCubeFieldName(u"Region"_s);
    cube.Summaries()->Add()->SetCubeFieldName(u"Amount"_s);
    cube.SetDecisionDataset(&source);

    TCubePrintSettings settings;
    settings.PrintTitle = u"Τίτλος"_s;
    settings.PrintOrientation = 1;
    int pages = 0;
    bool quiet = false;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TReportPreviewFRM *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        pages = window->PageCount();
        orientation = window->PreviewWidget()->orientation();
        // Has to be read while the window is open, because the controls are enabled again by the
        // time the call returns.
        quiet = cube.DataSet()->controlsDisabled();
        window->reject();
    });
    // Returns once the timer has rejected the window. Of the 60 lines, 25 and 26 fill two pages
    // and the last 9 need a third.
    BuildAndPreview(cube, u"/data/c.qmx"_s, settings);
    // 60 lines in landscape with a title: 25 on the first page, 26 after.
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    EXPECT_TRUE(quiet);
    EXPECT_FALSE(cube.DataSet()->controlsDisabled());
}

} // namespace
