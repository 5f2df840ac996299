#pragma once

#include <QFont>
#include <QPointer>
#include <QToolButton>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QToolBar;
class TDockableFRM;
class TGraphCubeFRM;
class TGridCubeFRM;
class TMainFRM;
class TMemTable;
class TPivotCubeFRM;
class TUniCube;

// An opened cube file: a button on the main toolbar that owns everything of
// the file - the cube, the source table read from it and the view windows.
// Its drop-down menu carries the document's commands.
class TCubeToolButton : public QToolButton
{
    Q_OBJECT
public:
    // Command numbers of the document menu (kept in each item's data).
    enum TViewCommand { vcPivot = 0, vcGrid = 1, vcChart = 2, vcPrint = 3, vcPrintSettings = 4 };

    // Puts the button at the end of toolBar: caption the file name without
    // folder and extension, hint the full path, a random document image. The
    // toolbar's action then owns the button: a document ends through Close
    // (or with the toolbar), never by delete.
    TCubeToolButton(QToolBar *toolBar, const QString &fileName);
    ~TCubeToolButton() override;

    QString FileName() const { return toolTip(); }
    int ImageIndex() const { return m_imageIndex; }
    TUniCube *Cube() const { return m_cube.get(); }
    TMemTable *Source() const { return m_source.get(); }
    QMenu *DocumentMenu() const { return m_menu; }
    // This button's place among the toolbar's buttons.
    int toolBarIndex() const;

    // Reads the cube file into Cube and Source; throws EZyrError.
    void ReadCubeFile();

    // Makes the pivot, grid and chart windows (hidden), binds them to the
    // cube and gives the cube its source, which builds it at once; the build
    // ends in CubeAfterBuilding, which shows them. Throws what the build throws.
    void CreateViews();
    // After every build: the chart's summary and switch, the documents'
    // themes, and the first layout of the views into the main window's
    // panels whenever both panels are empty.
    void CubeAfterBuilding(QObject *Sender);

    // View 0 (pivot), 1 (grid) or 2 (chart); null until made.
    TDockableFRM *View(int n) const;
    void SetView(int n, TDockableFRM *window);
    TPivotCubeFRM *PivotWindow() const;
    TGridCubeFRM *GridWindow() const;
    TGraphCubeFRM *ChartWindow() const;

    // Print settings (used by printing): none, empty, false, portrait at start.
    std::optional<QFont> PrintFont;
    QString PrintTitle;
    bool PrintFileName = false;
    quint8 PrintOrientation = 0;

    // Paints the views; Active picks the accent of the active document.
    void ApplyViewTheme(bool Active);
    // Shows view n wherever it is docked: its whole tab host, its hidden
    // side-by-side host, or its collapsed panel reopened.
    void ShowView(int n);
    // The shared handler of the menu items with command numbers.
    void ViewMenuClick(QAction *item);

    // Closes the document: frees the views, the cube and the source now, tells
    // the main window, and takes the button off the toolbar.
    void Close();

    // Set by the main window: re-themes the documents given this button's
    // index; returns how many cube documents there are.
    std::function<int(int index)> OnActivate;
    // Told when the document closes, so the window can forget it.
    std::function<void(TCubeToolButton *document)> OnClose;

private:
    void buildMenu();
    TMainFRM *mainWindow() const;
    // Docks pivot on top, grid and chart on the left, and shows them.
    void layOutViews(TMainFRM *main);

    QPointer<QToolBar> m_toolBar;
    QPointer<QAction> m_action; // the button's place on the toolbar
    QMenu *m_menu = nullptr;
    int m_imageIndex = 0;
    std::unique_ptr<TMemTable> m_source;
    std::unique_ptr<TUniCube> m_cube; // after the source: goes first
    std::array<QPointer<TDockableFRM>, 3> m_views;
    bool m_closed = false;
};
