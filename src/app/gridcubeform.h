#pragma once

#include "platform/docking/dockable.h"
#include "views/cubegrid.h"

#include <functional>

class TUniCube;

// The grid window of a cube document: the cube grid, whose dimension-order
// command opens the dimension order window and whose print command asks
// the document to print.
class TGridCubeFRM : public TDockableFRM
{
    Q_OBJECT
public:
    // OnPrint: the document's print action; none while printing is not
    // available, and then the grid's print item is disabled.
    TGridCubeFRM(QWidget *owner, std::function<void()> OnPrint);

    TCubeGrid *CubeGrid() const { return m_cubeGrid; }
    std::function<void()> OnPrintRequest;
    // The grid's "Εξαγωγή…" and drill-down: the document's, set before the cube.
    std::function<void()> OnExportRequest;
    std::function<void(int resultRow)> OnDrillRequest;

    // Binds the grid to the cube (its popup menu is made then).
    void SetCube(TUniCube *cube);

    // Cells in the theme's window colour, titles in the accent (or, for a
    // document that is not the active one, the inactive accent).
    void ApplyTheme(bool Active) override;

    void CubeGridChangeDimOrder(QObject *Sender);
    void CubeGridPrint(QObject *Sender);
    // Subtotal rows bold, the total row bold italic, data rows plain.
    static void CubeGridGetSummaryFont(QFont &AFont, TRecordType RecordType);

private:
    TCubeGrid *m_cubeGrid;
};
