/*
 * Builds a host's frame from a caption bar, an area for the docked views and a painted border. The
 * caption's callbacks move and close the window. Showing, activating or pressing it reports it to
 * the dock manager as the front window.
 */
#include "platform/docking/hostwindow.h"

#include "platform/docking/captionbar.h"
#include "platform/docking/dockmanager.h"
#include "platform/widgets/theme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

TDockHostWindow::TDockHostWindow(QWidget *owner)
    : QWidget(owner, TDockManager::floatingFlags())
    , m_captionBar(new TDockCaptionBar(this))
    , m_area(new QWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    // The layout leaves this strip free, and the accent colour filled in by paintEvent shows there
    // as the frame.
    const int border = TFrameResizer::Border - 1;
    layout->setContentsMargins(border, border, border, border);
    layout->setSpacing(0);
    layout->addWidget(m_captionBar);
    layout->addWidget(m_area, 1);
    new TFrameResizer(this);

    m_captionBar->OnClose = [this] { close(); };
    // Keeps the grabbed point under the mouse: a press at (130, 110) on a window at (100, 100)
    // stores (30, 10), and a move to (200, 150) puts the window at (170, 140).
    m_captionBar->OnDragStart = [this](const QPoint &press) { m_moveOffset = press - pos(); };
    m_captionBar->OnDragMove = [this](const QPoint &global) { move(global - m_moveOffset); };
    connect(&TThemeNotifier::instance(), &TThemeNotifier::themeChanged, this, [this] { updateColors(); });
    updateColors();
    TDockManager::instance().hostCreated(this);
}

bool TDockHostWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowTitleChange:
        m_captionBar->setText(windowTitle());
        break;
    case QEvent::WindowActivate:
    case QEvent::MouseButtonPress:
        TDockManager::instance().raised(this);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TDockHostWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    TDockManager::instance().raised(this);
}

void TDockHostWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentThemeColors().AccentColor);
}

void TDockHostWindow::updateColors()
{
    const TThemeColors colors = currentThemeColors();
    m_captionBar->setColors(colors.AccentColor, readableTextColor(colors.AccentColor, Qt::white));
    update();
}
