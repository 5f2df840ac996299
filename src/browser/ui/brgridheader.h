#pragma once

#include <QHeaderView>
#include <QList>
#include <QPoint>

#include <functional>

class QLineEdit;
class QTimer;

// The column header of level 0: the captions with the sort marks and a
// filter drop-down button on each, and under them the filter row, one
// edit per column with the hint "Φίλτρα". A header dragged away (into the
// grouping box) carries its column; a click sorts; a drag at a section's
// edge resizes it.
class TBrGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TBrGridHeader(QWidget *parent = nullptr);

    // The mime type of a dragged column: its number as text.
    static QString columnMimeType();

    // The filter row's edits are made for the model's columns.
    void setModel(QAbstractItemModel *model) override;
    QLineEdit *filterEdit(int column) const;
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const { return m_filterRow; }
    // Marks a filter edit whose text the table refused.
    void setFilterInvalid(int column, bool invalid, const QString &why = QString());
    // Puts the texts into the edits without announcing them.
    void setFilterTexts(const QStringList &texts);
    void setCaptionColor(const QColor &color);

    QSize sizeHint() const override;
    // The caption part of a section, and its filter drop-down button.
    QRect dropDownRect(int logical) const;

signals:
    void sortRequested(int column);
    // A filter text was entered (typing pauses, or Enter).
    void filterEdited(int column, const QString &text);
    void dropDownRequested(int column, const QPoint &globalPos);
    void menuRequested(int column, const QPoint &globalPos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

public:
    // Places the edits under their sections (also after scrolling).
    void placeEditors();

private:
    void makeEditors();
    int captionHeight() const;
    bool nearSectionEdge(const QPoint &pos) const;

    QList<QLineEdit *> m_edits;
    QList<QTimer *> m_timers;
    bool m_filterRow = true;
    bool m_resizing = false;
    int m_pressed = -1;
    QPoint m_pressPos;
    QColor m_captionColor;
};
