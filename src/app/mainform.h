#pragma once

#include "settings/recentfiles.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TCubeDocument;
class TCubeToolButton;
class TDockableFRM;
class TDockPanel;
class TDockSite;
class TSavedReportView;
class TSplitterBar;

// The main window: the toolbar with the file and theme buttons and one
// button per open document, a dock panel across the top and one down the
// left side for the cube views, and the free client area where a browser
// report, a print file or a saved report is shown. One document is open at
// a time.
class TMainFRM : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainFRM(QWidget *parent = nullptr);
    ~TMainFRM() override;

    // Documents.
    void OpenDocument(const QString &FileName);
    void CloseDocument();
    void OpenCube(const QString &FileName);
    void OpenBrowserReport(const QString &FileName);
    void OpenSavedReport(const QString &FileName);
    void OpenPrintFile(const QString &FileName);
    // Closes the saved report: its view at once; its close button at once
    // when Sender is null, else (the button's own click) on the next turn
    // of the event loop.
    void CloseSavedReport(QObject *Sender);
    // Embeds the print viewer for FileName in the client area.
    void OpenPrintViewer(const QString &FileName);
    // The file menu's open command: the open dialog, the dispatch, then the
    // chosen file at the top of the recent entries whatever the outcome.
    void mnOpenClick();
    void mnExitClick();
    // Opens the file named by the first program argument (after the program
    // itself); a name that is no file is reported, as is an opener's error,
    // and the window stays.
    void openCommandLineFile(const QStringList &arguments);

    TCubeDocument *CubeDocument() const;
    // The toolbar button of a cube document; null when it has none.
    TCubeToolButton *cubeButton(const TCubeDocument *document) const;
    QWidget *BrowserWindow() const { return m_browserWindow; }
    QWidget *PrintViewer() const { return m_printViewer; }
    // The open saved report's view and its close button; null when none.
    TSavedReportView *SavedReport() const;
    QToolButton *ReportCloseButton() const;

    // Recent entries: the file menu's items between "Άνοιγμα" and the
    // separator above "Έξοδος", newest first, with Ctrl+1... shortcuts.
    void AddRecentEntry(const QString &FileName);
    void OpenRecentClick(QAction *Sender);
    void RenumberRecentShortcuts();
    // The recent entries' paths, top first, and their menu items.
    QStringList recentEntries() const;
    const QList<QAction *> &recentItems() const { return m_recentItems; }
    // The list the menu shows.
    TRecentFiles &recentFiles() { return m_recent; }

    // Settings: the theme and the recent entries, read when the window is
    // made and written when it closes (see settingsfile.h for where).
    void LoadSettings();
    void SaveSettings();
    const QString &settingsPath() const { return m_settingsPath; }

    // Themes.
    void ApplyTheme();
    void mnGreenClick(QAction *item);
    void ppColorPopup();
    int ThemeCubeDocuments(int Index);

    // Dock panels.
    void ShowDockPanel(TDockPanel *Panel, bool Show, QWidget *Client);
    // Sets a panel's width (left) or height (top) as it stands.
    void SetPanelSize(TDockPanel *panel, int size);
    int ClientWidth() const;
    int ClientHeight() const;

    // The free client area and the document widget that fills it.
    QWidget *clientArea() const { return m_clientArea; }
    void setClientWidget(QWidget *widget);
    QWidget *clientWidget() const { return m_clientWidget; }

    // Controls, by their names.
    QWidget *pnlToolbar() const { return m_pnlToolbar; }
    QToolBar *ToolBar() const { return m_toolBar; }
    QToolButton *btnOpen() const { return m_btnOpen; }
    QToolButton *btnColor() const { return m_btnColor; }
    QMenu *ppMenu() const { return m_ppMenu; }
    QMenu *ppColor() const { return m_ppColor; }
    QAction *mnOpen() const { return m_mnOpen; }
    QAction *mnExit() const { return m_mnExit; }
    TDockPanel *TopDockPanel() const { return m_topDockPanel; }
    TDockPanel *LeftDockPanel() const { return m_leftDockPanel; }
    TSplitterBar *HSplitter() const { return m_hSplitter; }
    TSplitterBar *VSplitter() const { return m_vSplitter; }

    // The open dialog's title and filter.
    static QString openDialogTitle();
    static QString openDialogFilter();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Files dropped from the file manager: the first local one opens.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The smallest size the splitters leave a panel and the area beside it.
    static constexpr int MinPanelSize = 30;

    void createToolBar();
    void createMenus();
    void createPanels();
    void layoutClient();
    // Frees the saved report's close button (WM_FREEREPORTBUTTON of old).
    void freeReportButton();
    // Makes the menu's recent entries again from the list.
    void showRecentFiles();
    // After a cube opened: the desktop learns that we open cubes, unless
    // some program already does.
    void registerCubeType();
    // After every build of a cube document: the documents' themes, and the
    // first layout of its views when it is the only one and both panels
    // are empty.
    void cubeDocumentBuilt(TCubeDocument *document);
    // Docks pivot on top, grid and chart on the left, and shows them.
    void layOutCubeViews(TCubeDocument *document);
    // The dock panel events.
    bool TopDockPanelGetSiteInfo(TDockPanel *panel, const QWidget *client) const;
    QRect TopDockPanelDockOver(TDockPanel *panel, TDockableFRM *client) const;
    QRect LeftDockPanelDockOver(TDockPanel *panel, TDockableFRM *client) const;
    void TopDockPanelDockDrop(TDockPanel *panel, TDockableFRM *client);
    void TopDockPanelUnDock(TDockPanel *panel, TDockableFRM *client, TDockSite *newTarget);
    // The window the top panel sizes itself by, if it holds one.
    TDockableFRM *pivotWindowIn(TDockPanel *panel) const;
    int pivotPanelHeight(const TDockableFRM *pivot) const;

    QPointer<TCubeDocument> m_cubeDocument;
    QPointer<QWidget> m_browserWindow;
    QPointer<QWidget> m_printViewer;
    QPointer<TSavedReportView> m_savedReport;
    QPointer<QToolButton> m_reportCloseButton;
    QPointer<QAction> m_reportCloseAction; // the button's place on the toolbar

    QWidget *m_pnlToolbar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_btnOpen = nullptr;
    QToolButton *m_btnColor = nullptr;
    QMenu *m_ppMenu = nullptr;
    QMenu *m_ppColor = nullptr;
    QAction *m_mnOpen = nullptr;
    QAction *m_mnSep = nullptr;
    QAction *m_mnExit = nullptr;
    QAction *m_recentSep = nullptr; // above the recent entries, while there are any
    QList<QAction *> m_recentItems;
    TRecentFiles m_recent;
    QString m_settingsPath;
    TSplitterBar *m_hSplitter = nullptr;
    TDockPanel *m_topDockPanel = nullptr;
    TSplitterBar *m_vSplitter = nullptr;
    TDockPanel *m_leftDockPanel = nullptr;
    QWidget *m_clientArea = nullptr;
    QPointer<QWidget> m_clientWidget;
    int m_topHeight = 0;
    int m_leftWidth = 0;
    int m_dragStartSize = 0;
};
