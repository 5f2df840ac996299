/*
 * Lets the user reorder a cube's shown dimensions in a modal window that edits copies. The
 * constructor fills the list and m_workFields in the same order, so one row number addresses both.
 * Mouse events on the list's viewport pass through eventFilter, which turns them into a drag with
 * a marker and a drop; the drop moves the row and its copy together, one place at a time. Once the
 * window has closed, applyResult() gives the copies to the cube and rebuilds it, provided the user
 * accepted.
 */
#include "app/dimorderform.h"

#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/docking/dockable.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/theme.h"
#include "views/cubegrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>

namespace {

constexpr int ButtonWidth = 23;
constexpr int ButtonHeight = 22;

// The images of the two buttons: a check mark and a cross.
QIcon buttonImage(bool accept)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (accept) {
        path.moveTo(6, 17);
        path.lineTo(13, 24);
        path.lineTo(26, 8);
    } else {
        path.moveTo(8, 8);
        path.lineTo(24, 24);
        path.moveTo(24, 8);
        path.lineTo(8, 24);
    }
    // A light rim under the stroke keeps it readable on every accent colour.
    p.setPen(QPen(QColor(255, 255, 255, 210), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    // This stroke is 5 wide over a rim of 9, so 2 units of rim stay visible on each side.
    p.setPen(QPen(accept ? QColor(0x1e, 0x8c, 0x2f) : QColor(0xc6, 0x28, 0x28), 5, Qt::SolidLine,
        Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    return QIcon(pixmap);
}

// The view window the grid stands in, for centring; its top-level window
// when it is not in one.
QWidget *ownerOf(TCubeGrid *grid)
{
    // The search starts at the grid's parent and stops at the nearest dockable window.
    for (QWidget *w = grid ? grid->parentWidget() : nullptr; w; w = w->parentWidget())
        if (qobject_cast<TDockableFRM *>(w))
            return w;
    return grid ? grid->window() : nullptr;
}

} // namespace

void TDimOrderFRM::EditDimensionOrder(TCubeGrid *Grid)
{
    if (!Grid || !Grid->DecisionCube())
        return;
    TDimOrderFRM window(Grid, ownerOf(Grid));
    window.exec();
    // Called after a cancel too, since applyResult() checks the dialog's result itself. The
    // rebuild starts only when the modal loop has ended.
    runShowingErrors(Grid->window(), [&window] { window.applyResult(); });
}

TDimOrderFRM::TDimOrderFRM(TCubeGrid *grid, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_grid(grid)
    , m_workFields(std::make_unique<TCubeFields>(nullptr, TCubeFields::TItemClass::Dimension))
    , m_list(new QListWidget(this))
    , m_btnSelect(new QToolButton(this))
    , m_btnCancel(new QToolButton(this))
    , m_dropMarker(new QWidget(m_list->viewport()))
{
    setModal(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse events go to the viewport and keys to the list itself, so the filter has to sit on
    // both.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    m_dropMarker->hide();
    m_dropMarker->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A plain widget paints no background of its own; without this the marker would be invisible.
    // Its colour is the palette's Window role, set in applyTheme().
    m_dropMarker->setAutoFillBackground(true);

    // The shown dimensions, in the cube's order, and a copy of each.
    if (TUniCube *cube = grid ? grid->DecisionCube() : nullptr) {
        const TCubeFields &dimensions = *cube->Dimensions();
        for (int i = 0; i < dimensions.Count(); ++i) {
            const TDimensionField *d = dimensions.Dimension(i);
            // A hidden dimension is left out of both the list and the copies. Skipping it in one
            // alone would shift the rows against m_workFields, and MoveSelected() would then move
            // the wrong field.
            if (!d->Show())
                continue;
            m_list->addItem(d->CubeFieldDisplay());
            m_workFields->Add()->Assign(*d);
        }
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);

    const struct {
        QToolButton *button;
        QString hint;
        bool accept;
    } buttons[] = { { m_btnSelect, tr("Επιλογή"), true }, { m_btnCancel, tr("Ακύρωση"), false } };
    for (const auto &b : buttons) {
        b.button->setAutoRaise(true);
        b.button->setToolTip(b.hint);
        b.button->setIcon(buttonImage(b.accept));
        b.button->setIconSize(QSize(16, 16));
        b.button->setFixedSize(ButtonWidth, ButtonHeight);
        // Clicking a button leaves the keyboard focus where it was, so the arrow keys keep working
        // in the list.
        b.button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_btnSelect, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QToolButton::clicked, this, &QDialog::reject);

    // The designed size, grown when the desktop font or long names need it.
    const QFontMetrics metrics(m_list->font());
    const int itemHeight = std::max(13, metrics.height() + 2);
    int textWidth = 0;
    for (int i = 0; i < m_list->count(); ++i)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(m_list->item(i)->text()));
    const int width = std::max(DesignedClientSize.width(), textWidth + 28);
    // Room for at most 12 rows, with a floor of 97; longer lists scroll. With rows 20 high, 8
    // dimensions give 8 * 20 + 6 = 166, and 12 or more give 246. The window adds the designed 122
    // - 97 = 25 for the buttons, so 166 becomes a height of 191.
    const int listHeight = std::max(97, std::min(m_list->count(), 12) * itemHeight + 6);
    const int height = listHeight + DesignedClientSize.height() - 97;
    setFixedSize(width, height);
    // Inset by one pixel at the left, top and right, where the accent background shows as a
    // border.
    m_list->setGeometry(1, 1, width - 2, listHeight - 1);
    // Both buttons are placed from the right edge: at the designed width of 207 they start at 160
    // and 183, leaving one pixel free at the right.
    m_btnSelect->move(width - 2 * ButtonWidth - 1, listHeight + 2);
    m_btnCancel->move(width - ButtonWidth - 1, listHeight + 2);
    applyTheme();
}

TDimOrderFRM::~TDimOrderFRM() = default;

void TDimOrderFRM::applyTheme()
{
    const TThemeColors colors = currentThemeColors();
    paintBackground(this, colors.AccentColor);
    QPalette list = m_list->palette();
    list.setColor(QPalette::Base, colors.WindowColor);
    list.setColor(QPalette::Text, readableTextColor(colors.WindowColor, Qt::black));
    m_list->setPalette(list);
    QPalette marker = m_dropMarker->palette();
    marker.setColor(QPalette::Window, readableTextColor(colors.WindowColor, colors.AccentColor));
    m_dropMarker->setPalette(marker);
}

void TDimOrderFRM::showEvent(QShowEvent *event)
{
    // Centred over the owner window.
    if (QWidget *owner = parentWidget()) {
        // The owner may be docked inside another window, where its own position is relative to its
        // parent, so the corner is mapped to the screen first.
        const QRect area(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        move(area.center() - rect().center());
    }
    QDialog::showEvent(event);
}

// ---- Keys

bool TDimOrderFRM::eventFilter(QObject *watched, QEvent *event)
{
    // Return, Enter and Escape close the dialog here and go no further. Other keys, such as the
    // arrows, pass on to the list; one that the list ignores can still arrive at keyPressEvent().
    if (event->type() == QEvent::KeyPress) {
        // The window sees keys before its list does.
        bool handled = false;
        FormKeyDown(static_cast<QKeyEvent *>(event), &handled);
        if (handled)
            return true;
    }
    if (watched == m_list->viewport() && listMouseEvent(event))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TDimOrderFRM::listMouseEvent(QEvent *event)
{
    // The drag of an item: it starts when the mouse moves with the button
    // down on the list, and drops where the button is let go.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = true;
            m_dragging = false;
            m_pressPos = mouse->position().toPoint();
        }
        // The press is only noted, not consumed, so the list still selects the item under the
        // mouse.
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint pos = mouse->position().toPoint();
        // A small movement during a click must not count as a drag. With a start distance of 10, a
        // move of (6, 3) sums to 9 and is ignored, while (6, 4) starts the drag.
        if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            // Pressing selected the item; the drag starts where the mouse went down.
            Dim_FieldsStartDrag(m_pressPos);
        }
        if (!m_dragging)
            return false;
        updateDropMarker(pos);
        return true; // no selection by dragging
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            return false;
        m_pressed = false;
        m_dropMarker->hide();
        m_list->viewport()->unsetCursor();
        // Reads and clears the flag in one step. A click that never became a drag returns false,
        // so the list handles its release as usual.
        if (!std::exchange(m_dragging, false))
            return false;
        if (Dim_FieldsDragOver(mouse->position().toPoint()))
            Dim_FieldsDragDrop(mouse->position().toPoint());
        // With no row marked as dragged, Dim_FieldsDragOver() refuses again until the next drag
        // starts.
        m_dragIndex = -1;
        return true;
    }
    default:
        return false;
    }
}

void TDimOrderFRM::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    FormKeyDown(event, &handled);
    if (!handled)
        QDialog::keyPressEvent(event);
}

void TDimOrderFRM::FormKeyDown(QKeyEvent *event, bool *handled)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        *handled = true;
        break;
    case Qt::Key_Escape:
        reject();
        *handled = true;
        break;
    default:
        break;
    }
}

