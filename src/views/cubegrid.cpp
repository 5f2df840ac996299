/*
 * Shows a cube's result table as a styled read-only grid and carries the user's column changes
 * back to the cube. Binding a cube hands its table to the model; model resets remake the column
 * records and put the header back in table order, and each finished build then lays the columns
 * out from the cube's fields and goes to the first row. The column records hold the wanted width,
 * visibility and font, and the header sections are set from them. A flag tells the grid's own
 * header changes from the user's. Painting takes its fonts and shortened texts from the grid,
 * through the item delegate.
 */
#include "views/cubegrid.h"

#include "cube/dimensionorder.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "platform/text/textcompare.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/theme.h"
#include "views/cubegridheader.h"
#include "views/cuberesultmodel.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace {

// Where a cell's text goes: 3 pixels in from either side.
QRect cellTextArea(const QRect &cell)
{
    // A cell 64 pixels wide leaves 58 for its text. Painting and CellText both measure with this,
    // so the point where a text is cut matches the area it is drawn in.
    return cell.adjusted(3, 0, -3, 0);
}

// Paints a data cell: the text in the cell's font (OnGetSummaryFont may
// have changed it for the row's kind), clipped to the cell, and the column
// line at its right edge. The grid draws no row lines.
class TCubeGridDelegate : public QAbstractItemDelegate
{
public:
    explicit TCubeGridDelegate(TCubeGrid *grid)
        : QAbstractItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect rect = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        if (selected)
            painter->fillRect(rect, option.palette.brush(QPalette::Highlight));
        const QString text = index.data(Qt::DisplayRole).toString();
        // An empty cell skips the whole block, so OnGetSummaryFont is not run for it.
        if (!text.isEmpty()) {
            const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            const QRect area = cellTextArea(rect);
            painter->setClipRect(area);
            painter->setFont(m_grid->cellFont(index.column(), index.row()));
            painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(area, int(alignment), m_grid->CellText(index));
            // The column line below lies at the cell's right edge, outside the text area, and
            // would not appear while the clip is on.
            painter->setClipping(false);
        }
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->restore();
    }

    // The whole text of a cell whose text does not fit.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QAbstractItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // A text fits exactly when CellText gives it back unchanged, so the tooltip follows the
        // same width and font as the painted cell.
        if (!text.isEmpty() && m_grid->CellText(index) != text) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
            return true;
        }
        // The pointer has come to a cell that needs no tip: one still showing for another cell
        // must go.
        QToolTip::hideText();
        event->ignore();
        return true;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Measured with the column's stored font, so OnGetSummaryFont is not run here. The 8
        // covers the two 3-pixel margins and leaves 2 pixels over.
        const QFontMetrics metrics(m_grid->ColumnFont(index.column()));
        return { metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 8,
            option.rect.height() };
    }

private:
    TCubeGrid *m_grid;
};

// Rounds to the nearest integer, halves to the even one.
int roundHalfEven(double value)
{
    // The halves rule is that of the default floating-point rounding mode: 62.5 gives 62 and 63.5
    // gives 64.
    return int(std::nearbyint(value));
}

} // namespace

TCubeGrid::TCubeGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new TCubeResultModel(this))
    , m_titles(new TCubeGridHeader(Qt::Horizontal, this))
    , m_indicator(new TCubeGridHeader(Qt::Vertical, this))
    , m_color(QApplication::palette().color(QPalette::Button))
    , m_fixedColor(QApplication::palette().color(QPalette::Button))
{
    setHorizontalHeader(m_titles);
    setVerticalHeader(m_indicator);
    setModel(m_model);
    setItemDelegate(new TCubeGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(true);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // The menu belongs to the whole grid: the titles and the row indicator
    // open it as the cells do.
    for (QHeaderView *header :
        { static_cast<QHeaderView *>(m_titles), static_cast<QHeaderView *>(m_indicator) }) {
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint &pos) {
            if (m_menu)
                m_menu->popup(header->viewport()->mapToGlobal(pos));
        });
    }

    QFont title = QApplication::font();
    // Enlarged by 15 percent and rounded to the nearest half point: 9 points give 10.35, doubled
    // 20.7, rounded 21, so 10.5.
    title.setPointSizeF(std::round(title.pointSizeF() * 1.15 * 2) / 2);
    title.setWeight(QFont::DemiBold);
    m_titles->setFont(title);
    m_indicator->setDefaultSectionSize(rowHeight());

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            DrillRow(index.row());
    });

    // The corner over the indicator belongs to the title row.
    if (auto *corner = findChild<QAbstractButton *>())
        corner->installEventFilter(this);

    // Raised before the reset begins, because the header changes its sections during it;
    // modelWasReset lowers the flag once the columns are applied. Without it those sizes would be
    // stored as widths chosen by the user.
    connect(m_model, &TCubeResultModel::modelAboutToBeReset, this, [this] { m_applying = true; });
    connect(m_model, &TCubeResultModel::columnsRemade, this, &TCubeGrid::columnsRemade);
    connect(m_model, &TCubeResultModel::modelReset, this, &TCubeGrid::modelWasReset);
    connect(m_titles, &QHeaderView::sectionResized, this, &TCubeGrid::sectionResizedByUser);
    connect(m_titles, &QHeaderView::sectionMoved, this, [this] { m_titles->noteMove(); });
    applyPalette();
}

