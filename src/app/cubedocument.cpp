#include "app/cubedocument.h"

#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/images.h"
#include "app/mainform.h"
#include "app/pivotcubeform.h"
#include "cube/cubefile.h"
#include "cube/unicube.h"
#include "platform/docking/conjoinhost.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/tabhost.h"
#include "platform/table/memtable.h"
#include "views/chartview.h"
#include "views/cubegrid.h"
#include "views/unipivot.h"

#include <QFileInfo>
#include <QMenu>
#include <QRandomGenerator>
#include <QToolBar>

TCubeToolButton::TCubeToolButton(QToolBar *toolBar, const QString &fileName)
    : QToolButton(toolBar)
    , m_toolBar(toolBar)
    , m_imageIndex(int(QRandomGenerator::global()->bounded(DocumentImageCount)))
    , m_source(std::make_unique<TMemTable>())
    , m_cube(std::make_unique<TUniCube>())
{
    setIcon(toolbarImage(m_imageIndex));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setMinimumWidth(66);
    setToolTip(QFileInfo(fileName).absoluteFilePath());
    setText(QFileInfo(fileName).completeBaseName());
    buildMenu();
    m_action = toolBar->addWidget(this);
}

TCubeToolButton::~TCubeToolButton()
{
    for (auto &view : m_views)
        delete view.data();
}

void TCubeToolButton::buildMenu()
{
    m_menu = new QMenu(this);
    struct Item {
        QString caption;
        int command; // -1: separator
    };
    const Item items[] = {
        { tr("Διαμόρφωση διαστάσεων"), vcPivot },
        { tr("Διαμόρφωση αριθμιτικών"), vcGrid },
        { tr("Διαμόρφωση γραφικών"), vcChart },
        { QString(), -1 },
        { tr("Ρυθμίσεις εκτύπωσης"), vcPrintSettings },
        { tr("Εκτύπωση"), vcPrint },
        { QString(), -1 },
    };
    for (const Item &item : items) {
        if (item.command < 0) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(item.caption);
        action->setData(item.command);
        connect(action, &QAction::triggered, this, [this, action] { ViewMenuClick(action); });
        // Printing comes with the print settings window; until then the
        // items are shown but cannot be chosen.
        if (item.command == vcPrint || item.command == vcPrintSettings)
            action->setEnabled(false);
    }
    QAction *close = m_menu->addAction(tr("Κλείσιμο"));
    connect(close, &QAction::triggered, this, &TCubeToolButton::Close);
    setMenu(m_menu);
}

int TCubeToolButton::toolBarIndex() const
{
    return int(m_toolBar->actions().indexOf(m_action));
}

void TCubeToolButton::ReadCubeFile()
{
    ::ReadCubeFile(FileName(), *m_cube, *m_source);
}

TMainFRM *TCubeToolButton::mainWindow() const
{
    return m_toolBar ? qobject_cast<TMainFRM *>(m_toolBar->window()) : nullptr;
}

void TCubeToolButton::CreateViews()
{
    const QString path = FileName();
    auto *pivot = new TPivotCubeFRM(this);
    pivot->setWindowTitle(tr("Διαχείριση - ") + path);
    pivot->setToolTip(pivot->windowTitle());
    SetView(vcPivot, pivot);

    // Printing comes with the print settings window; until then the grid
    // has no print action and its print item is disabled.
    auto *grid = new TGridCubeFRM(this, nullptr);
    grid->setWindowTitle(tr("Αριθμιτικά - ") + path);
    grid->setToolTip(grid->windowTitle());
    SetView(vcGrid, grid);
    grid->SetCube(m_cube.get());
    pivot->UniPivot()->SetDecisionCube(m_cube.get());
    pivot->UniPivot()->SetDecisionGrid(grid->CubeGrid());

    auto *chart = new TGraphCubeFRM(this);
    chart->setWindowTitle(tr("Γραφικά - ") + path);
    chart->setToolTip(chart->windowTitle());
    SetView(vcChart, chart);
    chart->ChartView()->SetUniCube(m_cube.get());

    m_cube->OnAfterBuilding = [this](QObject *sender) { CubeAfterBuilding(sender); };
    // The source is open: this builds the cube, and the build ends in
    // CubeAfterBuilding.
    m_cube->SetDecisionDataset(m_source.get());
    chart->ChartView()->SetDefSeriesStyle(gsBar);
}

