#pragma once

// A live cube file (.qmc): a cube definition and where its rows are (a
// database URL and a query), without the rows. Every build runs an
// aggregate query on the database (source/livecube.h).
//
//   {"Format": "zyr-live-cube", "Version": 1,
//    "Definition": {...as make-cube reads it, without Columns...},
//    "Source": {"Url": "postgresql://...", "Query": "SELECT ..."}}

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class TUniCube;

struct TLiveCubeFile {
    QJsonObject definition; // applyCubeDefinition's form, no "Columns"
    QString url;
    QString query;
};

// Reads a live cube file. Bad JSON, a wrong Format or Version, a missing or
// wrong-typed key, an unknown key, an empty URL or query, or Columns in the
// definition throw EZyrError naming fileName and the key. The definition's
// own properties are checked when it is applied to a cube.
TLiveCubeFile readLiveCubeFile(const QString &fileName);
TLiveCubeFile parseLiveCubeFile(const QByteArray &bytes, const QString &fileName);

// The file's bytes (indented UTF-8 JSON), and writing them through the safe writer.
QByteArray liveCubeFileBytes(const TLiveCubeFile &file);
void writeLiveCubeFile(const QString &fileName, const TLiveCubeFile &file);

// The file for a cube as it stands (shown dimensions, filters, order,
// active summaries) over url and query.
TLiveCubeFile liveCubeFileOf(const TUniCube &cube, const QString &url, const QString &query);

// The key under which a user's confirmation of running this query on this
// server is remembered: SHA-256 of both, as lowercase hex.
QString liveCubeConfirmationKey(const QString &url, const QString &query);
