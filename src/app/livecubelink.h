#pragma once

#include "cube/cubedrill.h"
#include "cube/livecubefile.h"
#include "cube/unicube.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>

class QProgressDialog;
class QTimer;
class QWidget;
class TCubeDocument;
class TDimensionField;
class TDocumentHost;
class TLiveCube;
class TMemTable;

// What the viewer adds to a live cube (source/livecube.h): the wait on the
// server with its window and "Ακύρωση", and Greek messages for what the
// server says. Each build's failure reaches the one who started the build
// (the views show it in their error box) as a Greek EZyrError, and the cube
// keeps its last result.
class TLiveCubeLink : public TCubeFeed
{
    Q_DECLARE_TR_FUNCTIONS(TLiveCubeLink)
public:
    // Becomes the cube's feed in live's place; owner: the window the wait
    // belongs to. openedFile: the .qmc the cube was read from, never
    // written again (empty for a new one).
    TLiveCubeLink(std::unique_ptr<TLiveCube> live, QWidget *owner, const QString &openedFile);
    ~TLiveCubeLink() override;

    TLiveCube &live() const { return *m_live; }
    const QString &openedFile() const { return m_openedFile; }
    // The file of the cube as it stands.
    TLiveCubeFile currentFile() const;

    // Fills a dimension's SavedValues from the server (SELECT DISTINCT),
    // with the wait; throws a Greek EZyrError.
    void listValues(TDimensionField *dimension);
    // The source rows behind a result row of the cube (TLiveCube::drillRows),
    // with the wait; throws a Greek EZyrError and changes nothing then.
    TCubeDrillRows drillRows(int resultRow, qint64 limit);
    // Reads every row of the source into table (a .qmx copy), with the
    // wait; throws a Greek EZyrError.
    void readRows(TMemTable &table);

    // The wait window while it shows; null otherwise. Tests cancel through it.
    QProgressDialog *waitWindow() const { return m_window.get(); }
    // A wait this long shows the window.
    static int delayMs;

    // TCubeFeed
    TMemTable *groupedRows(TUniCube &cube) override;
    int weightColumn() const override;
    int maximumColumn(int summaryColumn) const override;
    int minimumColumn(int summaryColumn) const override;

private:
    bool waiting(qint64 done);
    void endWait();

    std::unique_ptr<TLiveCube> m_live;
    QPointer<QWidget> m_owner;
    QString m_openedFile;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_window;
    std::unique_ptr<QTimer> m_idle; // ends the wait once the server has answered
    bool m_cancelled = false;
    bool m_readingRows = false; // the wait says rows rather than groups
};

// The Greek text of a live cube's failure: what went wrong in a sentence,
// then the server's own words.
QString liveFailureText(const std::exception &error);

// Opens a live cube: the cube file (or, for a new cube, file made in the
// new-cube window) over its server, with the user's password asked when the
// server wants one, and its first build. A failure (server unreachable, bad
// query, a cancel) is said in a message box and opens nothing; null then.
TCubeDocument *openLiveCube(
    const TLiveCubeFile &file, const QString &fileName, const QString &title, TDocumentHost &host);

// The opener of ".qmc": reads the file, asks before running a connection
// and query this user has not allowed yet (remembered in the settings
// file), then openLiveCube; once one opened, the desktop learns that we
// open live cubes unless some program already does.
void OpenLiveCube(const QString &FileName, TDocumentHost &host);