TCubeGrid::~TCubeGrid()
{
    freePopupMenu();
}

// ---- Binding and settings

TUniCube *TCubeGrid::DecisionCube() const
{
    return m_cube;
}

void TCubeGrid::SetDecisionCube(TUniCube *value)
{
    // Only the current cube's builds may lay out the grid. The kept connection handle can be
    // dropped without touching the old cube, which may already be destroyed; a handle that was
    // never connected does nothing.
    QObject::disconnect(m_builtLink);
    m_builtLink = {};
    // Set before the model gets the table, since columnsRemade looks up the field widths in this
    // cube.
    m_cube = value;
    m_model->setTable(value ? value->DataSet() : nullptr);
    if (value)
        m_builtLink = connect(value, &TUniCube::built, this, [this] {
            // In this order: showFirstRow picks the first visible column, and visibility is
            // settled by layOutColumns.
            layOutColumns();
            showFirstRow();
        });
    // A cube built before shows at once as it will after its builds.
    layOutColumns();
    showFirstRow();
    SetAutoPopUp(m_autoPopUp);
}

void TCubeGrid::layOutColumns()
{
    // Without an open result table the columns stay as they are.
    if (!m_cube || !m_model->table() || !m_model->table()->active())
        return;
    for (int column = 0; column < ColumnCount(); ++column) {
        const QString &name = m_columns[size_t(column)].fieldName;
        bool visible = false;
        const TCubeField *field = nullptr;
        QString title;
        // Dimensions are looked up first, so a name found among them is never tried as a summary.
        // A column found in neither keeps its title and width and is hidden below.
        if (const TDimensionField *dimension = m_cube->FindDimension(name)) {
            field = dimension;
            visible = dimension->Active() && dimension->Show() && dimension->OpenActive();
            title = dimension->CubeFieldDisplay().trimmed();
        } else if (const TSummaryField *summary = m_cube->FindSummary(name)) {
            field = summary;
            visible = summary->Active();
            title = summary->CubeFieldDisplay();
        }
        if (field) {
            SetColumnTitleAlignment(column, Qt::AlignCenter);
            SetColumnTitle(column, title);
            SetColumnWidth(column, field->CubeFieldSize());
        }
        // Comes after the width, so a column that now appears does so at its new size. The fitting
        // rule follows the loop because it counts visible columns only and needs all of them
        // settled.
        SetColumnVisible(column, visible);
    }
    // Writing the value it has re-applies the fitting rule.
    SetAutoFixColWidth(AutoFixColWidth());
}

