/*
 * Shows a grid of nested levels as one list of equally high lines, numbered by the model. The
 * vertical scroll bar counts lines, so painting, hit testing and scrolling all convert between
 * pixels and lines through lineHeight(). Level 0's rows take their columns from the header and go
 * through the delegate; other lines are painted whole, with cells from lineCells(), which the
 * mouse code uses too. The model holds what is open, sorted and filtered; the view passes clicks
 * on to it or emits signals. A separate footer strip follows the header's sections and the
 * sideways scrolling.
 */
#include "browser/ui/brgridview.h"

#include "browser/ui/brgridheader.h"
#include "browser/ui/brgridmodel.h"
#include "platform/widgets/theme.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

constexpr int CellPadding = 4;
constexpr int CaptionDropDownWidth = 14;

// The drop-down button at the right end of a detail caption cell.
QRect dropDownButton(const QRect &cell)
{
    // Painting and hit testing both use this rectangle, so the button seen is the button clicked.
    // QRect::right() is the last pixel inside: a cell from x 0 to 99 gives a button from 84 to 97,
    // with two pixels left free beside it.
    return QRect(
        cell.right() - CaptionDropDownWidth - 1, cell.top() + 2, CaptionDropDownWidth, cell.height() - 4);
}

// The line's colour is made from the background it is drawn on, darker on a light one and lighter
// on a dark one, so styled rows need no line colour of their own.
QColor gridLineColor(const QColor &background)
{
    return Lightness(background) > 128 ? background.darker(125) : background.lighter(150);
}

// Text drawn on a style's colour: the style's text colour, or one that
// reads there when the style sets none.
QColor styleText(const TBrStyle &style, const QColor &fallbackBackground)
{
    if (style.TextColor.isValid())
        return style.TextColor;
    // The fallback must be the colour the caller really painted under the text, since the contrast
    // is worked out against it when the style has no colour.
    return ContrastTextColor(style.Color.isValid() ? style.Color : fallbackBackground);
}

// Level 0's cells: the row's odd or even colours, the selected cell
// inverted, merged cells left blank, vertical grid lines only.
class TBrCellDelegate : public QStyledItemDelegate
{
public:
    TBrCellDelegate(TBrGridView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    // Paints the whole cell itself without calling the base class, so a change to the look of
    // level 0's cells belongs here. The row colours come from the view, which uses the same pair
    // for detail rows.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Odd and even by the line's place among its container's lines.
        const auto [background, text] = m_view->rowColors(m_view->gridModel()->flatLineAt(index).line);
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        painter->fillRect(r, selected ? option.palette.highlight().color() : background);
        // The line's colour comes from the row's own background even when the cell is selected, so
        // the column lines do not change along a column as the selection moves.
        painter->setPen(gridLineColor(background));
        painter->drawLine(r.topRight(), r.bottomRight());
        // Background and grid line are already drawn at this point, so a merged cell loses its
        // text and nothing else.
        if (m_view->gridModel()->mergedWithAbove(index, index.column()))
            return;
        painter->setPen(selected ? option.palette.highlightedText().color() : text);
        const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        // Text is cut to the width inside the padding: a cell 100 wide leaves 92 for the text, and
        // a longer one ends in an ellipsis.
        const QRect textRect = r.adjusted(CellPadding, 0, -CellPadding, 0);
        const QString shown
            = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, int(align | Qt::AlignVCenter), shown);
    }

private:
    TBrGridView *m_view;
};

} // namespace

// The view keeps its own typed pointer to the model beside the one the base class holds. The
// styles are not copied but read through the pointer at each painting, so they must outlive the
// view.
TBrGridView::TBrGridView(TBrGridModel *model, const TBrStyles *styles, QWidget *parent)
    : QAbstractItemView(parent)
    , m_model(model)
    , m_header(new TBrGridHeader(this))
    , m_styles(styles)
{
    // setModel() makes the base class call reset(), which runs updateGeometries() and so uses both
    // m_model and m_header. Both must be set before this line, as the initialiser list does.
    setModel(model);
    m_header->setModel(model);
    setItemDelegate(new TBrCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Per item, the vertical bar's value is the number of the first line shown, and the geometry
    // code relies on that. The horizontal bar counts pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_header, &TBrGridHeader::placeEditors);
    auto relayout = [this] {
        updateGeometries();
        viewport()->update();
    };
    // Changes in the header alter the total width, and with it the horizontal range, so the scroll
    // bars are worked out again and not just the picture.
    connect(m_header, &QHeaderView::sectionResized, this, relayout);
    connect(m_header, &QHeaderView::sectionCountChanged, this, relayout);
    connect(m_header, &QHeaderView::sectionMoved, this, relayout);
    connect(m_header, &QHeaderView::geometriesChanged, this, relayout);
    // The base class has a virtual for rows about to be removed but none for rows already gone, so
    // the new line count is picked up through the signal. Inserted rows are handled in the
    // rowsInserted() override.
    connect(model, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(model, &QAbstractItemModel::modelReset, this, relayout);
    connect(model, &QAbstractItemModel::layoutChanged, this, relayout);
    // The view's own signals follow the model's, so they are sent however the line came to be
    // opened or shut, by the mouse, the keyboard or a direct call on the model.
    connect(model, &TBrGridModel::expandedChanged, this, [this](const QModelIndex &index, bool open) {
        if (open)
            emit expanded(index);
        else
            emit collapsed(index);
    });
    // A reset takes the line the editor is on away.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (m_filterEditor)
            m_filterEditor->hide();
    });
}

