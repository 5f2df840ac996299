#include "app/mainform.h"

#include "app/application.h"
#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "app/fileassociation.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/images.h"
#include "app/pivotcubeform.h"
#include "app/savedreportview.h"
#include "app/settingsfile.h"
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

namespace {

// The smallest size the splitters leave a panel and the area beside it.
constexpr int MinPanelSize = 30;
// The settings file's sections and keys.
const QString GeneralSection = QStringLiteral("GENERAL");
const QString ThemeKey = QStringLiteral("THEME");
const QString RecentSection = QStringLiteral("LASTCHOICES");
// Entries chosen in the open dialog push out the oldest beyond this many.
constexpr int MaxChosenRecent = 5;
// Shortcuts go to Ctrl+9; entries further down have none.
constexpr int MaxRecentShortcut = 9;

// clBtnFace, the designed colour of the toolbar's captions.
const QColor BtnFace(240, 240, 240);

// The main window's client area; its controls are placed by their alignment
// whenever it changes size.
class TMainClient : public QWidget
{
public:
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (OnResize)
            OnResize();
    }
};

} // namespace

TMainFRM::TMainFRM(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("ZYR"));
    resize(870, 640);
    auto *client = new TMainClient;
    client->OnResize = [this] { layoutClient(); };
    setCentralWidget(client);

    createMenus();
    createToolBar();
    createPanels();
    m_clientArea = new QWidget(client);
    auto *clientLayout = new QVBoxLayout(m_clientArea);
    clientLayout->setContentsMargins(0, 0, 0, 0);

    // Floating views and hosts stay above this window.
    TDockManager::instance().setOwnerWindow(this);
    LoadSettings();
    ApplyTheme();
    layoutClient();
    setAcceptDrops(true);
}

TMainFRM::~TMainFRM()
{
    // The document's views leave the panels while the window still stands.
    CloseDocument();
    // Views and hosts that float belong to this window and go with it.
    if (TDockManager::instance().ownerWindow() == this)
        TDockManager::instance().setOwnerWindow(nullptr);
}

QString TMainFRM::openDialogTitle()
{
    return QStringLiteral("Korvan Advanced Cube");
}

QString TMainFRM::openDialogFilter()
{
    return QStringLiteral("Korvan Advanced Cube (*.qmx);;Browser reports (*.pbw);;"
                          "Browser print files (*.rps);;Print files (*.prt);;")
        + tr("Ολα τα αρχεία (*.*)");
}

void TMainFRM::createMenus()
{
    // The file menu drops down from a toolbar button; its shortcuts work
    // anywhere in the window because the window holds its actions too.
    m_ppMenu = new QMenu(this);
    m_mnOpen = m_ppMenu->addAction(tr("Άνοιγμα  (*.qmx, *.pbw, *.rps, *.prt)..."));
    m_mnOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_mnOpen, &QAction::triggered, this, [this] { runGuarded([this] { mnOpenClick(); }, this); });
    m_mnSep = m_ppMenu->addSeparator();
    m_mnExit = m_ppMenu->addAction(tr("Έξοδος"));
    m_mnExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(m_mnExit, &QAction::triggered, this, &TMainFRM::mnExitClick);
    addAction(m_mnOpen);
    addAction(m_mnExit);

    m_ppColor = new QMenu(this);
    const struct {
        const char *caption;
        int tag;
    } themes[] = { { "Green", 1 }, { "WHeat", 2 }, { "AegeanBlue", 3 }, { "Ice", 4 } };
    for (const auto &theme : themes) {
        QAction *item = m_ppColor->addAction(QLatin1String(theme.caption));
        item->setData(theme.tag);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { mnGreenClick(item); });
    }
    connect(m_ppColor, &QMenu::aboutToShow, this, &TMainFRM::ppColorPopup);
}

