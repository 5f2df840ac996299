#include "printview/ui/prtviewerfrm.h"

#include "platform/widgets/theme.h"
#include "printview/ui/prtpanel.h"

#include <QApplication>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageStepLines = 15; // a page request moves 15 steps

// The whole-page button's glyph: a page with a magnifying glass over it.
QIcon wholePageGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(2.5, 0.5);
    page.lineTo(9.5, 0.5);
    page.lineTo(12.5, 3.5);
    page.lineTo(12.5, 15.5);
    page.lineTo(2.5, 15.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 4; y <= 13; y += 3)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(10.5, y + 0.5));
    p.setPen(QPen(QColor(0, 0, 128), 1.6));
    p.setBrush(QColor(200, 225, 255, 200));
    p.drawEllipse(QPointF(9, 8.5), 3.6, 3.6);
    p.setPen(QPen(QColor(0, 0, 128), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.8, 11.3), QPointF(14.6, 14.1));
    p.end();
    return QIcon(pixmap);
}

QLabel *framedBox(const QString &name, QWidget *parent, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setContentsMargins(3, 0, 3, 0);
    return label;
}

// Text on a theme's colour: the wanted colour where it reaches the contrast
// body text needs, else black or white, whichever reads better there.
QColor barText(const QColor &background, const QColor &wanted)
{
    if (contrastRatio(background, wanted) >= MinimumTextContrast)
        return wanted;
    return contrastRatio(background, Qt::black) >= contrastRatio(background, Qt::white) ? QColor(Qt::black)
                                                                                        : QColor(Qt::white);
}

