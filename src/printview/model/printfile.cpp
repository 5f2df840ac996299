#include "printview/model/printfile.h"

#include "platform/base/bigblocks.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kFormFeed = '\x0C';

struct TLineIndex {
    std::vector<quint32> lineStarts;
    std::vector<quint32> pageStarts;
};

const char *find(const char *from, const char *end, char c)
{
    const void *found = std::memchr(from, c, size_t(end - from));
    return found ? static_cast<const char *>(found) : end;
}

// Splits the text at CR, LF and CR LF. The next CR and the next LF are found
// with memchr, which runs far ahead of a byte loop on long files.
TLineIndex indexLines(const QByteArray &bytes)
{
    TLineIndex index;
    const char *data = bytes.constData();
    const char *end = data + bytes.size();
    index.lineStarts.reserve(size_t(bytes.size() / 48 + 2));
    index.lineStarts.push_back(0);
    if (data < end && *data == kFormFeed)
        index.pageStarts.push_back(0);
    const char *p = data;
    const char *nextCr = find(p, end, '\r');
    const char *nextLf = find(p, end, '\n');
    for (;;) {
        if (nextCr < p)
            nextCr = find(p, end, '\r');
        if (nextLf < p)
            nextLf = find(p, end, '\n');
        const char *lineEnd = std::min(nextCr, nextLf);
        if (lineEnd == end)
            break;
        p = lineEnd + 1;
        if (*lineEnd == '\r' && p < end && *p == '\n')
            ++p;
        // A line end at the very end of the text starts no further line.
        if (p < end && *p == kFormFeed)
            index.pageStarts.push_back(quint32(index.lineStarts.size()));
        index.lineStarts.push_back(quint32(p - data));
    }
    if (index.lineStarts.back() != quint32(bytes.size()))
        index.lineStarts.push_back(quint32(bytes.size()));
    return index;
}

