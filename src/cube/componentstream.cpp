/*
 * Reads and writes tagged values in little-endian order over a flat run of bytes. The reader moves
 * one position forward through a view it does not own, so the viewed bytes must outlive it. A
 * value is taken in two steps: the tag, then the payload that the tag selects, and the whole-value
 * readers join both steps and reject tags of another kind. The writer appends to its own buffer
 * and chooses the tag from the value's size or text. Signature, prefix, headers and list ends come
 * out right only if the caller asks for them in stream order.
 */
#include "cube/componentstream.h"

#include "platform/base/error.h"
#include "platform/text/codepages.h"

#include <QtEndian>

// Int64 is left out because integers are returned as qint32, so readInteger rejects a 64-bit value
// instead of cutting it.
bool isIntegerTag(TValueTag tag)
{
    return tag == TValueTag::Int8 || tag == TValueTag::Int16 || tag == TValueTag::Int32;
}

// These are the tags readStringPayload decodes, so a new string tag has to be added in both
// places. Ident is not among them: its text is read through readIdent.
bool isStringTag(TValueTag tag)
{
    return tag == TValueTag::String || tag == TValueTag::LString || tag == TValueTag::WString
        || tag == TValueTag::Utf8String;
}

QString valueTagName(quint8 tag)
{
    // Stays null for a byte outside the enumeration, which the last step turns into "unknown tag";
    // 0x15, for example, gives "0x15 (unknown tag)".
    const char *name = nullptr;
    switch (TValueTag(tag)) {
    case TValueTag::Null:
        name = "end of list";
        break;
    case TValueTag::List:
        name = "list";
        break;
    case TValueTag::Int8:
    case TValueTag::Int16:
    case TValueTag::Int32:
        name = "integer";
        break;
    case TValueTag::Extended:
        name = "extended";
        break;
    case TValueTag::String:
    case TValueTag::LString:
        name = "string";
        break;
    case TValueTag::Ident:
        name = "identifier";
        break;
    case TValueTag::False:
    case TValueTag::True:
        name = "boolean";
        break;
    case TValueTag::Binary:
        name = "binary";
        break;
    case TValueTag::Set:
        name = "set";
        break;
    case TValueTag::Nil:
        name = "nil";
        break;
    case TValueTag::Collection:
        name = "collection";
        break;
    case TValueTag::Single:
        name = "single";
        break;
    case TValueTag::Currency:
        name = "currency";
        break;
    case TValueTag::Date:
        name = "date";
        break;
    case TValueTag::WString:
        name = "wide string";
        break;
    case TValueTag::Int64:
        name = "64-bit integer";
        break;
    case TValueTag::Utf8String:
        name = "UTF-8 string";
        break;
    }
    // Upper case is applied to the digits before they are inserted, so the "0x" stays lower case;
    // 10 becomes "a", "A", "0A" and then "0x0A".
    const QString hex
        = QStringLiteral("0x%1").arg(QString::number(tag, 16).toUpper().rightJustified(2, u'0'));
    return name ? QStringLiteral("%1 (%2)").arg(hex, QLatin1String(name))
                : QStringLiteral("%1 (unknown tag)").arg(hex);
}

// TComponentStreamReader

TComponentStreamReader::TComponentStreamReader(QByteArrayView bytes, QString source, qint64 baseOffset)
    : m_bytes(bytes)
    , m_source(std::move(source))
    , m_base(baseOffset)
{
}

// Throws in every case, which is why callers have no return after it. The offset is a parameter
// because the position has often moved past the faulty value by then.
void TComponentStreamReader::fail(qint64 fileOffset, const QString &what) const
{
    throw EZyrError(QStringLiteral("%1: offset %2: %3").arg(m_source).arg(fileOffset).arg(what));
}

void TComponentStreamReader::require(qint64 count, const QString &what) const
{
    const qint64 left = m_bytes.size() - m_pos;
    // Compares with the bytes left instead of adding count to the position, so a huge count cannot
    // overflow. It must run before the position moves or the bytes are touched.
    if (count < 0 || count > left)
        fail(offset(),
            QStringLiteral("the cube stream ends inside %1 (%2 bytes needed, %3 left)")
                .arg(what)
                .arg(count)
                .arg(left));
}

// At the end of the bytes this throws, so endOfList and peekTag fail there too; a missing
// terminator is not taken for the end of a list.
quint8 TComponentStreamReader::peekByte() const
{
    require(1, QStringLiteral("a value"));
    return quint8(m_bytes[m_pos]);
}

quint8 TComponentStreamReader::readByte()
{
    const quint8 value = peekByte();
    ++m_pos;
    return value;
}

