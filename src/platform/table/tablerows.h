#pragma once

// Rows of one table copied to the end of another of the same columns.

#include <span>

class TMemTable;

// Appends rows of from (row numbers, in the order given) to to, whose
// columns match from's in number, kind and size. Each distinct text is
// looked up once; into a text column that holds no text yet, the source's
// distinct texts are added without a look-up at all.
void appendTableRows(TMemTable &to, const TMemTable &from, std::span<const int> rows);
