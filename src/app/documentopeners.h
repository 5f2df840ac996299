#pragma once

#include <QString>

#include <memory>

class TCubeDocument;
class TCubeDocumentCore;
class TDocumentHost;
class TDocumentOpeners;

// The openers of the kinds of files. Each makes its document and gives
// it to the host; the host has closed the previous document already.

// A cube file: any failure to read it, build it or make its views shows
// "This is not a recognizable Korvan Cube Format!" and leaves no document;
// the error goes no further. After a cube opened, the desktop learns that
// we open cubes unless some program already does.
void OpenCube(const QString &FileName, TDocumentHost &host);
// A browser report, a saved report or a print file: a file that cannot be
// read throws EZyrError and leaves nothing behind.
void OpenBrowserReport(const QString &FileName, TDocumentHost &host);
void OpenSavedReport(const QString &FileName, TDocumentHost &host);
void OpenPrintFile(const QString &FileName, TDocumentHost &host);

// Makes a cube document of core (from a file or made in memory) with its
// toolbar button, gives it to the host, and lets every build of its cube
// theme it and lay its views out through the host. Its views are not made
// yet (CreateViews).
TCubeDocument *addCubeDocument(std::unique_ptr<TCubeDocumentCore> core, TDocumentHost &host);

// Registers the five: ".qmx", ".pbw", ".rps", ".prt" and ".qmc" (live
// cubes, livecubelink.h).
void addStandardOpeners(TDocumentOpeners &openers);