// Reads the whole file into one buffer. Faulting in a large buffer page by
// page costs more than the read itself, so on Linux it asks for huge pages.
QByteArray readWholeFile(QFile &file, const QString &fileName)
{
    const qint64 size = file.size();
    QByteArray bytes(size, Qt::Uninitialized);
    adviseHugePages(bytes.data(), size_t(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(bytes.data() + done, size - done);
        if (got < 0)
            throw ETranslated<EZyrError>(QStringLiteral("Cannot read the print file %1 at offset %2: %3")
                                             .arg(fileName)
                                             .arg(done)
                                             .arg(file.errorString()),
                { QT_TRANSLATE_NOOP("TErrorTexts", "Το αρχείο εκτύπωσης %1 δεν διαβάζεται στη θέση %2: %3"),
                    { fileName, QString::number(done), file.errorString() } });
        if (got == 0)
            break; // the file became shorter while it was read
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace

void TPrintFile::LoadPrintFile(const QString &fileName)
{
    // A pipe or a device would block the open or never end.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        throw ETranslated<EZyrError>(QStringLiteral("The print file %1 is not a regular file").arg(fileName),
            { QT_TRANSLATE_NOOP("TErrorTexts", "Το αρχείο εκτύπωσης %1 δεν είναι κανονικό αρχείο"),
                { fileName } });
    QFile file(fileName);
    // The system's own words stay as they are.
    if (!file.open(QIODevice::ReadOnly))
        throw ETranslated<EZyrError>(
            QStringLiteral("Cannot open the print file %1: %2").arg(fileName, file.errorString()),
            { QT_TRANSLATE_NOOP("TErrorTexts", "Το αρχείο εκτύπωσης %1 δεν ανοίγει: %2"),
                { fileName, file.errorString() } });
    if (file.size() > INT_MAX)
        throw ETranslated<EZyrError>(QStringLiteral("The print file %1 is too large (%2 bytes; at most %3)")
                                         .arg(fileName)
                                         .arg(file.size())
                                         .arg(INT_MAX),
            { QT_TRANSLATE_NOOP(
                  "TErrorTexts", "Το αρχείο εκτύπωσης %1 είναι πολύ μεγάλο (%2 byte· το πολύ %3)"),
                { fileName, QString::number(file.size()), QString::number(INT_MAX) } });
    LoadPrintBytes(readWholeFile(file, fileName));
}

void TPrintFile::LoadPrintBytes(const QByteArray &source)
{
    if (source.size() > INT_MAX)
        throw EZyrError(QStringLiteral("The print text is too large (%1 bytes)").arg(source.size()));
    QByteArray bytes = source;
    TLineIndex index = indexLines(bytes);

    m_bytes = std::move(bytes);
    m_lineStarts = std::move(index.lineStarts);
    m_pageStarts = std::move(index.pageStarts);
    m_pageNo = 1;
    m_pageStart = 0;
    m_pageCount = PageNumberAt(LineCount() - 1);
    if (OnLoaded)
        OnLoaded(*this);
}

QByteArrayView TPrintFile::Line(qsizetype index) const
{
    if (index < 0 || index >= LineCount())
        return {};
    const qsizetype start = m_lineStarts[size_t(index)];
    qsizetype end = m_lineStarts[size_t(index) + 1];
    // A line never holds CR or LF, so its line end is whatever of them is last.
    if (end > start && m_bytes[end - 1] == '\n')
        --end;
    if (end > start && m_bytes[end - 1] == '\r')
        --end;
    return QByteArrayView(m_bytes.constData() + start, end - start);
}

bool TPrintFile::IsPageStart(qsizetype index) const
{
    return std::binary_search(
        m_pageStarts.begin(), m_pageStarts.end(), index, [](qsizetype a, qsizetype b) { return a < b; });
}

int TPrintFile::PageNumberAt(qsizetype index) const
{
    if (index < 0)
        return 1;
    const auto it = std::upper_bound(
        m_pageStarts.begin(), m_pageStarts.end(), index, [](qsizetype a, qsizetype b) { return a < b; });
    return 1 + int(it - m_pageStarts.begin());
}

qsizetype TPrintFile::PageEnd(qsizetype pageStart) const
{
    const auto it = std::upper_bound(
        m_pageStarts.begin(), m_pageStarts.end(), pageStart, [](qsizetype a, qsizetype b) { return a < b; });
    return it == m_pageStarts.end() ? LineCount() : qsizetype(*it);
}

qsizetype TPrintFile::lastPageStartIn(qsizetype from, qsizetype to) const
{
    if (to < from)
        return -1;
    auto it = std::upper_bound(
        m_pageStarts.begin(), m_pageStarts.end(), to, [](qsizetype a, qsizetype b) { return a < b; });
    if (it == m_pageStarts.begin())
        return -1;
    --it;
    return qsizetype(*it) >= from ? qsizetype(*it) : -1;
}

void TPrintFile::show()
{
    if (OnShowPage)
        OnShowPage(*this);
}

void TPrintFile::FirstPage()
{
    m_pageNo = 1;
    m_pageStart = 0;
    show();
}

void TPrintFile::NextPage()
{
    const qsizetype next = PageEnd(m_pageStart);
    if (next >= LineCount())
        return;
    m_pageStart = next;
    ++m_pageNo;
    show();
}

void TPrintFile::PriorPage()
{
    qsizetype n = m_pageStart - 1;
    // A page of a single form-feed line just before this one is stepped over.
    if (n >= 0 && IsPageStart(n))
        --n;
    if (n > 0) {
        const qsizetype start = lastPageStartIn(1, n);
        n = start >= 0 ? start : 0;
    }
    if (n < 0)
        n = 0;
    if (n >= m_pageStart)
        return;
    m_pageStart = n;
    --m_pageNo;
    show();
}

void TPrintFile::LastPage()
{
    // The last line is never taken as the start of the last page.
    const qsizetype start = lastPageStartIn(0, LineCount() - 2);
    if (start < 0 || start == m_pageStart)
        return;
    m_pageStart = start;
    m_pageNo = PageNumberAt(start);
    show();
}