void TMainFRM::createToolBar()
{
    m_pnlToolbar = new QWidget(centralWidget());
    m_toolBar = new QToolBar(m_pnlToolbar);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    auto *layout = new QVBoxLayout(m_pnlToolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);

    auto makeButton = [this](const QString &caption, int image, QMenu *menu) {
        auto *button = new QToolButton(m_toolBar);
        button->setText(caption);
        button->setIcon(toolbarImage(image));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMinimumWidth(66);
        button->setMenu(menu);
        button->setAutoRaise(true);
        m_toolBar->addWidget(button);
        return button;
    };
    m_btnOpen = makeButton(tr("Αρχείο"), FileImage, m_ppMenu);
    auto *gap = new QWidget(m_toolBar); // ToolButton1: a blank separator
    gap->setFixedWidth(8);
    m_toolBar->addWidget(gap);
    m_btnColor = makeButton(tr("Θέματα"), ThemeImage, m_ppColor);
    m_btnColor->setToolTip(tr("Θέματα"));
    m_toolBar->addSeparator(); // ToolButton4: a divider
}

void TMainFRM::createPanels()
{
    QWidget *client = centralWidget();
    m_topDockPanel = new TDockPanel(Qt::TopEdge, client);
    m_leftDockPanel = new TDockPanel(Qt::LeftEdge, client);
    m_hSplitter = new TSplitterBar(Qt::Vertical, client);
    m_vSplitter = new TSplitterBar(Qt::Horizontal, client);
    m_hSplitter->hide();
    m_vSplitter->hide();

    for (TDockPanel *panel : { m_topDockPanel, m_leftDockPanel }) {
        panel->OnGetSiteInfo
            = [this](TDockPanel *p, const QWidget *c) { return TopDockPanelGetSiteInfo(p, c); };
        panel->OnDockDrop = [this](TDockPanel *p, TDockableFRM *c) { TopDockPanelDockDrop(p, c); };
        panel->OnUnDock
            = [this](TDockPanel *p, TDockableFRM *c, TDockSite *t) { TopDockPanelUnDock(p, c, t); };
        panel->OnRelease = [this](TDockPanel *p, TDockableFRM *) { ShowDockPanel(p, false, nullptr); };
    }
    m_topDockPanel->OnDockOver
        = [this](TDockPanel *p, TDockableFRM *c) { return TopDockPanelDockOver(p, c); };
    m_leftDockPanel->OnDockOver
        = [this](TDockPanel *p, TDockableFRM *c) { return LeftDockPanelDockOver(p, c); };

    // The user resizes an open panel by its splitter; the panel and the area
    // beside it keep a little room each.
    m_hSplitter->OnPressed = [this] { m_dragStartSize = m_topHeight; };
    m_hSplitter->OnDragged = [this](int delta) {
        const int room = ClientHeight() - m_pnlToolbar->height() - TSplitterBar::Thickness - MinPanelSize;
        SetPanelSize(m_topDockPanel, qBound(MinPanelSize, m_dragStartSize + delta, qMax(MinPanelSize, room)));
    };
    m_vSplitter->OnPressed = [this] { m_dragStartSize = m_leftWidth; };
    m_vSplitter->OnDragged = [this](int delta) {
        const int room = ClientWidth() - TSplitterBar::Thickness - MinPanelSize;
        SetPanelSize(
            m_leftDockPanel, qBound(MinPanelSize, m_dragStartSize + delta, qMax(MinPanelSize, room)));
    };
}

int TMainFRM::ClientWidth() const
{
    return centralWidget()->width();
}

int TMainFRM::ClientHeight() const
{
    return centralWidget()->height();
}

void TMainFRM::layoutClient()
{
    const int w = ClientWidth();
    const int h = ClientHeight();
    const int toolbarHeight = qMax(25, m_toolBar->sizeHint().height());
    m_pnlToolbar->setGeometry(0, 0, w, toolbarHeight);
    int y = toolbarHeight;
    // Top aligned: the top panel, then its splitter below it.
    const int top = qBound(0, m_topHeight, qMax(0, h - y));
    m_topDockPanel->setGeometry(0, y, w, top);
    y += top;
    if (!m_hSplitter->isHidden()) {
        m_hSplitter->setGeometry(0, y, w, TSplitterBar::Thickness);
        y += TSplitterBar::Thickness;
    }
    // Left aligned in what remains: the left panel, its splitter, the rest.
    const int rest = qMax(0, h - y);
    const int left = qBound(0, m_leftWidth, w);
    m_leftDockPanel->setGeometry(0, y, left, rest);
    int x = left;
    if (!m_vSplitter->isHidden()) {
        m_vSplitter->setGeometry(x, y, TSplitterBar::Thickness, rest);
        x += TSplitterBar::Thickness;
    }
    m_clientArea->setGeometry(x, y, qMax(0, w - x), rest);
}

