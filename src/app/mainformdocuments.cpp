#include "app/mainform.h"

#include "app/application.h"
#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/images.h"
#include "app/pivotcubeform.h"
#include "app/savedreportview.h"
#include "browser/ui/cxbrowserfrm.h"
#include "platform/base/error.h"
#include "platform/base/inifile.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/splitterbar.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/theme.h"
#include "printview/ui/prtviewerfrm.h"
#include "settings/fileassociation.h"
#include "settings/settingsfile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// The main window's documents: dispatch, cubes, browser reports, saved reports and print files.

// ---- Documents ----------------------------------------------------------

TCubeDocument *TMainFRM::CubeDocument() const
{
    return m_cubeDocument;
}

TCubeToolButton *TMainFRM::cubeButton(const TCubeDocument *document) const
{
    for (QAction *action : m_toolBar->actions())
        if (auto *button = qobject_cast<TCubeToolButton *>(m_toolBar->widgetForAction(action)))
            if (button->Document() == document)
                return button;
    return nullptr;
}

void TMainFRM::OpenDocument(const QString &FileName)
{
    const QString last4 = FileName.right(4);
    auto is
        = [&last4](const char *ext) { return last4.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0; };
    if (is(".qmx"))
        OpenCube(FileName);
    else if (is(".pbw"))
        OpenBrowserReport(FileName);
    else if (is(".rps"))
        OpenSavedReport(FileName);
    else if (is(".prt"))
        OpenPrintFile(FileName);
    else {
        // The beep alone left users guessing what would open.
        TDialogs::current().beep();
        TDialogs::current().message(this, QMessageBox::Information, applicationTitle(),
            tr("Το αρχείο «%1» δεν ανοίγει εδώ. Ανοίγουν αρχεία κύβων (.qmx), αναφορών (.pbw), "
               "αποθηκευμένων εκτυπώσεων (.rps) και εκτυπώσεων (.prt).")
                .arg(QFileInfo(FileName).fileName()),
            QMessageBox::Ok);
    }
}

void TMainFRM::CloseDocument()
{
    delete m_browserWindow.data();
    m_browserWindow = nullptr;
    if (m_cubeDocument)
        m_cubeDocument->Close();
    m_cubeDocument = nullptr;
    CloseSavedReport(nullptr);
    delete m_printViewer.data();
    m_printViewer = nullptr;
}

void TMainFRM::OpenCube(const QString &FileName)
{
    CloseDocument();
    auto *document = new TCubeDocument(FileName, this, this);
    m_cubeDocument = document;
    new TCubeToolButton(m_toolBar, document);
    // A closing document may be inside its own button's menu: it goes on
    // the next turn of the event loop.
    connect(document, &TCubeDocument::closed, this, [this, document] {
        if (m_cubeDocument == document)
            m_cubeDocument = nullptr;
        document->deleteLater();
    });
    connect(document, &TCubeDocument::built, this, [this, document] { cubeDocumentBuilt(document); });
    connect(document, &TCubeDocument::collapsedPanelShowRequested, this,
        [this](TDockPanel *panel, TDockableFRM *view) { ShowDockPanel(panel, true, view); });
    try {
        document->ReadCubeFile();
        document->CreateViews();
    } catch (...) {
        // Whatever went wrong, the user hears one thing and no document stays.
        TDialogs::current().message(this, QMessageBox::Critical, applicationTitle(),
            QStringLiteral("This is not a recognizable Korvan Cube Format!"), QMessageBox::Ok);
        document->Close();
        m_cubeDocument = nullptr;
        return;
    }
    registerCubeType();
}

void TMainFRM::registerCubeType()
{
    // A home that cannot be written or a missing desktop tool costs the
    // association only, never the cube that just opened.
    try {
        if (GetOpenCommand(QStringLiteral(".QMX")).isEmpty())
            RegisterFileType(QStringLiteral("QMX"), QCoreApplication::applicationFilePath());
    } catch (const std::exception &) {
    }
}

void TMainFRM::cubeDocumentBuilt(TCubeDocument *document)
{
    const TCubeToolButton *button = cubeButton(document);
    const int documents = ThemeCubeDocuments(button ? button->toolBarIndex() : -1);
    if (documents == 1 && m_topDockPanel->dockClients().isEmpty() && m_leftDockPanel->dockClients().isEmpty())
        layOutCubeViews(document);
}

