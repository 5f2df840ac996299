#pragma once

#include <QByteArray>
#include <QString>

class TUniCube;
class TMemTable;

// The cube stream ("TPF0") of a cube's definition: the properties that
// differ from their values at creation, the saved value lists when they
// hold texts. Throws EZyrError when the cube's name does not fit a stream.
QByteArray cubeStreamBytes(const TUniCube &cube);

// A whole cube file: the 8-byte header, the cube stream, and the data block
// of source (no data block when source is null or closed).
QByteArray cubeFileBytes(const TUniCube &cube, const TMemTable *source);

// Writes cubeFileBytes atomically: a failed write leaves the old file whole.
void WriteCubeFile(const QString &fileName, const TUniCube &cube, const TMemTable *source);
