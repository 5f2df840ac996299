#include "browser/model/textexport.h"

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype flushAt = 1 << 20;
}

TTextExportWriter::TTextExportWriter(const QString &fileName)
    : m_file(fileName)
{
    m_buffer.reserve(flushAt + 4096);
    m_buffer.append("\xEF\xBB\xBF");
}

QString TTextExportWriter::quoted(const QString &text)
{
    bool special = false;
    for (QChar c : text)
        if (c == u';' || c == u'"' || c == u'\n' || c == u'\r') {
            special = true;
            break;
        }
    if (!special)
        return text;
    QString out = text;
    out.replace(u"\""_s, u"\"\""_s);
    return u'"' + out + u'"';
}

void TTextExportWriter::writeRow(const TExportRow &row)
{
    QString line(row.indent, u';');
    for (qsizetype i = 0; i < row.cells.size(); ++i) {
        if (i > 0)
            line += u';';
        line += quoted(row.cells[i].text);
    }
    line += u"\r\n"_s;
    m_buffer += line.toUtf8();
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