// ---- Open lines ----------------------------------------------------------

bool TBrGridView::isExpanded(const QModelIndex &index) const
{
    return m_model->isExpanded(index);
}

// Opening or shutting a line moves the lines below it, while the filter editor stays at a fixed
// place in the viewport. An edit in progress is therefore committed before the model changes.
void TBrGridView::setExpanded(const QModelIndex &index, bool expanded)
{
    if (m_filterEditor && !m_filterEditor->isHidden())
        commitFilterEditor();
    m_model->setExpanded(index, expanded);
}

void TBrGridView::collapseAll()
{
    m_model->collapseAll();
}

// One height serves every line, which is what lets a line's place be computed by multiplication
// instead of being stored.
int TBrGridView::lineHeight() const
{
    // The height an item view gives a line of text in this style.
    QStyleOptionViewItem option;
    const_cast<TBrGridView *>(this)->initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    // A capital with an accent and a letter with a tail. The option needs some text and the
    // HasDisplay flag for the style to count a line of text in the size it returns.
    option.text = u"Ág"_s;
    // The font's height plus two pixels is the least a line may take, whatever the style answers,
    // so the height used as a divisor below stays above zero.
    return std::max(fontMetrics().height() + 2,
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height());
}

// Counts whole lines, leaving out one cut off at the bottom: 250 pixels at 20 a line give 12. The
// minimum of 1 keeps paging moving in a viewport lower than one line.
int TBrGridView::visibleLines() const
{
    return std::max(1, viewport()->height() / lineHeight());
}

// ---- Geometry and scrolling ------------------------------------------------

void TBrGridView::updateGeometries()
{
    // A hidden header takes no room. The margin is set before the viewport's geometry is read,
    // because it moves the viewport down, and the header is then placed in the strip left free
    // above it.
    const int headerHeight
        = m_header->isHidden() ? 0 : std::max(m_header->minimumHeight(), m_header->sizeHint().height());
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    const int lines = m_model->rowCount();
    const int full = visibleLines();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(full);
    // The last value puts the final line at the bottom of the viewport: 100 lines with 12 in view
    // scroll from 0 to 88. When everything fits, the range is 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, lines - full));
    horizontalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setRange(0, std::max(0, m_header->length() - area.width()));
    // A new range can change the bar's value, so the header's offset is read from the bar after
    // the range is set.
    m_header->setOffset(horizontalScrollBar()->value());
    QAbstractItemView::updateGeometries();
}

void TBrGridView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

// The line under the editor may be one of those going, or may move up, so the editor is hidden
// while the old lines are still in place.
void TBrGridView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    if (m_filterEditor)
        m_filterEditor->hide();
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

// The base class updates the rectangles that visualRect() gives for the changed indexes. A spanned
// line is painted across the width with cells of its own, so the whole viewport is drawn anew.
void TBrGridView::dataChanged(
    const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    viewport()->update();
}

void TBrGridView::reset()
{
    QAbstractItemView::reset();
    updateGeometries();
    viewport()->update();
}

int TBrGridView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

// The bar counts lines while the base class expects pixels: a value of 5 with lines of 20 gives
// 100.
int TBrGridView::verticalOffset() const
{
    return verticalScrollBar()->value() * lineHeight();
}

// The view hides no line by itself; which lines there are is decided by the model.
bool TBrGridView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

