#pragma once

#include "browser/model/browserfile.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The layout of a browser file as JSON, for make-browser and dump-browser:
// {"Title": ..., "Levels": [{"Columns": [{"name", "type", "size"}],
//  "Shown": [{"Caption", "Width", "Field", "Summary", "Decimals"}]}]}.

struct TBrowserLayoutLevel {
    QList<TFieldDef> columns;
    QList<TBrowserColumnRecord> shown;
};

struct TBrowserLayout {
    QString title;
    QList<TBrowserLayoutLevel> levels;
};

// Reads and checks a layout: "Field" must name a column, captions and the
// title must fit code page 1253 and their room in the file, a level after
// the first needs a "MID" column and one before another a "LID" column.
// "Width" defaults to 100, "Decimals" to 0. The keys dump-browser adds
// ("FieldIndex", "SummaryKind", "DisplayFormat", "SummaryFormat", "Rows")
// are accepted; FieldIndex and SummaryKind must agree with Field and
// Summary, and SummaryKind is what the file then holds. Throws EZyrError
// naming fileName and the key.
TBrowserLayout readBrowserLayout(const QJsonObject &layout, const QString &fileName);

// A loaded report in that form, every key dump-browser prints; with the
// rows of each level as "Rows" (raw values, null as null) when withRows.
QJsonObject browserLayoutJson(const TBrowserReport &report, bool withRows);
