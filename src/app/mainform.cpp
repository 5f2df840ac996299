/*
 * Builds the main window and keeps its client area laid out by hand. The constructor makes the
 * menus, the toolbar that hangs them on buttons, the dock panels with their splitters, and the
 * area for document widgets, then loads the settings and lays everything out. Panel sizes live in
 * m_topHeight and m_leftWidth: splitter drags change them through SetPanelSize, and layoutClient
 * turns them into geometry, also on each resize of the client. The menu's open command, a dropped
 * file and the command line reach the document code through runGuarded.
 */
#include "app/mainform.h"

#include "app/application.h"
#include "app/documentopeners.h"
#include "app/images.h"
#include "app/language.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/splitterbar.h"
#include "platform/widgets/dialogs.h"

#include <QActionGroup>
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

// The main window: its making, its client area, drops and the command line.

namespace {

// The main window's client area; its controls are placed by their alignment
// whenever it changes size.
class TMainClient : public QWidget
{
public:
    std::function<void()> OnResize;

protected:
    // Qt sends this once the widget has its new size, so the handler may read width() and height()
    // directly.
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
    addStandardOpeners(m_openers);
    auto *client = new TMainClient;
    // layoutClient uses the toolbar, both panels, both splitters and m_clientArea without null
    // checks, so no resize may be delivered to the client until all of them are made below.
    client->OnResize = [this] { layoutClient(); };
    setCentralWidget(client);

