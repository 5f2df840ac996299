#pragma once

#include "platform/table/memtable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class TUniCube;
class TObjectReader;

// A cube definition as JSON, keyed by the cube stream's own property names:
// ShowSummaries, TotalString, FinalTotalString, Tag, Dimensions and
// Summaries (arrays of item objects, enumerations as identifiers, the saved
// lists as arrays of texts), plus Columns, the source table's columns as
// {"name", "type", "size"}.

// Applies definition to cube, property by property in the stream's order
// (SortBy before SavedValues, so that the list keeps the given order), and
// returns the Columns. An absent property keeps its value at creation; an
// unknown key, a value of the wrong kind, an unknown identifier, a field
// naming no column, a column used by two fields, a definition without
// fields, a formula that does not parse, or a column of an unsupported type
// throws EZyrError naming fileName and the key: whatever the build would
// refuse later is refused here.
// A definition without Columns takes sourceColumns' when given (the
// columns a database query or an inferring CSV reader gives); *givenColumns
// tells whether the definition held them.
QList<TFieldDef> applyCubeDefinition(const QJsonObject &definition, TUniCube &cube, const QString &fileName,
    const std::function<QList<TFieldDef>()> &sourceColumns = {}, bool *givenColumns = nullptr);

// Throws EZyrError naming fileName and the summary when an Expression does
// not parse ("Error in Expression."), as the build would.
void checkFormulas(const TUniCube &cube, const QString &fileName);

// Every property of the cube and its fields, in the same form.
QJsonObject cubeDefinitionJson(const TUniCube &cube);
// Columns of a table in the form of the definition's Columns ("size" only when not 0).
QJsonArray columnsJson(const QList<TFieldDef> &columns);

// The "Columns" array of a JSON object: {"name", "type", "size"} each, at
// least one, names unique ignoring case, types a table can hold. Throws
// EZyrError naming fileName and the key.
QList<TFieldDef> readColumnDefinitions(TObjectReader &in, const QString &fileName);
