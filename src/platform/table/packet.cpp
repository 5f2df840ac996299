/*
 * Turns a memory table into one binary packet and back. Writing runs put twice over the same
 * table, first to count bytes for the length field in the header, then to hand the bytes to a
 * sink. Reading checks the header, then the column descriptions, then each column's nulls and
 * values, and ends with a throw at the first problem, naming its offset. Counts from the packet
 * are compared with the bytes that remain before memory is sized by them. Writer and reader share
 * the name rules, the limits and the code width rule, so a change to one side needs the same
 * change on the other.
 */
#include "platform/table/packetio.h"

#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/table/columnalloc.h"
#include "platform/table/namelist.h"
#include "platform/table/packetsource.h"
#include "platform/text/textcompare.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

// Layout: docs/formats/packet.md. Everything little-endian.

namespace {

// The signature ends in CR LF, so a copy that rewrote line ends would no longer match and would be
// refused at the very first check.
constexpr char magic[8] = { 'Z', 'Y', 'R', 'P', 'K', 'T', '\r', '\n' };
constexpr quint16 packetVersion = 1;
// These are the reader's own limits, so the writer refuses a table at the same numbers at which
// the reader would refuse its packet.
constexpr quint32 maxNameBytes = TPacketReader::maxNameBytes;
constexpr int maxColumns = TPacketReader::maxColumns;

// ---- Writing

} // namespace

// The packet's bytes in order: counted only (to know the packet's length
// before it is written), or handed to a sink a piece at a time, so that a
// big table is never copied whole into memory.
class TPacketOut
{
public:
    static constexpr qsizetype pieceBytes = 1 << 20;

    // Counts only.
    TPacketOut() = default;
    // Keeps a pointer to the sink, not a copy: the sink must outlive this object. A null pointer
    // is what marks the counting mode.
    explicit TPacketOut(const TPacketWriter::TSink &sink)
        : m_sink(&sink)
    {
        m_piece.reserve(pieceBytes);
    }

    void u8(quint8 v) { raw(v); }
    void u16(quint16 v) { raw(qToLittleEndian(v)); }
    void u32(quint32 v) { raw(qToLittleEndian(v)); }
    void u64(quint64 v) { raw(qToLittleEndian(v)); }
    void bytes(const void *data, qsizetype n)
    {
        // The size grows before the sink is looked at, so counting and writing go through the same
        // calls and come to the same total.
        m_size += n;
        if (!m_sink)
            return;
        // The piece never grows past pieceBytes. When n does not fit, what is gathered goes out
        // first, which also keeps the bytes in order when a large block then goes to the sink
        // directly. The sink must use the bytes during the call: the buffer is refilled
        // afterwards, and a directly sent block belongs to the caller.
        if (m_piece.size() + n > pieceBytes) {
            flush();
            if (n >= pieceBytes) {
                // A column's values go out where they lie.
                (*m_sink)(QByteArrayView(static_cast<const char *>(data), n));
                return;
            }
        }
        m_piece.append(static_cast<const char *>(data), n);
    }

    template <typename T> void array(const T *values, qsizetype count)
    {
        // On a little-endian machine the values already lie in packet order, so the whole array is
        // one call: 500,000 values of 8 bytes are 4,000,000 bytes, more than a piece, and reach
        // the sink uncopied. Elsewhere each value is swapped on its own.
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            bytes(values, count * qsizetype(sizeof(T)));
        } else {
            for (qsizetype i = 0; i < count; ++i)
                raw(qToLittleEndian(values[i]));
        }
    }

    // n values of width bytes each, made a piece at a time by make(to,
    // first, count), which writes values [first, first + count) at to.
    template <typename F> void made(qsizetype n, int width, F make)
    {
        // The full size is added once here because the loop writes into m_piece itself and does
        // not pass through bytes.
        m_size += n * width;
        if (!m_sink)
            return;
        for (qsizetype first = 0; first < n;) {
            // Only whole values go into a piece. With 1,048,575 bytes gathered and a width of 2,
            // the room is 1 / 2 = 0 values, so the piece is flushed and the same position is tried
            // again with 524,288 values of room.
            qsizetype count = std::min(n - first, (pieceBytes - m_piece.size()) / width);
            if (count == 0) {
                flush();
                continue;
            }
            const qsizetype at = m_piece.size();
            m_piece.resize(at + count * width);
            make(m_piece.data() + at, first, count);
            first += count;
        }
    }

    void text(QStringView s)
    {
        // The length written is in UTF-8 bytes, not characters: a five-letter Greek word is stored
        // as 10 followed by 10 bytes.
        const QByteArray utf8 = s.toUtf8();
        u32(quint32(utf8.size()));
        bytes(utf8.constData(), utf8.size());
    }

    qint64 size() const { return m_size; }
    void flush()
    {
        // Does nothing while counting or when the piece is empty, so the sink gets no empty piece
        // from here. Whoever fills a TPacketOut must call this at the end, or the last partial
        // piece is lost.
        if (m_sink && !m_piece.isEmpty()) {
            (*m_sink)(m_piece);
            m_piece.resize(0);
        }
    }

private:
    // Takes its value by copy, already in little-endian order, and passes on its bytes as they lie
    // in memory.
    template <typename T> void raw(T v) { bytes(&v, sizeof v); }

    const TPacketWriter::TSink *m_sink = nullptr;
    QByteArray m_piece;
    qint64 m_size = 0;
};

