#include "app/cubedocument.h"

#include "app/images.h"
#include "app/mainform.h"
#include "cube/cubefile.h"
#include "cube/unicube.h"
#include "platform/docking/conjoinhost.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/tabhost.h"
#include "platform/table/memtable.h"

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
    setToolTip(fileName);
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
        {tr("Διαμόρφωση διαστάσεων"), vcPivot},
        {tr("Διαμόρφωση αριθμιτικών"), vcGrid},
        {tr("Διαμόρφωση γραφικών"), vcChart},
        {QString(), -1},
        {tr("Ρυθμίσεις εκτύπωσης"), vcPrintSettings},
        {tr("Εκτύπωση"), vcPrint},
        {QString(), -1},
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
