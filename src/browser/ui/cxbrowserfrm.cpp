/*
 * Shows one report in a grid that fills the window, and mirrors the grid's popup commands in a
 * menu of the window's own. Open() runs the steps in order: construct, load, build the menu. The
 * grid works on a pointer to m_report, so loading detaches it before the report changes and
 * attaches it again afterwards.
 */
#include "browser/ui/cxbrowserfrm.h"

#include "browser/ui/ubasebrgrid.h"
#include "platform/widgets/theme.h"

#include <QMenu>
#include <QMetaMethod>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCxBrowserFRM::TCxBrowserFRM(QWidget *parent)
    : QWidget(parent)
    , m_grid(new TUBaseBrGrid(this))
    , m_pnlBot(new QWidget(this))
{
    setObjectName(u"CxBrowserFRM"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    m_pnlBot->setObjectName(u"PnlBot"_s);
    layout->addWidget(m_pnlBot);
    // The bottom panel is never shown: the window is the grid alone.
    m_pnlBot->hide();
    ApplyTheme();
}

TCxBrowserFRM::~TCxBrowserFRM() = default;

std::unique_ptr<TCxBrowserFRM> TCxBrowserFRM::Open(const QString &fileName, QWidget *parent)
{
    auto window = std::make_unique<TCxBrowserFRM>(parent);
    // An explicit hide() keeps Qt from showing the window along with its parent.
    window->hide();
    window->LoadBrowserFile(fileName);
    window->BuildButtonMenu();
    return window;
}

void TCxBrowserFRM::LoadBrowserFile(const QString &fileName)
{
    // Read into a report of its own first, so that a failure keeps what is
    // shown; the grid lets go of the old report before it is replaced.
    TBrowserReport loaded;
    loaded.LoadBrowserFile(fileName);
    m_grid->SetReport(nullptr);
    m_report = std::move(loaded);
    m_fileName = fileName;
    // The title comes from m_report, because loaded has been moved from by now.
    setWindowTitle(m_report.Title());
    m_grid->SetReport(&m_report, m_report.Title());
    m_grid->SetDocumentFileName(fileName);
}

void TCxBrowserFRM::ApplyTheme()
{
    // The colours are fetched anew on each call, so a theme change needs no more than another
    // call.
    const TThemeColors c = currentThemeColors();
    paintBackground(m_pnlBot, c.ToolbarColor);
    m_grid->SetThemeColors(c.WindowColor, c.AccentColor, c.ToolbarColor, c.InactiveAccentColor);
}

void TCxBrowserFRM::BuildButtonMenu()
{
    delete m_buttonMenu;
    m_buttonMenu = new QMenu(this);
    // The entries are copies of the grid's actions with their text and data. PopupCommand() gets
    // the copy that was chosen, and PopupUpdate() goes over the whole menu each time it is about
    // to open.
    for (QAction *source : m_grid->PopupMenu()->actions()) {
        QAction *item
            = source->isSeparator() ? m_buttonMenu->addSeparator() : m_buttonMenu->addAction(source->text());
        item->setData(source->data());
        connect(item, &QAction::triggered, m_grid, [this, item] { m_grid->PopupCommand(item); });
    }
    m_buttonMenu->addSeparator()->setData(0);
    QAction *close = m_buttonMenu->addAction(tr("Κλείσιμο"));
    close->setData(0);
    connect(close, &QAction::triggered, this, &TCxBrowserFRM::BtnExitClick);
    connect(m_buttonMenu, &QMenu::aboutToShow, m_grid, [this] { m_grid->PopupUpdate(m_buttonMenu); });
}

void TCxBrowserFRM::BtnExitClick()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&TCxBrowserFRM::closeRequested)))
        emit closeRequested();
    else
        deleteLater();
}
