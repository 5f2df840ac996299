#pragma once

#include "browser/model/exportwriter.h"
#include "browser/ui/brstyles.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class TBrFooter;
class TBrGridModel;
class TBrGridView;
class TBrGroupBox;
class TBrowserReport;
class TMemTable;
class TSaveAsFRM;
struct TBrLevelState;

// The popup menu's command codes.
enum TBrCommand {
    cmCellMerging = 11009,
    cmGroupingBox = 11014,
    cmPrint = 11017,
    cmExpandAll = 11018,
    cmCollapseAll = 11019,
    cmExportExcel = 11024,
    cmExportText = 11025,
};

enum class TBrExportKind { Spreadsheet, Text };

// The browser report's grid: the grouping box over level 0, the lines of
// every level (TBrGridView) and level 0's footer, the eight styles, and the
// popup menu with its commands.
class TUBaseBrGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TUBaseBrGrid(QWidget *parent = nullptr);
    ~TUBaseBrGrid() override;

    // Shows a report (not owned); merging goes off and every level's view
    // state starts anew.
    void SetReport(TBrowserReport *report, const QString &title = QString());
    // The file the report was read from: exports and saved previews never
    // write over it.
    void SetDocumentFileName(const QString &fileName) { m_documentFile = fileName; }

    int LevelCount() const;
    // The view state of level k, null when there is no such level.
    const TBrLevelState *LevelView(int k) const;
    TMemTable *LevelDataSet(int k) const;

    TBrGridModel *Model() const { return m_model; }
    TBrGridView *View() const { return m_view; }
    TBrGroupBox *GroupBox() const { return m_groupBox; }
    TBrFooter *Footer() const { return m_footer; }
    QMenu *PopupMenu() const { return m_popup; }
    const TBrStyles &Styles() const { return m_styles; }
    bool MergeCells() const { return m_mergeCells; }
    bool GroupingBoxVisible() const;

    void SetThemeColors(const QColor &windowColor, const QColor &accentColor, const QColor &toolbarColor,
        const QColor &inactiveAccentColor);

    void BuildPopupMenu();
    // Acts on the command code of a menu item.
    void PopupCommand(QAction *item);
    // Enables and checks every item of a menu by its command code.
    void PopupUpdate(QMenu *menu);
    void ExecuteCommand(int code);

    void ToggleCellMerging();
    // Exports through the file window; the status line then says where the
    // file went, and the desktop's graphical program for its type opens it
    // (without one, a message says where the file is).
    void ExportGrid(TBrExportKind kind);
    // The status line under the grid; hidden while empty.
    QString StatusText() const;
    void SetStatusText(const QString &text);
    void PrintPreview();
    void ExpandAll();
    void CollapseAll();
    void ToggleGroupingBox();

    // Hooks for tests; by default the real dialogs run.
    // Runs the file window; true for OK.
    std::function<bool(TSaveAsFRM &window)> OnRunSaveAs;
    // Opens the exported file with the desktop's program for it.
    std::function<void(const QString &fileName)> OnOpenFile;
    // Shows the print preview of a report made of the grid.
    std::function<void(class TBrGridReport &report)> OnPreview;
    // Runs a filter drop-down menu (built, not yet shown); by default it pops up.
    std::function<void(QMenu &menu)> OnFilterDropDown;
    // A level's filter drop-down for a column, at a place on the screen.
    void showLevelFilterDropDown(int level, int column, const QPoint &globalPos);
    // Sets a filter text, in the level's filter row too.
    void applyFilter(int level, int column, const QString &text);
    // The export file name for a name from the file window: its last
    // extension (or none) replaced by the format's.
    static QString ExportFileName(const QString &chosen, TBrExportKind kind);

private:
    void applyStyles();
    void showHeaderMenu(int column, const QPoint &globalPos);
    void showFilterDropDown(int column, const QPoint &globalPos);
    void filterEdited(int column, const QString &text);
    void syncHeader();

    TBrGridModel *m_model;
    TBrGroupBox *m_groupBox;
    TBrGridView *m_view;
    TBrFooter *m_footer;
    QLabel *m_status = nullptr;
    QMenu *m_popup = nullptr;
    TBrStyles m_styles;
    bool m_mergeCells = false;
    QString m_title;
    QString m_documentFile;
};
