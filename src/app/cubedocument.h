#pragma once

#include "app/cubeprogress.h"
#include "cubereport/cubereport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QWidget;
class TDockableFRM;
class TDockPanel;
class TGraphCubeFRM;
class TGridCubeFRM;
class TMemTable;
class TPivotCubeFRM;
class TUniCube;

// An opened cube file: it owns everything of the file - its path, the cube,
// the source table read from it, the view windows and the print settings.
// Its toolbar button (TCubeToolButton) is only its face; the main window
// places its views.
class TCubeDocument : public QObject
{
    Q_OBJECT
public:
    // Command numbers of the document menu (kept in each item's data).
    enum TViewCommand {
        vcPivot = 0,
        vcGrid = 1,
        vcChart = 2,
        vcPrint = 3,
        vcPrintSettings = 4,
        vcSaveAs = 5
    };

    // viewOwner is the window the view windows float above. An empty
    // fileName makes a new cube, made in memory (TakeNewCube), titled
    // "Νέος κύβος" until it is saved.
    TCubeDocument(const QString &fileName, QWidget *viewOwner, QObject *parent = nullptr);
    ~TCubeDocument() override;

    // The file's absolute path.
    const QString &FileName() const { return m_fileName; }
    TUniCube *Cube() const { return m_cube.get(); }
    TMemTable *Source() const { return m_source.get(); }

    // Reads the cube file into Cube and Source; throws EZyrError.
    void ReadCubeFile();
    // A new cube made in memory takes the place of a file's.
    void TakeNewCube(std::unique_ptr<TUniCube> cube, std::unique_ptr<TMemTable> source);
    // A new cube not saved yet.
    bool IsNew() const { return m_fileName.isEmpty(); }
    // The title of the document: the file's name, or "Νέος κύβος".
    QString Title() const;
    // Writes the cube as it stands into fileName (through the safe writer),
    // which becomes the document's file. Throws EZyrError.
    void SaveAs(const QString &fileName);
    // Asks for a file name and saves; false when the user gave none.
    bool AskSaveAs();
    // Before a new cube closes: asks whether to save it. False when the user
    // keeps it open (cancel, or no file name given).
    bool ConfirmClose();
    // Makes the pivot, grid and chart windows (hidden), binds them to the
    // cube and gives the cube its source, which builds it at once. Every
    // view follows the cube's builds from then on. Throws what the build
    // throws.
    void CreateViews();

    // View 0 (pivot), 1 (grid) or 2 (chart); null until made.
    TDockableFRM *View(int n) const;
    void SetView(int n, TDockableFRM *window);
    TPivotCubeFRM *PivotWindow() const;
    TGridCubeFRM *GridWindow() const;
    TGraphCubeFRM *ChartWindow() const;

    // The print settings: the designed font, no title, no path, portrait at
    // start; changed only through the print settings window and lost when
    // the document closes.
    TCubePrintSettings PrintSettings;

    // Prints the cube's result table as a report through the modal preview.
    // Throws what the layout or the preview throws.
    void Print();
    // The print settings window; its "Εκτύπωση" prints once it has closed.
    void EditPrintSettings();

    // Paints the views; Active picks the accent of the active document.
    void ApplyViewTheme(bool Active);
    // Shows view n wherever it is docked: its whole tab host, its hidden
    // side-by-side host, or its collapsed panel reopened.
    void ShowView(int n);
    // The document menu's commands, by number. Errors of printing go to the
    // application's error box.
    void runCommand(int command);

    // Frees the views, the cube and the source now and says so (closed());
    // the document object itself goes later, with its owner.
    void Close();
    bool isClosed() const { return m_closed; }

    // The wait cursor is up (a load or a build is running).
    bool isBusy() const { return m_busy; }
    // The progress of long builds; null until the views are made.
    TCubeProgress *progress() const { return m_progress; }

signals:
    // After every build of the cube, once the views have followed it.
    void built();
    void closed();
    // The document's file changed (a new cube saved).
    void retitled();
    // ShowView found the view in a collapsed dock panel.
    void collapsedPanelShowRequested(TDockPanel *panel, TDockableFRM *view);

private:
    // Caption with the file's name, tooltip with its path.
    void titleView(QWidget *view, const QString &caption) const;
    // The wait cursor while the file loads or the cube builds.
    void setBusy(bool busy);

    QString m_fileName;
    QPointer<QWidget> m_viewOwner;
    std::unique_ptr<TMemTable> m_source;
    std::unique_ptr<TUniCube> m_cube; // after the source: goes first
    std::array<QPointer<TDockableFRM>, 3> m_views;
    bool m_closed = false;
    bool m_busy = false;
    QPointer<TCubeProgress> m_progress; // the cube's child
};