void TCubeGrid::showFirstRow()
{
    // A build leaves the result at its first row: the grid shows it with
    // the current-row mark, and the rows above it are never scrolled away
    // (a row without its Year or Month in sight reads wrong).
    int column = -1;
    // Searched from left to right as displayed, not in table order, so the current cell is in the
    // leftmost visible column.
    for (int logical : ColumnsInViewOrder())
        if (ColumnVisible(logical)) {
            column = logical;
            break;
        }
    // With no visible column or no rows there is no cell to make current, so the old one is
    // cleared.
    if (column < 0 || m_model->rowCount() == 0) {
        setCurrentIndex({});
        scrollToTop();
        return;
    }
    setCurrentIndex(m_model->index(0, column));
    // Making a cell current can scroll the view by itself, so the scroll positions are set
    // afterwards.
    scrollToTop();
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void TCubeGrid::SetAutoFixColWidth(bool value)
{
    // The flag is kept even when the source is closed and nothing can be fitted yet; layOutColumns
    // comes back through here after a build.
    m_autoFixColWidth = value;
    if (value && m_cube && m_cube->DecisionDataset() && m_cube->DecisionDataset()->active())
        FixColWidths();
}

void TCubeGrid::SetAutoPopUp(bool value)
{
    m_autoPopUp = value;
    if (value)
        buildPopupMenu();
    else
        freePopupMenu();
}

void TCubeGrid::SetColor(const QColor &value)
{
    m_color = value;
    applyPalette();
}

void TCubeGrid::SetFixedColor(const QColor &value)
{
    m_fixedColor = value;
    applyPalette();
}

QFont TCubeGrid::TitleFont() const
{
    return m_titles->font();
}

void TCubeGrid::SetTitleFont(const QFont &value)
{
    m_titles->setFont(value);
    // The height of the title row depends on its font, so the view has to place its headers and
    // cells again.
    updateGeometries();
}

void TCubeGrid::applyPalette()
{
    QPalette p = palette();
    p.setColor(QPalette::Base, m_color);
    p.setColor(QPalette::Window, m_color);
    p.setColor(QPalette::Text, readableTextColor(m_color, Qt::black));
    // The delegate draws the column lines with Mid, which keeps them a shade darker than the cells
    // whatever their colour: a brightness of 250 gives 200.
    p.setColor(QPalette::Mid, m_color.darker(125));
    setPalette(p);
    // The cells' background is the viewport's; once the grid has moved to
    // another parent the viewport no longer follows the grid's palette.
    viewport()->setPalette(p);
    // FixedColor is not in the palette, so a change of it alone would not repaint the titles, the
    // indicator or the corner without these updates.
    m_titles->viewport()->update();
    m_indicator->viewport()->update();
    viewport()->update();
    if (auto *corner = findChild<QAbstractButton *>())
        corner->update();
}

int TCubeGrid::rowHeight() const
{
    return QFontMetrics(font()).height() + 4;
}

bool TCubeGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The corner button is painted entirely here; returning true keeps it from drawing its own
    // look over this. Its other events pass through, as do those of other watched objects.
    if (event->type() == QEvent::Paint && qobject_cast<QAbstractButton *>(watched)) {
        auto *corner = static_cast<QWidget *>(watched);
        QPainter painter(corner);
        painter.fillRect(corner->rect(), m_fixedColor);
        painter.setPen(m_fixedColor.darker(135));
        painter.drawLine(corner->rect().topRight(), corner->rect().bottomRight());
        painter.drawLine(corner->rect().bottomLeft(), corner->rect().bottomRight());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TCubeGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_indicator->setDefaultSectionSize(rowHeight());
}

// ---- Columns

void TCubeGrid::columnsRemade()
{
    // Columns made from the result table: titled with their field names,
    // as wide as their cube field says, all visible.
    const QStringList &names = m_model->fieldNames();
    // Every earlier setting is dropped here: each column starts 64 wide and visible, with its own
    // copy of the grid's font that cellFont may change later.
    m_columns.assign(size_t(names.size()), Column());
    for (qsizetype i = 0; i < names.size(); ++i) {
        Column &column = m_columns[size_t(i)];
        column.fieldName = names[i];
        column.font = font();
        const TCubeField *field = nullptr;
        if (m_cube && m_model->table()) {
            field = m_cube->FindDimension(names[i]);
            if (!field)
                field = m_cube->FindSummary(names[i]);
        }
        // A field without a positive size leaves the default width in place.
        if (field && field->CubeFieldSize() > 0)
            column.width = field->CubeFieldSize();
    }
}

void TCubeGrid::modelWasReset()
{
    // The columns stand in table order again (a rebuild puts the dimensions
    // in the order the user dragged them to) with their own settings.
    m_applying = true;
    // After each step the columns up to this one stand in their places, and a move shifts those
    // behind it, so the position is read anew every time. Displayed as 2, 0, 1: moving column 0 to
    // the front gives 0, 2, 1, then moving column 1 to second place gives 0, 1, 2.
    for (int logical = 0; logical < m_titles->count(); ++logical) {
        const int visual = m_titles->visualIndex(logical);
        if (visual != logical)
            m_titles->moveSection(visual, logical);
    }
    for (int i = 0; i < ColumnCount(); ++i)
        applyColumn(i);
    m_applying = false;
    m_indicator->viewport()->update();
}

void TCubeGrid::applyColumn(int column)
{
    // Puts back the earlier value rather than false: when modelWasReset calls this for each column
    // in turn, the flag has to stay raised until the last one is done.
    const bool applying = std::exchange(m_applying, true);
    const Column &c = m_columns[size_t(column)];
    // The header is not given a hidden column's width; it stays in the column record and is
    // applied when the column is shown again.
    if (c.visible)
        m_titles->resizeSection(column, c.width);
    m_titles->setSectionHidden(column, !c.visible);
    m_applying = applying;
}

void TCubeGrid::sectionResizedByUser(int logical, int, int newSize)
{
    // Hiding a section makes the header report a size of 0. Storing that would lose the width the
    // column should come back with.
    if (m_applying || logical < 0 || logical >= ColumnCount() || m_titles->isSectionHidden(logical)
        || newSize <= 0)
        return;
    m_columns[size_t(logical)].width = newSize;
    m_titles->noteResize();
}

QString TCubeGrid::ColumnFieldName(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_columns[size_t(column)].fieldName : QString();
}

int TCubeGrid::FindColumn(const QString &fieldName) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (sameFieldName(m_columns[size_t(i)].fieldName, fieldName))
            return i;
    return -1;
}

