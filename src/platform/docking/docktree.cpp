/*
 * Keeps docked widgets in nested splitters and shares out the space when one is added. Inserting
 * puts a widget beside the whole tree or into the cell of one already there, with a new splitter
 * level when the direction differs; removing takes it out and folds away levels left with a single
 * child. m_order records the widgets apart from the splitters, and lookups go by it and not by the
 * nesting. The root splitter stays the same object throughout.
 */
#include "platform/docking/docktree.h"

#include <QVBoxLayout>

#include <numeric>

namespace {

class TDockSplitterHandle : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override { }
};

Qt::Orientation axisOf(TDockAlign align)
{
    return (align == alLeft || align == alRight) ? Qt::Horizontal : Qt::Vertical;
}

bool goesBefore(TDockAlign align)
{
    return align == alLeft || align == alTop;
}

int total(const QList<int> &sizes)
{
    return std::accumulate(sizes.begin(), sizes.end(), 0);
}

// Moving a widget between splitters shows it; a closed (hidden) window must
// stay hidden.
void insertKeepingVisibility(QSplitter *splitter, int index, QWidget *widget)
{
    const bool hidden = widget->isHidden();
    splitter->insertWidget(index, widget);
    widget->setHidden(hidden);
}

// Inserts `widget` at `index` and gives it half of `share` pixels taken from
// the widget at `donor` (or from all of them when donor is -1).
void insertWithHalf(QSplitter *splitter, int index, QWidget *widget, int donor)
{
    // With sizes 300 and 100, a handle of 4 and donor 0, room is 296: the new widget and the donor
    // get 148 each and the other keeps its 100.
    QList<int> sizes = splitter->sizes();
    // The new handle takes its width from the same space (unless the
    // splitter was empty or never laid out, where weights do).
    int handle = splitter->count() > 0 ? splitter->handleWidth() : 0;
    if (total(sizes) <= 0) {
        sizes.fill(100);
        handle = 0;
    }
    int newSize = 100;
    if (donor >= 0 && donor < sizes.size()) {
        const int room = qMax(0, sizes[donor] - handle);
        newSize = room / 2;
        sizes[donor] = room - newSize;
    } else if (!sizes.isEmpty()) {
        const int sum = total(sizes);
        const int room = qMax(0, sum - handle);
        newSize = room / 2;
        const int keep = room - newSize;
        // Shrinks all in proportion: 300 and 100 with a handle of 4 leave room 396, so the new
        // widget gets 198 and the others 148 and 49. Rounding down loses a pixel, which setSizes
        // shares out again.
        for (int &s : sizes)
            s = sum > 0 ? int(qint64(s) * keep / sum) : 0;
    }
    insertKeepingVisibility(splitter, index, widget);
    sizes.insert(index, newSize);
    // Comes after the insertion, when the splitter has one child for each entry of the list.
    splitter->setSizes(sizes);
}

} // namespace

TDockSplitter::TDockSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(4);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
}

QSplitterHandle *TDockSplitter::createHandle()
{
    return new TDockSplitterHandle(orientation(), this);
}

