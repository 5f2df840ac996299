/*
 * Lets the user tick which values of a cube dimension take part, and draws, sizes and places the
 * frameless window that asks. ShowFilterWindow drives the set-up in a fixed order: build, fill,
 * place, then show, since the placing needs the size that the filling sets. Ticks live only in the
 * list widget until ApplyFilter turns the unticked rows into the dimension's filters and asks the
 * pivot bar for a build. Three flags steer closing: whether the window was ever active, whether
 * the mask dialog is open, and whether closing has begun. The mouse handlers at the end replace
 * the sizing border that a frameless window lacks.
 */
#include "views/cubefilterform.h"

#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "views/cubefilterorder.h"
#include "views/cubemask.h"
#include "views/unipivot.h"
#include "views/unipivotbutton.h"
#include "views/unipivotglyphs.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace {

// Rows of the designed height, whatever the font asks for.
class TFixedRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the height is replaced; the width still follows the text and the font.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(TCubeFiltersFRM::ItemHeight);
        return size;
    }
};

// A flat button that remembers the modifier keys of its last click, so that
// Shift+Click can be told from a click.
class TSpeedButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    Qt::KeyboardModifiers clickModifiers() const { return m_modifiers; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Stored before the base call, because that call emits clicked() and the slot reads
        // clickModifiers() at once.
        m_modifiers = event->modifiers();
        QToolButton::mouseReleaseEvent(event);
    }

private:
    Qt::KeyboardModifiers m_modifiers;
};

TSpeedButton *makeSpeedButton(QWidget *parent, const QString &glyph, const QString &hint)
{
    auto *button = new TSpeedButton(parent);
    button->setAutoRaise(true);
    // A click must not take the focus from the list, or its Enter, Escape and menu shortcuts would
    // stop working.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(23, 22);
    button->setIconSize(QSize(16, 16));
    QIcon icon;
    icon.addPixmap(glyphPixmap(glyph, QSize(16, 16), 1.0));
    icon.addPixmap(glyphPixmap(glyph, QSize(16, 16), 2.0));
    button->setIcon(icon);
    button->setToolTip(hint);
    return button;
}