QString TCubeGrid::ColumnTitle(int column) const
{
    return m_model->title(column);
}

void TCubeGrid::SetColumnTitle(int column, const QString &title)
{
    m_model->setTitle(column, title);
}

Qt::Alignment TCubeGrid::ColumnTitleAlignment(int column) const
{
    return m_model->titleAlignment(column);
}

void TCubeGrid::SetColumnTitleAlignment(int column, Qt::Alignment alignment)
{
    m_model->setTitleAlignment(column, alignment);
}

int TCubeGrid::ColumnWidth(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_columns[size_t(column)].width : 0;
}

void TCubeGrid::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // Recorded for hidden columns too; a negative width becomes 0.
    m_columns[size_t(column)].width = std::max(0, width);
    applyColumn(column);
}

bool TCubeGrid::ColumnVisible(int column) const
{
    return column >= 0 && column < ColumnCount() && m_columns[size_t(column)].visible;
}

void TCubeGrid::SetColumnVisible(int column, bool visible)
{
    // An unchanged state returns early, so repeated layouts do not touch the header for it.
    if (column < 0 || column >= ColumnCount() || m_columns[size_t(column)].visible == visible)
        return;
    m_columns[size_t(column)].visible = visible;
    applyColumn(column);
}

QFont TCubeGrid::ColumnFont(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_columns[size_t(column)].font : font();
}

QList<int> TCubeGrid::ColumnsInViewOrder() const
{
    QList<int> columns;
    // Hidden columns are in the list as well, so callers that want only what is seen must also ask
    // ColumnVisible. The range check covers a header whose section count differs from the column
    // records.
    for (int visual = 0; visual < m_titles->count(); ++visual) {
        const int logical = m_titles->logicalIndex(visual);
        if (logical >= 0 && logical < ColumnCount())
            columns << logical;
    }
    return columns;
}

QFont TCubeGrid::cellFont(int column, int row)
{
    if (column < 0 || column >= ColumnCount())
        return font();
    // A reference, not a copy: what the handler changes stays in the column for the next cell of
    // any kind. A handler that makes totals bold must therefore also turn bold off for data rows.
    // It must set values rather than add to them, since it runs more than once for a painted cell:
    // once for the font and again within CellText.
    QFont &font = m_columns[size_t(column)].font;
    if (OnGetSummaryFont && m_cube && m_cube->FirstDimensionField())
        OnGetSummaryFont(font, TRecordType(m_model->rowKind(row)));
    return font;
}