// ---- Reordering

void TDimOrderFRM::Dim_FieldsStartDrag(const QPoint &pos)
{
    // A drag begun on the empty area below the items gets -1: the mouse shows the forbidden
    // cursor, and letting go changes nothing.
    const QModelIndex index = m_list->indexAt(pos);
    m_dragIndex = index.isValid() ? index.row() : -1;
    if (m_dragIndex >= 0)
        m_list->setCurrentRow(m_dragIndex);
}

bool TDimOrderFRM::Dim_FieldsDragOver(const QPoint &) const
{
    // The position plays no part: once an item is being dragged, every point is accepted, and
    // targetAt() turns it into a row.
    return m_dragIndex != -1;
}

int TDimOrderFRM::targetAt(const QPoint &pos) const
{
    // Below the last item: the end of the list.
    const QModelIndex index = m_list->indexAt(pos);
    // An empty list gives -1, which updateDropMarker() treats as no target.
    return index.isValid() ? index.row() : m_list->count() - 1;
}

void TDimOrderFRM::updateDropMarker(const QPoint &pos)
{
    const bool accepted = Dim_FieldsDragOver(pos);
    m_list->viewport()->setCursor(accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    const int target = accepted ? targetAt(pos) : -1;
    if (target < 0 || target == m_dragIndex) {
        m_dropMarker->hide();
        return;
    }
    // A line where the item would land: above the target going up, below it going down.
    const QRect item = m_list->visualItemRect(m_list->item(target));
    const int y = target < m_dragIndex ? item.top() : item.bottom();
    // The line is 2 pixels high and straddles the edge; the clamp keeps it fully visible above row
    // 0, where y - 1 would be -1.
    m_dropMarker->setGeometry(0, std::max(0, y - 1), m_list->viewport()->width(), 2);
    m_dropMarker->show();
    m_dropMarker->raise();
}

void TDimOrderFRM::Dim_FieldsDragDrop(const QPoint &pos)
{
    if (m_dragIndex == -1)
        return;
    const int target = targetAt(pos);
    // The item ends on the target's own row. Dragging A from row 0 to row 2 in A B C D takes two
    // steps of +1: B A C D, then B C A D. When the target is the dragged row itself, the loop does
    // not run.
    const int step = target > m_dragIndex ? 1 : -1;
    m_list->setUpdatesEnabled(false);
    // MoveSelected() works on the current row, so the dragged item must be current first; each
    // move then keeps it current. Both ends lie within the list, so no step is refused and
    // m_dragIndex stays in line with the row.
    m_list->setCurrentRow(m_dragIndex);
    // The item travels one place at a time.
    while (m_dragIndex != target) {
        MoveSelected(step);
        m_dragIndex += step;
    }
    m_list->setUpdatesEnabled(true);
}

void TDimOrderFRM::MoveSelected(int Delta)
{
    const int i = m_list->currentRow();
    // Without a selection, or at either end of the list, nothing moves, neither the row nor the
    // copy.
    if (i < 0 || i + Delta < 0 || i + Delta > m_list->count() - 1)
        return;
    // The copy takes the same new place as the row below; applyResult() reads only the copies,
    // never the list.
    m_workFields->GetCubeField(i)->SetIndex(i + Delta);
    QListWidgetItem *item = m_list->takeItem(i);
    // The row is counted after the removal, which suits both directions: taking A from A B C
    // leaves B C, and inserting at 1 gives B A C. The item belongs to nobody between the two
    // calls.
    m_list->insertItem(i + Delta, item);
    m_list->setCurrentRow(i + Delta);
}

void TDimOrderFRM::applyResult()
{
    TUniCube *cube = m_grid ? m_grid->DecisionCube() : nullptr;
    // Closing by the cancel button or Escape leaves a result other than Accepted, and the cube is
    // not touched.
    if (result() != QDialog::Accepted || !cube)
        return;
    // The new order has to be in the cube before the build that uses it.
    cube->ReorderDimensions(*m_workFields);
    cube->BuildCube();
}