namespace {

// Bytes per text code, from the number of texts. The highest code is one less than that number, so
// 256 texts still fit one byte (codes 0 to 255), 257 need two, 65,536 still fit two, and 65,537
// need four. The writer picks the width with this and the reader demands the same one.
int codeWidth(qsizetype dictionarySize)
{
    if (dictionarySize <= 0x100)
        return 1;
    if (dictionarySize <= 0x10000)
        return 2;
    return 4;
}

// ---- Reading

// What a read takes, named in its messages: English and the viewer's text.
struct TPart {
    const char *english;
    const char *text;
    // The texts are put together only when a read has failed; until then a TPart is just two
    // pointers, cheap to pass with each read.
    TProblem phrase() const { return { QString::fromLatin1(english), { text, {} } }; }
};

// Throws in both branches. A null column name means the fault lies outside the columns' data, and
// the message then leaves the column out; an empty but non-null name would still count as a
// column.
[[noreturn]] void failAt(qint64 offset, const QString &column, const TProblem &problem)
{
    if (column.isNull())
        throwProblem(problem.within(QStringLiteral("Invalid data packet (offset %1): %2"),
            QT_TRANSLATE_NOOP("TErrorTexts", "Μη έγκυρο πακέτο δεδομένων (θέση %1): %2"),
            { QString::number(offset) }));
    throwProblem(problem.within(QStringLiteral("Invalid data packet (offset %1, column '%2'): %3"),
        QT_TRANSLATE_NOOP("TErrorTexts", "Μη έγκυρο πακέτο δεδομένων (θέση %1, στήλη «%2»): %3"),
        { QString::number(offset), column }));
}

TProblem needProblem(const TProblem &what, qint64 n, qint64 left)
{
    return problemOf(QStringLiteral("%1 needs %2 bytes, %3 left"),
        QT_TRANSLATE_NOOP("TErrorTexts", "%1: χρειάζονται %2 byte, μένουν %3"), { what, n, left });
}

TProblem notUtf8(const TProblem &what)
{
    return problemOf(QStringLiteral("%1 is not valid UTF-8"),
        QT_TRANSLATE_NOOP("TErrorTexts", "%1: δεν είναι έγκυρο UTF-8"), { what });
}

// The packet's bytes front to back. Bytes in memory are read where they
// lie; any other source through a window of pieceBytes, and long arrays
// straight into their destination.
class In
{
public:
    static constexpr qsizetype pieceBytes = 1 << 20;

    explicit In(TPacketSource &source)
        : m_source(source)
        , m_size(source.size())
    {
        const QByteArrayView whole = source.whole();
        // When the source can show the whole packet, the window covers all of it from the start,
        // so checked reads neither copy into m_window nor call the source's read. Otherwise the
        // window starts empty and the first read fills it.
        if (whole.size() == m_size) {
            m_data = whole.data();
            m_end = m_size;
        }
    }

    qsizetype pos() const { return m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }
    void setColumn(const QString &name) { m_column = name; }

    // Without an offset the fault is placed at the current position. Callers that have already
    // read the faulty value pass the offset they noted before reading it.
    [[noreturn]] void fail(const TProblem &problem, qsizetype at = -1) const
    {
        failAt(at < 0 ? m_pos : at, m_column, problem);
    }

    [[noreturn]] void failNeed(qint64 n, const TPart &what) const
    {
        fail(needProblem(what.phrase(), n, remaining()));
    }

    void need(qint64 n, const TPart &what) const
    {
        // A negative n is refused as well as one that is too large, so the sum in takeChecked
        // stays within the packet after this check.
        if (n < 0 || n > remaining())
            failNeed(n, what);
    }

    // The next n bytes, which the caller has checked are there; valid until
    // the next read.
    const char *takeChecked(qint64 n)
    {
        // Moves the window only when the wanted bytes run past its end. That move overwrites or
        // replaces the buffer, which is why a pointer from an earlier call must not be used after
        // it.
        if (m_pos + n > m_end)
            fill(n);
        const char *p = m_data + (m_pos - m_start);
        m_pos += qsizetype(n);
        return p;
    }

    const char *take(qint64 n, const TPart &what)
    {
        need(n, what);
        return takeChecked(n);
    }

    quint8 u8(const TPart &what) { return quint8(*take(1, what)); }
    quint16 u16(const TPart &what) { return qFromLittleEndian<quint16>(take(2, what)); }
    quint32 u32(const TPart &what) { return qFromLittleEndian<quint32>(take(4, what)); }
    quint64 u64(const TPart &what) { return qFromLittleEndian<quint64>(take(8, what)); }

    // UTF-8 text with a 32-bit byte length; invalid UTF-8 is an error.
    QString text(const TPart &what, quint32 maxBytes)
    {
        // The start of the length field is kept, since a length over the limit and bad UTF-8 are
        // both reported there. A text cut short is reported by take, at the position after the
        // length.
        const qsizetype at = m_pos;
        const quint32 n = u32(what);
        if (n > maxBytes)
            fail(problemOf(QStringLiteral("%1 of %2 bytes is too long"),
                     QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2 byte είναι πάρα πολλά"), { what.phrase(), n }),
                at);
        const char *p = take(n, what);
        QStringDecoder decoder(QStringDecoder::Utf8, textFlags);
        QString s = decoder(QByteArrayView(p, n));
        if (decoder.hasError())
            fail(notUtf8(what.phrase()), at);
        return s;
    }

    // count values of T into out, which has room for them.
    template <typename T> void copy(T *out, qint64 count, const TPart &what)
    {
        const qint64 bytes = count * qint64(sizeof(T));
        // Checked here because copyBytes and forPieces do no check of their own.
        need(bytes, what);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            copyBytes(reinterpret_cast<char *>(out), bytes);
        } else {
            forPieces(bytes, sizeof(T), [&](const char *p, qint64 first, qint64 n) {
                for (qint64 i = 0; i < n; ++i)
                    out[first + i] = qFromLittleEndian<T>(p + i * qint64(sizeof(T)));
            });
        }
    }

