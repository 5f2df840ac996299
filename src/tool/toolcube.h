#pragma once

#include "source/livecube.h"

#include <QString>

#include <memory>

class TUniCube;
class TMemTable;

// Whether a file name is a live cube's (.qmc, any case).
bool isLiveCubeFile(const QString &fileName);

// Opens a cube file for a command and builds it: a cube file's rows go
// into source; a live cube runs its query on its server, and the live
// cube is returned (it must outlive the cube's use).
std::unique_ptr<TLiveCube> openToolCube(const QString &fileName, TUniCube &cube, TMemTable &source);