// Four raw bytes without a tag, as used for lengths; a tagged number goes through readInteger.
qint32 TComponentStreamReader::readInt32()
{
    require(4, QStringLiteral("a 4-byte integer"));
    const qint32 value = qFromLittleEndian<qint32>(m_bytes.data() + m_pos);
    m_pos += 4;
    return value;
}

QByteArray TComponentStreamReader::readShortBytes()
{
    const int length = readByte();
    require(length, QStringLiteral("a name"));
    // Copies the bytes, so the result does not depend on the viewed stream.
    QByteArray bytes(m_bytes.data() + m_pos, length);
    m_pos += length;
    return bytes;
}

QString TComponentStreamReader::readName()
{
    return QString::fromLatin1(readShortBytes());
}

void TComponentStreamReader::readSignature()
{
    const qint64 at = offset();
    // The size is tested first because sliced may not reach past the end. A stream shorter than
    // four bytes thus gets the signature message, and the position moves only on a match.
    if (m_bytes.size() - m_pos < 4 || m_bytes.sliced(m_pos, 4) != QByteArrayView("TPF0"))
        fail(at, QStringLiteral("the cube stream does not start with the signature \"TPF0\""));
    m_pos += 4;
}

void TComponentStreamReader::readPrefix(int *flags, qint32 *childPosition)
{
    *flags = 0;
    *childPosition = 0;
    // Without F in the high half, the byte already belongs to what follows the prefix and stays
    // unread.
    if ((peekByte() & 0xF0) != 0xF0)
        return;
    *flags = readByte() & 0x0F;
    // The position is itself a tagged integer: F2 02 05 gives flags 2 and position 5, while F1
    // gives flags 1 and leaves the position 0.
    if (*flags & 2)
        *childPosition = readInteger(QStringLiteral("the child position of the object prefix"));
}

void TComponentStreamReader::readListEnd()
{
    const qint64 at = offset();
    const quint8 tag = readByte();
    if (tag != 0)
        fail(at, QStringLiteral("expected the end of a list, found %1").arg(valueTagName(tag)));
}

TValueTag TComponentStreamReader::readTag()
{
    return TValueTag(readByte());
}

qint32 TComponentStreamReader::readIntegerPayload(TValueTag tag)
{
    switch (tag) {
    case TValueTag::Int8:
        // The cast to qint8 restores the sign: the byte FE is returned as -2, not 254.
        return qint8(readByte());
    case TValueTag::Int16: {
        require(2, QStringLiteral("a 2-byte integer"));
        const qint16 value = qFromLittleEndian<qint16>(m_bytes.data() + m_pos);
        m_pos += 2;
        return value;
    }
    case TValueTag::Int32:
        return readInt32();
    default:
        // Steps back one byte to report the tag, which holds only when the payload is read
        // directly after its tag.
        fail(offset() - 1, QStringLiteral("%1 is not an integer").arg(valueTagName(quint8(tag))));
    }
}

QString TComponentStreamReader::readStringPayload(TValueTag tag)
{
    // Taken before any length is read, so errors about the length or the tag point at the tag
    // byte.
    const qint64 at = offset() - 1;
    switch (tag) {
    case TValueTag::String: {
        // Decoded where it lies: a saved list may hold a million of these.
        const int length = readByte();
        require(length, QStringLiteral("a name"));
        const QString text = decodeCodePage(TCodePage::Cp1253, m_bytes.sliced(m_pos, length));
        m_pos += length;
        return text;
    }
    case TValueTag::LString: {
        const qint32 length = readInt32();
        if (length < 0)
            fail(at, QStringLiteral("negative string length %1").arg(length));
        require(length, QStringLiteral("a string"));
        const QString text = decodeCodePage(TCodePage::Cp1253, m_bytes.sliced(m_pos, length));
        m_pos += length;
        return text;
    }
    case TValueTag::WString: {
        const qint32 count = readInt32();
        if (count < 0)
            fail(at, QStringLiteral("negative wide string length %1").arg(count));
        // Widened before doubling, since a count above 1073741823 would overflow 32 bits. Checking
        // here also keeps a false count from causing a huge allocation below.
        require(qint64(count) * 2, QStringLiteral("a wide string"));
        QString text(count, Qt::Uninitialized);
        const char *data = m_bytes.data() + m_pos;
        // Units are converted one at a time because the data may start at an odd address and is
        // little-endian on any machine. Surrogate pairs pass through as two units.
        for (qint32 i = 0; i < count; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(data + 2 * i));
        m_pos += qint64(count) * 2;
        return text;
    }
    case TValueTag::Utf8String: {
        const qint32 length = readInt32();
        if (length < 0)
            fail(at, QStringLiteral("negative UTF-8 string length %1").arg(length));
        require(length, QStringLiteral("a UTF-8 string"));
        const QString text = QString::fromUtf8(m_bytes.sliced(m_pos, length));
        m_pos += length;
        return text;
    }
    default:
        fail(at, QStringLiteral("%1 is not a string").arg(valueTagName(quint8(tag))));
    }
}