// A bottom bar control on the toolbar colour, its texts readable there
// (judged from the desktop's own text colours, whatever an earlier theme set).
void setBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    palette.setColor(
        QPalette::WindowText, barText(color, QApplication::palette().color(QPalette::WindowText)));
    palette.setColor(
        QPalette::ButtonText, barText(color, QApplication::palette().color(QPalette::ButtonText)));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TPrtViewerFRM::TPrtViewerFRM(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(tr("Παρουσίαση αρχείων εκτύπωσης"));
    resize(688, 574);
    setFocusPolicy(Qt::StrongFocus);
    createControls();
    m_renderer = std::make_unique<TPrintPageRenderer>(PntBox());

    m_file.OnShowPage = [this](TPrintFile &) { UpdatePageInfo(); };
    m_file.OnLoaded = [this](TPrintFile &) { showLoadedFile(); };
    SetFitPage(false); // the counters show 0 and 0 until a file is loaded
    m_dragging = false;

    // Arrow keys are taken before any control gets them.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

TPrtViewerFRM::TPrtViewerFRM(const QString &fileName, QWidget *parent)
    : TPrtViewerFRM(parent)
{
    LoadPrintFile(fileName);
}

TPrtViewerFRM::~TPrtViewerFRM() = default;

void TPrtViewerFRM::createControls()
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    // Top bar: the file's path and the page counter.
    m_rPanel1 = new QFrame(this);
    m_rPanel1->setObjectName(u"RPanel1"_s);
    m_rPanel1->setFixedHeight(33);
    auto *top = new QHBoxLayout(m_rPanel1);
    top->setContentsMargins(6, 5, 6, 5);
    top->setSpacing(6);
    auto *rLabel3 = new QLabel(tr("Ονομασία αρχείου"), m_rPanel1);
    rLabel3->setObjectName(u"RLabel3"_s);
    m_stFileName = framedBox(u"StFileName"_s, m_rPanel1, Qt::AlignLeft);
    m_stFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *rLabel1 = new QLabel(tr("Σελίδα"), m_rPanel1);
    rLabel1->setObjectName(u"RLabel1"_s);
    m_stCPage = framedBox(u"StCPage"_s, m_rPanel1, Qt::AlignRight);
    m_stCPage->setFixedWidth(56);
    auto *rLabel2 = new QLabel(tr("από"), m_rPanel1);
    rLabel2->setObjectName(u"RLabel2"_s);
    m_stNPages = framedBox(u"StNPages"_s, m_rPanel1, Qt::AlignRight);
    m_stNPages->setFixedWidth(56);
    top->addWidget(rLabel3);
    top->addWidget(m_stFileName, 1);
    top->addSpacing(12);
    top->addWidget(rLabel1);
    top->addWidget(m_stCPage);
    top->addWidget(rLabel2);
    top->addWidget(m_stNPages);
    main->addWidget(m_rPanel1);

    // The page area: a sunken panel holding the scrolling page panel, which
    // is placed by hand (LayoutPagePanel).
    m_pnlPanel = new QFrame(this);
    m_pnlPanel->setObjectName(u"PnlPanel"_s);
    m_pnlPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pnlPanel->setLineWidth(1);
    m_prtPanel = new TPrtPanel(*this, m_pnlPanel);
    m_prtPanel->setObjectName(u"PrtPanel"_s);
    m_prtPanel->viewport()->setObjectName(u"PntBox"_s);
    for (QScrollBar *bar : { HorzScrollBar(), VertScrollBar() })
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
            scrollRequest(bar, bar == HorzScrollBar() ? CharWidth() : LineHeight(), action);
        });
    main->addWidget(m_pnlPanel, 1);

    // Bottom bar: code page, page buttons, whole page, close.
    m_rPanel2 = new QFrame(this);
    m_rPanel2->setObjectName(u"RPanel2"_s);
    // 36 pixels as designed, or what the stacked code page choice and the
    // buttons need with today's fonts, whichever is more.
    m_rPanel2->setMinimumHeight(36);
    m_rPanel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *bottom = new QHBoxLayout(m_rPanel2);
    bottom->setContentsMargins(4, 2, 4, 2);
    bottom->setSpacing(4);
    m_grpRd = new QFrame(m_rPanel2);
    m_grpRd->setObjectName(u"GrpRd"_s);
    m_grpRd->setFrameStyle(QFrame::Box | QFrame::Plain); // the hollow frame around the choice
    m_grpRd->setLineWidth(1);
    auto *codePages = new QVBoxLayout(m_grpRd);
    codePages->setContentsMargins(4, 0, 6, 0);
    codePages->setSpacing(0);
    m_rd437 = new QRadioButton(u"437"_s, m_grpRd);
    m_rd437->setObjectName(u"Rd437"_s);
    m_rd437->setChecked(true);
    m_rd928 = new QRadioButton(u"928"_s, m_grpRd);
    m_rd928->setObjectName(u"Rd928"_s);
    codePages->addWidget(m_rd437);
    codePages->addWidget(m_rd928);
    connect(m_rd437, &QRadioButton::clicked, this, &TPrtViewerFRM::RdClick);
    connect(m_rd928, &QRadioButton::clicked, this, &TPrtViewerFRM::RdClick);
    bottom->addWidget(m_grpRd);

    auto addButton = [&](const QString &name, const QString &caption, auto handler) {
        auto *button = new QPushButton(caption, m_rPanel2);
        button->setObjectName(name);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        bottom->addWidget(button);
        return button;
    };
    addButton(u"RColorButton2"_s, tr("&Αρχή"), [this] { FirstPage(); });
    addButton(u"RColorButton3"_s, tr("&Προηγούμενη"), [this] { PriorPage(); });
    addButton(u"RColorButton4"_s, tr("&Επόμενη"), [this] { NextPage(); });
    addButton(u"RColorButton5"_s, tr("&Τέλος"), [this] { LastPage(); });
    QPushButton *whole = addButton(u"RColorButton7"_s, QString(), [this] { ToggleWholePage(); });
    whole->setIcon(wholePageGlyph());
    whole->setToolTip(tr("Ολόκληρη η σελίδα"));
    bottom->addStretch(1);
    addButton(u"RColorButton1"_s, tr("&Κλείσιμο"), [this] { RColorButton1Click(); });
    main->addWidget(m_rPanel2);

    m_pnlPanel->installEventFilter(this);
}

QAbstractScrollArea *TPrtViewerFRM::PrtPanel() const
{
    return m_prtPanel;
}

QWidget *TPrtViewerFRM::PntBox() const
{
    return m_prtPanel->viewport();
}

QScrollBar *TPrtViewerFRM::HorzScrollBar() const
{
    return m_prtPanel->horizontalScrollBar();
}

QScrollBar *TPrtViewerFRM::VertScrollBar() const
{
    return m_prtPanel->verticalScrollBar();
}

void TPrtViewerFRM::LoadPrintFile(const QString &fileName)
{
    m_fileName = fileName;
    try {
        m_file.LoadPrintFile(fileName);
    } catch (...) {
        m_fileName = m_stFileName->text();
        throw;
    }
}

// After the model has read a file: a fresh view of page 1.
void TPrtViewerFRM::showLoadedFile()
{
    m_extents = TPageExtents {};
    SetFitPage(false);
    HorzScrollBar()->setValue(0);
    VertScrollBar()->setValue(0);
    LayoutPagePanel();
    UpdatePageInfo();
    m_stFileName->setText(m_fileName);
}