void TCubeToolButton::CubeAfterBuilding(QObject *)
{
    if (TGraphCubeFRM *window = ChartWindow()) {
        TChartView *chart = window->ChartView();
        const TCubeFields &summaries = *m_cube->Summaries();
        if (summaries.Count() > 0) {
            // The chart keeps its summary while that one is there and active.
            const TSummaryField *shown
                = chart->YSummary().isEmpty() ? nullptr : m_cube->FindSummary(chart->YSummary());
            if (!shown || !shown->Active())
                chart->SetYSummary(summaries.GetCubeField(0)->CubeFieldName());
            chart->SetActive(true);
        } else {
            chart->SetActive(false);
        }
    }
    const int documents = OnActivate ? OnActivate(toolBarIndex()) : 0;
    TMainFRM *main = mainWindow();
    if (documents == 1 && main && main->TopDockPanel()->dockClients().isEmpty()
        && main->LeftDockPanel()->dockClients().isEmpty())
        layOutViews(main);
}

void TCubeToolButton::layOutViews(TMainFRM *main)
{
    TPivotCubeFRM *pivot = PivotWindow();
    TGridCubeFRM *grid = GridWindow();
    TGraphCubeFRM *chart = ChartWindow();
    if (!pivot || !grid || !chart)
        return;
    TDockManager &manager = TDockManager::instance();
    // The panels open themselves as each window docks; the sizes set here
    // come after that and win.
    const int height = pivot->height() - 20;
    manager.dock(pivot, main->TopDockPanel(), alNone, nullptr);
    main->SetPanelSize(main->TopDockPanel(), height);
    pivot->show();
    manager.dock(grid, main->LeftDockPanel(), alNone, nullptr);
    main->SetPanelSize(main->LeftDockPanel(), main->ClientWidth() - 20);
    // The grid is shown before the chart docks beside it, so that the chart
    // takes half of the grid's laid-out width rather than half of nothing.
    grid->show();
    manager.dock(chart, main->LeftDockPanel(), alNone, nullptr);
    chart->show();
}

TPivotCubeFRM *TCubeToolButton::PivotWindow() const
{
    return qobject_cast<TPivotCubeFRM *>(View(vcPivot));
}

TGridCubeFRM *TCubeToolButton::GridWindow() const
{
    return qobject_cast<TGridCubeFRM *>(View(vcGrid));
}

TGraphCubeFRM *TCubeToolButton::ChartWindow() const
{
    return qobject_cast<TGraphCubeFRM *>(View(vcChart));
}

TDockableFRM *TCubeToolButton::View(int n) const
{
    return n >= 0 && n < int(m_views.size()) ? m_views[std::size_t(n)].data() : nullptr;
}

void TCubeToolButton::SetView(int n, TDockableFRM *window)
{
    if (n >= 0 && n < int(m_views.size()))
        m_views[std::size_t(n)] = window;
}

void TCubeToolButton::ApplyViewTheme(bool Active)
{
    for (auto &view : m_views)
        if (view)
            view->ApplyTheme(Active);
}

void TCubeToolButton::ViewMenuClick(QAction *item)
{
    const int command = item->data().toInt();
    if (command >= vcPivot && command <= vcChart)
        ShowView(command);
}

void TCubeToolButton::ShowView(int n)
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
        auto *main = qobject_cast<TMainFRM *>(panel->window());
        if (main && (panel->width() == 0 || panel->height() == 0)) {
            main->ShowDockPanel(panel, true, view);
            return;
        }
    }
    shown->show();
    shown->window()->raise();
}

void TCubeToolButton::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    PrintFont.reset();
    // The views go first: each releases its site, so the panels collapse.
    for (auto &view : m_views)
        delete view.data();
    m_cube.reset();
    m_source.reset();
    if (OnClose)
        OnClose(this);
    // The button itself may be handling its own menu's click: it leaves the
    // toolbar now and is freed on the next turn of the event loop.
    m_toolBar->removeAction(m_action);
    m_action->deleteLater();
}