// Gives the place of a level 0 cell in viewport coordinates. For a spanned line only the top and
// height mean anything, and its cells come from lineCells(). A line above the first one shown gets
// a negative y.
QRect TBrGridView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model)
        return {};
    const int h = lineHeight();
    const int y = (index.row() - verticalScrollBar()->value()) * h;
    const int column = index.column();
    int x = m_header->sectionViewportPosition(column);
    int w = m_header->sectionSize(column);
    if (m_header->visualIndex(column) == 0) {
        // The first column starts after the line's indentation.
        const int left = lineLeft(index);
        // The indentation is taken out of the first column and its right edge stays put, so the
        // cells still line up with the header. With a section from 0 to 99 and one step of 20, the
        // cell runs from 20 to 99. A deep indentation can use up the section, hence the floor of 0
        // below.
        w -= left - x;
        x = left;
    }
    return QRect(x, y, std::max(0, w), h);
}

// The bar keeps the values set here within its range, so rows near either end need no check of
// their own.
void TBrGridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != m_model)
        return;
    const int first = verticalScrollBar()->value();
    const int full = visibleLines();
    const int row = index.row();
    switch (hint) {
    case PositionAtTop:
        verticalScrollBar()->setValue(row);
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(row - full + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(row - full / 2);
        break;
    case EnsureVisible:
        if (row < first)
            verticalScrollBar()->setValue(row);
        else if (row >= first + full)
            verticalScrollBar()->setValue(row - full + 1);
        break;
    }
    // Level 0's cells scroll into view sideways too.
    const TBrLine line = m_model->lineAt(index);
    // Spanned lines are left out because their index stands for the whole line, not for a section
    // of the header.
    if (line.kind == TBrLineKind::Data && line.level == 0) {
        const QRect cell = visualRect(index);
        // The left edge is looked at first, and a cell wider than the viewport is not pulled in
        // from the right, since that would push its start out of sight.
        if (cell.left() < 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left());
        else if (cell.right() > viewport()->width() && cell.width() <= viewport()->width())
            horizontalScrollBar()->setValue(
                horizontalScrollBar()->value() + cell.right() - viewport()->width());
    }
}

QModelIndex TBrGridView::indexAt(const QPoint &point) const
{
    if (point.y() < 0)
        return {};
    const int row = verticalScrollBar()->value() + point.y() / lineHeight();
    if (row >= m_model->rowCount())
        return {};
    int column = m_header->logicalIndexAt(point.x());
    if (column < 0) {
        // Past level 0's columns only the lines that span the width are hit.
        const TBrLine line = m_model->lineAt(m_model->index(row, 0));
        if (line.kind == TBrLineKind::Data && line.level == 0)
            return {};
        column = 0;
    }
    return m_model->index(row, column);
}

// Works out the index an arrow or paging key leads to, and also opens and shuts lines for Left and
// Right, so a call can change the number of lines.
QModelIndex TBrGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int lines = m_model->rowCount();
    if (lines == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current cell, the first key press lands on the first line whatever the key was.
    if (!current.isValid())
        return m_model->index(0, m_header->logicalIndex(0));
    int row = current.row();
    int column = current.column();
    // The next column shown, in the header's order, one step to a side.
    auto nextColumn = [this](int from, int step) {
        // Steps over the header's visual positions, since columns can be moved, and translates
        // back to the model's column. Hidden sections are passed over, and -1 means no shown
        // column is left on that side.
        for (int v = m_header->visualIndex(from) + step; v >= 0 && v < m_header->count(); v += step)
            if (const int c = m_header->logicalIndex(v); !m_header->isSectionHidden(c))
                return c;
        return -1;
    };
    const TBrLine line = m_model->lineAt(current);
    const bool cells = line.kind == TBrLineKind::Data && line.level == 0;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= visibleLines();
        break;
    case MovePageDown:
        row += visibleLines();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = lines - 1;
        break;
    case MoveLeft:
        // On a level 0 row Left walks through the cells and shuts the row only from the first one
        // shown. On other lines there are no cells to walk, so it shuts the line at once.
        if (const int c = nextColumn(column, -1); cells && c >= 0)
            column = c;
        else if (isExpanded(current))
            collapse(current);
        break;
    case MoveRight:
        // Opening comes before moving: on a shut row the first Right opens it and the next one
        // goes to the column beside it.
        if (m_model->isExpandable(current) && !isExpanded(current))
            expand(current);
        else if (const int c = nextColumn(column, 1); cells && c >= 0)
            column = c;
        break;
    }
    // The row count is read again because Left or Right may have changed it above. The clamp also
    // stops paging at the ends: from row 3, a page of 12 up gives -9 and so row 0.
    return m_model->index(std::clamp(row, 0, m_model->rowCount() - 1), column);
}