void TPrtViewerFRM::SetThemeColors(const QColor &windowColor, const QColor &accentColor,
    const QColor &toolbarColor, const QColor &inactiveAccentColor)
{
    Q_UNUSED(inactiveAccentColor);
    QPalette top = m_rPanel1->palette();
    top.setColor(QPalette::Window, accentColor);
    // The top bar's texts in the window colour where it reads on the accent.
    top.setColor(QPalette::WindowText, barText(accentColor, windowColor));
    // The sunken frames of the boxes are drawn in the light and dark shades;
    // the desktop's own greys hardly show on a saturated accent, so the
    // shades are taken from the accent itself.
    top.setColor(QPalette::Light, accentColor.lighter(170));
    top.setColor(QPalette::Midlight, accentColor.lighter(130));
    top.setColor(QPalette::Mid, accentColor.darker(150));
    top.setColor(QPalette::Dark, accentColor.darker(300));
    top.setColor(QPalette::Shadow, accentColor.darker(400));
    m_rPanel1->setPalette(top);
    m_rPanel1->setAutoFillBackground(true);
    setBackground(m_rPanel2, toolbarColor);
    setBackground(m_grpRd, toolbarColor);
    setBackground(m_rd437, toolbarColor);
    setBackground(m_rd928, toolbarColor);
}

TPrintCodePage TPrtViewerFRM::CodePage() const
{
    return m_rd928->isChecked() ? TPrintCodePage::cp928 : TPrintCodePage::cp437;
}

void TPrtViewerFRM::SetCodePage(TPrintCodePage codePage)
{
    (codePage == TPrintCodePage::cp928 ? m_rd928 : m_rd437)->setChecked(true);
    RdClick();
}

void TPrtViewerFRM::RdClick()
{
    PntBox()->update();
}

void TPrtViewerFRM::SetFitPage(bool fitPage)
{
    m_fitPage = fitPage;
    UpdateCursor();
    UpdatePageInfo();
}

void TPrtViewerFRM::ToggleWholePage()
{
    if (m_file.IsEmpty())
        return;
    SetFitPage(!m_fitPage);
    LayoutPagePanel();
    PntBox()->update();
}

void TPrtViewerFRM::UpdateCursor()
{
    if (!m_fitPage && !m_file.IsEmpty())
        PntBox()->setCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    else
        PntBox()->setCursor(Qt::ArrowCursor);
}

void TPrtViewerFRM::UpdatePageInfo()
{
    m_stCPage->setText(QString::number(m_file.PageNo()));
    m_stNPages->setText(QString::number(m_file.PageCount()));
    // The extents follow what the page needs before the scroll bars are set;
    // the paint that follows draws the same page again.
    const TPageExtents before = m_extents;
    m_renderer->DrawPage(nullptr, m_file, m_file.PageStart(), CodePage(), m_extents);
    // A larger page in whole-page view gets a panel of its own proportions
    // rather than being squeezed into the one of the smaller page before it.
    if (m_fitPage && (m_extents.PageWidth != before.PageWidth || m_extents.PageHeight != before.PageHeight))
        LayoutPagePanel();
    PntBox()->update();
    UpdateScrollBars();
}

void TPrtViewerFRM::UpdateScrollBars()
{
    // Showing a bar resizes the paint box, which calls here again: settle in
    // a loop instead of recursing.
    if (m_inScrollBarUpdate) {
        m_scrollBarsAgain = true;
        return;
    }
    m_inScrollBarUpdate = true;
    for (int round = 0; round < 4; ++round) {
        m_scrollBarsAgain = false;
        if (m_fitPage) {
            m_prtPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_prtPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        } else {
            m_prtPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            m_prtPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            // Range 0 to the extent with a page of the box's size, shown only
            // when the box is smaller; the last position is extent - page + 1.
            const int width = PntBox()->width();
            const int height = PntBox()->height();
            HorzScrollBar()->setPageStep(std::max(1, width));
            HorzScrollBar()->setRange(0, width < m_extents.PageWidth ? m_extents.PageWidth - width + 1 : 0);
            VertScrollBar()->setPageStep(std::max(1, height));
            VertScrollBar()->setRange(
                0, height < m_extents.PageHeight ? m_extents.PageHeight - height + 1 : 0);
        }
        if (!m_scrollBarsAgain)
            break;
    }
    m_inScrollBarUpdate = false;
}

void TPrtViewerFRM::LayoutPagePanel()
{
    const QSize panel = m_pnlPanel->size();
    const QSize page(m_extents.PageWidth, m_extents.PageHeight);
    // With nothing drawn yet there is no page to scale: an empty white page
    // fills the panel.
    if (!m_fitPage || page.isEmpty())
        m_prtPanel->setGeometry(1, 1, panel.width() - 2, panel.height() - 2);
    else
        m_prtPanel->setGeometry(WholePageRect(panel, page));
}

