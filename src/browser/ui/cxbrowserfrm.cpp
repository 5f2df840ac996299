#include "browser/ui/cxbrowserfrm.h"

#include "browser/ui/ubasebrgrid.h"
#include "platform/widgets/theme.h"

#include <QFileInfo>
#include <QMenu>
#include <QMetaMethod>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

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

TCxBrowserFRM::~TCxBrowserFRM()
{
    // The report's button leaves the toolbar with the window.
    delete m_buttonPlace.data();
    delete m_documentButton.data();
}

TCxBrowserFRM *TCxBrowserFRM::Open(const QString &fileName, QToolBar *toolBar, QWidget *parent)
{
    auto window = std::make_unique<TCxBrowserFRM>(parent);
    window->hide();
    window->LoadBrowserFile(fileName);
    auto *button = new QToolButton(toolBar);
    button->setText(QFileInfo(fileName).completeBaseName());
    button->setToolTip(fileName);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(button->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    QAction *place = toolBar->addWidget(button);
    window->SetDocumentButton(button, place);
    window->BuildButtonMenu();
    return window.release();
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
    setWindowTitle(m_report.Title());
    m_grid->SetReport(&m_report, m_report.Title());
    m_grid->SetDocumentFileName(fileName);
}

void TCxBrowserFRM::ApplyTheme()
{
    const TThemeColors c = currentThemeColors();
    paintBackground(m_pnlBot, c.ToolbarColor);
    m_grid->SetThemeColors(c.WindowColor, c.AccentColor, c.ToolbarColor, c.InactiveAccentColor);
}

void TCxBrowserFRM::SetDocumentButton(QToolButton *button, QAction *place)
{
    m_documentButton = button;
    m_buttonPlace = place;
}

void TCxBrowserFRM::BuildButtonMenu()
{
    if (!m_documentButton)
        return;
    delete m_buttonMenu;
    m_buttonMenu = new QMenu(this);
    m_documentButton->setMenu(m_buttonMenu);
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