void TMainFRM::SetPanelSize(TDockPanel *panel, int size)
{
    if (panel == m_topDockPanel)
        m_topHeight = qMax(0, size);
    else if (panel == m_leftDockPanel)
        m_leftWidth = qMax(0, size);
    layoutClient();
}

void TMainFRM::setClientWidget(QWidget *widget)
{
    if (m_clientWidget && m_clientWidget != widget) {
        m_clientArea->layout()->removeWidget(m_clientWidget);
        m_clientWidget->hide();
    }
    m_clientWidget = widget;
    if (widget) {
        widget->setParent(m_clientArea);
        m_clientArea->layout()->addWidget(widget);
        widget->show();
    }
}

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

// ---- Recent entries and settings ----------------------------------------

QAction *TMainFRM::makeRecentItem(const QString &fileName)
{
    auto *item = new QAction(m_ppMenu);
    // The path is the item's data; its caption shows "&" as it stands.
    item->setData(fileName);
    item->setText(QString(fileName).replace(u'&', QStringLiteral("&&")));
    connect(item, &QAction::triggered, this, [this, item] { OpenRecentClick(item); });
    // The window holds it too, so that its shortcut works with the menu shut.
    addAction(item);
    return item;
}

void TMainFRM::insertRecentItem(int index, QAction *item)
{
    if (m_recentItems.isEmpty())
        m_recentSep = m_ppMenu->insertSeparator(m_mnSep);
    QAction *before = index < m_recentItems.size() ? m_recentItems.at(index) : m_mnSep;
    m_ppMenu->insertAction(before, item);
    m_recentItems.insert(index, item);
}

void TMainFRM::AddRecentEntry(const QString &FileName)
{
    insertRecentItem(0, makeRecentItem(FileName));
    // The sixth entry, the oldest one chosen here, goes; a longer list read
    // from the settings loses one entry per choice.
    if (m_recentItems.size() > MaxChosenRecent)
        delete m_recentItems.takeAt(MaxChosenRecent);
    RenumberRecentShortcuts();
}

void TMainFRM::RenumberRecentShortcuts()
{
    for (int i = 0; i < m_recentItems.size(); ++i)
        m_recentItems[i]->setShortcut(
            i < MaxRecentShortcut ? QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)) : QKeySequence());
}

QStringList TMainFRM::recentEntries() const
{
    QStringList entries;
    for (const QAction *item : m_recentItems)
        entries.append(item->data().toString());
    return entries;
}

void TMainFRM::OpenRecentClick(QAction *Sender)
{
    // A file deleted since does nothing, and its entry stays.
    const QString fileName = Sender->data().toString();
    if (QFileInfo(fileName).isFile())
        runGuarded([&] { OpenDocument(fileName); }, this);
}

void TMainFRM::LoadSettings()
{
    m_settingsPath = settingsFilePath();
    if (!QFileInfo::exists(m_settingsPath))
        return;
    TIniFile settings;
    try {
        settings = TIniFile::load(m_settingsPath);
    } catch (const EZyrError &error) {
        // The defaults, and the file stays as it is until a normal close.
        qWarning("%s", error.what());
        return;
    }
    // A theme outside 1 to 4 falls back to 1.
    SetCurrentTheme(settings.readInteger(GeneralSection, ThemeKey, 1));
    // Every entry in file order, also beyond five; the keys stay in the
    // file until the whole section is written again at exit.
    for (const TIniFile::TKeyValue &entry : settings.sectionValues(RecentSection))
        if (!entry.second.isEmpty())
            insertRecentItem(int(m_recentItems.size()), makeRecentItem(entry.second));
    RenumberRecentShortcuts();
}

