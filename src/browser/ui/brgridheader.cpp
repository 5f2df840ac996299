/*
 * Draws and runs a column header made of a caption strip with sort marks and drop-down arrows, and
 * a row of filter edits below it. One edit and one timer per column are rebuilt together, and
 * placeEditors() lays the edits under their sections whenever geometry changes. Press, move and
 * release share m_pressed, m_pressPos and m_resizing to tell a resize, a column drag and a click
 * apart. Sorting and filtering are not done here; signals ask the owner for them.
 */
#include "browser/ui/brgridheader.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Typing pauses this long before a filter text is applied.
constexpr int FilterDelayMs = 300;
constexpr int DropDownWidth = 14;
} // namespace

TBrGridHeader::TBrGridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(true);
    // Section -1 means that no column carries a sort mark yet.
    setSortIndicator(-1, Qt::AscendingOrder);
    setDefaultAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
    setMouseTracking(true);
    connect(this, &QHeaderView::sectionResized, this, &TBrGridHeader::placeEditors);
    connect(this, &QHeaderView::geometriesChanged, this, &TBrGridHeader::placeEditors);
    // A changed column count needs new edits, since each edit and timer is tied to its column
    // number.
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { makeEditors(); });
}

QString TBrGridHeader::columnMimeType()
{
    return u"application/x-zyr-browser-column"_s;
}

void TBrGridHeader::setModel(QAbstractItemModel *model)
{
    QHeaderView::setModel(model);
    // Called outright, so the edits are remade and their texts dropped even when the new model has
    // as many columns as the old one.
    makeEditors();
}

// Gives null for a column without an edit. The pointer holds only until makeEditors() runs again.
QLineEdit *TBrGridHeader::filterEdit(int column) const
{
    return column >= 0 && column < m_edits.size() ? m_edits[column] : nullptr;
}

// Deleting the old edits and timers also drops their connections and any filter text still waiting
// for its pause.
void TBrGridHeader::makeEditors()
{
    qDeleteAll(m_edits);
    m_edits.clear();
    qDeleteAll(m_timers);
    m_timers.clear();
    for (int i = 0; i < count(); ++i) {
        auto *edit = new QLineEdit(viewport());
        edit->setPlaceholderText(tr("Φίλτρα"));
        edit->setFrame(false);
        edit->setClearButtonEnabled(true);
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(FilterDelayMs);
        connect(timer, &QTimer::timeout, this, [this, i, edit] { emit filterEdited(i, edit->text()); });
        // Each keystroke restarts the timer: keys at 0, 200 and 350 ms give one filterEdited at
        // 650 ms. textEdited does not fire for setText().
        connect(edit, &QLineEdit::textEdited, timer, qOverload<>(&QTimer::start));
        // The clear button changes the text without an edit.
        connect(edit, &QLineEdit::textChanged, this, [timer, edit](const QString &text) {
            // This starts the same single-shot timer as typing does, so if both signals arrive the
            // filter is still announced once.
            if (text.isEmpty() && !edit->isModified())
                timer->start();
        });
        connect(edit, &QLineEdit::returnPressed, this, [this, i, edit, timer] {
            // Without the stop, the pending timer would announce the same text a second time.
            timer->stop();
            emit filterEdited(i, edit->text());
        });
        m_edits << edit;
        m_timers << timer;
    }
    updateGeometry();
    placeEditors();
}

void TBrGridHeader::setFilterRowVisible(bool visible)
{
    m_filterRow = visible;
    // The size hint depends on the filter row, so the parent view has to be told before the edits
    // can get their new room.
    updateGeometry();
    placeEditors();
}

void TBrGridHeader::setFilterInvalid(int column, bool invalid, const QString &why)
{
    if (QLineEdit *edit = filterEdit(column)) {
        edit->setStyleSheet(invalid ? u"QLineEdit { color: #c00000; }"_s : QString());
        edit->setToolTip(why);
    }
}

void TBrGridHeader::setFilterTexts(const QStringList &texts)
{
    // Stops at the shorter list: three texts for five edits leave the last two as they were.
    for (int i = 0; i < m_edits.size() && i < texts.size(); ++i) {
        // Blocking keeps textChanged from starting the timer when a text is set to empty.
        const QSignalBlocker block(m_edits[i]);
        m_edits[i]->setText(texts[i]);
    }
}

void TBrGridHeader::setCaptionColor(const QColor &color)
{
    m_captionColor = color;
    viewport()->update();
}

int TBrGridHeader::captionHeight() const
{
    // The base size hint is used on purpose: sizeHint() of this class includes the filter row and
    // itself builds on the same base value.
    return QHeaderView::sizeHint().height();
}

QSize TBrGridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // With a base height of 24 and a font height of 16 the header asks for 24 + 16 + 8 = 48
    // pixels.
    if (m_filterRow)
        size.setHeight(size.height() + fontMetrics().height() + 8);
    return size;
}

// Section positions are viewport positions, so this must run again after a scroll. In a header 48
// high with a caption of 24, a section at x 100 and 80 wide gets an edit at (101, 25) of 78 by 22,
// leaving a pixel free all round.
void TBrGridHeader::placeEditors()
{
    const int top = captionHeight();
    const int height = m_filterRow ? this->height() - top : 0;
    for (int i = 0; i < m_edits.size(); ++i) {
        QLineEdit *edit = m_edits[i];
        // At 2 pixels or less the edit would have no height left after its margins.
        if (!m_filterRow || isSectionHidden(i) || height <= 2) {
            edit->hide();
            continue;
        }
        edit->setGeometry(sectionViewportPosition(i) + 1, top + 1, sectionSize(i) - 2, height - 2);
        edit->show();
    }
}