    // The order matters: createToolBar hands m_ppMenu and m_ppColor to its buttons, so the menus
    // must exist by then.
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

// The owner is cleared only if it is still this window; another window that has taken the role
// meanwhile keeps it.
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

// Entries are joined by ";;" and each carries its pattern in parentheses. The live cube and
// all-files patterns sit inside the translated text, so a translation must keep "(*.qmc)" and
// "(*.*)" as they are.
QString TMainFRM::openDialogFilter()
{
    return QStringLiteral("Korvan Advanced Cube (*.qmx);;") + tr("Ζωντανοί κύβοι (*.qmc)")
        + QStringLiteral(";;Browser reports (*.pbw);;Browser print files (*.rps);;Print files (*.prt);;")
        + tr("Ολα τα αρχεία (*.*)");
}

void TMainFRM::createMenus()
{
    // The file menu drops down from a toolbar button; its shortcuts work
    // anywhere in the window because the window holds its actions too.
    m_ppMenu = new QMenu(this);
    m_mnOpen = m_ppMenu->addAction(tr("Άνοιγμα  (*.qmx, *.qmc, *.pbw, *.rps, *.prt)..."));
    m_mnOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // mnOpenClick rethrows what an opener throws, and Qt does not support exceptions leaving a
    // slot, hence runGuarded around the call.
    connect(m_mnOpen, &QAction::triggered, this, [this] { runGuarded([this] { mnOpenClick(); }, this); });
    // "Νέος κύβος…" heads the menu, above "Άνοιγμα".
    m_mnNewCube = new QAction(tr("Νέος κύβος…"), this);
    m_mnNewCube->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_ppMenu->insertAction(m_mnOpen, m_mnNewCube);
    connect(m_mnNewCube, &QAction::triggered, this, [this] { runGuarded([this] { NewCube(); }, this); });
    addAction(m_mnNewCube);
    m_mnSep = m_ppMenu->addSeparator();
    createLanguageMenu();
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
    // Unlike the languages, these items join no action group here, so a click toggles the tick of
    // the clicked item alone. The tag travels in the action's data.
    for (const auto &theme : themes) {
        QAction *item = m_ppColor->addAction(QLatin1String(theme.caption));
        item->setData(theme.tag);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { mnGreenClick(item); });
    }
    connect(m_ppColor, &QMenu::aboutToShow, this, &TMainFRM::ppColorPopup);
}

void TMainFRM::createLanguageMenu()
{
    // In both languages, whichever is shown: a user who cannot read the
    // one on screen still finds the way to the other.
    m_ppLanguage = m_ppMenu->addMenu(QStringLiteral("Γλώσσα / Language"));
    // An action group is exclusive by default: ticking one language unticks the other.
    auto *group = new QActionGroup(m_ppLanguage);
    const struct {
        QString caption;
        TLanguage language;
    } languages[] = { { QStringLiteral("Ελληνικά"), TLanguage::Greek },
        { QStringLiteral("English"), TLanguage::English } };
    for (const auto &entry : languages) {
        QAction *item = m_ppLanguage->addAction(entry.caption);
        item->setCheckable(true);
        item->setData(languageCode(entry.language));
        group->addAction(item);
        // A choice is only stored as a code; the running interface keeps its language.
        connect(
            item, &QAction::triggered, this, [this, item] { m_languageSetting = item->data().toString(); });
    }
    m_ppLanguage->addSeparator();
    QAction *note = m_ppLanguage->addAction(
        QStringLiteral("Ισχύει από την επόμενη εκκίνηση / Takes effect at the next start"));
    note->setEnabled(false);
    connect(m_ppLanguage, &QMenu::aboutToShow, this, &TMainFRM::ppLanguagePopup);
}

void TMainFRM::ppLanguagePopup()
{
    // The language chosen for the next start, else the one running.
    const QString chosen
        = m_languageSetting.isEmpty() ? languageCode(installedInterfaceLanguage()) : m_languageSetting;
    // The separator and the note are not checkable and are passed over. setChecked does not emit
    // triggered, so showing the tick never writes m_languageSetting.
    for (QAction *item : m_ppLanguage->actions())
        if (item->isCheckable())
            item->setChecked(item->data().toString() == chosen);
}

void TMainFRM::createToolBar()
{
    // The toolbar sits in a plain child widget instead of being added to QMainWindow, so
    // layoutClient, not the main window's own layout, gives it its place.
    m_pnlToolbar = new QWidget(centralWidget());
    m_toolBar = new QToolBar(m_pnlToolbar);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Unlike NoContextMenu, this also keeps the right click from being passed on to the parent
    // widget.
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    auto *layout = new QVBoxLayout(m_pnlToolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);

    auto makeButton = [this](const QString &caption, int image, QMenu *menu) {
        auto *button = new QToolButton(m_toolBar);
        button->setText(caption);
        button->setIcon(toolbarImage(image));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // A press anywhere on the button opens its menu at once; there is no separate click
        // action.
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
    // Hidden splitters take no space in layoutClient, which asks isHidden() before placing each
    // one.
    m_hSplitter->hide();
    m_vSplitter->hide();

    // Both panels share these handlers, whatever the "Top" in their names; the panel passed in
    // tells them apart. Only OnDockOver differs by side.
    for (TDockPanel *panel : { m_topDockPanel, m_leftDockPanel }) {
        panel->OnGetSiteInfo
            = [this](TDockPanel *p, const QWidget *c) { return TopDockPanelGetSiteInfo(p, c); };
        panel->OnDockDrop = [this](TDockPanel *p, TDockableFRM *c) { TopDockPanelDockDrop(p, c); };
        panel->OnUnDock
            = [this](TDockPanel *p, TDockableFRM *c, TDockSite *t) { TopDockPanelUnDock(p, c, t); };
        panel->OnRelease = [this](TDockPanel *p, TDockableFRM *) { ShowDockPanel(p, false, nullptr); };
        panel->OnShowCollapsed = [this](TDockPanel *p, TDockableFRM *c) { ShowDockPanel(p, true, c); };
    }
    m_topDockPanel->OnDockOver
        = [this](TDockPanel *p, TDockableFRM *c) { return TopDockPanelDockOver(p, c); };
    m_leftDockPanel->OnDockOver
        = [this](TDockPanel *p, TDockableFRM *c) { return LeftDockPanelDockOver(p, c); };

    // The user resizes an open panel by its splitter; the panel and the area
    // beside it keep a little room each.
    m_hSplitter->OnPressed = [this] { m_dragStartSize = m_topHeight; };
    // The delta is added to the size at the press, not to the current one. From 200, a delta of
    // -190 gives 10, which is raised to 30. In a client 50 high, room is negative, so qMax lifts
    // the upper bound to 30; qBound needs a maximum no smaller than its minimum.
    m_hSplitter->OnDragged = [this](int delta) {
        const int room = ClientHeight() - m_pnlToolbar->height() - TSplitterBar::Thickness - MinPanelSize;
        SetPanelSize(m_topDockPanel, qBound(MinPanelSize, m_dragStartSize + delta, qMax(MinPanelSize, room)));
    };
    m_vSplitter->OnPressed = [this] { m_dragStartSize = m_leftWidth; };
    // The toolbar's height plays no part here, since it takes nothing from the width.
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

// Places the controls from the top down, then left to right, each taking its share of what the
// earlier ones left.
void TMainFRM::layoutClient()
{
    const int w = ClientWidth();
    const int h = ClientHeight();
    const int toolbarHeight = qMax(25, m_toolBar->sizeHint().height());
    m_pnlToolbar->setGeometry(0, 0, w, toolbarHeight);
    int y = toolbarHeight;
    // Top aligned: the top panel, then its splitter below it.
    const int top = qBound(0, m_topHeight, qMax(0, h - y));
    // The height is limited for this pass only and m_topHeight keeps the wanted value. With a
    // toolbar of 34 and a wanted 700, a client 600 high shows 566, and one 900 high shows 700
    // again.
    m_topDockPanel->setGeometry(0, y, w, top);
    y += top;
    // isHidden() tells whether the splitter itself was hidden, not whether it is on screen.
    // isVisible() would be false before the window shows, and the constructor's layout would leave
    // out an open panel's splitter.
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
    // A splitter beyond a full-width or full-height panel can push x or y past the client's edge;
    // the floors at zero keep the sizes from going negative.
    m_clientArea->setGeometry(x, y, qMax(0, w - x), rest);
}

// No upper limit is applied here, as layoutClient fits the size to the window. A panel that is
// neither of the two changes no size.
void TMainFRM::SetPanelSize(TDockPanel *panel, int size)
{
    if (panel == m_topDockPanel)
        m_topHeight = qMax(0, size);
    else if (panel == m_leftDockPanel)
        m_leftWidth = qMax(0, size);
    layoutClient();
}

// The replaced widget is taken out and hidden but not deleted, and stays a child of m_clientArea.
// Null leaves the area empty.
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
        // Moving a widget to a new parent hides it, so it has to be shown again.
        widget->show();
    }
}

// ---- Drops --------------------------------------------------------------

void TMainFRM::dragEnterEvent(QDragEnterEvent *event)
{
    // Any URL is accepted while dragging, a web address too; dropEvent picks out the local files.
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
    // Only the first local file counts: a web link, a.qmx and b.qmx dropped together open a.qmx.
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            fileName = url.toLocalFile();
            break;
        }
    }
    if (fileName.isEmpty())
        return;
    // The delayed call holds its own copy of the name, because the event is gone by then. With the
    // window as its context, it is dropped if the window is destroyed first.
    event->acceptProposedAction();
    // Opened once the drop has returned: a message box inside it would keep
    // the file manager's drag waiting. Not a recent entry.
    QTimer::singleShot(0, this, [this, fileName] { runGuarded([&] { OpenDocument(fileName); }, this); });
}

void TMainFRM::openCommandLineFile(const QStringList &arguments)
{
    // Argument 0 is the program itself, so fewer than two entries means no file was named. Further
    // names are ignored.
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
    // close() goes through closeEvent, as the window frame's close button does, so a refusal there
    // keeps the window open.
    close();
}