void TMainFRM::SaveSettings()
{
    if (m_settingsPath.isEmpty())
        m_settingsPath = settingsFilePath();
    // Other sections and keys of the file stay; one that cannot be read is
    // replaced now that the program closes normally.
    TIniFile settings;
    try {
        if (QFileInfo::exists(m_settingsPath))
            settings = TIniFile::load(m_settingsPath);
    } catch (const EZyrError &) {
        settings = TIniFile();
    }
    settings.writeString(GeneralSection, ThemeKey, QString::number(CurrentTheme()));
    QList<TIniFile::TKeyValue> items;
    for (const QString &entry : recentEntries()) {
        // A name with a line break cannot stand in the file.
        if (entry.contains(u'\n') || entry.contains(u'\r'))
            continue;
        items.append({ QStringLiteral("ITEM%1").arg(items.size() + 1), entry });
    }
    if (items.isEmpty())
        settings.eraseSection(RecentSection);
    else
        settings.replaceSection(RecentSection, items);
    settings.save(m_settingsPath);
}

void TMainFRM::closeEvent(QCloseEvent *event)
{
    runGuarded([this] { SaveSettings(); }, this);
    QMainWindow::closeEvent(event);
}

// ---- Drops --------------------------------------------------------------

void TMainFRM::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainFRM::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainFRM::dropEvent(QDropEvent *event)
{
    QString fileName;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            fileName = url.toLocalFile();
            break;
        }
    }
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop has returned: a message box inside it would keep
    // the file manager's drag waiting. Not a recent entry.
    QTimer::singleShot(0, this, [this, fileName] { runGuarded([&] { OpenDocument(fileName); }, this); });
}

void TMainFRM::openCommandLineFile(const QStringList &arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return;
    const QString &name = arguments.at(1);
    if (!QFileInfo(name).isFile()) {
        // Said, not left to an empty window to tell.
        TDialogs::current().message(this, QMessageBox::Warning, applicationTitle(),
            tr("Το αρχείο «%1» δεν υπάρχει.").arg(QDir::toNativeSeparators(name)), QMessageBox::Ok);
        return;
    }
    runGuarded([&] { OpenDocument(name); }, this);
}

void TMainFRM::mnExitClick()
{
    close();
}

// ---- Themes -------------------------------------------------------------

void TMainFRM::ApplyTheme()
{
    const TThemeColors c = currentThemeColors();
    paintBackground(centralWidget(), c.WindowColor);
    paintBackground(m_clientArea, c.WindowColor);

    // The toolbar: its colour, and captions in the designed light grey where
    // that reads on it, otherwise in black.
    const QColor text = readableTextColor(c.ToolbarColor, BtnFace);
    paintBackground(m_toolBar, c.ToolbarColor);
    // A button under the pointer or with its menu open stands out in a shade
    // of the toolbar's own colour, its caption readable there too (the
    // style's own light box left light captions unreadable).
    const QColor hover = text.lightness() > 128 ? c.ToolbarColor.darker(130) : c.ToolbarColor.lighter(130);
    const QColor hoverText = readableTextColor(hover, text);
    // A button that drops a menu shows no arrow: the click opens the menu.
    m_toolBar->setStyleSheet(
        QStringLiteral("QToolBar { background: %1; border: none; spacing: 2px; }"
                       "QToolBar QToolButton { color: %2; border: 1px solid transparent; padding: 2px; }"
                       "QToolBar QToolButton:hover, QToolBar QToolButton:pressed, QToolBar QToolButton:open"
                       " { background: %3; color: %4; border: 1px solid %4; border-radius: 2px; }"
                       "QToolBar QToolButton::menu-indicator { image: none; width: 0px; }")
            .arg(c.ToolbarColor.name(), text.name(), hover.name(), hoverText.name()));
    paintBackground(m_pnlToolbar, c.ToolbarColor);

    paintBackground(m_topDockPanel, c.AccentColor);
    paintBackground(m_leftDockPanel, c.AccentColor);
    paintBackground(m_vSplitter, c.WindowColor);
    paintBackground(m_hSplitter, c.WindowColor);

    if (auto *browser = qobject_cast<TCxBrowserFRM *>(m_browserWindow.data()))
        browser->ApplyTheme();
    if (auto *viewer = qobject_cast<TPrtViewerFRM *>(m_printViewer.data()))
        viewer->SetThemeColors(c.WindowColor, c.AccentColor, c.ToolbarColor, c.InactiveAccentColor);

    for (QAction *action : m_toolBar->actions())
        if (auto *button = qobject_cast<TCubeToolButton *>(m_toolBar->widgetForAction(action)))
            if (TCubeDocument *document = button->Document())
                document->ApplyViewTheme(true);
}

