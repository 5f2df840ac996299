#pragma once

#include "browser/model/browserfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What one level of a browser file is made from: its table and its column
// records in display order.
struct TBrowserLevelSource {
    const TMemTable *table = nullptr;
    QList<TBrowserColumnRecord> columns;
};

// The bytes of a browser file (docs/formats/browser.md). Texts go into code
// page 1253: a title or caption the page cannot hold, a title over 247 or a
// caption over 63 bytes, a field index outside the table, a closed table, or
// a level chain without "LID"/"MID" throws EZyrError naming it; the bytes not
// interpreted by readers are zero.
QByteArray browserFileBytes(const QString &title, const QList<TBrowserLevelSource> &levels);

// Code page 1253 bytes of a text, or EZyrError naming what (e.g. "title") and
// the text when a character has no place in the page.
QByteArray encodeCp1253Strict(const QString &text, const QString &what);