// Selection is of a single cell, so only the rectangle's top left corner counts. A point on no
// selectable index clears the selection if the command asks for it.
void TBrGridView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    const QModelIndex index = indexAt(rect.topLeft());
    if (index.isValid() && (m_model->flags(index) & Qt::ItemIsSelectable))
        selectionModel()->select(QItemSelection(index, index), command);
    else if (command & QItemSelectionModel::Clear)
        selectionModel()->clearSelection();
}

// Covers the lines' full width, as a selected detail row is highlighted across its cells. Lines
// out of view are cut off, and the bottom limit takes in the line that may be partly visible.
QRegion TBrGridView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const int h = lineHeight();
    const int first = verticalScrollBar()->value();
    for (const QItemSelectionRange &range : selection) {
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), first + visibleLines());
        if (top <= bottom)
            region += QRect(0, (top - first) * h, viewport()->width(), (bottom - top + 1) * h);
    }
    return region;
}

// Tells a press on a filter cell or a caption's drop-down button from others. On the rest of a
// caption the level and rectangle are filled in but the column is left as it was initialised,
// which lets mousePressEvent() go on to sorting.
TBrGridView::FilterCell TBrGridView::filterCellAt(const QPoint &pos) const
{
    FilterCell cell;
    const QModelIndex index = indexAt(pos);
    const TBrLine line = m_model->lineAt(index);
    if (line.kind != TBrLineKind::Filters && line.kind != TBrLineKind::Captions)
        return cell;
    for (const auto &[column, rect] : lineCells(index)) {
        if (pos.x() < rect.left() || pos.x() > rect.right())
            continue;
        cell.level = line.level;
        cell.rect = rect;
        if (line.kind == TBrLineKind::Filters) {
            cell.column = column;
        } else if (dropDownButton(rect).contains(pos)) {
            cell.column = column;
            cell.dropDown = true;
        }
        break;
    }
    return cell;
}

// Opens the one editor over a filter cell and returns it, or null when the line is no filter row
// or the column has no cell there, as when it is hidden.
QLineEdit *TBrGridView::editDetailFilter(const QModelIndex &index, int column)
{
    const TBrLine line = m_model->lineAt(index);
    if (line.kind != TBrLineKind::Filters)
        return nullptr;
    QRect cell;
    for (const auto &[c, rect] : lineCells(index))
        if (c == column)
            cell = rect;
    if (cell.isNull())
        return nullptr;
    // The same editor serves all filter cells, so text still pending for the previous cell must go
    // out before the level and column are overwritten.
    commitFilterEditor();
    if (!m_filterEditor) {
        // Being a child of the viewport, the editor takes the coordinates of lineCells() as they
        // are.
        m_filterEditor = new QLineEdit(viewport());
        m_filterEditor->setFrame(false);
        m_filterEditor->setPlaceholderText(tr("Φίλτρα"));
        m_filterEditor->setClearButtonEnabled(true);
        connect(m_filterEditor, &QLineEdit::returnPressed, this, &TBrGridView::commitFilterEditor);
        connect(m_filterEditor, &QLineEdit::editingFinished, this, &TBrGridView::commitFilterEditor);
    }
    m_editLevel = line.level;
    m_editColumn = column;
    {
        // Filling in the stored filter is not an edit by the user, so the editor's signals are
        // held back while the text is set.
        const QSignalBlocker block(m_filterEditor);
        m_filterEditor->setText(m_model->view().state(line.level).filters.value(column));
    }
    m_filterEditor->setGeometry(cell.adjusted(1, 1, -1, -1));
    m_filterEditor->show();
    m_filterEditor->setFocus();
    return m_filterEditor;
}

// Ends the edit and reports the text if it differs from the filter in force. Return leads here
// twice, through returnPressed and editingFinished, and the second call stops at this first test.
void TBrGridView::commitFilterEditor()
{
    if (!m_filterEditor || m_filterEditor->isHidden() || m_editLevel < 0)
        return;
    const int level = m_editLevel;
    const int column = m_editColumn;
    const QString text = m_filterEditor->text();
    // Cleared before hiding, because losing the focus can make the editor send editingFinished and
    // come back here. Level and column were copied above for the signal.
    m_editLevel = -1;
    m_filterEditor->hide();
    // The level may be gone since the editor was opened, so it is checked before its state is
    // read. Unchanged text sends no signal.
    if (level < m_model->levelCount() && text != m_model->view().state(level).filters.value(column))
        emit detailFilterEdited(level, column, text);
}