void TMainFRM::mnGreenClick(QAction *item)
{
    SetCurrentTheme(item->data().toInt());
    ApplyTheme();
}

void TMainFRM::ppColorPopup()
{
    const QList<QAction *> items = m_ppColor->actions();
    for (QAction *item : items)
        item->setChecked(false);
    const int index = CurrentTheme() - 1;
    if (index >= 0 && index < items.size())
        items[index]->setChecked(true);
}

int TMainFRM::ThemeCubeDocuments(int Index)
{
    int found = 0;
    const QList<QAction *> actions = m_toolBar->actions();
    for (int i = 0; i < actions.size(); ++i) {
        auto *button = qobject_cast<TCubeToolButton *>(m_toolBar->widgetForAction(actions[i]));
        if (button && button->Document()) {
            button->Document()->ApplyViewTheme(i == Index);
            ++found;
        }
    }
    return found;
}

// ---- Dock panels --------------------------------------------------------

TDockableFRM *TMainFRM::pivotWindowIn(TDockPanel *panel) const
{
    for (TDockableFRM *client : panel->dockClients())
        if (client->inherits("TPivotCubeFRM"))
            return client;
    return nullptr;
}

int TMainFRM::pivotPanelHeight(const TDockableFRM *pivot) const
{
    // The height of the bar itself: the window's own floating height less
    // its caption and frame, which it does not have in the panel (its
    // grabber stands on the left there). The window's own size, not one a
    // host or another panel gave it, so the panel is the same however often
    // the bar comes back.
    return qMax(MinPanelSize, pivot->UndockSize().height() - 20);
}

void TMainFRM::ShowDockPanel(TDockPanel *Panel, bool Show, QWidget *Client)
{
    if (!Show && Panel->visibleDockClientCount() > 1)
        return;
    TSplitterBar *splitter = Panel == m_leftDockPanel ? m_vSplitter : m_hSplitter;
    splitter->setVisible(Show);
    if (Show) {
        if (Panel == m_leftDockPanel) {
            m_leftWidth = ClientWidth() / 3;
        } else if (TDockableFRM *pivot = pivotWindowIn(Panel)) {
            m_topHeight = pivotPanelHeight(pivot);
        } else {
            m_topHeight = ClientHeight() / 3;
        }
    } else if (Panel == m_leftDockPanel) {
        m_leftWidth = 0;
    } else {
        m_topHeight = 0;
    }
    layoutClient();
    if (Show && Client)
        Client->show();
}

bool TMainFRM::TopDockPanelGetSiteInfo(TDockPanel *, const QWidget *client) const
{
    return qobject_cast<const TDockableFRM *>(client) != nullptr;
}

QRect TMainFRM::LeftDockPanelDockOver(TDockPanel *panel, TDockableFRM *client) const
{
    if (!TopDockPanelGetSiteInfo(panel, client))
        return {};
    return QRect(0, 0, ClientWidth() / 3, panel->height());
}

QRect TMainFRM::TopDockPanelDockOver(TDockPanel *panel, TDockableFRM *client) const
{
    if (!TopDockPanelGetSiteInfo(panel, client))
        return {};
    // The area the panel will take: as it stands when open, else the size
    // the first window will open it to.
    if (panel->dockClientCount() > 0 && panel->height() > 0)
        return panel->rect();
    const int height = client->inherits("TPivotCubeFRM") ? pivotPanelHeight(client) : ClientHeight() / 3;
    return QRect(0, 0, panel->width(), height);
}

void TMainFRM::TopDockPanelDockDrop(TDockPanel *panel, TDockableFRM *)
{
    if (panel->dockClientCount() == 1)
        ShowDockPanel(panel, true, nullptr);
}

void TMainFRM::TopDockPanelUnDock(TDockPanel *panel, TDockableFRM *, TDockSite *)
{
    if (panel->dockClientCount() == 1)
        ShowDockPanel(panel, false, nullptr);
}