bool isEnterKey(int key)
{
    // Qt reports the main key as Key_Return and the keypad one as Key_Enter.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---- Size and place

QSize TCubeFiltersFRM::filterWindowSize(int buttonWidth, qsizetype valueCount)
{
    const int width = buttonWidth < DesignSize.width() ? buttonWidth : DesignSize.width();
    // Computed in 64 bits so that a huge value count cannot overflow; the cast back to int happens
    // only below 200. Three values need 3 * 15 + 29 + 10 = 84 pixels; eleven need 204 and so get
    // the design height of 181, with the list scrolling.
    const qint64 needed = qint64(valueCount) * RowAllowance + ButtonPanelHeight + 10;
    const int height = needed < 200 ? int(needed) : DesignSize.height();
    return { width, height };
}

QPoint TCubeFiltersFRM::filterWindowPosition(const QRect &button, const QSize &window, const QRect &screen)
{
    // One past the last pixel, unlike QRect::right() and bottom(), so these compare directly with
    // a position plus a size.
    const int screenRight = screen.left() + screen.width();
    const int screenBottom = screen.top() + screen.height();
    int left = button.left();
    int top = button.top() + button.height();
    // With a screen 768 high, a button at y 700 that is 20 high and a window of 181, the lower
    // place would end at 720 + 181 = 901, past 738, so the window goes to 700 - 181 = 519.
    if (top + window.height() > screenBottom - 30)
        top = button.top() - window.height();
    if (left + window.width() > screenRight) {
        if (button.left() > screen.left())
            left = button.left() + button.width() - window.width();
        else
            left = screenRight - window.width();
    }
    return { left, top };
}

TCubeFiltersFRM *TCubeFiltersFRM::ShowFilterWindow(TPivotButton *PivotButton)
{
    // Without a dimension there is nothing to list, so callers get nullptr and must check for it.
    if (!PivotButton || !PivotButton->Dimension())
        return nullptr;
    // Nobody has to delete the window: WA_DeleteOnClose frees it, so the returned pointer is good
    // only until it closes.
    auto *window = new TCubeFiltersFRM(PivotButton);
    window->FillFilter();
    window->PlaceWindow();
    // It may grow but not shrink below what it opened with.
    window->setMinimumSize(window->size());
    window->show();
    window->raise();
    window->activateWindow();
    // The list needs the focus for eventFilter to see Enter and Escape and for the actions'
    // shortcuts to fire.
    window->m_list->setFocus();
    return window;
}

// ---- The window

TCubeFiltersFRM::TCubeFiltersFRM(TPivotButton *PivotButton)
    : QWidget(PivotButton ? PivotButton->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint)
    , m_button(PivotButton)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Επιλογή"));
    // Delivers mouse moves with no button held, which mouseMoveEvent needs to change the cursor
    // over the frame.
    setMouseTracking(true);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("chbDimFilter"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new TFixedRowDelegate(m_list));
    // Holds because the delegate gives each row the same height; the view may then measure one row
    // instead of all.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("panel_buttons"));
    m_select = makeSpeedButton(
        m_panel, QStringLiteral("FILTERSELECT"), tr("Επιλογή (Shift+Click Αλλαγή χωρίς υπολογισμό)"));
    m_select->setObjectName(QStringLiteral("btnSelect"));
    m_cancel = makeSpeedButton(m_panel, QStringLiteral("FILTERCANCEL"), tr("Ακύρωση"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // The cast is valid because makeSpeedButton made the button. The modifiers come from the click
    // itself, so Shift held at the release means storing without a build.
    connect(m_select, &QToolButton::clicked, this,
        [this] { ApplyFilter(static_cast<TSpeedButton *>(m_select)->clickModifiers()); });
    connect(m_cancel, &QToolButton::clicked, this, &QWidget::close);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu"));
    m_selectAll = m_menu->addAction(tr("Επιλογή όλων"));
    m_selectAll->setObjectName(QStringLiteral("SelectAll"));
    m_selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    m_cancelAll = m_menu->addAction(tr("Ακύρωση όλων"));
    m_cancelAll->setObjectName(QStringLiteral("CancelAll"));
    m_cancelAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_mask = m_menu->addAction(tr("Φίλτρα"));
    m_mask->setObjectName(QStringLiteral("mnMask"));
    m_mask->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The menu's keys work while the list has the focus, as the list's own.
    for (QAction *action : { m_selectAll, m_cancelAll, m_mask }) {
        action->setShortcutContext(Qt::WidgetShortcut);
        m_list->addAction(action);
    }
    connect(m_selectAll, &QAction::triggered, this, [this] { setAllChecks(true); });
    connect(m_cancelAll, &QAction::triggered, this, [this] { setAllChecks(false); });
    connect(m_mask, &QAction::triggered, this, [this] { ShowMaskWindow(m_list); });
    // For a scrolling view the signal's position is relative to the viewport, not to the list
    // widget, so it is mapped from there.
    connect(m_list, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { m_menu->popup(m_list->viewport()->mapToGlobal(pos)); });

    // A button that goes away (its bar rebuilt) takes the window with it.
    if (PivotButton)
        connect(PivotButton, &QObject::destroyed, this, &QWidget::close);

    resize(DesignSize);
}

TCubeFiltersFRM::~TCubeFiltersFRM() = default;

TDimensionField *TCubeFiltersFRM::Dimension() const
{
    // The pointer clears itself when the button is destroyed, so the result may turn to nullptr
    // during the window's life and has to be tested at each use.
    return m_button ? m_button->Dimension() : nullptr;
}

void TCubeFiltersFRM::FillFilter()
{
    TDimensionField *dimension = Dimension();
    if (!dimension)
        return;
    // The unsorted texts serve for the count; the display order is worked out separately from the
    // data type.
    const QStringList values = dimension->SavedValues().Texts();
    if (m_button)
        resize(filterWindowSize(m_button->width(), values.size()));

    const QStringList ordered = filterValueOrder(values, dimension->DataType());
    const TCubeStringList &filters = dimension->SavedFilters();
    // Holds back repaints while the rows are replaced; it must be switched on again below or the
    // list stays frozen.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    for (const QString &text : ordered) {
        auto *item = new QListWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The filters hold the excluded texts, so the meaning is inverted: a text found there is
        // unticked, and an empty filter set gives a list with all rows ticked. ApplyFilter makes
        // the same inversion on the way back.
        item->setCheckState(filters.Contains(text) ? Qt::Unchecked : Qt::Checked);
        m_list->addItem(item);
    }
    m_list->setUpdatesEnabled(true);
}

void TCubeFiltersFRM::PlaceWindow()
{
    if (!m_button)
        return;
    // Global coordinates, as the window is a top-level one and the screen area is given in them
    // too.
    const QRect button(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
    QScreen *screen = m_button->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The fixed area serves only when no screen is known at all.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    move(filterWindowPosition(button, size(), area));
}

void TCubeFiltersFRM::ApplyFilter(Qt::KeyboardModifiers modifiers)
{
    // Once closing has begun, a second confirmation must not store the filters or build again.
    if (m_closing)
        return;
    // Fetched before close() into a guarded local, so the build below needs nothing from this
    // window and is skipped if the bar has gone.
    QPointer<TUniPivot> bar = m_button ? m_button->PivotBar() : nullptr;
    if (TDimensionField *dimension = Dimension()) {
        // Cleared and refilled in one go: the list sorts once instead of
        // placing every text by itself.
        QStringList excluded;
        for (int i = 0; i < m_list->count(); ++i)
            if (m_list->item(i)->checkState() != Qt::Checked)
                excluded << m_list->item(i)->text();
        dimension->SavedFilters().SetTexts(excluded);
    }
    // Closing comes after the ticks are read and before the build, so the window is off the screen
    // while the cube is built. The object outlives this call, since Qt defers the deletion that
    // WA_DeleteOnClose asks for.
    close();
    // With Shift the filters wait for the next build.
    if (bar && !modifiers.testFlag(Qt::ShiftModifier))
        bar->BuildCube();
}

void TCubeFiltersFRM::ShowMaskWindow(QListWidget *List)
{
    if (!List || m_maskOpen)
        return;
    QPointer<TCubeFiltersFRM> self(this);
    QPointer<QListWidget> list(List);
    // Set before the dialog runs: it takes the activation away, and changeEvent would otherwise
    // treat that as a click elsewhere and close this window. It also stops a second mask window
    // from opening.
    m_maskOpen = true;
    {
        TCubeMask mask(this);
        const bool accepted = mask.exec() == QDialog::Accepted;
        if (accepted && list)
            mask.ApplyMask(list);
    }
    if (!self)
        return;
    // Cleared only after the block above has destroyed the dialog, so activation changes during
    // its closing are still ignored.
    m_maskOpen = false;
    activateWindow();
    m_list->setFocus();
}

void TCubeFiltersFRM::setAllChecks(bool checked)
{
    // Changes only the ticks on screen; the dimension's filters stay as they were until
    // ApplyFilter.
    m_list->setUpdatesEnabled(false);
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_list->setUpdatesEnabled(true);
}

bool TCubeFiltersFRM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter arrives with KeypadModifier set; masking it out lets that key count
        // as unmodified. With Shift, Ctrl or Alt held, the key goes on to the normal handling.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier) {
            if (isEnterKey(key->key())) {
                ApplyFilter(Qt::NoModifier);
                // Returning true keeps the key from the list, which would otherwise handle it as
                // well.
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                close();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCubeFiltersFRM::changeEvent(QEvent *event)
{
    // Losing the activation counts only after the window has had it once, so a change reported
    // while it is still opening does not close it. Testing m_closing prevents a second close()
    // when hiding the window takes the activation away.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            m_wasActive = true;
        else if (m_wasActive && !m_maskOpen && !m_closing)
            close(); // the user clicked elsewhere
    }
    QWidget::changeEvent(event);
}

void TCubeFiltersFRM::closeEvent(QCloseEvent *event)
{
    // Set before anything else and not reset, as the window is freed after closing. ApplyFilter
    // and changeEvent both rely on it.
    m_closing = true;
    QWidget::closeEvent(event);
}

void TCubeFiltersFRM::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContents();
}

void TCubeFiltersFRM::layoutContents()
{
    // At the design size of 300 x 181 the client is 292 x 173 from (4, 4): the list takes 144 rows
    // of pixels, and the panel the 29 from y 148. The max() calls keep sizes from going negative
    // in a tiny window.
    const QRect client = rect().adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
    const int panelHeight = std::min(ButtonPanelHeight, std::max(0, client.height()));
    m_list->setGeometry(
        client.left(), client.top(), std::max(0, client.width()), std::max(0, client.height() - panelHeight));
    m_panel->setGeometry(
        client.left(), client.bottom() + 1 - panelHeight, std::max(0, client.width()), panelHeight);
    // Both buttons keep to the right edge, the select button left of cancel.
    const int top = (panelHeight - m_cancel->height()) / 2;
    // In a panel 292 wide, cancel lands at 292 - 3 - 23 = 266 and select at 243, both at y (29 -
    // 22) / 2 = 3.
    m_cancel->move(m_panel->width() - 3 - m_cancel->width(), top);
    m_select->move(m_cancel->x() - m_select->width(), top);
}

void TCubeFiltersFRM::paintEvent(QPaintEvent *)
{
    // The sizing frame: a raised edge around a band of the button face.
    QPainter painter(this);
    const QRect r = rect();
    const QPalette &pal = palette();
    // Fills the whole window, but the list and the panel cover the client, so only the frame band
    // shows.
    painter.fillRect(r, pal.color(QPalette::Button));
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(pal.color(QPalette::Shadow));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.setPen(pal.color(QPalette::Dark));
    // drawRect() paints its right and bottom lines one pixel beyond the rectangle, hence the
    // uneven margins. In a window 300 wide the lines fall on x 3 and 296, just outside the
    // client's 4 to 295.
    painter.drawRect(r.adjusted(FrameWidth - 1, FrameWidth - 1, -FrameWidth, -FrameWidth));
}

// Tells which window edges a point in window coordinates would drag; none inside the client area,
// two at a corner. With a grip of 12, (10, 2) gives left and top, while (50, 2) gives top alone.
Qt::Edges TCubeFiltersFRM::edgesAt(const QPoint &pos) const
{
    // Corners take a little more than the frame, as window frames do.
    const int grip = FrameWidth + 8;
    Qt::Edges edges;
    if (pos.x() < FrameWidth
        || (pos.x() < grip && (pos.y() < FrameWidth || pos.y() >= height() - FrameWidth)))
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - FrameWidth
        || (pos.x() >= width() - grip && (pos.y() < FrameWidth || pos.y() >= height() - FrameWidth)))
        edges |= Qt::RightEdge;
    if (pos.y() < FrameWidth || (pos.y() < grip && (pos.x() < FrameWidth || pos.x() >= width() - FrameWidth)))
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - FrameWidth
        || (pos.y() >= height() - grip && (pos.x() < FrameWidth || pos.x() >= width() - FrameWidth)))
        edges |= Qt::BottomEdge;
    return edges;
}