void TMainFRM::layOutCubeViews(TCubeDocument *document)
{
    TPivotCubeFRM *pivot = document->PivotWindow();
    TGridCubeFRM *grid = document->GridWindow();
    TGraphCubeFRM *chart = document->ChartWindow();
    if (!pivot || !grid || !chart)
        return;
    TDockManager &manager = TDockManager::instance();
    // The panels open themselves as each window docks; the sizes set here
    // come after that and win.
    const int height = pivotPanelHeight(pivot);
    manager.dock(pivot, m_topDockPanel, alNone, nullptr);
    SetPanelSize(m_topDockPanel, height);
    pivot->show();
    manager.dock(grid, m_leftDockPanel, alNone, nullptr);
    SetPanelSize(m_leftDockPanel, ClientWidth() - 20);
    // The grid is shown before the chart docks beside it, so that the chart
    // takes half of the grid's laid-out width rather than half of nothing.
    grid->show();
    manager.dock(chart, m_leftDockPanel, alNone, nullptr);
    chart->show();
}

void TMainFRM::OpenBrowserReport(const QString &FileName)
{
    CloseDocument();
    // Open throws for a file it cannot read, and leaves no window or button then.
    TCxBrowserFRM *window = TCxBrowserFRM::Open(FileName, m_toolBar, m_clientArea);
    // Queued: "Κλείσιμο" comes from the window's own button menu.
    connect(
        window, &TCxBrowserFRM::closeRequested, this, [this] { CloseDocument(); }, Qt::QueuedConnection);
    m_browserWindow = window;
    setClientWidget(window);
    window->setFocus();
}

TSavedReportView *TMainFRM::SavedReport() const
{
    return m_savedReport;
}

QToolButton *TMainFRM::ReportCloseButton() const
{
    return m_reportCloseButton;
}

void TMainFRM::OpenSavedReport(const QString &FileName)
{
    CloseDocument();
    // A file that is not a readable PDF throws here: nothing is embedded
    // and no close button is made.
    auto view = std::make_unique<TSavedReportView>(m_clientArea);
    view->Open(FileName);
    m_savedReport = view.release();
    setClientWidget(m_savedReport);

    // Its close button lands after the existing buttons.
    auto *button = new QToolButton(m_toolBar);
    button->setText(TSavedReportView::CloseCaption(FileName));
    button->setToolTip(FileName);
    button->setIcon(toolbarImage(CloseReportImage));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setMinimumWidth(66);
    button->setAutoRaise(true);
    m_reportCloseButton = button;
    m_reportCloseAction = m_toolBar->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, button] { CloseSavedReport(button); });
}

void TMainFRM::CloseSavedReport(QObject *Sender)
{
    if (m_clientWidget == m_savedReport)
        setClientWidget(nullptr);
    delete m_savedReport.data();
    m_savedReport = nullptr;
    // The clicked button is still inside its own click: it goes once that
    // has returned. Otherwise it is gone before the next document opens.
    if (Sender)
        QMetaObject::invokeMethod(this, &TMainFRM::freeReportButton, Qt::QueuedConnection);
    else
        freeReportButton();
}

void TMainFRM::freeReportButton()
{
    // The toolbar's action owns the button; deleting it takes both.
    if (m_reportCloseAction) {
        m_toolBar->removeAction(m_reportCloseAction);
        delete m_reportCloseAction.data();
    }
    delete m_reportCloseButton.data();
    m_reportCloseAction = nullptr;
    m_reportCloseButton = nullptr;
}

void TMainFRM::OpenPrintFile(const QString &FileName)
{
    CloseDocument();
    OpenPrintViewer(FileName);
}

void TMainFRM::OpenPrintViewer(const QString &FileName)
{
    // The viewer throws for a file it cannot read; nothing is embedded then.
    auto *viewer = new TPrtViewerFRM(FileName, m_clientArea);
    const TThemeColors c = currentThemeColors();
    viewer->SetThemeColors(c.WindowColor, c.AccentColor, c.ToolbarColor, c.InactiveAccentColor);
    // Queued: the viewer's own button asks, so it must not be freed inside its click.
    connect(
        viewer, &TPrtViewerFRM::closeRequested, this, [this] { CloseDocument(); }, Qt::QueuedConnection);
    m_printViewer = viewer;
    setClientWidget(viewer);
    viewer->setFocus();
}

void TMainFRM::mnOpenClick()
{
    QString name = TDialogs::current().openFileName(this, openDialogTitle(), QString(), openDialogFilter());
    if (name.isEmpty())
        return;
    // The dialog's default extension: a bare name typed without one.
    if (!QFileInfo::exists(name) && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".qmx");
    if (!QFileInfo(name).isFile())
        return;
    name = QFileInfo(name).absoluteFilePath();
    // The chosen file heads the recent entries also when it fails to open
    // (the error still reaches the caller).
    try {
        OpenDocument(name);
    } catch (...) {
        AddRecentEntry(name);
        throw;
    }
    AddRecentEntry(name);
}