    template <typename V> void array(V &out, qint64 count, const TPart &what)
    {
        // The check comes before the resize, so a count that the packet cannot hold fails with a
        // message instead of asking for that much memory.
        need(count * qint64(sizeof(typename V::value_type)), what);
        out.resize(size_t(count));
        copy(out.data(), count, what);
    }

    // Reads bytes (checked) in pieces of whole items of itemBytes; work gets
    // each piece with the number of its first item and its item count.
    template <typename Work> void forPieces(qint64 bytes, qint64 itemBytes, Work work)
    {
        // Whole items per piece: 1,048,576 for one-byte items, 524,288 for two-byte ones. The
        // lower bound of 1 keeps the loop moving if an item were larger than a piece. The pointer
        // given to work is valid only within that call.
        const qint64 perPiece = std::max<qint64>(1, pieceBytes / itemBytes);
        for (qint64 first = 0, items = bytes / itemBytes; first < items; first += perPiece) {
            const qint64 n = std::min(perPiece, items - first);
            work(takeChecked(n * itemBytes), first, n);
        }
    }

    // Decoding texts keeps a text that starts with a byte order mark whole:
    // the writer wrote it as it was.
    static constexpr auto textFlags
        = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

private:
    // Makes at least n bytes from m_pos available: what the window still
    // holds moves to its front, and the source fills the rest of it.
    void fill(qint64 n)
    {
        // The source's read takes no offset, so it must stand at m_end whenever this runs. With 3
        // bytes left in a full window of 1,048,576 and 4 wanted, the 3 move to the front and up to
        // 1,048,573 new ones are read behind them.
        const qint64 kept = m_end - m_pos;
        // Usually one piece, or what is left of the packet if that is less; more only when a
        // single read needs it, as for a text of 3 MiB. The window keeps such a larger size for
        // later fills.
        const qint64 want = std::max<qint64>(n, std::min<qint64>(pieceBytes, m_size - m_pos));
        if (qint64(m_window.size()) < want) {
            // The kept bytes are copied before the swap, because m_data may still point into the
            // old buffer.
            std::vector<char> bigger(static_cast<size_t>(want));
            if (kept > 0)
                std::memcpy(bigger.data(), m_data + (m_pos - m_start), size_t(kept));
            m_window.swap(bigger);
        } else if (kept > 0) {
            // Source and target lie in the same buffer and may overlap, which memmove allows and
            // memcpy does not.
            std::memmove(m_window.data(), m_data + (m_pos - m_start), size_t(kept));
        }
        m_data = m_window.data();
        m_start = m_pos;
        const qint64 more = std::min<qint64>(qint64(m_window.size()), m_size - m_pos) - kept;
        m_source.read(m_window.data() + kept, more);
        m_end = m_pos + kept + more;
    }

    void copyBytes(char *out, qint64 n)
    {
        // What the window already holds must be used first, since the source has moved past those
        // bytes. For a packet in memory this part covers the whole of n.
        const qint64 buffered = std::min<qint64>(n, m_end - m_pos);
        if (buffered > 0)
            std::memcpy(out, m_data + (m_pos - m_start), size_t(buffered));
        m_pos += qsizetype(buffered);
        if (n > buffered) {
            // The window is used up: the rest comes straight from the source.
            m_source.read(out + buffered, n - buffered);
            m_pos += qsizetype(n - buffered);
            // Marks the window as empty at the new position. The next fill then keeps nothing and
            // continues where the source now stands.
            m_start = m_end = m_pos;
        }
    }

    TPacketSource &m_source;
    qint64 m_size;
    const char *m_data = nullptr; // the window: bytes [m_start, m_end) of the packet
    qint64 m_start = 0;
    qint64 m_end = 0;
    qsizetype m_pos = 0;
    std::vector<char> m_window;
    QString m_column;
};

} // namespace

namespace {

// What the reader refuses is never written: a packet we write always reads back.
void checkWritable(const TMemTable &table)
{
    const auto fail = [](const QString &what) {
        throw EZyrError(QStringLiteral("Cannot write the data packet: %1").arg(what));
    };
    // The counts and names are checked before a byte is written, with the rules that read applies
    // to column descriptions.
    const int count = table.fieldCount();
    if (count == 0 || count > maxColumns)
        fail(QStringLiteral("%1 columns; a packet holds 1 to %2").arg(count).arg(maxColumns));
    QSet<QString> names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString &name = table.column(i).name();
        if (name.trimmed().isEmpty() || name.trimmed() != name)
            fail(QStringLiteral("column %1 has an empty or padded name \"%2\"").arg(i + 1).arg(name));
        if (!fitsNameList(name))
            fail(QStringLiteral("column %1: %2").arg(i + 1).arg(nameListProblem(name).message));
        // The limit is on UTF-8 bytes, so a name in Greek letters reaches it at about half as many
        // characters as one in plain Latin letters.
        const qsizetype bytes = name.toUtf8().size();
        if (bytes > qsizetype(maxNameBytes))
            fail(QStringLiteral("the name of column %1 takes %2 bytes; at most %3")
                     .arg(i + 1)
                     .arg(bytes)
                     .arg(maxNameBytes));
        // Names are compared by fieldNameKey, as in the reader, so two names with the same key
        // clash even if they are spelled differently.
        const QString key = fieldNameKey(name);
        if (names.contains(key))
            fail(QStringLiteral("duplicate column name '%1'").arg(name));
        names.insert(key);
    }
}

} // namespace

