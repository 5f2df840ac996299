/*
 * Paints the grouping columns as nested buttons and turns clicks, drags and drops on them into
 * calls on the model's view. The box keeps no copy of the grouping: painting, hit tests and drops
 * read it afresh through buttonRects(), where index n is the nth grouping column. A press is
 * remembered in m_pressed and ends either as a drag, which clears it, or as an order change on
 * release. dropEvent() reports back to the running drag through m_droppedInside.
 */
#include "browser/ui/brgroupbox.h"

#include "browser/ui/brgridheader.h"
#include "browser/ui/brgridmodel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {
constexpr int Margin = 6;
constexpr int Step = 14; // each nested button sits a little further down and right
} // namespace

TBrGroupBox::TBrGroupBox(TBrGridModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setAcceptDrops(true);
    setAutoFillBackground(false);
    // The height depends on the number of grouping columns, so a rebuild must renew the size hint
    // as well as the picture.
    connect(model, &TBrGridModel::rebuilt, this, [this] {
        updateGeometry();
        update();
    });
}

QString TBrGroupBox::groupMimeType()
{
    return u"application/x-zyr-browser-group"_s;
}

QString TBrGroupBox::emptyText()
{
    return tr("Σύρετε στήλες εδώ για ομαδοποίηση");
}

void TBrGroupBox::setColors(const QColor &background, const QColor &text)
{
    m_background = background;
    m_text = text;
    update();
}

// Each button starts Step to the right of the last one's end and half a Step lower. With a font 16
// high and captions 60 wide, the buttons are 94 x 24 and the first two start at (6, 6) and (114,
// 13). The 34 added to the caption's width holds the margins and the arrow.
QList<QRect> TBrGroupBox::buttonRects() const
{
    QList<QRect> rects;
    if (m_model->levelCount() == 0)
        return rects;
    const int h = fontMetrics().height() + 8;
    int x = Margin;
    int y = Margin;
    for (int column : m_model->view().groupColumns()) {
        const QString caption = m_model->view().level(0).Columns()[column].caption();
        const int w = fontMetrics().horizontalAdvance(caption) + 34;
        rects << QRect(x, y, w, h);
        x += w + Step;
        y += Step / 2;
    }
    return rects;
}

// Room for one button is kept even with no grouping, for the hint. With buttons 24 high, one needs
// 36 and three need 50.
QSize TBrGroupBox::sizeHint() const
{
    const int h = fontMetrics().height() + 8;
    const qsizetype n = std::max<qsizetype>(1, m_model->view().groupColumns().size());
    return QSize(200, 2 * Margin + h + int(n - 1) * Step / 2);
}

void TBrGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background.isValid() ? m_background : palette().window().color());
    const QList<QRect> rects = buttonRects();
    if (rects.isEmpty()) {
        painter.setPen(m_text.isValid() ? m_text : palette().placeholderText().color());
        painter.drawText(rect().adjusted(Margin + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, emptyText());
        return;
    }
    const QList<int> &columns = m_model->view().groupColumns();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // A line joins each button to the one nested under it.
        if (i > 0) {
            painter.setPen(m_text.isValid() ? m_text : palette().text().color());
            const QRect &a = rects[i - 1];
            const QRect &b = rects[i];
            painter.drawLine(a.right() - 6, a.bottom(), a.right() - 6, b.center().y());
            painter.drawLine(a.right() - 6, b.center().y(), b.left(), b.center().y());
        }
        // A raised button with the caption and the group order's arrow.
        const QRect r = rects[i];
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(palette().mid().color());
        painter.setBrush(palette().button());
        painter.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(palette().buttonText().color());
        // The caption gives up 28 of the button's extra 34, so it fits with 6 to spare and stays
        // clear of the arrow, which starts 16 before the right edge.
        painter.drawText(r.adjusted(8, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft,
            m_model->view().level(0).Columns()[columns[i]].caption());
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(r.right() - 16, r.top() + r.height() / 2 - 4, 9, 8);
        const bool up = m_model->view().groupOrder(columns[i]) == Qt::AscendingOrder;
        style()->drawPrimitive(
            up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
    }
}

void TBrGroupBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = -1;
    const QList<QRect> rects = buttonRects();
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (rects[i].contains(event->position().toPoint()))
            m_pressed = int(i);
    m_pressPos = event->position().toPoint();
}

void TBrGroupBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Everything taken from m_pressed is read before exec(): a drop in this box regroups while
    // exec() runs, and the index could then mean another column.
    const int column = m_model->view().groupColumns()[m_pressed];
    const QRect button = buttonRects()[m_pressed];
    m_pressed = -1;
    auto *mime = new QMimeData;
    mime->setData(groupMimeType(), QByteArray::number(column));
    // The drag handlers here test for the header's type, so a button must carry it to be dropped
    // back into the box at another place.
    mime->setData(TBrGridHeader::columnMimeType(), QByteArray::number(column));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(grab(button));
    drag->setHotSpot(m_pressPos - button.topLeft());
    // Cleared before exec(), since a column header dropped earlier also sets it.
    m_droppedInside = false;
    drag->exec(Qt::MoveAction);
    // Dragged out of the box (wherever it landed): that grouping ends.
    if (!m_droppedInside)
        m_model->view().ungroup(column);
}

void TBrGroupBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that moved less than the drag distance still counts as a click if it ends on the
    // same button.
    if (m_pressed >= 0 && buttonRects()[m_pressed].contains(event->position().toPoint()))
        m_model->view().toggleGroupOrder(m_model->view().groupColumns()[m_pressed]);
    m_pressed = -1;
}

void TBrGroupBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(TBrGridHeader::columnMimeType()))
        event->acceptProposedAction();
}

void TBrGroupBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(TBrGridHeader::columnMimeType()))
        event->acceptProposedAction();
}

// The middle of each button divides "before" from "after". With buttons at 6 to 99 and 114 to 207,
// x = 40 gives 0, x = 80 gives 1 and x = 200 gives 2, the end.
int TBrGroupBox::dropPosition(int x) const
{
    const QList<QRect> rects = buttonRects();
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (x < rects[i].center().x())
            return int(i);
    return int(rects.size());
}

void TBrGroupBox::dropEvent(QDropEvent *event)
{
    bool ok = false;
    const int column = event->mimeData()->data(TBrGridHeader::columnMimeType()).toInt(&ok);
    // Data that is no number leaves the drop unaccepted and the grouping as it was.
    if (!ok)
        return;
    event->acceptProposedAction();
    m_droppedInside = true;
    m_model->view().groupBy(column, dropPosition(event->position().toPoint().x()));
}
