#pragma once

#include "platform/docking/dockzone.h"

#include <QList>
#include <QPointer>
#include <QSplitter>
#include <QWidget>

// A splitter whose handles paint nothing, so the gap between docked windows
// shows the site's own colour.
class TDockSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit TDockSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};

// The layout of a site that holds several windows side by side or one above
// the other: a tree of splitters. A window is inserted beside the whole tree
// or beside one window already in it, taking half of that area.
class TDockTree : public QWidget
{
    Q_OBJECT
public:
    explicit TDockTree(QWidget *parent = nullptr);

    // align is alLeft, alTop, alRight or alBottom; relativeTo null means
    // beside the whole tree.
    void insert(QWidget *widget, TDockAlign align, QWidget *relativeTo = nullptr);
    // Takes the widget out (it becomes a hidden, parentless widget) and
    // folds splitters that are left with one child.
    void remove(QWidget *widget);

    bool contains(const QWidget *widget) const;
    // Windows in the order they were inserted.
    QList<QWidget *> widgets() const;
    // The inserted window under a point of this widget, if any.
    QWidget *widgetAt(const QPoint &pos) const;
    // The area (in this widget's coordinates) that an insert would give the
    // new window; `area` stands for the tree's own rectangle when the tree
    // has not been laid out yet.
    QRect placement(TDockAlign align, QWidget *relativeTo, const QRect &area) const;

    // For tests and layout checks: the splitter at the root.
    QSplitter *rootSplitter() const { return m_root; }

private:
    void fold(QSplitter *splitter);
    QSplitter *m_root;
    QList<QPointer<QWidget>> m_order;
};
