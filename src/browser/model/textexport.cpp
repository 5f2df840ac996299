/*
 * Turns rows into separated text lines and collects them as UTF-8 in a buffer, which goes to the
 * file whenever it reaches a set size. finish() writes the rest and commits the file, so it must
 * come after the last row.
 */
#include "browser/model/textexport.h"

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype flushAt = 1 << 20;
}

TTextExportWriter::TTextExportWriter(const QString &fileName)
    : m_file(fileName)
{
    // The spare room lets the row that crosses the threshold usually fit without a reallocation.
    m_buffer.reserve(flushAt + 4096);
    m_buffer.append("\xEF\xBB\xBF");
}

namespace {

bool needsQuotes(const QString &text)
{
    for (QChar c : text)
        if (c == u';' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

void appendQuoted(QString &line, const QString &text)
{
    if (!needsQuotes(text)) {
        line += text;
        return;
    }
    line += u'"';
    for (QChar c : text) {
        // The extra quote goes before the original: a"b becomes "a""b".
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

} // namespace

QString TTextExportWriter::quoted(const QString &text)
{
    QString out;
    appendQuoted(out, text);
    return out;
}

void TTextExportWriter::writeRow(const TExportRow &row)
{
    // One line, kept between rows so that its room is made once.
    m_line.resize(0);
    for (int i = 0; i < row.indent; ++i)
        m_line += u';';
    for (qsizetype i = 0; i < row.cells.size(); ++i) {
        if (i > 0)
            m_line += u';';
        appendQuoted(m_line, row.cells[i].text);
    }
    m_line += u"\r\n"_s;
    m_buffer += m_line.toUtf8();
    // Tested after a whole row is added, so the buffer may exceed the threshold by that row.
    if (m_buffer.size() >= flushAt)
        flush();
}

void TTextExportWriter::flush()
{
    m_file.write(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
}

void TTextExportWriter::finish()
{
    flush();
    m_file.commit();
}