// Takes a row's place among its own rows, from 0, so striping starts afresh in each detail.
// Background and text fall back to the palette separately, and a style may set just one of them.
std::pair<QColor, QColor> TBrGridView::rowColors(int line) const
{
    // The first row is an odd one.
    const TBrStyle &s = (*m_styles)[line % 2 == 0 ? bsContentOdd : bsContentEven];
    const QColor background = s.Color.isValid() ? s.Color : palette().base().color();
    return { background, s.TextColor.isValid() ? s.TextColor : palette().text().color() };
}

// Fills the strip left of the line's cells and draws the arrow if the line can be opened. The
// rectangle must end where the cells start, because the arrow is placed from its right edge.
void TBrGridView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    const TBrStyle &content = (*m_styles)[bsContent];
    const QColor gutter = content.Color.isValid() ? content.Color : palette().base().color();
    painter->fillRect(rect, gutter);
    if (!m_model->isExpandable(index))
        return;
    // The arrow sits in the last step of the indentation, right before the
    // row's own cells: pointing right while shut, down while open.
    const int step = indentation();
    // QRect::right() is the last pixel inside, hence the + 1: with the strip ending at 39 and
    // steps of 20, the arrow's square runs from 20 to 39, the same span that onArrow() tests.
    const QRectF cell(rect.right() + 1 - step, rect.top(), step, rect.height());
    const double half = std::max(3.0, std::min(step, rect.height()) * 0.26);
    const QPointF c = cell.center();
    QPolygonF arrow;
    if (isExpanded(index))
        arrow << QPointF(c.x() - half, c.y() - half / 2) << QPointF(c.x() + half, c.y() - half / 2)
              << QPointF(c.x(), c.y() + half * 0.8);
    else
        arrow << QPointF(c.x() - half / 2, c.y() - half) << QPointF(c.x() - half / 2, c.y() + half)
              << QPointF(c.x() + half * 0.8, c.y());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(styleText(content, gutter));
    painter->drawPolygon(arrow);
    painter->restore();
}

// The x where a line's own cells start, in viewport coordinates. Even depth 0 gets one step, which
// leaves room for its arrow: with steps of 20 and no scrolling, depth 0 starts at 20 and depth 1
// at 40.
int TBrGridView::lineLeft(const QModelIndex &index) const
{
    return -m_header->offset() + indentation() * (m_model->depth(index) + 1);
}

// The shown cells of a spanned line, as pairs of the level's column and its rectangle. Painting,
// filter editing and mouse hits share it, so they agree on where a cell is. An invalid line gives
// an empty list.
std::vector<std::pair<int, QRect>> TBrGridView::lineCells(const QModelIndex &index) const
{
    std::vector<std::pair<int, QRect>> cells;
    const TBrLine line = m_model->lineAt(index);
    if (line.kind == TBrLineKind::None)
        return cells;
    const QRect row = visualRect(index);
    if (line.kind == TBrLineKind::GroupFooter) {
        // Under level 0's own columns.
        for (int c = 0; c < m_header->count(); ++c)
            if (!m_header->isSectionHidden(c))
                cells.emplace_back(c,
                    QRect(m_header->sectionViewportPosition(c), row.top(), m_header->sectionSize(c),
                        row.height()));
        return cells;
    }
    int x = lineLeft(index);
    const QList<TBrowserColumn> &columns = m_model->view().level(line.level).Columns();
    const TBrLevelState &state = m_model->view().state(line.level);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // A hidden column takes no width but keeps its number, so the column in the pair can
        // differ from the cell's place in the list.
        if (state.hidden[size_t(c)])
            continue;
        // At least 8 pixels each, so a very narrow column can still be hit. From x 40, widths of
        // 50 and 5 give cells at 40 and 90, and the next one at 98.
        const int w = std::max(8, columns[c].width());
        cells.emplace_back(int(c), QRect(x, row.top(), w, row.height()));
        x += w;
    }
    return cells;
}

int TBrGridView::captionColumnAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (m_model->lineAt(index).kind != TBrLineKind::Captions)
        return -1;
    for (const auto &[column, rect] : lineCells(index))
        if (pos.x() >= rect.left() && pos.x() <= rect.right())
            return column;
    return -1;
}

