#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The single-byte code pages our files are written in. Text is Unicode
// everywhere inside the program; these convert only at file boundaries.
enum class TCodePage {
    Cp1253, // Windows Greek: strings of cube streams
    Cp737, // Greek OEM page: print files in "437" mode
    Iso8859_7, // ELOT 928: print files in "928" mode
};

// 256 UTF-16 code units, one per byte value; U+FFFD where the page has none.
const char16_t *codePageTable(TCodePage page);

QString decodeCodePage(TCodePage page, QByteArrayView bytes);

// Characters the page cannot hold become '?'; *lossless tells whether any did.
QByteArray encodeCodePage(TCodePage page, QStringView text, bool *lossless = nullptr);
