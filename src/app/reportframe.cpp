/*
 * Lays a cube out as a report and shows it in a preview, keeping the cube's result table silent
 * meanwhile. The table's controls are enabled again on both the normal and the failing path.
 */
#include "app/reportframe.h"

#include "cube/unicube.h"
#include "cubereport/cubereport.h"
#include "platform/table/memtable.h"
#include "reportui/reportpreview.h"

void BuildAndPreview(TUniCube &Cube, const QString &FileName, const QFont *Font, const QString &Title,
    int Orientation, bool ShowFileName, QWidget *parent)
{
    TCubeReport report;
    // Runs before the controls are disabled, so a layout that throws leaves nothing to undo.
    report.BuildReport(Cube, FileName, Font, Title, Orientation, ShowFileName);
    TMemTable *result = Cube.DataSet();
    result->disableControls();
    try {
        TReportPreviewFRM::Preview(report.Report(), parent, { FileName });
    } catch (...) {
        result->enableControls();
        throw;
    }
    result->enableControls();
}

void BuildAndPreview(
    TUniCube &Cube, const QString &FileName, const TCubePrintSettings &Settings, QWidget *parent)
{
    // The font pointer refers into Settings, which must stay alive until the preview returns.
    BuildAndPreview(Cube, FileName, Settings.PrintFont ? &*Settings.PrintFont : nullptr, Settings.PrintTitle,
        Settings.PrintOrientation, Settings.PrintFileName, parent);
}