void TPrtViewerFRM::scrollRequest(QScrollBar *bar, int step, int action)
{
    // The bar has already moved its slider for the action; set the position
    // this viewer wants instead. The bar keeps it within its range.
    const int position = bar->value();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        bar->setSliderPosition(position + step);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        bar->setSliderPosition(position - step);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        bar->setSliderPosition(position + kPageStepLines * step);
        break;
    case QAbstractSlider::SliderPageStepSub:
        bar->setSliderPosition(position - kPageStepLines * step);
        break;
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
        bar->setSliderPosition(position); // top and bottom are ignored
        break;
    default: // dragging the thumb and the wheel carry their own position
        break;
    }
}

bool TPrtViewerFRM::arrowKey(int key)
{
    if (m_fitPage)
        return true;
    switch (key) {
    case Qt::Key_Left:
        HorzScrollBar()->setValue(HorzScrollBar()->value() - CharWidth());
        break;
    case Qt::Key_Right:
        HorzScrollBar()->setValue(HorzScrollBar()->value() + CharWidth());
        break;
    case Qt::Key_Up:
        VertScrollBar()->setValue(VertScrollBar()->value() - LineHeight());
        break;
    case Qt::Key_Down:
        VertScrollBar()->setValue(VertScrollBar()->value() + LineHeight());
        break;
    default:
        return false;
    }
    return true;
}

bool TPrtViewerFRM::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
            return arrowKey(key);
    } else if (watched == m_pnlPanel && event->type() == QEvent::Resize) {
        PnlPanelResize();
    }
    return QWidget::eventFilter(watched, event);
}

void TPrtViewerFRM::keyPressEvent(QKeyEvent *event)
{
    // Page keys, whatever modifiers are held.
    switch (event->key()) {
    case Qt::Key_PageUp:
        PriorPage();
        break;
    case Qt::Key_PageDown:
        NextPage();
        break;
    case Qt::Key_End:
        LastPage();
        break;
    case Qt::Key_Home:
        FirstPage();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TPrtViewerFRM::PntBoxMouseDown(QMouseEvent *event)
{
    if (m_fitPage)
        return;
    m_lastPoint = event->position().toPoint();
    m_dragging = true; // the press grabs the mouse for the paint box
    UpdateCursor();
}

void TPrtViewerFRM::PntBoxMouseMove(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint point = event->position().toPoint();
    // The page follows the hand; the bars keep the positions within range.
    HorzScrollBar()->setValue(HorzScrollBar()->value() - (point.x() - m_lastPoint.x()));
    VertScrollBar()->setValue(VertScrollBar()->value() - (point.y() - m_lastPoint.y()));
    m_lastPoint = point;
}

void TPrtViewerFRM::PntBoxMouseUp(QMouseEvent *)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    UpdateCursor();
}

QImage TPrtViewerFRM::drawFittedPage()
{
    // Drawn at one page pixel per image pixel, at the paint box's resolution.
    const int dotsPerMeter = qRound(PntBox()->logicalDpiX() / 0.0254);
    QImage image;
    for (int round = 0; round < 3; ++round) {
        const TPageExtents before = m_extents;
        image = QImage(m_extents.PageWidth, m_extents.PageHeight, QImage::Format_RGB32);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        QPainter painter(&image);
        m_renderer->DrawPage(&painter, m_file, m_file.PageStart(), CodePage(), m_extents);
        // A page larger than the extents known at the start is drawn again,
        // so that nothing of it is cut off before scaling.
        if (m_extents.PageWidth == before.PageWidth && m_extents.PageHeight == before.PageHeight)
            break;
    }
    return image;
}

void TPrtViewerFRM::PntBoxPaint(QPaintEvent *event)
{
    QPainter painter(PntBox());
    painter.fillRect(event->rect(), Qt::white);
    if (m_fitPage) {
        if (m_extents.PageWidth <= 0 || m_extents.PageHeight <= 0)
            return; // nothing was ever drawn: an empty white page
        const QImage image = drawFittedPage();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(PntBox()->rect(), image);
        return;
    }
    painter.setClipRegion(event->region());
    painter.translate(-HorzScrollBar()->value(), -VertScrollBar()->value());
    m_renderer->DrawPage(&painter, m_file, m_file.PageStart(), CodePage(), m_extents);
}

void TPrtViewerFRM::RColorButton1Click()
{
    emit closeRequested();
    if (!isSignalConnected(QMetaMethod::fromSignal(&TPrtViewerFRM::closeRequested))) {
        hide();
        deleteLater();
    }
}