TDockTree::TDockTree(QWidget *parent)
    : QWidget(parent)
    , m_root(new TDockSplitter(Qt::Horizontal, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
}

void TDockTree::insert(QWidget *widget, TDockAlign align, QWidget *relativeTo)
{
    const Qt::Orientation axis = axisOf(align);
    const bool before = goesBefore(align);
    auto *parent = relativeTo ? qobject_cast<QSplitter *>(relativeTo->parentWidget()) : nullptr;

    // A relativeTo that this tree does not hold is treated like null.
    if (!parent || !contains(relativeTo)) {
        // Beside the whole tree.
        if (m_root->count() <= 1)
            m_root->setOrientation(axis);
        if (m_root->orientation() != axis) {
            // Push the present layout one level down.
            auto *inner = new TDockSplitter(m_root->orientation());
            // Example: the root holds A and B side by side and C comes in with alBottom. A and B
            // move into inner, the root turns vertical, and C ends up below both. Taking child 0
            // each time keeps their order.
            const QList<int> sizes = m_root->sizes();
            while (m_root->count() > 0)
                insertKeepingVisibility(inner, inner->count(), m_root->widget(0));
            inner->setSizes(sizes);
            m_root->setOrientation(axis);
            m_root->addWidget(inner);
        }
        insertWithHalf(m_root, before ? 0 : m_root->count(), widget, -1);
    } else {
        const int index = parent->indexOf(relativeTo);
        if (parent->count() == 1)
            parent->setOrientation(axis);
        if (parent->orientation() == axis) {
            insertWithHalf(parent, before ? index : index + 1, widget, index);
        } else {
            // Split the one window's cell in the other direction.
            const bool hidden = relativeTo->isHidden();
            // Example: with A and B side by side, C docked alBottom to A gives a vertical splitter
            // holding A over C in A's old cell, and B keeps its place.
            auto *inner = new TDockSplitter(axis);
            parent->replaceWidget(index, inner);
            insertKeepingVisibility(inner, 0, relativeTo);
            // replaceWidget took away relativeTo's parent, which hides a widget, so the helper
            // above saw it as hidden; the flag read earlier is put back.
            relativeTo->setHidden(hidden);
            inner->setSizes({ 100 });
            insertWithHalf(inner, before ? 0 : 1, widget, 0);
        }
    }
    m_order.append(widget);
}

void TDockTree::remove(QWidget *widget)
{
    if (!contains(widget))
        return;
    m_order.removeAll(widget);
    // Read before setParent(nullptr) clears it, since fold starts from the splitter the widget
    // left.
    auto *parent = qobject_cast<QSplitter *>(widget->parentWidget());
    widget->hide();
    widget->setParent(nullptr);
    fold(parent);
}

void TDockTree::fold(QSplitter *splitter)
{
    // Climbs towards the root. An empty splitter is deleted, one with a single child gives its
    // slot to that child, and one with two or more ends the climb, as nothing above it changes.
    while (splitter && splitter != m_root) {
        auto *parent = qobject_cast<QSplitter *>(splitter->parentWidget());
        if (!parent)
            break;
        if (splitter->count() == 0) {
            delete splitter;
        } else if (splitter->count() == 1) {
            QWidget *only = splitter->widget(0);
            // replaceWidget passes on the visible state of the widget it replaces, so the child's
            // own state is saved and restored.
            const bool hidden = only->isHidden();
            parent->replaceWidget(parent->indexOf(splitter), only);
            only->setHidden(hidden);
            delete splitter;
        } else {
            break;
        }
        splitter = parent;
    }
    // A root left with one splitter takes over that splitter's children.
    if (m_root->count() == 1) {
        if (auto *inner = qobject_cast<QSplitter *>(m_root->widget(0))) {
            // Read while the children are still inside; the root takes these sizes once it holds
            // the same widgets in the same order.
            const QList<int> sizes = inner->sizes();
            m_root->setOrientation(inner->orientation());
            while (inner->count() > 0)
                insertKeepingVisibility(m_root, m_root->count(), inner->widget(0));
            delete inner;
            m_root->setSizes(sizes);
        }
    }
}

bool TDockTree::contains(const QWidget *widget) const
{
    for (const auto &w : m_order)
        if (w == widget)
            return true;
    return false;
}

QList<QWidget *> TDockTree::widgets() const
{
    QList<QWidget *> result;
    // An entry turns null when its widget is destroyed without going through remove.
    for (const auto &w : m_order)
        if (w)
            result.append(w);
    return result;
}

QWidget *TDockTree::widgetAt(const QPoint &pos) const
{
    for (const auto &w : m_order) {
        if (!w || w->isHidden())
            continue;
        const QRect r(w->mapTo(this, QPoint(0, 0)), w->size());
        if (r.contains(pos))
            return w;
    }
    return nullptr;
}

QRect TDockTree::placement(TDockAlign align, QWidget *relativeTo, const QRect &area) const
{
    if (relativeTo && contains(relativeTo))
        return alignedHalf(QRect(relativeTo->mapTo(this, QPoint(0, 0)), relativeTo->size()), align);
    return alignedHalf(area, align);
}
