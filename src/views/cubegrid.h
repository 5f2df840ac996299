#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class TCubeGridHeader;
class TCubeResultModel;
class TMemField;
class TUniCube;

// The kind of a result row, as its UniInternalSummaryType column holds it.
enum TRecordType {
    rtData = 0,
    rtSubTotal = 1,
    rtTotal = 2,
};

// The cube's result table as a read-only grid: one row per result row, one
// column per result column (dimensions, summaries, then the internal row-kind
// column). The user resizes columns (the widths go back into the cube's
// fields) and drags dimension columns to reorder the cube's dimensions; the
// popup menu switches totals, summaries and subtotals.
//
// Columns are addressed by their position in the result table (the model's
// logical column), whatever order the user dragged them into. After every
// build of its cube the grid takes each column's title, width and
// visibility from the cube's fields (layOutColumns).
class TCubeGrid : public QTableView
{
    Q_OBJECT
public:
    // Sender first: the clicked menu item for the menu's commands.
    using TNotifyEvent = std::function<void(QObject *sender)>;
    // AFont is the painted column's own font: a change stays with the column
    // until the handler changes it again.
    using TCubeGridGetDrawFontEvent = std::function<void(QFont &AFont, TRecordType RecordType)>;
    // Returns the key and caption fields of one open table of saved views
    // and the click handler the generated items get (Sender = the item,
    // whose data() is the key).
    using TLoadConfiguration
        = std::function<void(TMemField *&MasterField, TMemField *&DescrField, TNotifyEvent &OnChoose)>;
    using TMouseEvent = std::function<void(QObject *sender, QMouseEvent *event)>;
    // A result row (its physical row in the cube's result table).
    using TRowEvent = std::function<void(int resultRow)>;

    explicit TCubeGrid(QWidget *parent = nullptr);
    ~TCubeGrid() override;

    // ---- Binding
    TUniCube *DecisionCube() const;
    // Binds the result table of value (none: the grid shows nothing),
    // follows its builds, and rebuilds the popup menu as writing AutoPopUp
    // does. Assign the events first: the menu's optional items exist only
    // for assigned events.
    void SetDecisionCube(TUniCube *value);
    // Every column as the cube's fields say: a dimension's column shows
    // while the dimension is shown (Active, Show and opened), titled with its
    // display name; a summary's while it is Active; both centred and as wide
    // as CubeFieldSize. Other columns (the row kind) are hidden. Ends with
    // the fitting rule when AutoFixColWidth is on. Run after every build.
    void layOutColumns();
    // The first row, current and in sight, as a build leaves the result.
    void showFirstRow();
    TCubeResultModel *resultModel() const { return m_model; }

    // ---- Settings
    bool AutoFixColWidth() const { return m_autoFixColWidth; }
    // True applies the fitting rule at once when the cube's source is open;
    // writing the value it has re-applies it.
    void SetAutoFixColWidth(bool value);
    bool AutoPopUp() const { return m_autoPopUp; }
    // True builds a new popup menu (the old one goes), false frees it.
    void SetAutoPopUp(bool value);

