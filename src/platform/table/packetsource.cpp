/*
 * Feeds the bytes of a packet, in order, from memory, a stretch of a file or a device. The public
 * read passes each request to the source's own readNext, so that errors from all three go through
 * one place that records them. The memory and file sources keep their own position; the device
 * source relies on the device's, so nothing else may move that between two reads.
 */
#include "platform/table/packetsource.h"

#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/base/inputfile.h"

#include <QIODevice>

#include <cstring>

TPacketSource::~TPacketSource() = default;

void TPacketSource::read(char *out, qint64 count)
{
    try {
        readNext(out, count);
    } catch (const EZyrError &) {
        // Other exception types pass through and leave the flag unset.
        m_failed = true;
        throw;
    }
}

// ---- In memory

TMemoryPacketSource::TMemoryPacketSource(QByteArrayView bytes)
    : TPacketSource(bytes.size())
    , m_bytes(bytes)
{
}

void TMemoryPacketSource::readNext(char *out, qint64 count)
{
    // Comparing with what is left avoids the sum m_pos + count, which could overflow.
    if (count > m_bytes.size() - m_pos)
        throwProblem(problemOf(QStringLiteral("offset %1: cannot read %2 bytes"),
            QT_TRANSLATE_NOOP("TErrorTexts", "θέση %1: δεν διαβάζονται %2 byte"), { m_pos, count }));
    // An empty view may have a null pointer, which memcpy must not be given even for no bytes.
    if (count > 0)
        std::memcpy(out, m_bytes.data() + m_pos, size_t(count));
    m_pos += count;
}

// ---- A stretch of a file

TFilePacketSource::TFilePacketSource(TInputFile &file, qint64 offset, qint64 size)
    : TPacketSource(size)
    , m_file(file)
    , m_offset(offset)
{
}

void TFilePacketSource::readNext(char *out, qint64 count)
{
    m_file.readInto(m_offset, out, count);
    m_offset += count;
}

// ---- A device

TDevicePacketSource::TDevicePacketSource(QIODevice &device, qint64 size, const QString &name)
    : TPacketSource(size)
    , m_device(device)
    , m_name(name)
{
}

void TDevicePacketSource::readNext(char *out, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        // Taken before the read, so that the error names where the failing attempt began.
        const qint64 at = m_device.pos();
        const qint64 got = m_device.read(out + done, count - done);
        if (got <= 0) {
            // The device's own words stay as they are.
            const TProblem why = got < 0
                ? TProblem { m_device.errorString(), {} }
                : TProblem { QStringLiteral("the end of the file"),
                      { QT_TRANSLATE_NOOP("TErrorTexts", "το αρχείο τελείωσε"), {} } };
            throwProblem(problemOf(QStringLiteral("%1: offset %2: cannot read %3 bytes: %4"),
                QT_TRANSLATE_NOOP("TErrorTexts", "%1: θέση %2: δεν διαβάζονται %3 byte: %4"),
                { m_name, at, count - done, why }));
        }
        // A device may return fewer bytes than asked for, so the loop goes on from there.
        done += got;
    }
}
