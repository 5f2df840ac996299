#pragma once

#include "browser/model/browserfile.h"
#include "browser/model/exportwriter.h"

#include <functional>

class TBrowserView;

// Hands a whole report to an export writer, every level expanded and
// nothing filtered: the top level's captions, then each row followed (when
// it has details) by its detail level's captions, its detail rows (the same
// way, recursively) and that level's footer over them; the top level's
// footer last. Detail rows are indented by one cell per level. The writer is
// not finished here.
//
// progress(rowsWritten, rowsTotal) is called now and then; when it returns
// false the walk stops and false is returned.
bool exportBrowserReport(const TBrowserReport &report, TExportWriter &writer,
    const std::function<bool(qint64 done, qint64 total)> &progress = {});

// The same into a file, its format by its extension (exportFormatOfFileName);
// nothing is left behind when it fails or is stopped. False when stopped.
bool exportBrowserReportToFile(const TBrowserReport &report, const QString &fileName, TExportFormat format,
    const std::function<bool(qint64 done, qint64 total)> &progress = {});

// Hands what a browser view shows to an export writer, every group and
// detail expanded: level 0's captions; each group as a row "caption: value"
// in its first cell, its rows, and its footer; each master row followed by
// its detail level's captions, its detail rows (recursively) and that
// level's footer; level 0's footer last. The view's filters, sort and
// grouping hold; hidden columns are left out. The writer is not finished
// here; progress as above.
bool exportBrowserView(const TBrowserView &view, TExportWriter &writer,
    const std::function<bool(qint64 done, qint64 total)> &progress = {});
