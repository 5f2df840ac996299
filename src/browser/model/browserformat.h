#pragma once

#include <QtGlobal>

// Offsets and sizes of the browser report file (docs/formats/browser.md),
// shared by its reader and its writer.
namespace pbw {

constexpr char signature[] = "PRBR";
constexpr qint64 headerSize = 256;
constexpr int titleLengthOffset = 8;
constexpr int titleOffset = 9;
constexpr int maxTitleBytes = 247; // the header ends at offset 255

constexpr int columnRecordSize = 80;
constexpr int maxCaptionBytes = 63; // bytes 1..63 of the record
constexpr int widthOffset = 64;
constexpr int fieldIndexOffset = 66;
constexpr int summaryKindOffset = 68;
constexpr int decimalsOffset = 69;

constexpr quint8 summarySum = 1;
constexpr quint8 summaryAverage = 3;

} // namespace pbw
