#include "app/cubedocument.h"

#include "app/application.h"
#include "app/cubeprogress.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/pivotcubeform.h"
#include "app/printpropform.h"
#include "app/reportframe.h"
#include "cube/unicube.h"
#include "document/cubedocumentcore.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/table/memtable.h"
#include "views/chartview.h"
#include "views/cubegrid.h"
#include "views/unipivot.h"

#include <QFileInfo>
#include <QGuiApplication>

TCubeDocument::TCubeDocument(std::unique_ptr<TCubeDocumentCore> core, QWidget *viewOwner, QObject *parent)
    : TDocument(parent)
    , m_core(std::move(core))
    , m_viewOwner(viewOwner)
{
}

TCubeDocument::TCubeDocument(const QString &fileName, QWidget *viewOwner, QObject *parent)
    : TCubeDocument(std::make_unique<TCubeDocumentCore>(fileName), viewOwner, parent)
{
}

TCubeDocument::~TCubeDocument()
{
    setBusy(false);
    for (auto &window : m_views)
        delete window.data();
}

QString TCubeDocument::FileName() const
{
    return m_core->FileName();
}

QString TCubeDocument::title() const
{
    return m_core->title();
}

TUniCube *TCubeDocument::Cube() const
{
    return m_core->Cube();
}

TMemTable *TCubeDocument::Source() const
{
    return m_core->Source();
}

TCubePrintSettings &TCubeDocument::printSettings()
{
    return m_core->printSettings();
}

void TCubeDocument::ReadCubeFile()
{
    setBusy(true);
    try {
        const QFileInfo file(m_core->FileName());
        TCubeProgress::whileLoading(m_viewOwner, file.size(), tr("Άνοιγμα του %1…").arg(file.fileName()),
            [this] { m_core->ReadCubeFile(); });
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
    // tabs out of sight); the full path in the tooltip. A cube without a
    // file goes by its title.
    const QString &path = m_core->FileName();
    view->setWindowTitle(caption + (path.isEmpty() ? m_core->title() : QFileInfo(path).fileName()));
    view->setToolTip(caption + (path.isEmpty() ? m_core->title() : path));
}

void TCubeDocument::CreateViews()
{
    TUniCube *cube = m_core->Cube();
    auto *pivot = new TPivotCubeFRM(m_viewOwner);
    titleView(pivot, tr("Διαχείριση - "));
    setView(vcPivot, pivot);

    // The grid's print item prints the document; its errors end in the
    // application's error box like those of the menu's "Εκτύπωση".
    auto *grid = new TGridCubeFRM(m_viewOwner, [this] { runCommand(vcPrint); });
    titleView(grid, tr("Αριθμιτικά - "));
    setView(vcGrid, grid);
    grid->SetCube(cube);
    pivot->UniPivot()->SetDecisionCube(cube);
    pivot->UniPivot()->SetDecisionGrid(grid->CubeGrid());

    auto *chart = new TGraphCubeFRM(m_viewOwner);
    titleView(chart, tr("Γραφικά - "));
    setView(vcChart, chart);
    // After every build the chart picks its summary from the cube and is
    // on while the cube has summaries.
    chart->ChartView()->SetUniCube(cube);
    chart->ChartView()->setFollowsCube(true);
    // Announced from the owner's own event, which the cube calls after
    // every listener of built(): whoever listens to the document finds the
    // views up to date, also those bound again later.
    cube->OnAfterBuilding = [this](QObject *) { emit built(); };
    // The hourglass for every build, whoever started it; a build that fails
    // takes it away as one that succeeds does.
    connect(cube, &TUniCube::aboutToBuild, this, [this] { setBusy(true); });
    connect(cube, &TUniCube::built, this, [this] { setBusy(false); });
    connect(cube, &TUniCube::buildFailed, this, [this] { setBusy(false); });
    // A long build shows how it gets on.
    m_progress = new TCubeProgress(cube, m_viewOwner);

    // The source is open: this builds the cube.
    cube->SetDecisionDataset(m_core->Source());
    chart->ChartView()->SetDefSeriesStyle(gsBar);
}

TPivotCubeFRM *TCubeDocument::PivotWindow() const
{
    return qobject_cast<TPivotCubeFRM *>(view(vcPivot));
}

TGridCubeFRM *TCubeDocument::GridWindow() const
{
    return qobject_cast<TGridCubeFRM *>(view(vcGrid));
}

TGraphCubeFRM *TCubeDocument::ChartWindow() const
{
    return qobject_cast<TGraphCubeFRM *>(view(vcChart));
}

TDockableFRM *TCubeDocument::view(int n) const
{
    return n >= 0 && n < int(m_views.size()) ? m_views[std::size_t(n)].data() : nullptr;
}

void TCubeDocument::setView(int n, TDockableFRM *window)
{
    if (n >= 0 && n < int(m_views.size()))
        m_views[std::size_t(n)] = window;
}

void TCubeDocument::ApplyViewTheme(bool Active)
{
    for (auto &window : m_views)
        if (window)
            window->ApplyTheme(Active);
}

void TCubeDocument::runCommand(int command)
{
    if (command >= vcPivot && command <= vcChart)
        showView(command);
    else if (command == vcPrint)
        runGuarded([this] { Print(); }, m_viewOwner);
    else if (command == vcPrintSettings)
        runGuarded([this] { EditPrintSettings(); }, m_viewOwner);
}

void TCubeDocument::Print()
{
    if (isClosed())
        return;
    BuildAndPreview(*m_core->Cube(), m_core->FileName(), m_core->printSettings(), m_viewOwner);
}

void TCubeDocument::EditPrintSettings()
{
    if (isClosed())
        return;
    TCubePrintSettings &settings = m_core->printSettings();
    TPrintPropFRM::EditPrintSettings(
        settings.PrintFont, settings.PrintTitle, settings.PrintOrientation, settings.PrintFileName,
        [this] { Print(); }, m_viewOwner);
}

void TCubeDocument::showView(int n)
{
    TDockManager::instance().showClient(view(n));
}

void TCubeDocument::closeContents()
{
    // The views go first: each releases its site, so the panels collapse.
    for (auto &window : m_views)
        delete window.data();
    m_core->release();
    setBusy(false);
}
