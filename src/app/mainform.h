#pragma once

#include "app/document.h"
#include "settings/recentfiles.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TCubeDocument;
class TMemTable;
class TUniCube;
class TDockableFRM;
class TDockPanel;
class TDockSite;
class TSplitterBar;

// The main window: the toolbar with the file and theme buttons and one
// button per open document, a dock panel across the top and one down the
// left side for the cube views, and the free client area where a browser
// report, a print file or a saved report is shown. One document is open at
// a time, of whichever kind its opener made (see TDocumentOpeners).
class TMainFRM : public QMainWindow, public TDocumentHost
{
    Q_OBJECT
public:
    explicit TMainFRM(QWidget *parent = nullptr);
    ~TMainFRM() override;

    // Documents. OpenDocument asks the openers for the file's extension;
    // a name that none takes beeps and says which files open, and the open
    // document stays. Otherwise the open document may ask to save first
    // (confirmClose; a refusal keeps it and opens nothing), is closed, then
    // the opener runs.
    void OpenDocument(const QString &FileName);
    void CloseDocument();
    // The open document; null when none is.
    TDocument *document() const { return m_document; }
    // The kinds of documents, one opener per extension.
    TDocumentOpeners &documentOpeners() { return m_openers; }
    // The file menu's open command: the open dialog, the dispatch, then the
    // chosen file at the top of the recent entries whatever the outcome.
    void mnOpenClick();
    void mnExitClick();
    // "Νέος κύβος…": the new-cube window; the cube it makes opens as a
    // document (no recent entry) and its source is remembered.
    void NewCube();
    // Opens a cube made in memory as the document "Νέος κύβος", without a
    // file, with its views made. Throws what the build throws, and then
    // leaves no document.
    TCubeDocument *OpenNewCube(std::unique_ptr<TUniCube> cube, std::unique_ptr<TMemTable> source);
    // The sources of the last new cubes, newest first (never a password).
    const QStringList &newCubeSources() const { return m_newCubeSources; }
    // The open document's confirmClose; true when none is open.
    bool confirmCloseDocument();
    // Opens the file named by the first program argument (after the program
    // itself); a name that is no file is reported, as is an opener's error,
    // and the window stays.
    void openCommandLineFile(const QStringList &arguments);

    // TDocumentHost
    QToolBar *documentToolBar() const override { return m_toolBar; }
    QWidget *documentWindow() override { return this; }
    QWidget *clientArea() const override { return m_clientArea; }
    void setClientWidget(QWidget *widget) override;
    void setDocument(TDocument *document) override;
    void documentViewsBuilt(
        TDocument *document, TDockableFRM *top, const QList<TDockableFRM *> &left) override;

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
    // "Γλώσσα / Language": the interface's language from the next start,
    // kept in the settings; the chosen code ("el", "en"), empty before a
    // choice (the locale decides).
    void ppLanguagePopup();
    QMenu *ppLanguage() const { return m_ppLanguage; }
    const QString &languageSetting() const { return m_languageSetting; }
    // Themes the open document, as the active one when Index is its
    // button's place on the toolbar; the number of documents themed.
    int ThemeCubeDocuments(int Index);

    // Dock panels.
    void ShowDockPanel(TDockPanel *Panel, bool Show, QWidget *Client);
    // Sets a panel's width (left) or height (top) as it stands.
    void SetPanelSize(TDockPanel *panel, int size);
    int ClientWidth() const;
    int ClientHeight() const;

    // The document widget that fills the free client area.
    QWidget *clientWidget() const { return m_clientWidget; }

    // Controls, by their names.
    QWidget *pnlToolbar() const { return m_pnlToolbar; }
    QToolBar *ToolBar() const { return m_toolBar; }
    QToolButton *btnOpen() const { return m_btnOpen; }
    QToolButton *btnColor() const { return m_btnColor; }
    QMenu *ppMenu() const { return m_ppMenu; }
    QMenu *ppColor() const { return m_ppColor; }
    QAction *mnOpen() const { return m_mnOpen; }
    QAction *mnNewCube() const { return m_mnNewCube; }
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
    void createLanguageMenu();
    void createPanels();
    void layoutClient();
    // Makes the menu's recent entries again from the list.
    void showRecentFiles();
    // Docks top into the top panel and left into the left panel, in order,
    // and shows them.
    void layOutViews(TDockableFRM *top, const QList<TDockableFRM *> &left);
    // The dock panel events.
    bool TopDockPanelGetSiteInfo(TDockPanel *panel, const QWidget *client) const;
    QRect TopDockPanelDockOver(TDockPanel *panel, TDockableFRM *client) const;
    QRect LeftDockPanelDockOver(TDockPanel *panel, TDockableFRM *client) const;
    void TopDockPanelDockDrop(TDockPanel *panel, TDockableFRM *client);
    void TopDockPanelUnDock(TDockPanel *panel, TDockableFRM *client, TDockSite *newTarget);
    // The window the top panel sizes itself by, if it holds one.
    TDockableFRM *pivotWindowIn(TDockPanel *panel) const;
    int pivotPanelHeight(const TDockableFRM *pivot) const;

    TDocumentOpeners m_openers;
    QPointer<TDocument> m_document;

    QWidget *m_pnlToolbar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_btnOpen = nullptr;
    QToolButton *m_btnColor = nullptr;
    QMenu *m_ppMenu = nullptr;
    QMenu *m_ppColor = nullptr;
    QMenu *m_ppLanguage = nullptr;
    QString m_languageSetting;
    QAction *m_mnOpen = nullptr;
    QAction *m_mnNewCube = nullptr;
    QStringList m_newCubeSources;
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
