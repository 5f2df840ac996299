/*
 * Opens a cube file by its extension, either reading stored rows into source or setting up a live
 * cube before building.
 */
#include "tool/toolcube.h"

#include "cube/cubefile.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"

bool isLiveCubeFile(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".qmc"), Qt::CaseInsensitive);
}

std::unique_ptr<TLiveCube> openToolCube(const QString &fileName, TUniCube &cube, TMemTable &source)
{
    if (!isLiveCubeFile(fileName)) {
        ReadCubeFile(fileName, cube, source);
        cube.SetDecisionDataset(&source);
        // Null marks a stored cube, not a failure.
        return nullptr;
    }
    auto live = std::make_unique<TLiveCube>(readLiveCubeFile(fileName), cube, fileName);
    cube.BuildCube();
    return live;
}