// In viewport coordinates, used both for painting and for the click test. A section at x 100 and
// 80 wide has its button at 100 + 80 - 14 - 2 = 164, two pixels short of the right edge.
QRect TBrGridHeader::dropDownRect(int logical) const
{
    const int x = sectionViewportPosition(logical) + sectionSize(logical) - DropDownWidth - 2;
    return QRect(x, 2, DropDownWidth, captionHeight() - 4);
}

void TBrGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The caption half as the desktop draws a header; the filter row half is
    // plain, under its edit.
    const QRect caption(rect.left(), rect.top(), rect.width(), captionHeight());
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = caption;
    option.section = logicalIndex;
    option.text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::Middle;
    // Ascending maps to SortDown, the same pairing QHeaderView uses when it paints its own
    // sections.
    if (sortIndicatorSection() == logicalIndex)
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                          : QStyleOptionHeader::SortUp;
    if (m_captionColor.isValid())
        option.palette.setColor(QPalette::ButtonText, m_captionColor);
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    // The filter drop-down button.
    const QRect button
        = dropDownRect(logicalIndex).translated(rect.left() - sectionViewportPosition(logicalIndex), 0);
    // The button rectangle was shifted from the section's viewport position to the rectangle being
    // painted, so the arrow stays right if the two differ.
    QStyleOption arrow;
    arrow.rect = button.adjusted(2, 4, -2, -4);
    arrow.palette = option.palette;
    arrow.state = QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
    if (m_filterRow && rect.height() > caption.height()) {
        const QRect filter(rect.left(), caption.bottom() + 1, rect.width(), rect.height() - caption.height());
        painter->fillRect(filter, palette().base());
        painter->setPen(palette().mid().color());
        painter->drawLine(filter.topRight(), filter.bottomRight());
        painter->drawLine(filter.bottomLeft(), filter.bottomRight());
    }
}

// Compares the sections a margin to the left and right. With a margin of 5 and a border at 100, x
// 97 looks at 92 and 102 and is near; x 90 looks at 85 and 95 and is not. Past the last section
// the index is -1, so its right edge counts too.
bool TBrGridHeader::nearSectionEdge(const QPoint &pos) const
{
    const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this) + 1;
    return logicalIndexAt(pos.x() - margin) != logicalIndexAt(pos.x() + margin);
}

// Resizes, other buttons and presses below the caption go to QHeaderView. A plain caption press is
// kept from it and only remembered, because whether it is a click or a drag shows later.
void TBrGridHeader::mousePressEvent(QMouseEvent *event)
{
    m_pressed = -1;
    m_resizing = false;
    if (event->button() != Qt::LeftButton || event->position().y() >= captionHeight()) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (nearSectionEdge(pos)) {
        m_resizing = true;
        QHeaderView::mousePressEvent(event);
        return;
    }
    m_pressed = logicalIndexAt(pos);
    m_pressPos = pos;
}

void TBrGridHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (m_resizing || m_pressed < 0 || !(event->buttons() & Qt::LeftButton)) {
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const int column = m_pressed;
    // Cleared before the drag, since exec() runs its own event loop and a release afterwards must
    // not be taken for a click that sorts.
    m_pressed = -1;
    auto *mime = new QMimeData;
    mime->setData(columnMimeType(), QByteArray::number(column));
    auto *drag = new QDrag(this);
    // The drag takes ownership of the mime data.
    drag->setMimeData(mime);
    const QRect section(sectionViewportPosition(column), 0, sectionSize(column), captionHeight());
    drag->setPixmap(viewport()->grab(section));
    // Keeps the picture under the pointer at the spot where the section was pressed.
    drag->setHotSpot(m_pressPos - section.topLeft());
    drag->exec(Qt::MoveAction);
}

void TBrGridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_resizing || m_pressed < 0) {
        m_resizing = false;
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int column = m_pressed;
    m_pressed = -1;
    // Releasing over another section cancels the click.
    if (logicalIndexAt(event->position().toPoint()) != column)
        return;
    if (dropDownRect(column).contains(event->position().toPoint()))
        emit dropDownRequested(column, mapToGlobal(QPoint(sectionViewportPosition(column), captionHeight())));
    else
        emit sortRequested(column);
}

void TBrGridHeader::contextMenuEvent(QContextMenuEvent *event)
{
    // The column is -1 when the click lies beyond the last section, so receivers must allow for
    // it.
    emit menuRequested(logicalIndexAt(event->pos()), event->globalPos());
}

void TBrGridHeader::dragEnterEvent(QDragEnterEvent *event)
{
    // Only grouping buttons are let in; a column dragged from this header carries another format
    // and is not accepted here.
    if (event->mimeData()->hasFormat(u"application/x-zyr-browser-group"_s))
        event->acceptProposedAction();
}

void TBrGridHeader::dropEvent(QDropEvent *event)
{
    // A grouping button dropped back on the header; the grouping box ends
    // that grouping when its drag returns.
    if (event->mimeData()->hasFormat(u"application/x-zyr-browser-group"_s))
        event->acceptProposedAction();
}