qint32 TComponentStreamReader::readInteger(const QString &what)
{
    // Remembered before the tag is consumed, so the message names the start of the value.
    const qint64 at = offset();
    const TValueTag tag = readTag();
    if (!isIntegerTag(tag))
        fail(at, QStringLiteral("%1: expected an integer, found %2").arg(what, valueTagName(quint8(tag))));
    return readIntegerPayload(tag);
}

QString TComponentStreamReader::readString(const QString &what)
{
    const qint64 at = offset();
    const TValueTag tag = readTag();
    if (!isStringTag(tag))
        fail(at, QStringLiteral("%1: expected a string, found %2").arg(what, valueTagName(quint8(tag))));
    return readStringPayload(tag);
}

QString TComponentStreamReader::readIdent(const QString &what)
{
    const qint64 at = offset();
    const TValueTag tag = readTag();
    if (tag != TValueTag::Ident)
        fail(at, QStringLiteral("%1: expected an identifier, found %2").arg(what, valueTagName(quint8(tag))));
    return readName();
}

// TComponentStreamWriter

void TComponentStreamWriter::writeSignature()
{
    m_bytes.append("TPF0", 4);
}

// Writes no tag; it serves as the length field after a tag and as the payload of Int32.
void TComponentStreamWriter::writeInt32(qint32 value)
{
    char buffer[4];
    qToLittleEndian<qint32>(value, buffer);
    m_bytes.append(buffer, 4);
}

void TComponentStreamWriter::writeShortBytes(QByteArrayView bytes)
{
    // The length has to fit one byte: 256 would be stored as 0, and the reader would take the text
    // for the next values.
    if (bytes.size() > 255)
        throw EZyrError(
            QStringLiteral("a name of %1 bytes does not fit a cube stream (255 at most)").arg(bytes.size()));
    writeByte(quint8(bytes.size()));
    m_bytes.append(bytes.data(), bytes.size());
}

void TComponentStreamWriter::writeName(const QString &name)
{
    writeShortBytes(name.toLatin1());
}

void TComponentStreamWriter::writeObjectHeader(const QString &className, const QString &objectName)
{
    // Both names are plain length-prefixed bytes without tags, class name first.
    writeName(className);
    bool lossless = true;
    writeShortBytes(encodeCodePage(TCodePage::Cp1253, objectName, &lossless));
}

void TComponentStreamWriter::writeInteger(qint32 value)
{
    // The bounds are those of the signed types, so 200 does not fit Int8 and is written as 03 C8
    // 00, while -2 becomes 02 FE.
    if (value >= -128 && value <= 127) {
        writeTag(TValueTag::Int8);
        writeByte(quint8(qint8(value)));
    } else if (value >= -32768 && value <= 32767) {
        writeTag(TValueTag::Int16);
        char buffer[2];
        qToLittleEndian<qint16>(qint16(value), buffer);
        m_bytes.append(buffer, 2);
    } else {
        writeTag(TValueTag::Int32);
        writeInt32(value);
    }
}

void TComponentStreamWriter::writeString(const QString &text)
{
    bool lossless = true;
    const QByteArray bytes = encodeCodePage(TCodePage::Cp1253, text, &lossless);
    // The encoding is tried first, and its loss flag decides; only text that survives the code
    // page uses the shorter forms.
    if (!lossless) {
        writeUtf8String(text);
    } else if (bytes.size() <= 255) {
        // The limit counts encoded bytes. Empty text becomes 06 00, and 300 bytes take the other
        // branch, with the header 0C 2C 01 00 00.
        writeTag(TValueTag::String);
        writeShortBytes(bytes);
    } else {
        writeTag(TValueTag::LString);
        writeInt32(qint32(bytes.size()));
        m_bytes.append(bytes);
    }
}

void TComponentStreamWriter::writeWideString(const QString &text)
{
    writeTag(TValueTag::WString);
    // The count is in UTF-16 units, not bytes, matching the doubling in readStringPayload.
    writeInt32(qint32(text.size()));
    for (const QChar c : text) {
        char buffer[2];
        qToLittleEndian<quint16>(c.unicode(), buffer);
        m_bytes.append(buffer, 2);
    }
}

void TComponentStreamWriter::writeUtf8String(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    writeTag(TValueTag::Utf8String);
    // The length is that of the encoded bytes, which can exceed the number of characters: one
    // Greek letter counts as 2.
    writeInt32(qint32(bytes.size()));
    m_bytes.append(bytes);
}

void TComponentStreamWriter::writeIdent(const QString &identifier)
{
    // Uses the one-byte length of writeName, so an identifier has no long form and more than 255
    // bytes throws.
    writeTag(TValueTag::Ident);
    writeName(identifier);
}
