#pragma once

#include "platform/table/memcolumn.h"

#include <QString>

// Cells as data for the CSV files we write, in the forms the CSV import
// reads back.

// Numbers with "." and the digits that read back the same number, booleans
// true/false, dates and times ISO 8601, texts as they are. The row must not be null.
QString rawText(const TMemColumn &column, int row);
// A CSV field (RFC 4180): quoted, with its quotes doubled, when it holds a
// comma, a quote or a line break.
QString csvField(const QString &text);
