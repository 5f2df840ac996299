#pragma once

#include "platform/table/memtable.h"
#include "platform/table/tablecsv.h"

#include <QJsonValue>
#include <QString>

// Cells as data for the dump commands, in the forms the CSV import reads
// back: rawText and csvField (platform/table/tablecsv.h), and as JSON.

// Numbers and booleans as such, the rest as rawText.
QJsonValue rawJson(const TMemColumn &column, int row);
