#include "platform/docking/dockable.h"

#include "platform/docking/captionbar.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/docksite.h"
#include "platform/widgets/theme.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QPainter>

TDockableFRM::TDockableFRM(QWidget *owner, QSize ownSize)
    : QWidget(owner, TDockManager::floatingFlags())
    , m_undockSize(ownSize)
    , m_sizeBeforeDock(ownSize)
    , m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
    , m_captionBar(new TDockCaptionBar(this))
    , m_client(new QWidget(this))
{
    m_layout->setSpacing(0);
    m_layout->addWidget(m_captionBar);
    m_layout->addWidget(m_client, 1);
    new TFrameResizer(this);
    // A hidden window hears of its size only when first shown, which a
    // view docked before it ever floats never is: the size is noted here.
    resize(ownSize);

    m_captionBar->OnClose = [this] { close(); };
    m_captionBar->OnDragStart
        = [this](const QPoint &press) { TDockManager::instance().beginDrag(this, press); };
    m_captionBar->OnDragMove = [](const QPoint &pos) { TDockManager::instance().dragTo(pos); };
    m_captionBar->OnDragEnd = [](const QPoint &pos) { TDockManager::instance().endDrag(pos); };
    m_captionBar->OnDragCancel = [] { TDockManager::instance().cancelDrag(); };
    connect(
        &TThemeNotifier::instance(), &TThemeNotifier::themeChanged, this, [this] { updateChromeColors(); });
    updateChrome();
}

TDockableFRM::~TDockableFRM()
{
    ReleaseHost();
    TDockManager::instance().viewDestroyed(this);
    if (TDockHost *host = m_host) {
        m_host = nullptr;
        host->clientDestroyed(this);
    }
}

TDockAlign TDockableFRM::DockZoneAt(const QPoint &clientPos, QRect *screenRect) const
{
    QRect local;
    const TDockAlign zone = dockZoneAt(m_client->size(), clientPos, &local);
    if (screenRect)
        *screenRect = zone == alNone ? QRect() : local.translated(m_client->mapToGlobal(QPoint(0, 0)));
    return zone;
}

void TDockableFRM::ReleaseHost()
{
    if (m_host)
        m_host->releaseClient(this);
}

QRect TDockableFRM::dockOverRect(TDockableFRM *client, const QPoint &globalPos)
{
    if (!canDock(client) || client == this)
        return {};
    QRect rect;
    const TDockAlign zone = DockZoneAt(m_client->mapFromGlobal(globalPos), &rect);
    // In a panel the dropped window is placed against the whole panel, so the
    // preview shows that area rather than half of this window.
    if (m_host && m_host->takesDropsOntoItsViews())
        return m_host->dropPreview(zone);
    if (zone == alNone)
        return QRect(mapToGlobal(QPoint(0, 0)), size());
    return rect;
}

void TDockableFRM::dockDrop(TDockableFRM *client, const QPoint &globalPos)
{
    if (!canDock(client) || client == this)
        return;
    TDockManager &manager = TDockManager::instance();
    const TDockAlign zone = DockZoneAt(m_client->mapFromGlobal(globalPos));

    // A view in a panel: the dropped one joins the panel, no host is made.
    if (m_host && m_host->takesDropsOntoItsViews()) {
        manager.dock(client, m_host, zone, nullptr);
        return;
    }
    manager.joinInNewHost(this, client, zone);
}

bool TDockableFRM::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // The window paints itself with the theme once it is fully made.
        if (!m_themed) {
            m_themed = true;
            ApplyTheme(true);
        }
        break;
    case QEvent::WindowTitleChange:
        m_captionBar->setText(windowTitle());
        if (m_host)
            m_host->clientCaptionChanged(this);
        break;
    case QEvent::ShowToParent:
        // Shown (also inside a hidden host): the host's caption counts it.
        if (m_host)
            m_host->clientShown(this);
        break;
    case QEvent::WindowActivate:
    case QEvent::MouseButtonPress:
        if (isWindow())
            TDockManager::instance().raised(this);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TDockableFRM::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (isWindow())
        TDockManager::instance().raised(this);
}

void TDockableFRM::closeEvent(QCloseEvent *event)
{
    // Closing hides the window; it is freed only with its owner.
    ReleaseHost();
    event->accept();
}

void TDockableFRM::paintEvent(QPaintEvent *)
{
    if (!isWindow())
        return;
    // The floating frame: the accent colour around the client area.
    QPainter p(this);
    p.fillRect(rect(), currentThemeColors().AccentColor);
}

void TDockableFRM::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isWindow())
        m_undockSize = size();
}

void TDockableFRM::updateChrome()
{
    const TGrabberStyle style = m_host ? m_host->grabberStyle() : TGrabberStyle::Top;
    m_captionBar->setVisible(style != TGrabberStyle::None);
    m_captionBar->setVertical(style == TGrabberStyle::Left);
    m_layout->setDirection(style == TGrabberStyle::Left ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const int border = isWindow() ? TFrameResizer::Border - 1 : 0;
    m_layout->setContentsMargins(border, border, border, border);
    updateChromeColors();
}

void TDockableFRM::updateChromeColors()
{
    const TThemeColors colors = currentThemeColors();
    const QColor background = isWindow() ? colors.AccentColor : colors.ToolbarColor;
    m_captionBar->setColors(background, readableTextColor(background, Qt::white));
    update();
}
