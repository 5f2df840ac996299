// A cube document's "Εξαγωγή…" and its drill-down windows.

#include "app/app_fixture.h"
#include "app/cubedocument.h"
#include "app/cubedrillform.h"
#include "app/gridcubeform.h"
#include "browser/ui/ubasebrgrid.h"
#include "cube/cubedrill.h"
#include "cubedoc_fixture.h"
#include "cubeexport/cubeexport.h"
#include "views/cubegrid.h"
#include "views/cuberesultmodel.h"

#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace cubedoc;

namespace {

// Tests work on a fresh sales cube that open() writes into the fixture's directory. The files an
// export produces land beside it, so their paths are built with the same dir.
class CubeOutTest : public MainFormTest
{
protected:
    // Writes the cube file, opens it through the main form and lets pending events run before
    // asking for the document. Callers assert that the result is not null before using it.
    TCubeDocument *open()
    {
        form->OpenDocument(writeSalesCube(dir.filePath(u"Πωλήσεις.qmx"_s)));
        settle();
        return cubeDocument();
    }
    // Matches the caption exactly, ellipsis included, and returns null when no action has it.
    static QAction *item(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // A file that cannot be opened reads as empty, so one isEmpty() check covers both a missing
    // export and a zero-length one.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(CubeOutTest, ExportWritesTheKindTheNameSaysAndRefusesTheRest)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    TCubeGrid *grid = document->GridWindow()->CubeGrid();
    ASSERT_NE(grid->ExportItem(), nullptr);
    EXPECT_EQ(grid->ExportItem()->text(), u"Εξαγωγή…"_s);
    QAction *menuExport = item(document->documentMenu(), u"Εξαγωγή…"_s);
    ASSERT_NE(menuExport, nullptr);

    struct Case {
        QString chosen;
        QString written; // empty: nothing written, a warning instead
    };
    // A name without a suffix gets one: "b" is written as "b.xlsx". A known suffix is taken in
    // either case and the name stays as typed, as with "c.PDF". An unknown suffix and the open
    // cube's own file are both refused.
    const std::vector<Case> cases = {
        { dir.filePath(u"a.csv"_s), dir.filePath(u"a.csv"_s) },
        { dir.filePath(u"b"_s), dir.filePath(u"b.xlsx"_s) },
        { dir.filePath(u"c.PDF"_s), dir.filePath(u"c.PDF"_s) },
        { dir.filePath(u"d.txt"_s), {} },
        { document->FileName(), {} },
    };
    // Taken before the exports, so that the comparison after the loop shows the refused export
    // onto the cube's own file left its bytes alone.
    const QByteArray cube = read(document->FileName());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // Cleared for each case; otherwise the second refusal would count the first one's warning
        // too.
        dialogs->messages.clear();
        dialogs->fileNames = { c.chosen };
        menuExport->trigger();
        settle();
        if (c.written.isEmpty()) {
            ASSERT_EQ(dialogs->messages.size(), 1);
            EXPECT_EQ(dialogs->messages[0].icon, QMessageBox::Warning);
            // The cube's own file exists whatever the export does, so it is exempt here and
            // checked by content after the loop.
            EXPECT_FALSE(QFile::exists(c.chosen) && c.chosen != document->FileName());
        } else {
            EXPECT_TRUE(dialogs->messages.isEmpty());
            EXPECT_FALSE(read(c.written).isEmpty());
        }
    }
    EXPECT_EQ(read(document->FileName()), cube);
    // The CSV file is the one the headless export makes of the cube.
    EXPECT_EQ(read(dir.filePath(u"a.csv"_s)), TCubeExport::csv(*document->Cube()));
    EXPECT_TRUE(read(dir.filePath(u"c.PDF"_s)).startsWith("%PDF"));
    EXPECT_EQ(dialogs->fileDialogFilters.last(),
        u"Βιβλίο εργασίας Excel (*.xlsx);;Αρχείο CSV (*.csv);;Έγγραφο PDF (*.pdf)"_s);
}

TEST_F(CubeOutTest, ARowOpensItsSourceRowsWhichCloseWithTheCube)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    TCubeGrid *grid = document->GridWindow()->CubeGrid();
    ASSERT_GT(grid->resultModel()->rowCount(), 2);

    // A double-click on the first row.
    const QModelIndex first = grid->model()->index(0, 0);
    // Emits the view's signal directly, so no mouse position has to be worked out for the row.
    emit grid->doubleClicked(first);
    settle();
    ASSERT_EQ(document->DrillWindows().size(), 1);
    TCubeDrillFRM *window = document->DrillWindows().first();
    // The drill takes a row of the cube's table, not of the view, so the view's row 0 is
    // translated first.
    const int row = grid->resultModel()->tableRow(0);
    const TCubeDrillRows expected = TCubeDrill::rowsOf(*document->Cube(), row);
    EXPECT_EQ(window->Report().Level(0).DataSet().rowCount(), int(expected.rows.size()));
    EXPECT_TRUE(window->windowTitle().startsWith(u"Γραμμές προέλευσης: "_s))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Grid()->LevelCount(), 1);

    // Enter on the last row: the grand total, every source row.
    const int last = grid->resultModel()->rowCount() - 1;
    grid->setCurrentIndex(grid->model()->index(last, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    settle();
    ASSERT_EQ(document->DrillWindows().size(), 2);
    EXPECT_EQ(document->DrillWindows().last()->Report().Level(0).DataSet().rowCount(),
        document->Source()->rowCount());

    // The menu's item acts on the row the menu was opened on.
    ASSERT_NE(grid->DrillItem(), nullptr);
    EXPECT_EQ(grid->DrillItem()->text(), u"Γραμμές προέλευσης"_s);

    // Closing the cube closes them.
    QPointer<TCubeDrillFRM> a = document->DrillWindows().first(), b = document->DrillWindows().last();
    document->Close();
    settle();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
}
