/*
 * Ties a cube, its source table and a file path into one document. The constructors decide which
 * of the three exist: one starts with empty objects that ReadCubeFile fills, the others take a
 * finished cube. Reading and saving need both cube and source, so a core without a source, or one
 * already released, throws instead.
 */
#include "document/cubedocumentcore.h"

#include "cube/cubefile.h"
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

TCubeDocumentCore::TCubeDocumentCore(const QString &fileName)
    : m_fileName(QFileInfo(fileName).absoluteFilePath())
    , m_source(std::make_unique<TMemTable>())
    , m_cube(std::make_unique<TUniCube>())
{
}

TCubeDocumentCore::TCubeDocumentCore(
    std::unique_ptr<TUniCube> cube, std::unique_ptr<TMemTable> source, const QString &title)
    : m_title(title)
    , m_source(std::move(source))
    , m_cube(std::move(cube))
{
}

TCubeDocumentCore::TCubeDocumentCore(
    std::unique_ptr<TUniCube> cube, const QString &fileName, const QString &title)
    : m_fileName(fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath())
    , m_title(title)
    , m_cube(std::move(cube))
{
}

void TCubeDocumentCore::setFileName(const QString &fileName)
{
    m_fileName = QFileInfo(fileName).absoluteFilePath();
}

TCubeDocumentCore::~TCubeDocumentCore()
{
    release();
}

QString TCubeDocumentCore::title() const
{
    // Only the last suffix is cut: "/a/sales.2020.x" gives "sales.2020".
    return m_fileName.isEmpty() ? m_title : QFileInfo(m_fileName).completeBaseName();
}

void TCubeDocumentCore::ReadCubeFile()
{
    if (m_fileName.isEmpty())
        throw EZyrError(u"%1: the cube has no file to read."_s.arg(m_title));
    if (!m_cube || !m_source)
        throw EZyrError(u"%1: the cube is closed."_s.arg(m_fileName));
    ::ReadCubeFile(m_fileName, *m_cube, *m_source);
}

void TCubeDocumentCore::SaveAs(const QString &fileName)
{
    if (!m_cube || !m_source)
        throw EZyrError(u"%1: the cube is closed."_s.arg(title()));
    WriteCubeFile(fileName, *m_cube, m_source.get());
    // Reached only when the write did not throw, so a failed save leaves the former path in place.
    m_fileName = QFileInfo(fileName).absoluteFilePath();
}

void TCubeDocumentCore::release()
{
    m_printSettings = {};
    // The cube goes before the source it reads; a second call finds both null and does nothing.
    m_cube.reset();
    m_source.reset();
}
