#pragma once

#include <QStringList>

class TUniCube;

// The cube's dimensions after the user moved a grid column (or any view
// that shows dimensions side by side): the dimensions
// of the visible columns, from left to right, take the front positions
// (dimensions without a visible column keep their order behind them); then
// every dimension whose SortBy names another dimension gets that sort key
// immediately before it. Names that are no dimension are skipped.
void moveDimensionsToColumns(TUniCube &cube, const QStringList &visibleColumnFields);
