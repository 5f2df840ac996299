#include "app/cubedocument.h"

#include "app/application.h"
#include "app/cubedrillform.h"
#include "app/cubeprogress.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/livecubelink.h"
#include "app/pivotcubeform.h"
#include "app/printpropform.h"
#include "app/reportframe.h"
#include "cube/cubefields.h"
#include "cube/cubefilewriter.h"
#include "cube/cuberesultrows.h"
#include "cube/livecubefile.h"
#include "cube/unicube.h"
#include "cubeexport/cubeexport.h"
#include "document/cubedocumentcore.h"
#include "platform/base/error.h"
#include "platform/base/samefile.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/table/memtable.h"
#include "platform/widgets/dialogs.h"
#include "source/livecube.h"
#include "source/newcube.h"
#include "views/chartview.h"
#include "views/cubegrid.h"
#include "views/unipivot.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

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
    for (const QPointer<TCubeDrillFRM> &window : std::as_const(m_drillWindows))
        delete window.data();
    for (auto &window : m_views)
        delete window.data();
    m_live.reset();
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

bool TCubeDocument::IsNew() const
{
    return m_core->FileName().isEmpty();
}

void TCubeDocument::setLiveLink(std::unique_ptr<TLiveCubeLink> link)
{
    m_live = std::move(link);
}

void TCubeDocument::saveLive(const QString &fileName)
{
    const QString target = QFileInfo(fileName).absoluteFilePath();
    if (!m_live->openedFile().isEmpty() && target == QFileInfo(m_live->openedFile()).absoluteFilePath())
        throw EZyrError(tr("Ο ζωντανός κύβος «%1» δεν γράφεται ξανά: αποθηκεύστε την τρέχουσα μορφή του "
                           "σε ένα νέο αρχείο.")
                            .arg(QFileInfo(fileName).fileName()));
    if (QFileInfo(fileName).suffix().compare(QLatin1String("qmc"), Qt::CaseInsensitive) == 0) {
        writeLiveCubeFile(fileName, m_live->currentFile());
        m_core->setFileName(fileName);
        return;
    }
    // A cube file holds its rows: read them now, all of them.
    TMemTable rows;
    m_live->readRows(rows);
    sizeTextColumns(*m_core->Cube(), rows);
    WriteCubeFile(fileName, *m_core->Cube(), &rows);
}

void TCubeDocument::SaveAs(const QString &fileName)
{
    if (m_live) {
        const QString before = m_core->FileName();
        saveLive(fileName);
        if (m_core->FileName() == before)
            return; // a copy: the document stays as it was
    } else {
        m_core->SaveAs(fileName);
    }
    const QString captions[] = { tr("Διαχείριση - "), tr("Αριθμιτικά - "), tr("Γραφικά - ") };
    for (int n = 0; n < int(m_views.size()); ++n)
        if (m_views[size_t(n)])
            titleView(m_views[size_t(n)], captions[n]);
    if (TDocumentButton *button = DocumentButton()) {
        button->setText(title());
        button->setToolTip(FileName());
    }
}

bool TCubeDocument::AskSaveAs()
{
    QString name = TDialogs::current().saveFileName(m_viewOwner, tr("Αποθήκευση ως"), QString(),
        m_live ? tr("Ζωντανοί κύβοι (*.qmc);;Αρχεία κύβων (*.qmx)") : tr("Αρχεία κύβων (*.qmx)"));
    if (name.isEmpty())
        return false;
    if (QFileInfo(name).suffix().isEmpty())
        name += m_live ? QStringLiteral(".qmc") : QStringLiteral(".qmx");
    bool saved = false;
    runGuarded(
        [&] {
            SaveAs(name);
            saved = true;
        },
        m_viewOwner);
    return saved;
}

