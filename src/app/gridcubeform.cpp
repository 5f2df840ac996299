/*
 * Connects a cube grid filling a dockable window to its document: the grid's print, export and
 * drill events go on to callbacks the document supplies, while a change of dimension order is
 * handled here by a dialog. The constructor assigns the events, SetCube then binds the cube, and
 * ApplyTheme recolours the grid.
 */
#include "app/gridcubeform.h"

#include "app/dimorderform.h"
#include "platform/widgets/theme.h"
#include "views/cubegrid.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

TGridCubeFRM::TGridCubeFRM(QWidget *owner, std::function<void()> OnPrint)
    : TDockableFRM(owner)
    , OnPrintRequest(std::move(OnPrint))
    , m_cubeGrid(new TCubeGrid(clientArea()))
{
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cubeGrid);
    m_cubeGrid->SetColor(QApplication::palette().color(QPalette::Button));
    m_cubeGrid->SetAutoFixColWidth(false);
    // The events first: the popup menu holds items only for assigned ones.
    m_cubeGrid->OnChangeDimOrder = [this](QObject *sender) { CubeGridChangeDimOrder(sender); };
    // Assigned even without a print action, so the menu still gets its print item; SetCube then
    // disables it.
    m_cubeGrid->OnPrint = [this](QObject *sender) { CubeGridPrint(sender); };
    // The callback is looked up when the event comes, so the document may set it after this
    // constructor.
    m_cubeGrid->OnExport = [this](QObject *) {
        if (OnExportRequest)
            OnExportRequest();
    };
    m_cubeGrid->OnDrill = [this](int row) {
        if (OnDrillRequest)
            OnDrillRequest(row);
    };
    m_cubeGrid->SetAutoPopUp(true);
    m_cubeGrid->OnGetSummaryFont = &TGridCubeFRM::CubeGridGetSummaryFont;
}

void TGridCubeFRM::CubeGridGetSummaryFont(QFont &AFont, TRecordType RecordType)
{
    // As the printed report sets them apart: subtotals bold, the final total
    // bold italic. The font stays with its column, so every kind sets both.
    AFont.setBold(RecordType == rtSubTotal || RecordType == rtTotal);
    AFont.setItalic(RecordType == rtTotal);
}

void TGridCubeFRM::SetCube(TUniCube *cube)
{
    // The print item is made with the popup menu when the cube is bound, so it is looked up only
    // afterwards.
    m_cubeGrid->SetDecisionCube(cube);
    if (QAction *print = m_cubeGrid->PrintItem(); print && !OnPrintRequest)
        print->setEnabled(false);
}

void TGridCubeFRM::ApplyTheme(bool Active)
{
    const TThemeColors colors = currentThemeColors();
    m_cubeGrid->SetColor(colors.WindowColor);
    m_cubeGrid->SetFixedColor(Active ? colors.AccentColor : colors.InactiveAccentColor);
}

void TGridCubeFRM::CubeGridChangeDimOrder(QObject *)
{
    TDimOrderFRM::EditDimensionOrder(m_cubeGrid);
}

void TGridCubeFRM::CubeGridPrint(QObject *)
{
    if (OnPrintRequest)
        OnPrintRequest();
}