void TCubeFiltersFRM::mousePressEvent(QMouseEvent *event)
{
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !edges) {
        QWidget::mousePressEvent(event);
        return;
    }
    // When the window system takes over the sizing, m_sizing stays empty and the manual path in
    // mouseMoveEvent is not used.
    if (windowHandle() && windowHandle()->startSystemResize(edges))
        return;
    // Manual sizing keeps the starting point and geometry. The point is global because the
    // window's own coordinates shift when its left or top edge moves.
    m_sizing = edges;
    m_sizingFrom = event->globalPosition().toPoint();
    m_sizingStart = geometry();
}

void TCubeFiltersFRM::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_sizing) {
        const Qt::Edges edges = edgesAt(event->position().toPoint());
        // Top-left and bottom-right share one diagonal cursor, the other two corners the opposite
        // one; corners are tested first because they also contain a single edge.
        const bool diagonal = (edges.testFlag(Qt::LeftEdge) && edges.testFlag(Qt::TopEdge))
            || (edges.testFlag(Qt::RightEdge) && edges.testFlag(Qt::BottomEdge));
        const bool antiDiagonal = (edges.testFlag(Qt::RightEdge) && edges.testFlag(Qt::TopEdge))
            || (edges.testFlag(Qt::LeftEdge) && edges.testFlag(Qt::BottomEdge));
        if (diagonal)
            setCursor(Qt::SizeFDiagCursor);
        else if (antiDiagonal)
            setCursor(Qt::SizeBDiagCursor);
        else if (edges & (Qt::LeftEdge | Qt::RightEdge))
            setCursor(Qt::SizeHorCursor);
        else if (edges & (Qt::TopEdge | Qt::BottomEdge))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Measured from the press, not from the last move, so that clamped steps do not add up and the
    // edge meets the pointer again when it comes back.
    const QPoint delta = event->globalPosition().toPoint() - m_sizingFrom;
    QRect r = m_sizingStart;
    // The edge being dragged is clamped so that the opposite one stays put. With the left at 100,
    // a width of 300 and a least width of 200, a drag of 150 to the right gives min(250, 399 + 1 -
    // 200) = 200, leaving the right edge at 399. The + 1 and - 1 allow for QRect's inclusive right
    // and bottom.
    const QSize least = minimumSize();
    if (m_sizing.testFlag(Qt::LeftEdge))
        r.setLeft(std::min(r.left() + delta.x(), r.right() + 1 - least.width()));
    if (m_sizing.testFlag(Qt::RightEdge))
        r.setRight(std::max(r.right() + delta.x(), r.left() + least.width() - 1));
    if (m_sizing.testFlag(Qt::TopEdge))
        r.setTop(std::min(r.top() + delta.y(), r.bottom() + 1 - least.height()));
    if (m_sizing.testFlag(Qt::BottomEdge))
        r.setBottom(std::max(r.bottom() + delta.y(), r.top() + least.height() - 1));
    setGeometry(r);
}

void TCubeFiltersFRM::mouseReleaseEvent(QMouseEvent *event)
{
    // Ends manual sizing; further moves only choose the cursor again.
    m_sizing = {};
    QWidget::mouseReleaseEvent(event);
}