bool TCubeDocument::confirmClose()
{
    if (!IsNew() || isClosed())
        return true;
    const QMessageBox::StandardButton answer = TDialogs::current().message(m_viewOwner, QMessageBox::Question,
        tr("Νέος κύβος"), tr("Ο νέος κύβος δεν έχει αποθηκευτεί. Να αποθηκευτεί;"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::No)
        return true;
    if (answer == QMessageBox::Yes)
        return AskSaveAs();
    return false;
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
    grid->OnExportRequest = [this] { runCommand(vcExport); };
    grid->OnDrillRequest = [this](int row) { runGuarded([this, row] { Drill(row); }, m_viewOwner); };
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
    // The chart's style is set before the first build: after it, the chart
    // would fill its series twice (a million of them for a large cube).
    chart->ChartView()->SetDefSeriesStyle(gsBar);
    // The hourglass for every build, whoever started it; a build that fails
    // takes it away as one that succeeds does.
    connect(cube, &TUniCube::aboutToBuild, this, [this] { setBusy(true); });
    connect(cube, &TUniCube::built, this, [this] { setBusy(false); });
    connect(cube, &TUniCube::buildFailed, this, [this] { setBusy(false); });
    // A long build shows how it gets on.
    m_progress = new TCubeProgress(cube, m_viewOwner);

    if (m_live) {
        // A filter window of a dimension no build has listed asks the
        // server for its values.
        pivot->UniPivot()->OnListValues = [this](TDimensionField *dimension) {
            if (m_live)
                m_live->listValues(dimension);
        };
        // The live cube has its columns already: the first query.
        cube->BuildCube();
    } else {
        // The source is open: this builds the cube.
        cube->SetDecisionDataset(m_core->Source());
    }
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
    else if (command == vcSaveAs)
        AskSaveAs();
    else if (command == vcExport)
        runGuarded([this] { Export(); }, m_viewOwner);
}

void TCubeDocument::Export()
{
    if (isClosed() || !m_core->Cube()->DataSet()->active())
        return;
    const QString caption = tr("Εξαγωγή");
    QString name = TDialogs::current().saveFileName(m_viewOwner, caption, title(),
        tr("Βιβλίο εργασίας Excel (*.xlsx);;Αρχείο CSV (*.csv);;Έγγραφο PDF (*.pdf)"));
    if (name.isEmpty())
        return;
    TCubeExport::Kind kind;
    if (!TCubeExport::kindOfFileName(name, &kind)) {
        if (!QFileInfo(name).suffix().isEmpty()) {
            TDialogs::current().message(m_viewOwner, QMessageBox::Warning, caption,
                tr("Το «%1» δεν είναι βιβλίο εργασίας (.xlsx), αρχείο CSV (.csv) ή PDF (.pdf).").arg(name));
            return;
        }
        name += TCubeExport::extension(TCubeExport::Kind::Xlsx);
    }
    if (!m_core->FileName().isEmpty() && isOneOfInputs(name, { m_core->FileName() })) {
        TDialogs::current().message(m_viewOwner, QMessageBox::Warning, caption,
            tr("Το αρχείο '%1' είναι το ανοιχτό έγγραφο και δεν γράφεται από πάνω.").arg(name));
        return;
    }
    ExportTo(name);
}

void TCubeDocument::ExportTo(const QString &fileName)
{
    if (isClosed())
        return;
    TCubeExport::Kind kind;
    if (!TCubeExport::kindOfFileName(fileName, &kind))
        throw EZyrError(
            tr("Το «%1» δεν είναι βιβλίο εργασίας (.xlsx), αρχείο CSV (.csv) ή PDF (.pdf).").arg(fileName));
    TUniCube &cube = *m_core->Cube();
    TCubeExport::Options options;
    options.print = m_core->printSettings();
    options.documentPath = m_core->FileName();
    // The widths the grid shows now.
    if (TGridCubeFRM *grid = GridWindow()) {
        const TCubeResultRows rows(cube);
        const TCubeGrid *cells = grid->CubeGrid();
        for (const TDimensionField *d : rows.dimensions()) {
            const int column = cells->FindColumn(d->CubeFieldName());
            options.widths << (column >= 0 ? cells->ColumnWidth(column) : d->CubeFieldSize());
        }
        for (const TSummaryField *s : rows.summaries()) {
            const int column = cells->FindColumn(s->CubeFieldName());
            options.widths << (column >= 0 ? cells->ColumnWidth(column) : s->CubeFieldSize());
        }
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TCubeExport::write(cube, fileName, kind, options);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
}

qint64 TCubeDocument::drillLimit = TLiveCube::drillLimit;

TCubeDrillFRM *TCubeDocument::Drill(int resultRow)
{
    if (isClosed())
        return nullptr;
    // A live cube's rows are read from its server now, up to a limit.
    auto *window = m_live ? new TCubeDrillFRM(*m_core->Cube(), resultRow,
                       m_live->drillRows(resultRow, drillLimit), m_core->FileName(), m_viewOwner)
                          : new TCubeDrillFRM(*m_core->Cube(), resultRow, m_core->FileName(), m_viewOwner);
    m_drillWindows.removeAll(nullptr);
    m_drillWindows << window;
    window->show();
    return window;
}

QList<TCubeDrillFRM *> TCubeDocument::DrillWindows() const
{
    QList<TCubeDrillFRM *> windows;
    for (const QPointer<TCubeDrillFRM> &window : m_drillWindows)
        if (window)
            windows << window.data();
    return windows;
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
    // The drill windows show rows of the cube: they go with it.
    for (const QPointer<TCubeDrillFRM> &window : std::as_const(m_drillWindows))
        delete window.data();
    m_drillWindows.clear();
    // The views go first: each releases its site, so the panels collapse.
    for (auto &window : m_views)
        delete window.data();
    m_live.reset();
    m_core->release();
    setBusy(false);
}
