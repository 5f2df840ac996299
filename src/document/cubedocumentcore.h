#pragma once

#include "cubereport/cubereport.h"

#include <QString>

#include <memory>

class TMemTable;
class TUniCube;

// The part of an open cube that needs no window: the file it came from, the
// cube, the source table read from that file and the print settings. A cube
// made in memory has no file yet; it goes by the title it is given.
class TCubeDocumentCore
{
public:
    // The cube file at fileName (kept as an absolute path), with an empty
    // cube and source table until ReadCubeFile.
    explicit TCubeDocumentCore(const QString &fileName);
    // A cube made in memory with its source table, without a file.
    TCubeDocumentCore(
        std::unique_ptr<TUniCube> cube, std::unique_ptr<TMemTable> source, const QString &title);
    // A cube whose rows stay elsewhere (a live cube): no source table, and
    // the file it came from (empty for a new one, which goes by title).
    // It is neither read nor saved here.
    TCubeDocumentCore(std::unique_ptr<TUniCube> cube, const QString &fileName, const QString &title);
    ~TCubeDocumentCore();
    TCubeDocumentCore(const TCubeDocumentCore &) = delete;
    TCubeDocumentCore &operator=(const TCubeDocumentCore &) = delete;

    // The file's absolute path; empty for a cube without a file.
    const QString &FileName() const { return m_fileName; }
    // The file's name without folder and extension, or the title given to a
    // cube without a file.
    QString title() const;
    // The document goes by another file from now on (a live cube saved as
    // a new file).
    void setFileName(const QString &fileName);

    // Null once released.
    TUniCube *Cube() const { return m_cube.get(); }
    TMemTable *Source() const { return m_source.get(); }

    // The designed font, no title, no path, portrait at start; lost when
    // the document closes.
    TCubePrintSettings &printSettings() { return m_printSettings; }
    const TCubePrintSettings &printSettings() const { return m_printSettings; }

    // Reads the cube file into Cube and Source; throws EZyrError (also for a
    // core without a file or one already released).
    void ReadCubeFile();
    // Writes the cube and its source table into fileName (through the safe
    // writer); fileName becomes the core's file. Throws EZyrError, and then
    // keeps the file it had (none, for a cube made in memory).
    void SaveAs(const QString &fileName);

    // Frees the cube (first: it reads the source) and the source, and
    // forgets the print settings.
    void release();

private:
    QString m_fileName;
    QString m_title;
    TCubePrintSettings m_printSettings;
    std::unique_ptr<TMemTable> m_source;
    std::unique_ptr<TUniCube> m_cube; // after the source: goes first
};
