#pragma once

#include "browser/model/exportwriter.h"

#include <functional>

class TBrGridModel;

// Hands what the grid shows to an export writer, every group and detail
// expanded: level 0's captions; each group as a row "caption: value" in
// its first cell, its rows, and its footer; each master row followed by its
// detail level's captions, its detail rows (recursively) and that level's
// footer; level 0's footer last. The grid's filters, sort and grouping
// hold; hidden columns are left out. The writer is not finished here.
//
// progress(rowsWritten, rowsTotal) is called now and then; when it returns
// false the walk stops and false is returned.
bool exportGridView(const TBrGridModel &model, TExportWriter &writer,
    const std::function<bool(qint64 done, qint64 total)> &progress = {});