    // Cell background and the background of titles and row indicator.
    QColor Color() const { return m_color; }
    void SetColor(const QColor &value);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor &value);
    // The font of the titles (white on FixedColor).
    QFont TitleFont() const;
    void SetTitleFont(const QFont &value);

    // ---- Columns, by result-table position
    int ColumnCount() const { return int(m_columns.size()); }
    QString ColumnFieldName(int column) const;
    // Position of the column of a field (case-insensitive); -1 when none.
    int FindColumn(const QString &fieldName) const;
    QString ColumnTitle(int column) const;
    void SetColumnTitle(int column, const QString &title);
    Qt::Alignment ColumnTitleAlignment(int column) const;
    void SetColumnTitleAlignment(int column, Qt::Alignment alignment);
    // The column's width, also while it is hidden.
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    bool ColumnVisible(int column) const;
    void SetColumnVisible(int column, bool visible);
    // The font cells of the column are painted with.
    QFont ColumnFont(int column) const;
    // Columns from left to right as the user arranged them.
    QList<int> ColumnsInViewOrder() const;

    // The fitting rule: scales the visible columns to the grid's width
    // (T = 30 + their widths; nothing when T <= 30; halves round to even).
    void FixColWidths();
    // Copies the columns' widths into CubeFieldSize of the cube's fields
    // (run when the user finishes resizing a column).
    void StoreColumnWidths();
    // After a column was dragged: the cube's dimensions take the order of
    // the visible dimension columns (sort keys just before the dimensions
    // they order), then the cube rebuilds unless Shift is held.
    void ColumnMoved(Qt::KeyboardModifiers modifiers);
    // Whether a drag may start on a column: not on a summary's column.
    bool CanDragColumn(int column) const;

    // ---- Popup menu (null while AutoPopUp is false)
    QMenu *PopupMenu() const { return m_menu; }
    QAction *TotalsItem() const { return m_totalsItem; }
    // The print item; null without OnPrint.
    QAction *PrintItem() const { return m_printItem; }
    // "Εξαγωγή…" (null without OnExport) and "Γραμμές προέλευσης" (null
    // without OnDrill).
    QAction *ExportItem() const { return m_exportItem; }
    QAction *DrillItem() const { return m_drillItem; }
    QMenu *SummariesMenu() const { return m_summariesMenu; }
    QMenu *DimensionsMenu() const { return m_dimensionsMenu; }
    QMenu *ViewsMenu() const { return m_viewsMenu; }
    QMenu *DeleteViewsMenu() const { return m_deleteViewsMenu; }
    // What happens each time the menu opens: check marks and saved views.
    void UpdatePopupMenu();

    // ---- Events
    TCubeGridGetDrawFontEvent OnGetSummaryFont;
    TNotifyEvent OnChangeDimOrder;
    TNotifyEvent OnRefresh;
    TNotifyEvent OnPrint;
    TNotifyEvent OnDoGraphics;
    TNotifyEvent OnSaveConfiguration;
    TLoadConfiguration OnChooseConfiguration;
    TLoadConfiguration OnDeleteConfiguration;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnExport;
    // The source rows of a result row: a double-click on a cell, Enter, or
    // the menu's "Γραμμές προέλευσης" (the row under the pointer, else the
    // current one).
    TRowEvent OnDrill;
    // Asks OnDrill for the result row at a grid row; nothing without a row.
    void DrillRow(int gridRow);

    // The font a data cell is painted with: the column's font after
    // OnGetSummaryFont had its say for the row's kind.
    QFont cellFont(int column, int row);
    // A data cell's text as the cell shows it at its column's width: whole
    // when it fits, else cut short with "…" (the whole text is the cell's
    // tooltip). Empty for an invalid index.
    QString CellText(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    struct Column {
        QString fieldName;
        int width = 64;
        bool visible = true;
        QFont font;
    };

    void modelWasReset();
    void columnsRemade();
    void applyColumn(int column);
    void sectionResizedByUser(int logical, int oldSize, int newSize);
    void buildPopupMenu();
    void freePopupMenu();
    void fillViewsMenu(QMenu *menu, const TLoadConfiguration &event);
    void applyPalette();
    int rowHeight() const;

    QPointer<TUniCube> m_cube;
    QMetaObject::Connection m_builtLink;
    TCubeResultModel *m_model;
    TCubeGridHeader *m_titles;
    TCubeGridHeader *m_indicator;
    std::vector<Column> m_columns;
    bool m_autoFixColWidth = false;
    bool m_autoPopUp = false;
    bool m_applying = false;
    QColor m_color;
    QColor m_fixedColor;

    QMenu *m_menu = nullptr;
    QAction *m_totalsItem = nullptr;
    QAction *m_printItem = nullptr;
    QAction *m_exportItem = nullptr;
    QAction *m_drillItem = nullptr;
    int m_menuRow = -1; // the grid row the menu was opened on
    QMenu *m_summariesMenu = nullptr;
    QMenu *m_dimensionsMenu = nullptr;
    QMenu *m_viewsMenu = nullptr;
    QMenu *m_deleteViewsMenu = nullptr;
};