// The packet into out; length: its whole length, 0 while it is counted.
void TPacketWriter::put(const TMemTable &table, TPacketOut &out, quint64 length)
{
    const int rows = table.m_rowCount;
    // The header's fields lie at fixed offsets: signature 0, version 8, flags 10, length 12,
    // column count 20, row count 24. The reader picks them out by these numbers, so the order and
    // widths here cannot change alone. The length takes 8 bytes whatever its value, so passing 0
    // while counting does not alter the size.
    out.bytes(magic, sizeof magic);
    out.u16(packetVersion);
    out.u16(0);
    out.u64(length);
    out.u32(quint32(table.m_columns.size()));
    out.u32(quint32(rows));

    // All descriptions come before any column's data, which lets the reader weigh the row count
    // against the remaining bytes before it allocates rows.
    for (const auto &c : table.m_columns) {
        out.u8(quint8(c->dataType()));
        out.u8(c->required() ? 1 : 0);
        out.u32(quint32(c->size()));
        out.text(c->name());
    }

    // One bit per row, rounded up to whole bytes: 65 rows take 9 bytes, although in memory they
    // fill two 64-bit words, or 16 bytes.
    const qsizetype bitmapBytes = (qsizetype(rows) + 7) / 8;
    for (const auto &c : table.m_columns) {
        // A column without nulls costs one zero byte here and no bitmap.
        if (c->m_nullCount > 0) {
            out.u8(1);
            if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
                out.bytes(c->m_nulls.data(), bitmapBytes);
            } else {
                // Picks the bytes out of each word from the lowest up, so the packet gets the
                // order a little-endian machine has in memory: byte 9 is bits 8 to 15 of word 1.
                for (qsizetype i = 0; i < bitmapBytes; ++i)
                    out.u8(quint8(c->m_nulls[size_t(i) / 8] >> (8 * (i % 8))));
            }
        } else {
            out.u8(0);
        }
        // Null rows keep their place among the values, so each block holds exactly one entry per
        // row and the reader can work out the offset of any row.
        switch (c->kind()) {
        case TColumnKind::String: {
            // The texts go out in code order and the codes refer to them by position, so text 0
            // must be the empty one the reader expects.
            out.u32(quint32(c->m_dictionary.size()));
            for (qsizetype i = 0; i < c->m_dictionary.size(); ++i)
                out.text(c->m_dictionary.view(i));
            const int width = codeWidth(c->m_dictionary.size());
            out.u8(quint8(width));
            const quint32 *codes = c->m_codes.data();
            // Codes are held as 32-bit numbers. Four-byte codes go out as they lie; narrower ones
            // are cut down a piece at a time, and lose nothing because codeWidth chose a width
            // that holds the highest code.
            if (width == 4) {
                out.array(codes, rows);
            } else if (width == 1) {
                out.made(qsizetype(rows), 1, [codes](char *p, qsizetype first, qsizetype count) {
                    for (qsizetype r = 0; r < count; ++r)
                        p[r] = char(codes[first + r]);
                });
            } else {
                out.made(qsizetype(rows), 2, [codes](char *p, qsizetype first, qsizetype count) {
                    for (qsizetype r = 0; r < count; ++r)
                        qToLittleEndian<quint16>(quint16(codes[first + r]), p + 2 * r);
                });
            }
            break;
        }
        case TColumnKind::Integer:
            // The width follows m_wide: 8 bytes per value or 4. Nothing in the block itself
            // records it; the reader takes it from the field type.
            if (c->m_wide)
                out.array(c->m_int64.data(), rows);
            else
                out.array(c->m_int32.data(), rows);
            break;
        case TColumnKind::Boolean: {
            const auto &values = c->m_int32;
            // Booleans are held as 32-bit integers and stored as one byte. Any nonzero value
            // becomes 1, since the reader refuses a byte above 1.
            out.made(qsizetype(rows), 1, [&values](char *p, qsizetype first, qsizetype count) {
                for (qsizetype r = 0; r < count; ++r)
                    p[r] = values[size_t(first + r)] ? 1 : 0;
            });
            break;
        }
        case TColumnKind::Real:
            out.array(c->m_real.data(), rows);
            break;
        case TColumnKind::DateTime:
            out.array(c->m_int64.data(), rows);
            break;
        }
    }
    out.flush();
}

qint64 TPacketWriter::size(const TMemTable &table)
{
    // A table that cannot be written throws here, and both write methods call size first, so in
    // that case the sink gets nothing at all.
    checkWritable(table);
    TPacketOut counter;
    put(table, counter, 0);
    return counter.size();
}

void TPacketWriter::write(const TMemTable &table, const TSink &sink)
{
    // The table must stay unchanged between this count and the put below, or the length in the
    // header would not match the bytes that follow.
    const qint64 length = size(table);
    TPacketOut out(sink);
    put(table, out, quint64(length));
}

QByteArray TPacketWriter::write(const TMemTable &table)
{
    const qint64 length = size(table);
    QByteArray bytes;
    // Room for the exact length is reserved up front, so the appends below do not move the buffer
    // and the advice on it, given before it is filled, still holds for the memory in use.
    bytes.reserve(qsizetype(length));
    adviseHugePages(bytes.data(), size_t(bytes.capacity()));
    const TSink append = [&bytes](QByteArrayView piece) { bytes.append(piece); };
    TPacketOut out(append);
    put(table, out, quint64(length));
    return bytes;
}

