#include "app/cubedocument.h"

#include "app/application.h"
#include "app/cubeprogress.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/pivotcubeform.h"
#include "app/printpropform.h"
#include "app/reportframe.h"
#include "cube/cubefile.h"
#include "cube/unicube.h"
#include "platform/docking/conjoinhost.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/tabhost.h"
#include "platform/table/memtable.h"
#include "views/chartview.h"
#include "views/cubegrid.h"
#include "views/unipivot.h"

#include <QFileInfo>
#include <QGuiApplication>

TCubeDocument::TCubeDocument(const QString &fileName, QWidget *viewOwner, QObject *parent)
    : QObject(parent)
    , m_fileName(QFileInfo(fileName).absoluteFilePath())
    , m_viewOwner(viewOwner)
    , m_source(std::make_unique<TMemTable>())
    , m_cube(std::make_unique<TUniCube>())
{
}

TCubeDocument::~TCubeDocument()
{
    setBusy(false);
    for (auto &view : m_views)
        delete view.data();
}

void TCubeDocument::ReadCubeFile()
{
    setBusy(true);
    try {
        TCubeProgress::whileLoading(m_viewOwner, QFileInfo(m_fileName).size(),
            tr("Άνοιγμα του %1…").arg(QFileInfo(m_fileName).fileName()),
            [this] { ::ReadCubeFile(m_fileName, *m_cube, *m_source); });
    } catch (...) {
        setBusy(false);
        throw;
    }
    setBusy(false);
}

void TCubeDocument::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void TCubeDocument::titleView(QWidget *view, const QString &caption) const
{
    // The file's name in captions and tabs (a full path pushes the other
    // tabs out of sight); the full path in the tooltip.
    view->setWindowTitle(caption + QFileInfo(m_fileName).fileName());
    view->setToolTip(caption + m_fileName);
}

void TCubeDocument::CreateViews()
{
    auto *pivot = new TPivotCubeFRM(m_viewOwner);
    titleView(pivot, tr("Διαχείριση - "));
    SetView(vcPivot, pivot);

    // The grid's print item prints the document; its errors end in the
    // application's error box like those of the menu's "Εκτύπωση".
    auto *grid = new TGridCubeFRM(m_viewOwner, [this] { runCommand(vcPrint); });
    titleView(grid, tr("Αριθμιτικά - "));
    SetView(vcGrid, grid);
    grid->SetCube(m_cube.get());
    pivot->UniPivot()->SetDecisionCube(m_cube.get());
    pivot->UniPivot()->SetDecisionGrid(grid->CubeGrid());

    auto *chart = new TGraphCubeFRM(m_viewOwner);
    titleView(chart, tr("Γραφικά - "));
    SetView(vcChart, chart);
    // After every build the chart picks its summary from the cube and is
    // on while the cube has summaries.
    chart->ChartView()->SetUniCube(m_cube.get());
    chart->ChartView()->setFollowsCube(true);
    // Announced from the owner's own event, which the cube calls after
    // every listener of built(): whoever listens to the document finds the
    // views up to date, also those bound again later.
    m_cube->OnAfterBuilding = [this](QObject *) { emit built(); };
    // The hourglass for every build, whoever started it; a build that fails
    // takes it away as one that succeeds does.
    connect(m_cube.get(), &TUniCube::aboutToBuild, this, [this] { setBusy(true); });
    connect(m_cube.get(), &TUniCube::built, this, [this] { setBusy(false); });
    connect(m_cube.get(), &TUniCube::buildFailed, this, [this] { setBusy(false); });
    // A long build shows how it gets on.
    m_progress = new TCubeProgress(m_cube.get(), m_viewOwner);

    // The source is open: this builds the cube.
    m_cube->SetDecisionDataset(m_source.get());
    chart->ChartView()->SetDefSeriesStyle(gsBar);
}

TPivotCubeFRM *TCubeDocument::PivotWindow() const
{
    return qobject_cast<TPivotCubeFRM *>(View(vcPivot));
}

TGridCubeFRM *TCubeDocument::GridWindow() const
{
    return qobject_cast<TGridCubeFRM *>(View(vcGrid));
}

TGraphCubeFRM *TCubeDocument::ChartWindow() const
{
    return qobject_cast<TGraphCubeFRM *>(View(vcChart));
}

TDockableFRM *TCubeDocument::View(int n) const
{
    return n >= 0 && n < int(m_views.size()) ? m_views[std::size_t(n)].data() : nullptr;
}

void TCubeDocument::SetView(int n, TDockableFRM *window)
{
    if (n >= 0 && n < int(m_views.size()))
        m_views[std::size_t(n)] = window;
}

void TCubeDocument::ApplyViewTheme(bool Active)
{
    for (auto &view : m_views)
        if (view)
            view->ApplyTheme(Active);
}

void TCubeDocument::runCommand(int command)
{
    if (command >= vcPivot && command <= vcChart)
        ShowView(command);
    else if (command == vcPrint)
        runGuarded([this] { Print(); }, m_viewOwner);
    else if (command == vcPrintSettings)
        runGuarded([this] { EditPrintSettings(); }, m_viewOwner);
}

void TCubeDocument::Print()
{
    if (m_closed)
        return;
    BuildAndPreview(*m_cube, m_fileName, PrintSettings, m_viewOwner);
}

void TCubeDocument::EditPrintSettings()
{
    if (m_closed)
        return;
    TPrintPropFRM::EditPrintSettings(
        PrintSettings.PrintFont, PrintSettings.PrintTitle, PrintSettings.PrintOrientation,
        PrintSettings.PrintFileName, [this] { Print(); }, m_viewOwner);
}

void TCubeDocument::ShowView(int n)
{
    TDockableFRM *view = View(n);
    if (!view)
        return;
    QWidget *shown = view;
    TDockHost *site = view->HostDockSite();
    if (auto *pages = dynamic_cast<TDockPageControl *>(site)) {
        // A page: the whole tab host comes forward.
        shown = pages->host();
    } else if (auto *conjoin = dynamic_cast<TConjoinDockHost *>(site)) {
        if (conjoin->isHidden()) {
            conjoin->show();
            conjoin->UpdateCaption(nullptr);
        }
    } else if (auto *panel = dynamic_cast<TDockPanel *>(site)) {
        // A collapsed panel opens again through the main window, which
        // knows its size.
        if (panel->width() == 0 || panel->height() == 0) {
            emit collapsedPanelShowRequested(panel, view);
            return;
        }
    }
    shown->show();
    shown->window()->raise();
}

void TCubeDocument::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    PrintSettings = {};
    // The views go first: each releases its site, so the panels collapse.
    for (auto &view : m_views)
        delete view.data();
    m_cube.reset();
    m_source.reset();
    setBusy(false);
    emit closed();
}
