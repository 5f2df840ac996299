#pragma once

#include "app/cubeprogress.h"
#include "app/document.h"
#include "cubereport/cubereport.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QWidget;
class TCubeDocumentCore;
class TCubeDrillFRM;
class TDockableFRM;
class TGraphCubeFRM;
class TGridCubeFRM;
class TLiveCubeLink;
class TMemTable;
class TPivotCubeFRM;
class TUniCube;

// An opened cube: its core (file, cube, source table, print settings, see
// TCubeDocumentCore) and the three view windows that show it. Its toolbar
// button (TCubeToolButton) is only its face; the main window places its
// views.
class TCubeDocument : public TDocument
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
        vcSaveAs = 5,
        vcExport = 6
    };

    // viewOwner is the window the view windows float above.
    TCubeDocument(std::unique_ptr<TCubeDocumentCore> core, QWidget *viewOwner, QObject *parent = nullptr);
    // The cube file at fileName, not read yet.
    TCubeDocument(const QString &fileName, QWidget *viewOwner, QObject *parent = nullptr);
    ~TCubeDocument() override;

    // TDocument
    QString FileName() const override;
    QString title() const override;
    void ApplyTheme(bool Active) override { ApplyViewTheme(Active); }

    TCubeDocumentCore &core() const { return *m_core; }
    // Null once the document has closed.
    TUniCube *Cube() const;
    TMemTable *Source() const;
    TCubePrintSettings &printSettings();

    // Reads the cube file into Cube and Source, with the wait cursor and,
    // for a long load, its progress; throws EZyrError.
    void ReadCubeFile();
    // A cube made in memory that has not been saved yet (no file).
    bool IsNew() const;
    // A live cube: every build runs on its database through link (set
    // before CreateViews). Null for a cube of rows.
    TLiveCubeLink *liveLink() const { return m_live.get(); }
    void setLiveLink(std::unique_ptr<TLiveCubeLink> link);
    // Writes the cube as it stands into fileName (through the safe writer),
    // which becomes the document's file: the views and the button take its
    // name. Throws EZyrError.
    void SaveAs(const QString &fileName);
    // Asks for a file name and saves; false when the user gave none or the
    // save failed (said in the error box). A live cube offers a live cube
    // file (.qmc, its state over the same source; the document goes by it
    // then) and a cube file (.qmx, a copy of the source's rows read now);
    // the .qmc it was opened from is never written.
    bool AskSaveAs();
    // A new cube asks whether to save it first; false when the user keeps
    // it open (cancel, or no file name given).
    bool confirmClose() override;
    // Makes the pivot, grid and chart windows (hidden), binds them to the
    // cube and gives the cube its source, which builds it at once (a live
    // cube builds through its link). Every
    // view follows the cube's builds from then on. Throws what the build
    // throws.
    void CreateViews();

    // View 0 (pivot), 1 (grid) or 2 (chart); null until made.
    TDockableFRM *view(int n) const;
    void setView(int n, TDockableFRM *window);
    TPivotCubeFRM *PivotWindow() const;
    TGridCubeFRM *GridWindow() const;
    TGraphCubeFRM *ChartWindow() const;

    // Prints the cube's result table as a report through the modal preview.
    // Throws what the layout or the preview throws.
    void Print();
    // The print settings window; its "Εκτύπωση" prints once it has closed.
    void EditPrintSettings();
    // "Εξαγωγή…": asks for a file (a workbook, a CSV file or a PDF, by its
    // extension) and writes the result as the grid shows it; errors go to
    // the error box.
    void Export();
    // Writes the result into fileName, its kind by its extension, with the
    // grid's column widths; throws EZyrError.
    void ExportTo(const QString &fileName);
    // Opens the window of the source rows behind a result row (its
    // physical row in the result table); it closes with the cube. A live
    // cube reads them from its server with the wait, at most drillLimit;
    // a failure throws a Greek EZyrError and opens nothing.
    TCubeDrillFRM *Drill(int resultRow);
    static qint64 drillLimit;
    // The drill windows open now.
    QList<TCubeDrillFRM *> DrillWindows() const;

    // Paints the views; Active picks the accent of the active document.
    void ApplyViewTheme(bool Active);
    // Shows view n wherever it is docked (the dock manager knows how).
    void showView(int n);
    // The document menu's commands, by number. Errors of printing go to the
    // application's error box.
    void runCommand(int command);

    // The wait cursor is up (a load or a build is running).
    bool isBusy() const { return m_busy; }
    // The progress of long builds; null until the views are made.
    TCubeProgress *progress() const { return m_progress; }

signals:
    // After every build of the cube, once the views have followed it.
    void built();

protected:
    // The views go first (each releases its site, so the panels collapse),
    // then the cube and the source; the print settings are forgotten.
    void closeContents() override;

private:
    // Caption with the file's name, tooltip with its path.
    void titleView(QWidget *view, const QString &caption) const;
    // The wait cursor while the file loads or the cube builds.
    void setBusy(bool busy);

    // A live cube's .qmc or a .qmx copy of its rows.
    void saveLive(const QString &fileName);

    std::unique_ptr<TCubeDocumentCore> m_core;
    std::unique_ptr<TLiveCubeLink> m_live; // after the core: goes first
    QPointer<QWidget> m_viewOwner;
    std::array<QPointer<TDockableFRM>, 3> m_views;
    bool m_busy = false;
    QPointer<TCubeProgress> m_progress; // the cube's child
    QList<QPointer<TCubeDrillFRM>> m_drillWindows;
};