QString TCubeGrid::CellText(const QModelIndex &index)
{
    if (!index.isValid())
        return QString();
    const QString text = index.data(Qt::DisplayRole).toString();
    // Takes the width the header shows now, not the stored one; the height of 1 plays no part.
    const int width = cellTextArea(QRect(0, 0, columnWidth(index.column()), 1)).width();
    // A subtotal caption wider than its column ends in "…" rather than
    // being cut; so does a number, which cut short would read as another.
    return QFontMetrics(cellFont(index.column(), index.row())).elidedText(text, Qt::ElideRight, width);
}

void TCubeGrid::FixColWidths()
{
    // The fixed 30 is scaled along with the widths, so the columns end up short of the grid's full
    // width. In a grid 800 wide, columns of 170 and 200 make a total of 400 and a scale of 2,
    // giving 340 and 400, with 60 left over. Running it again starts from those results and gives
    // 353 and 416, so it is not a fixed outcome; layOutColumns first restores the fields' own
    // sizes.
    double total = 30;
    for (const Column &c : m_columns)
        if (c.visible)
            total += c.width;
    // No visible column, or only ones of zero width: there is nothing to scale.
    if (total <= 30)
        return;
    const double scale = double(width()) / total;
    for (int i = 0; i < ColumnCount(); ++i) {
        Column &c = m_columns[size_t(i)];
        if (!c.visible)
            continue;
        c.width = roundHalfEven(c.width * scale);
        applyColumn(i);
    }
}

void TCubeGrid::StoreColumnWidths()
{
    if (!m_cube)
        return;
    const auto store = [this](TCubeFields &fields) {
        for (int i = 0; i < fields.Count(); ++i) {
            TCubeField *field = fields.GetCubeField(i);
            // Goes by field name, so the order of the columns does not matter. Fields without a
            // column keep their size, and hidden columns store their recorded width.
            const int column = FindColumn(field->CubeFieldName());
            if (column >= 0)
                field->SetCubeFieldSize(ColumnWidth(column));
        }
    };
    store(*m_cube->Dimensions());
    store(*m_cube->Summaries());
}

bool TCubeGrid::CanDragColumn(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return false;
    // Tests for a summary rather than for a dimension, so without a cube every existing column may
    // be dragged.
    return !m_cube || !m_cube->FindSummary(m_columns[size_t(column)].fieldName);
}

void TCubeGrid::ColumnMoved(Qt::KeyboardModifiers modifiers)
{
    if (!m_cube)
        return;
    // Only visible columns are listed, from left to right; summary columns among them are passed
    // on too.
    QStringList fields;
    for (int column : ColumnsInViewOrder())
        if (ColumnVisible(column))
            fields << m_columns[size_t(column)].fieldName;
    // The cube takes the new order at once, with or without Shift; only the build can be put off.
    // That build then lays the grid out again through the built signal.
    moveDimensionsToColumns(*m_cube, fields);
    // With Shift the new order waits for the next build.
    if (!(modifiers & Qt::ShiftModifier))
        runShowingErrors(window(), [this] { m_cube->BuildCube(); });
}

// ---- Events

void TCubeGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_menu) {
        // Only a mouse request points at a cell. Opened from the keyboard, or with the pointer
        // beside the rows, the menu works on the current row, which is -1 when there is none.
        const QModelIndex at
            = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : QModelIndex();
        m_menuRow = at.isValid() ? at.row() : currentIndex().row();
        m_menu->popup(event->globalPos());
        event->accept();
        return;
    }
    QTableView::contextMenuEvent(event);
}

void TCubeGrid::keyPressEvent(QKeyEvent *event)
{
    // Without a drill handler or a current cell, Enter keeps the table view's usual handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OnDrill
        && currentIndex().isValid()) {
        DrillRow(currentIndex().row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TCubeGrid::DrillRow(int gridRow)
{
    // Grid rows and physical table rows are numbered separately; a negative result means that no
    // table row stands behind this one.
    const int row = m_model->tableRow(gridRow);
    if (row >= 0 && OnDrill)
        OnDrill(row);
}

void TCubeGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The view finishes with the release first, so the handler finds its state up to date.
    QTableView::mouseReleaseEvent(event);
    if (OnMouseUp)
        OnMouseUp(this, event);
}

void TCubeGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The indicator follows the current row.
    m_indicator->viewport()->update();
}