qint64 TPacketReader::declaredLength(QByteArrayView header)
{
    // Needs just the header, not the rest of the packet. The signature is checked before the
    // version, so data of another kind is reported as such and not as a packet of some strange
    // version.
    if (header.size() < headerSize)
        throwProblem(
            problemOf(QStringLiteral("Invalid data packet: %1 bytes are too few for a packet header"),
                QT_TRANSLATE_NOOP(
                    "TErrorTexts", "Μη έγκυρο πακέτο δεδομένων: %1 byte είναι λίγα για την κεφαλίδα πακέτου"),
                { header.size() }));
    if (std::memcmp(header.data(), magic, sizeof magic) != 0)
        failAt(0, {},
            { QStringLiteral("not a data packet signature"),
                { QT_TRANSLATE_NOOP("TErrorTexts", "λείπει η υπογραφή πακέτου δεδομένων"), {} } });
    const quint16 version = qFromLittleEndian<quint16>(header.data() + 8);
    if (version != packetVersion)
        failAt(8, {},
            problemOf(QStringLiteral("unsupported version %1"),
                QT_TRANSLATE_NOOP("TErrorTexts", "η έκδοση %1 δεν υποστηρίζεται"), { version }));
    const quint16 flags = qFromLittleEndian<quint16>(header.data() + 10);
    if (flags != 0)
        failAt(10, {},
            problemOf(QStringLiteral("unknown flags %1"),
                QT_TRANSLATE_NOOP("TErrorTexts", "άγνωστες σημαίες %1"), { flags }));
    const quint64 length = qFromLittleEndian<quint64>(header.data() + 12);
    // The length is stored unsigned, so the upper bound must be checked before the cast, which
    // could otherwise give a negative number.
    if (length < quint64(headerSize) || length > quint64(std::numeric_limits<qint64>::max()))
        failAt(12, {},
            problemOf(QStringLiteral("impossible length %1"),
                QT_TRANSLATE_NOOP("TErrorTexts", "αδύνατο μήκος %1"), { length }));
    return qint64(length);
}

TPacketReader::Result TPacketReader::read(QByteArrayView bytes)
{
    TMemoryPacketSource source(bytes);
    return read(source);
}

