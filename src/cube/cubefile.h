#pragma once

#include <QByteArray>
#include <QString>

class TUniCube;
class TMemTable;

// Reads a cube file (.qmx): the cube's definition into cube and the data
// block into source, which opens (or, for an empty block, is left closed and
// empty). Then the cube's BuildMode becomes bmNormal, so that the first
// build keeps the saved value lists and applies the saved filters.
//
// Only a regular file is read (a device or a pipe is refused), and each part
// of the container is read only after its length passed the checks.
//
// The cube should not be attached to source while it reads. The whole file
// is checked before anything changes: on any failure an EZyrError names the
// file, the offset and what is wrong, and the cube and the source keep their
// previous state.
void ReadCubeFile(const QString &fileName, TUniCube &cube, TMemTable &source);

// The same for a file already in memory; fileName names it in messages.
void readCubeFileBytes(const QByteArray &bytes, const QString &fileName, TUniCube &cube, TMemTable &source);