// Splits the painting in two: level 0's rows go cell by cell through the delegate, every other
// kind of line to drawSpannedLine().
void TBrGridView::drawRow(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TBrLine line = m_model->lineAt(index);
    if (line.kind != TBrLineKind::Data || line.level != 0) {
        drawSpannedLine(painter, option, index, line);
        return;
    }
    // Level 0's row: the indentation, then each column's cell through the delegate.
    const QRect row = option.rect;
    const int left = lineLeft(index);
    // The strip starts at the header's scrolled origin, not at the viewport's edge, so the
    // indentation and arrow scroll sideways with the columns.
    drawBranches(
        painter, QRect(-m_header->offset(), row.top(), left + m_header->offset(), row.height()), index);
    const QModelIndex current = currentIndex();
    for (int v = 0; v < m_header->count(); ++v) {
        const int column = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(column))
            continue;
        const QModelIndex cell = m_model->index(index.row(), column);
        QStyleOptionViewItem o = option;
        o.rect = visualRect(cell);
        // Cells without width or wholly outside the viewport are not painted, which matters in a
        // grid with many columns.
        if (o.rect.width() <= 0 || o.rect.right() < 0 || o.rect.left() > viewport()->width())
            continue;
        o.index = cell;
        // The option is shared by the whole line, so both flags are cleared and then set for this
        // cell alone; the selection at level 0 is by cell, not by row.
        o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (selectionModel() && selectionModel()->isSelected(cell))
            o.state |= QStyle::State_Selected;
        if (cell == current && hasFocus())
            o.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(painter, o, cell);
    }
}