TPacketReader::Result TPacketReader::read(TPacketSource &source)
{
    In in(source);
    char header[headerSize];
    // A source shorter than a header gives up what it has, and declaredLength then reports how few
    // bytes that is. The header is copied out because the next read may move the window.
    const qsizetype headerBytes = qsizetype(std::min<qint64>(source.size(), headerSize));
    std::memcpy(header, in.takeChecked(headerBytes), size_t(headerBytes));
    const qint64 length = declaredLength(QByteArrayView(header, headerBytes));
    // The length must match exactly: both a truncated packet and one with extra bytes are refused
    // before any column is looked at.
    if (length != source.size())
        failAt(12, {},
            problemOf(QStringLiteral("length %1 but %2 bytes given"),
                QT_TRANSLATE_NOOP("TErrorTexts", "μήκος %1, αλλά δόθηκαν %2 byte"),
                { length, source.size() }));
    const qsizetype columnsAt = 20;
    const quint32 columnCount = qFromLittleEndian<quint32>(header + columnsAt);
    const qsizetype rowsAt = 24;
    const quint32 rowCount = qFromLittleEndian<quint32>(header + rowsAt);
    if (columnCount == 0)
        in.fail({ QStringLiteral("a packet needs at least one column"),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "ένα πακέτο χρειάζεται τουλάχιστον μία στήλη"), {} } },
            columnsAt);
    // Each column takes at least 10 bytes of description and 1 of data.
    if (columnCount > quint32(maxColumns) || qint64(columnCount) * 11 > in.remaining())
        in.fail(
            problemOf(QStringLiteral("column count %1 does not fit the packet"),
                QT_TRANSLATE_NOOP("TErrorTexts", "το πλήθος στηλών %1 δεν χωρά στο πακέτο"), { columnCount }),
            columnsAt);
    // Rows are counted with int from here on, so a larger count must be refused before the cast.
    if (rowCount > quint32(std::numeric_limits<int>::max()))
        in.fail(problemOf(QStringLiteral("row count %1 is too large"),
                    QT_TRANSLATE_NOOP("TErrorTexts", "το πλήθος γραμμών %1 είναι πολύ μεγάλο"), { rowCount }),
            rowsAt);
    const int rows = int(rowCount);

    Result result;
    result.rows = rows;
    QSet<QString> seenNames;
    seenNames.reserve(qsizetype(columnCount));
    for (quint32 i = 0; i < columnCount; ++i) {
        const qsizetype at = in.pos();
        const quint8 typeNumber
            = in.u8(TPart { "field type", QT_TRANSLATE_NOOP("TErrorTexts", "τύπος πεδίου") });
        bool ok = false;
        const TFieldType type = fieldTypeFromInt(typeNumber, &ok);
        if (!ok || !isSupportedFieldType(type))
            in.fail(problemOf(QStringLiteral("unsupported field type %1 in column %2"),
                        QT_TRANSLATE_NOOP("TErrorTexts", "ο τύπος πεδίου %1 της στήλης %2 δεν υποστηρίζεται"),
                        { typeNumber, i + 1 }),
                at);
        const quint8 flags
            = in.u8(TPart { "field flags", QT_TRANSLATE_NOOP("TErrorTexts", "σημαίες πεδίου") });
        // Bit 0 means required. Any other bit is refused instead of ignored, and the offset is one
        // past the type byte.
        if (flags & ~1u)
            in.fail(problemOf(QStringLiteral("unknown field flags %1 in column %2"),
                        QT_TRANSLATE_NOOP("TErrorTexts", "άγνωστες σημαίες πεδίου %1 στη στήλη %2"),
                        { flags, i + 1 }),
                at + 1);
        const qsizetype sizeAt = in.pos();
        const quint32 size
            = in.u32(TPart { "field size", QT_TRANSLATE_NOOP("TErrorTexts", "μέγεθος πεδίου") });
        if (size > quint32(std::numeric_limits<int>::max()))
            in.fail(problemOf(QStringLiteral("field size %1 is too large"),
                        QT_TRANSLATE_NOOP("TErrorTexts", "το μέγεθος πεδίου %1 είναι πολύ μεγάλο"), { size }),
                sizeAt);
        const qsizetype nameAt = in.pos();
        const QString name
            = in.text(TPart { "field name", QT_TRANSLATE_NOOP("TErrorTexts", "όνομα πεδίου") }, maxNameBytes);
        if (name.trimmed().isEmpty() || name.trimmed() != name)
            in.fail(problemOf(QStringLiteral("column %1 has an empty or padded name"),
                        QT_TRANSLATE_NOOP("TErrorTexts", "η στήλη %1 έχει κενό όνομα ή κενά στις άκρες του"),
                        { i + 1 }),
                nameAt);
        if (!fitsNameList(name))
            in.fail(nameListProblem(name).within(QStringLiteral("column %1: %2"),
                        QT_TRANSLATE_NOOP("TErrorTexts", "στήλη %1: %2"), { QString::number(i + 1) }),
                nameAt);
        // One look-up per name: a scan per column took seconds for 65,535 columns.
        const QString folded = fieldNameKey(name);
        if (seenNames.contains(folded))
            in.fail(problemOf(QStringLiteral("duplicate column name '%1'"),
                        QT_TRANSLATE_NOOP("TErrorTexts", "το όνομα στήλης «%1» υπάρχει δύο φορές"), { name }),
                nameAt);
        seenNames.insert(folded);
        result.defs.append(TFieldDef { name, type, int(size), (flags & 1u) != 0 });
    }

    // Before allocating anything per row: the row count must fit the bytes
    // that remain, at the narrowest width each column can take.
    qint64 minimum = 0;
    // Adds up the least each column can take. A text column of 1,000 rows needs 9 + 1 + 1,000 =
    // 1,010 bytes: its fixed parts, the null flag and one byte per code. The sum is in 64 bits,
    // and real and date columns keep the starting width of 8.
    for (const TFieldDef &def : std::as_const(result.defs)) {
        int width = 8;
        switch (columnKindOf(def.dataType)) {
        case TColumnKind::String:
            width = 1;
            minimum += 9; // text count, the empty first text, code width
            break;
        case TColumnKind::Boolean:
            width = 1;
            break;
        case TColumnKind::Integer:
            width = def.dataType == ftLargeint ? 8 : 4;
            break;
        default:
            break;
        }
        minimum += 1 + qint64(rows) * width;
    }
    if (minimum > in.remaining())
        in.fail(problemOf(QStringLiteral("row count %1 needs at least %2 bytes of columns, %3 left"),
                    QT_TRANSLATE_NOOP(
                        "TErrorTexts", "%1 γραμμές χρειάζονται τουλάχιστον %2 byte στηλών, μένουν %3"),
                    { rows, minimum, in.remaining() }),
            rowsAt);

    const qint64 bitmapBytes = (qint64(rows) + 7) / 8;
    for (const TFieldDef &def : std::as_const(result.defs)) {
        // From here failures name this column. The column is owned by a unique_ptr until it joins
        // the result, so a throw partway frees it.
        in.setColumn(def.name);
        auto column = std::make_unique<TMemColumn>();
        column->init(def);
        TMemColumn &c = *column;

        const qsizetype modeAt = in.pos();
        const quint8 nullMode
            = in.u8(TPart { "null flag", QT_TRANSLATE_NOOP("TErrorTexts", "ένδειξη κενών τιμών") });
        if (nullMode > 1)
            in.fail(problemOf(QStringLiteral("unknown null mode %1"),
                        QT_TRANSLATE_NOOP("TErrorTexts", "άγνωστη ένδειξη κενών τιμών %1"), { nullMode }),
                modeAt);
        // Starts as zeros, one bit per row in 64-bit words. The bitmap may end inside the last
        // word, and the bytes it does not reach must be clear; the big-endian branch also relies
        // on this, as it adds bits with OR.
        c.m_nulls.assign((size_t(rows) + 63) / 64, 0);
        if (nullMode == 1) {
            const TPart bitmap { "null bitmap", QT_TRANSLATE_NOOP("TErrorTexts", "χάρτης κενών τιμών") };
            in.need(bitmapBytes, bitmap);
            if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
                in.copy(reinterpret_cast<char *>(c.m_nulls.data()), bitmapBytes, bitmap);
            } else {
                in.forPieces(bitmapBytes, 1, [&](const char *p, qint64 first, qint64 n) {
                    for (qint64 i = first; i < first + n; ++i)
                        c.m_nulls[size_t(i) / 8] |= quint64(quint8(p[i - first])) << (8 * (i % 8));
                });
            }
            // Clears the bits past the last row, which would otherwise be counted as nulls. For 70
            // rows, 70 % 64 = 6 and the mask is 63, keeping the low six bits. When rows divide
            // evenly the step must be skipped: the mask would be 0 and wipe a full word, and with
            // no rows there is no last word.
            if (rows % 64)
                c.m_nulls.back() &= (quint64(1) << (rows % 64)) - 1;
            qint64 nulls = 0;
            for (quint64 w : c.m_nulls)
                nulls += std::popcount(w);
            c.m_nullCount = nulls;
        }
        c.m_rowCount = rows;

        const TPart values { "values", QT_TRANSLATE_NOOP("TErrorTexts", "τιμές") };
        switch (c.kind()) {
        case TColumnKind::String: {
            const qsizetype countAt = in.pos();
            const quint32 count
                = in.u32(TPart { "text count", QT_TRANSLATE_NOOP("TErrorTexts", "πλήθος κειμένων") });
            // Each text has at least its 4-byte length, so this bounds the count before the
            // dictionary and textAt are sized by it. Zero is refused because text 0 must be
            // present.
            if (count == 0 || qint64(count) * 4 > in.remaining())
                in.fail(problemOf(QStringLiteral("text count %1 does not fit the packet"),
                            QT_TRANSLATE_NOOP("TErrorTexts", "το πλήθος κειμένων %1 δεν χωρά στο πακέτο"),
                            { count }),
                    countAt);
            // Each text is decoded straight into the dictionary; repeats are
            // looked for once all are in (or before failing on a later
            // text, so that the first fault is the one named). Labels are
            // made only for messages.
            TStringDictionary &dictionary = c.m_dictionary;
            dictionary.clear();
            dictionary.reserve(count, 0);
            // Remembers where each text starts, because a repeat is found only after later texts
            // have been read and must still be reported at its own offset.
            TColumnVector<qsizetype> textAt(count);
            const auto label = [](quint32 k) {
                return problemOf(
                    QStringLiteral("text %1"), QT_TRANSLATE_NOOP("TErrorTexts", "κείμενο %1"), { k });
            };
            const auto failRepeat = [&](qsizetype before) {
                const qint64 repeat = dictionary.firstRepeat(before);
                if (repeat >= 0)
                    in.fail(
                        problemOf(QStringLiteral("text %1 repeats an earlier one"),
                            QT_TRANSLATE_NOOP("TErrorTexts", "το κείμενο %1 επαναλαμβάνει ένα προηγούμενο"),
                            { repeat }),
                        textAt[size_t(repeat)]);
            };
            // One decoder serves the texts after the first. An error in any of them ends the read,
            // so no error is carried from one text to the next.
            QStringDecoder decoder(QStringDecoder::Utf8, In::textFlags);
            for (quint32 k = 0; k < count; ++k) {
                const qsizetype at = in.pos();
                textAt[k] = at;
                const auto failText = [&](const TProblem &problem, qsizetype offset) {
                    // Text k is not yet in the dictionary when this runs, so the search covers the
                    // texts before it. If one of those is a repeat, that earlier fault is thrown
                    // and this one is not reached.
                    failRepeat(k);
                    in.fail(problem, offset);
                };
                if (in.remaining() < 4)
                    failText(needProblem(label(k), 4, in.remaining()), at);
                const quint32 n = qFromLittleEndian<quint32>(in.takeChecked(4));
                if (n > in.remaining())
                    failText(needProblem(label(k), n, in.remaining()), in.pos());
                const char *p = in.takeChecked(n);
                if (k == 0) {
                    // The empty text is code 0 already.
                    if (n != 0) {
                        QStringDecoder check(QStringDecoder::Utf8, In::textFlags);
                        (void)check(QByteArrayView(p, n));
                        in.fail(check.hasError() ? notUtf8(label(k))
                                                 : TProblem { QStringLiteral("the first text must be empty"),
                                                     { QT_TRANSLATE_NOOP("TErrorTexts",
                                                           "το πρώτο κείμενο πρέπει να είναι κενό"),
                                                         {} } },
                            at);
                    }
                    continue;
                }
                // UTF-8 of n bytes gives at most n UTF-16 units: a one-byte character makes one, a
                // four-byte character makes two. The text counts as part of the dictionary only
                // after commitText, once it has passed the checks.
                char16_t *out = dictionary.textSpace(qsizetype(n) + 1);
                const qsizetype chars = reinterpret_cast<char16_t *>(decoder.appendToBuffer(
                                            reinterpret_cast<QChar *>(out), QByteArrayView(p, n)))
                    - out;
                if (decoder.hasError())
                    failText(notUtf8(label(k)), at);
                // The column size is compared with UTF-16 units, not bytes, and a size of 0 sets
                // no limit.
                if (def.size > 0 && chars > def.size)
                    failText(problemOf(QStringLiteral("text %1 is longer than the column size %2"),
                                 QT_TRANSLATE_NOOP("TErrorTexts",
                                     "το κείμενο %1 είναι μεγαλύτερο από το μέγεθος %2 της στήλης"),
                                 { k, def.size }),
                        at);
                dictionary.commitText(chars);
            }
            failRepeat(count);
            const qsizetype widthAt = in.pos();
            const quint8 width
                = in.u8(TPart { "code width", QT_TRANSLATE_NOOP("TErrorTexts", "πλάτος κωδικών") });
            // Only the width the writer would choose is accepted: 300 texts must use 2 bytes, and
            // 4 is refused although the codes would fit.
            if (width != codeWidth(qsizetype(count)))
                in.fail(
                    problemOf(QStringLiteral("code width %1 does not suit %2 texts"),
                        QT_TRANSLATE_NOOP("TErrorTexts", "το πλάτος κωδικών %1 δεν ταιριάζει σε %2 κείμενα"),
                        { width, count }),
                    widthAt);
            const qsizetype codesAt = in.pos();
            const TPart codesPart { "text codes", QT_TRANSLATE_NOOP("TErrorTexts", "κωδικοί κειμένων") };
            in.need(qint64(rows) * width, codesPart);
            c.m_codes.resize(size_t(rows));
            quint32 *codes = c.m_codes.data();
            if (width == 4) {
                in.copy(codes, rows, codesPart);
            } else {
                in.forPieces(qint64(rows) * width, width, [&](const char *p, qint64 first, qint64 n) {
                    quint32 *out = codes + first;
                    if (width == 1) {
                        for (qint64 r = 0; r < n; ++r)
                            out[r] = quint8(p[r]);
                    } else {
                        for (qint64 r = 0; r < n; ++r)
                            out[r] = qFromLittleEndian<quint16>(p + 2 * r);
                    }
                });
            }
            // The highest code is found in one plain pass, and rows are searched for the culprit
            // only when it is out of range. With 3 texts the valid codes are 0 to 2, so a 3 fails,
            // reported at the first row that has such a code.
            quint32 worst = 0;
            for (int r = 0; r < rows; ++r)
                worst = std::max(worst, codes[r]);
            if (rows > 0 && worst >= count) {
                for (int r = 0; r < rows; ++r)
                    if (codes[r] >= count)
                        in.fail(problemOf(QStringLiteral("row %1 has text code %2 of %3"),
                                    QT_TRANSLATE_NOOP("TErrorTexts",
                                        "η γραμμή %1 έχει κωδικό κειμένου %2, ενώ τα κείμενα είναι %3"),
                                    { r, codes[r], count }),
                            codesAt + qsizetype(r) * width);
            }
            break;
        }
        case TColumnKind::Integer:
            if (c.m_wide) {
                in.array(c.m_int64, rows, values);
            } else {
                const qsizetype at = in.pos();
                in.array(c.m_int32, rows, values);
                qint32 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
                if (def.dataType == ftSmallint)
                    lo = -32768, hi = 32767;
                else if (def.dataType == ftWord)
                    lo = 0, hi = 65535;
                // Smallint and word values are stored in 4 bytes, so the packet could hold numbers
                // their type cannot. A word column with 70,000 in row 2 fails at the block's start
                // plus 8. Rows are numbered from 0, and the slots of null rows are checked too.
                if (def.dataType == ftSmallint || def.dataType == ftWord) {
                    for (int r = 0; r < rows; ++r)
                        if (c.m_int32[size_t(r)] < lo || c.m_int32[size_t(r)] > hi)
                            in.fail(problemOf(QStringLiteral("row %1 holds %2, outside %3 to %4"),
                                        QT_TRANSLATE_NOOP(
                                            "TErrorTexts", "η γραμμή %1 έχει %2, έξω από τα όρια %3 έως %4"),
                                        { r, c.m_int32[size_t(r)], lo, hi }),
                                at + qsizetype(r) * 4);
                }
            }
            break;
        case TColumnKind::Boolean: {
            const qsizetype at = in.pos();
            // Checked before the resize and before forPieces, which takes its bytes unchecked.
            in.need(rows, values);
            c.m_int32.resize(size_t(rows));
            in.forPieces(rows, 1, [&](const char *p, qint64 first, qint64 n) {
                for (qint64 i = 0; i < n; ++i) {
                    const quint8 b = quint8(p[i]);
                    const qint64 r = first + i;
                    if (b > 1)
                        in.fail(problemOf(QStringLiteral("row %1 holds %2, not a boolean"),
                                    QT_TRANSLATE_NOOP("TErrorTexts", "η γραμμή %1 έχει %2, όχι λογική τιμή"),
                                    { r, b }),
                            at + r);
                    c.m_int32[size_t(r)] = b;
                }
            });
            break;
        }
        case TColumnKind::Real:
            in.array(c.m_real, rows, values);
            break;
        case TColumnKind::DateTime: {
            const qsizetype at = in.pos();
            in.array(c.m_int64, rows, values);
            const qint64 lo = minDateStamp(), hi = maxDateStamp();
            bool inRange = true;
            // The first loop only finds out whether any stamp is out of range; the second runs
            // just in that case, to name the row. The two tests must agree on the limits, or a
            // stamp refused by the first alone would pass. Null rows are tested as well, so their
            // slots must hold a valid stamp.
            for (int r = 0; r < rows; ++r)
                inRange &= c.m_int64[size_t(r)] >= lo && c.m_int64[size_t(r)] <= hi;
            for (int r = 0; !inRange && r < rows; ++r)
                if (!isDateStampInRange(c.m_int64[size_t(r)]))
                    in.fail(problemOf(
                                QStringLiteral("row %1 holds the date stamp %2, outside the years 1 to 9999"),
                                QT_TRANSLATE_NOOP("TErrorTexts",
                                    "η γραμμή %1 έχει την τιμή ημερομηνίας %2, έξω από τα έτη 1 έως 9999"),
                                { r, c.m_int64[size_t(r)] }),
                        at + qsizetype(r) * 8);
            break;
        }
        }
        // Columns are added in the order of the definitions, so an index into one list fits the
        // other.
        result.columns.push_back(std::move(column));
    }
    // A null name takes the column out of the message below, since leftover bytes belong to no
    // column.
    in.setColumn(QString());
    // The length matched the source at the start, so bytes left here mean that the columns
    // describe less data than the packet holds.
    if (in.remaining() != 0)
        in.fail(problemOf(QStringLiteral("%1 bytes after the last column"),
            QT_TRANSLATE_NOOP("TErrorTexts", "%1 byte μετά την τελευταία στήλη"), { in.remaining() }));
    return result;
}
