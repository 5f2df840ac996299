/*
 * Paints the title row and the current-row strip in the grid's own colour and font, and turns a
 * finished left-button gesture into calls on the grid. A press sets m_pressed; while it is set,
 * noteResize() and noteMove() record what has happened, and the release reads those flags once the
 * base class is done. Painting runs from paintEvent(), which lays the background, through the base
 * class to paintSection(), which picks paintTitle() or paintIndicator() by orientation.
 */
#include "views/cubegridheader.h"

#include "platform/widgets/theme.h"
#include "views/cubegrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TCubeGridHeader::TCubeGridHeader(Qt::Orientation orientation, TCubeGrid *grid)
    : QHeaderView(orientation, grid)
    , m_grid(grid)
{
    setHighlightSections(false);
    setSectionsClickable(false);
    if (orientation == Qt::Horizontal) {
        setSectionsMovable(true);
        setSectionResizeMode(QHeaderView::Interactive);
        setStretchLastSection(false);
        setMinimumSectionSize(4);
    } else {
        // Rows all have one height: the header need not measure any of them.
        setSectionResizeMode(QHeaderView::Fixed);
        setMinimumSectionSize(1);
    }
}

QSize TCubeGridHeader::sizeHint() const
{
    // Only the thickness across the header is given, its length stays 0. A title font 15 pixels
    // high makes a title row of 21.
    if (orientation() == Qt::Vertical)
        return { IndicatorWidth, 0 };
    const QFontMetrics metrics(m_grid->TitleFont());
    return { 0, metrics.height() + 6 };
}

void TCubeGridHeader::paintEvent(QPaintEvent *event)
{
    // The empty strip beyond the last title is part of the title row.
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_grid->FixedColor());
    // The base class opens its own painter on the viewport, and two must not be active there at
    // once.
    painter.end();
    QHeaderView::paintEvent(event);
}

void TCubeGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // The title and indicator painters change clip, font, pen and render hints; restore() keeps
    // these from reaching the next section.
    painter->save();
    painter->fillRect(rect, m_grid->FixedColor());
    const QColor line = m_grid->FixedColor().darker(135);
    painter->setPen(line);
    // Only the right and bottom edges are drawn, so neighbouring sections share one line instead
    // of doubling it.
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (orientation() == Qt::Horizontal)
        paintTitle(painter, rect, logicalIndex);
    else
        paintIndicator(painter, rect, logicalIndex);
    painter->restore();
}

void TCubeGridHeader::paintTitle(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QAbstractItemModel *source = model();
    if (!source)
        return;
    const QString text = source->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const auto alignment
        = source->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    // Four pixels stay free on either side: a section 60 wide leaves 52 for the text.
    const QRect area = rect.adjusted(4, 0, -4, 0);
    painter->setClipRect(area);
    painter->setFont(m_grid->TitleFont());
    painter->setPen(readableTextColor(m_grid->FixedColor(), Qt::white));
    // A title wider than its column shows its beginning, cut with an ellipsis.
    const QFontMetrics metrics(m_grid->TitleFont());
    // A cut title ignores the column's title alignment and starts at the left.
    if (metrics.horizontalAdvance(text) > area.width()) {
        painter->drawText(
            area, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, area.width()));
        return;
    }
    painter->drawText(area, int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), text);
}

void TCubeGridHeader::paintIndicator(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (m_grid->currentIndex().row() != logicalIndex)
        return;
    // The current row: a small triangle pointing at it.
    const int h = std::min(rect.height() - 4, 8);
    // A row 20 high gives h = 8 and w = 5. In a strip 12 wide the tip then lies 8.5 from the left
    // and the base 3.5, which centres the arrow.
    const int w = h / 2 + 1;
    const QPointF tip(rect.left() + (rect.width() + w) / 2.0, rect.center().y() + 0.5);
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip.x() - w, tip.y() - h / 2.0);
    arrow.lineTo(tip.x() - w, tip.y() + h / 2.0);
    arrow.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(arrow, readableTextColor(m_grid->FixedColor(), Qt::white));
}

void TCubeGridHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_resized = false;
        m_moved = false;
        // A drag that starts on a summary's title is refused; resizing from
        // its edge still works, the header decides that by itself.
        if (orientation() == Qt::Horizontal)
            setSectionsMovable(m_grid->CanDragColumn(logicalIndexAt(event->position().toPoint())));
    }
    QHeaderView::mousePressEvent(event);
}

void TCubeGridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a double click in place of the second press, so mousePressEvent() does not run for
    // it. Without this flag a resize made during the double click would not count as the user's.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QHeaderView::mouseDoubleClickEvent(event);
}

void TCubeGridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class carries out a section move during the release, so m_pressed must stay set
    // until it returns for a noteMove() called then to count.
    QHeaderView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (orientation() != Qt::Horizontal)
        return;
    setSectionsMovable(true);
    // The header is done with the gesture; now the grid may rebuild, which
    // resets the header.
    const bool resized = std::exchange(m_resized, false);
    // Both flags are cleared before the grid is called, so nothing it does there finds them still
    // set. When both were set, the widths are stored before the move is reported.
    const bool moved = std::exchange(m_moved, false);
    if (resized)
        m_grid->StoreColumnWidths();
    if (moved)
        m_grid->ColumnMoved(event->modifiers());
}