// Fills the indentation, then paints the body by the line's kind. Only the horizontal extent
// varies by kind; top and height come from the option.
void TBrGridView::drawSpannedLine(QPainter *painter, const QStyleOptionViewItem &option,
    const QModelIndex &index, const TBrLine &line) const
{
    const QRect row = option.rect;
    const int left = lineLeft(index);
    const TBrStyles &st = *m_styles;
    const QColor content = st[bsContent].Color.isValid() ? st[bsContent].Color : palette().base().color();
    painter->fillRect(QRect(row.left(), row.top(), left - row.left(), row.height()), content);
    drawBranches(
        painter, QRect(-m_header->offset(), row.top(), left + m_header->offset(), row.height()), index);
    const QRect body(left, row.top(), std::max(0, row.right() - left + 1), row.height());
    painter->save();
    // A group footer's cells follow the header's sections, and the first of these begins left of
    // the body. The clip keeps it out of the indentation and the arrow.
    painter->setClipRect(body);
    switch (line.kind) {
    case TBrLineKind::Group: {
        const QColor bg = st[bsGroup].Color.isValid() ? st[bsGroup].Color : palette().button().color();
        painter->fillRect(body, bg);
        // The bold font and the clip last until the restore() at the end, so a case must leave the
        // switch by break and not by return.
        QFont bold = painter->font();
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(styleText(st[bsGroup], bg));
        const int count = int(m_model->view().groupRows(line.group).size());
        painter->drawText(body.adjusted(CellPadding, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
            m_model->view().groupText(line.group) + u"  ("_s + QLocale().toString(count) + u')');
        break;
    }
    case TBrLineKind::Captions: {
        painter->fillRect(body, content);
        for (const auto &[column, rect] : lineCells(index)) {
            QStyleOptionHeader header;
            header.initFrom(this);
            header.rect = rect;
            header.text = m_model->view().level(line.level).Columns()[column].caption();
            header.textAlignment = Qt::AlignCenter;
            header.position = QStyleOptionHeader::Middle;
            const TBrLevelState &s = m_model->view().state(line.level);
            // SortDown for ascending order is the same choice QHeaderView makes, so detail
            // captions and the main header show the same mark for the same order.
            if (s.sortColumn == column)
                header.sortIndicator = s.sortOrder == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                         : QStyleOptionHeader::SortUp;
            header.palette.setColor(QPalette::ButtonText, m_header->palette().color(QPalette::ButtonText));
            if (st[bsHeader].TextColor.isValid())
                header.palette.setColor(QPalette::ButtonText,
                    headerTextColor(palette().button().color(), st[bsHeader].TextColor));
            style()->drawControl(QStyle::CE_Header, &header, painter, this);
            QStyleOption arrow;
            // The line is low: the arrow takes the button's height.
            arrow.rect = dropDownButton(rect).adjusted(2, 1, -2, -1);
            arrow.palette = header.palette;
            arrow.state = QStyle::State_Enabled;
            style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
        }
        break;
    }
    case TBrLineKind::Filters: {
        // The level's filter row: each column's text, or the hint.
        painter->fillRect(body, content);
        const QStringList &filters = m_model->view().state(line.level).filters;
        // The box is painted one pixel short at the right and bottom to keep neighbouring boxes
        // apart. The stored text is shown, or the hint in the placeholder colour when there is
        // none.
        for (const auto &[column, rect] : lineCells(index)) {
            painter->fillRect(rect.adjusted(0, 0, -1, -1), palette().base());
            painter->setPen(palette().mid().color());
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
            const QString text = filters.value(column);
            painter->setPen(text.isEmpty() ? palette().placeholderText().color() : palette().text().color());
            const QRect t = rect.adjusted(CellPadding, 0, -CellPadding, 0);
            painter->drawText(t, Qt::AlignVCenter | Qt::AlignLeft,
                option.fontMetrics.elidedText(
                    text.isEmpty() ? tr("Φίλτρα") : text, Qt::ElideRight, t.width()));
        }
        break;
    }
    case TBrLineKind::Data: {
        // The first detail row follows the captions and the filter row.
        const TBrFlatLine place = m_model->flatLineAt(index);
        // Taking off those two lines makes the first detail row number 0, which rowColors() treats
        // as odd, just like the first row of level 0.
        const auto [background, text] = rowColors(place.line - 2);
        // A detail row is highlighted as a whole when any index of its line is selected, because
        // its cells are not cells of the model's own columns.
        const bool current = selectionModel() && selectionModel()->rowIntersectsSelection(index.row(), {});
        painter->fillRect(body, content);
        for (const auto &[column, rect] : lineCells(index)) {
            painter->fillRect(rect, current ? palette().highlight().color() : background);
            painter->setPen(gridLineColor(background));
            painter->drawLine(rect.topRight(), rect.bottomRight());
            painter->setPen(current ? palette().highlightedText().color() : text);
            const TMemColumn &c
                = m_model->view()
                      .level(line.level)
                      .DataSet()
                      .column(m_model->view().level(line.level).Columns()[column].fieldIndex());
            const bool number = c.kind() == TColumnKind::Integer || c.kind() == TColumnKind::Real;
            // The merge test takes the place within the container as it is, with captions and
            // filter row counted, unlike the colour lookup above. A merged cell keeps its
            // background and grid line.
            if (!m_model->view().mergedWithAbove(place.node, place.line, column)) {
                const QRect t = rect.adjusted(CellPadding, 0, -CellPadding, 0);
                painter->drawText(t, Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft),
                    option.fontMetrics.elidedText(
                        m_model->view().cellText(line.level, column, line.row), Qt::ElideRight, t.width()));
            }
        }
        break;
    }
    case TBrLineKind::GroupFooter:
    case TBrLineKind::Footer: {
        const QColor bg = st[bsFooter].Color.isValid() ? st[bsFooter].Color : palette().button().color();
        const QStringList &texts
            = m_model->view().footerTexts(line.node->kind == TBrNode::Detail ? line.node : line.node);
        // A group's footer is a band across the whole body, while a detail's footer colours its
        // own cells one by one in the loop below.
        const QRect area
            = line.kind == TBrLineKind::Footer ? QRect(body.left(), body.top(), 0, body.height()) : body;
        if (line.kind == TBrLineKind::GroupFooter)
            painter->fillRect(area, bg);
        painter->setPen(styleText(st[bsFooter], bg));
        for (const auto &[column, rect] : lineCells(index)) {
            if (line.kind == TBrLineKind::Footer)
                painter->fillRect(rect, bg);
            // The list of texts can be shorter than the columns, so the column is checked before
            // it is used as an index.
            if (column < texts.size() && !texts[column].isEmpty())
                painter->drawText(rect.adjusted(CellPadding, 0, -CellPadding, 0),
                    Qt::AlignVCenter | Qt::AlignRight, texts[column]);
        }
        break;
    }
    case TBrLineKind::Empty:
        painter->fillRect(body, content);
        painter->setPen(styleText(st[bsContent], content));
        painter->drawText(
            body.adjusted(CellPadding, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, tr("Τίποτα"));
        break;
    default:
        break;
    }
    painter->restore();
}

// Draws just the lines that touch the area to be repainted, so the cost depends on the viewport
// and not on the size of the grid.
void TBrGridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int h = lineHeight();
    const int lines = m_model->rowCount();
    const int first = verticalScrollBar()->value();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect area = event->rect();
    for (int row = first + std::max(0, area.top()) / h; row < lines && (row - first) * h <= area.bottom();
         ++row) {
        option.rect = QRect(0, (row - first) * h, viewport()->width(), h);
        drawRow(&painter, option, m_model->index(row, 0));
    }
    // Says that there is nothing to show when levels exist but give no lines. With no levels at
    // all the viewport stays blank.
    if (m_model->levelCount() > 0 && lines == 0) {
        painter.setPen(styleText(styles()[bsContent], viewport()->palette().base().color()));
        painter.drawText(
            viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, tr("Τίποτα"));
    }
}

