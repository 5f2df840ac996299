#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The two code pages a print file may be read in. "437" stands for the Greek
// OEM page 737 (the Greek variant of 437 with the same box-drawing bytes);
// "928" is ISO 8859-7.
enum class TPrintCodePage { cp437, cp928 };

// Decodes one text run of a print line for measuring and drawing.
QString DecodeRun(QByteArrayView bytes, TPrintCodePage codePage);

// Print attributes in force while one page is interpreted. Every page starts
// with the defaults; they carry over from line to line within the page.
struct TPrintAttributes {
    int FontSize = 8; // points: 6 condensed, 8 regular, 9 and 12 double width
    bool Bold = false;
    bool Italic = false;

    bool operator==(const TPrintAttributes &) const = default;
};

enum class TLineItemKind { liRun, liAttributes, liEndOfLine };

// One step of a line's interpretation. A run carries the attributes in force
// when it ends; an attribute change the attributes after the change; the end
// of the line its advance (1 or 1.5 line heights).
struct TLineItem {
    TLineItemKind Kind = TLineItemKind::liEndOfLine;
    QByteArrayView Bytes; // liRun: the printable bytes, unconverted
    TPrintAttributes Attributes; // liRun, liAttributes
    bool WideAdvance = false; // liEndOfLine: advance by 1.5 line heights
};

// Walks the bytes of one line (without its line end) and hands out text runs,
// attribute changes and, last, the end of the line. The line's bytes must
// outlive the interpreter; runs are views into them.
class TLineInterpreter
{
public:
    TLineInterpreter(QByteArrayView line, TPrintAttributes &attributes);

    // False once the end of the line has been handed out.
    bool Next(TLineItem &item);

private:
    // A sequence reading past the end of the line reads 0x00.
    char byteAt(qsizetype index) const { return index < m_line.size() ? m_line[index] : '\0'; }
    bool deliverPending(TLineItem &item);

    QByteArrayView m_line;
    TPrintAttributes &m_attributes;
    qsizetype m_pos = 0;
    qsizetype m_runStart = -1; // start of the pending run, -1 when empty
    bool m_wide = false;
    bool m_done = false;
};

// The whole interpretation of one line, for the tool and for tests.
std::vector<TLineItem> InterpretLine(QByteArrayView line, TPrintAttributes &attributes);

// The decoded text of one line as the viewer shows it: the runs joined, every
// control byte and escape sequence dropped.
QString LineText(QByteArrayView line, TPrintCodePage codePage);