bool TBrGridView::onArrow(const QModelIndex &index, const QPoint &pos) const
{
    // The arrow sits in the last step of the indentation.
    const int left = lineLeft(index);
    return index.isValid() && pos.x() < left && pos.x() >= left - indentation()
        && m_model->isExpandable(index);
}

// Double-clicking a line toggles it, except on the arrow: there the first press has already
// toggled it in mousePressEvent(), and doing it again here would undo that.
void TBrGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_model->isExpandable(index)
        && !onArrow(index, event->position().toPoint())) {
        setExpanded(index, !isExpanded(index));
        return;
    }
    QAbstractItemView::mouseDoubleClickEvent(event);
}

// Plus opens and minus shuts the current line. They are taken before the base class, which would
// otherwise treat them as typed text to search for.
void TBrGridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        setExpanded(current, event->key() == Qt::Key_Plus);
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

// The tests go from the smallest target to the largest: arrow, drop-down button or filter cell,
// then caption. The button lies inside the caption, so it must come before sorting. A press
// handled here does not reach the base class and so leaves the selection and current cell alone.
void TBrGridView::mousePressEvent(QMouseEvent *event)
{
    // A click on a detail level's caption sorts that level.
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        const TBrLine line = m_model->lineAt(index);
        const QPoint pos = event->position().toPoint();
        if (onArrow(index, pos)) {
            setExpanded(index, !isExpanded(index));
            return;
        }
        const FilterCell filter = filterCellAt(pos);
        if (filter.column >= 0 && filter.dropDown) {
            // The cell's bottom left corner is sent in screen coordinates, so that the receiver
            // can open its list right under the caption.
            emit detailDropDownRequested(
                filter.level, filter.column, viewport()->mapToGlobal(filter.rect.bottomLeft()));
            return;
        }
        if (filter.column >= 0) {
            editDetailFilter(index, filter.column);
            return;
        }
        if (line.kind == TBrLineKind::Captions) {
            const int column = captionColumnAt(pos);
            if (column >= 0) {
                m_model->view().toggleSort(line.level, column);
                return;
            }
        }
    }
    QAbstractItemView::mousePressEvent(event);
}

// Called by the scroll area when either bar moves. The deltas serve only to tell which way it
// moved; positions are read from the bars.
void TBrGridView::scrollContentsBy(int dx, int dy)
{
    // Lines are drawn by number: the whole viewport is drawn anew.
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
    if (dx != 0 || dy != 0)
        viewport()->update();
    // The editor keeps its place in the viewport while the lines move beneath it, so scrolling in
    // either direction ends the edit and commits its text.
    if (m_filterEditor && !m_filterEditor->isHidden())
        commitFilterEditor();
    // Comes after the new offset has been given to the header, which the sections' positions
    // depend on.
    if (dx != 0)
        m_header->placeEditors();
}

// ---- Footer ------------------------------------------------------------

TBrFooter::TBrFooter(TBrGridView *view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
{
    // The strip keeps no layout of its own. It reads section positions and texts at each painting,
    // so a repaint is enough when a column is resized, the view scrolls or the model is rebuilt.
    connect(view->gridHeader(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(view->gridModel(), &TBrGridModel::rebuilt, this, qOverload<>(&QWidget::update));
}

QSize TBrFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 10);
}

void TBrFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TBrStyle &style = m_view->styles()[bsFooter];
    const QColor bg = style.Color.isValid() ? style.Color : palette().button().color();
    painter.fillRect(rect(), bg);
    TBrGridModel *model = m_view->gridModel();
    if (model->levelCount() == 0)
        return;
    // Texts are indexed by the model's column, as in the loop below, so columns moved in the
    // header keep their own totals.
    const QStringList &texts = model->view().topFooterTexts();
    const TBrGridHeader *header = m_view->gridHeader();
    // The footer is a widget apart from the view, so the viewport's left edge is carried over
    // through screen coordinates. This keeps the cells under their columns even when the two
    // widgets start at different x.
    const int x0 = mapFromGlobal(m_view->viewport()->mapToGlobal(QPoint(0, 0))).x();
    painter.setPen(styleText(style, bg));
    for (int c = 0; c < header->count() && c < texts.size(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QRect cell(x0 + header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
        // The pen is shared, so it is set for the grid line and then set back for the text in each
        // cell. The line is drawn for a column without a total too.
        painter.setPen(gridLineColor(bg));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.setPen(styleText(style, bg));
        if (!texts[c].isEmpty())
            painter.drawText(
                cell.adjusted(CellPadding, 0, -CellPadding, 0), Qt::AlignVCenter | Qt::AlignRight, texts[c]);
    }
}
