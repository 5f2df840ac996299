#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The class library's binary component stream ("TPF0"): value tags and a
// sequential reader and writer of its values. The reader checks every length
// against the bytes that remain and reports failures as EZyrError naming the
// file and the file offset.

enum class TValueTag : quint8 {
    Null = 0x00, // end of a list
    List = 0x01,
    Int8 = 0x02,
    Int16 = 0x03,
    Int32 = 0x04,
    Extended = 0x05,
    String = 0x06, // code page 1253, 1-byte length
    Ident = 0x07,
    False = 0x08,
    True = 0x09,
    Binary = 0x0A,
    Set = 0x0B,
    LString = 0x0C, // code page 1253, 4-byte length
    Nil = 0x0D,
    Collection = 0x0E,
    Single = 0x0F,
    Currency = 0x10,
    Date = 0x11,
    WString = 0x12, // UTF-16, 4-byte count of code units
    Int64 = 0x13,
    Utf8String = 0x14, // UTF-8, 4-byte byte count
};

bool isIntegerTag(TValueTag tag);
bool isStringTag(TValueTag tag);
// "0x06 (string)" for messages.
QString valueTagName(quint8 tag);

class TComponentStreamReader
{
public:
    // bytes: the stream; source: the file name for messages; baseOffset:
    // the file offset of bytes[0].
    TComponentStreamReader(QByteArrayView bytes, QString source, qint64 baseOffset = 0);

    // File offset of the next byte.
    qint64 offset() const { return m_base + m_pos; }
    bool atEnd() const { return m_pos >= m_bytes.size(); }

    quint8 peekByte() const;
    quint8 readByte();
    // A length byte and that many bytes.
    QByteArray readShortBytes();
    // A length byte and that many ASCII bytes (property and class names).
    QString readName();

    void readSignature();
    // The optional object prefix: flags (0 when absent) and, with the child
    // position flag, the position.
    void readPrefix(int *flags, qint32 *childPosition);

    // True when the next byte ends a list; then it is not consumed.
    bool endOfList() const { return peekByte() == 0; }
    void readListEnd();

    TValueTag readTag();
    TValueTag peekTag() const { return TValueTag(peekByte()); }
    // Payloads of the tag just read.
    qint32 readIntegerPayload(TValueTag tag);
    QString readStringPayload(TValueTag tag);

    // A whole value of the expected kind; another tag is an error naming what.
    qint32 readInteger(const QString &what);
    QString readString(const QString &what);
    QString readIdent(const QString &what);

    [[noreturn]] void fail(qint64 fileOffset, const QString &what) const;
    const QString &source() const { return m_source; }

private:
    void require(qint64 count, const QString &what) const;
    qint32 readInt32();

    QByteArrayView m_bytes;
    QString m_source;
    qint64 m_base;
    qint64 m_pos = 0;
};

class TComponentStreamWriter
{
public:
    const QByteArray &bytes() const { return m_bytes; }

    void writeSignature();
    void writeByte(quint8 value) { m_bytes.append(char(value)); }
    void writeTag(TValueTag tag) { writeByte(quint8(tag)); }
    void writeInt32(qint32 value);
    // A length byte and the bytes; longer than 255 bytes is an error.
    void writeShortBytes(QByteArrayView bytes);
    void writeName(const QString &name);
    // Class name and object name of an object without prefix.
    void writeObjectHeader(const QString &className, const QString &objectName);

    // The smallest integer tag that holds the value.
    void writeInteger(qint32 value);
    // 0x06 or 0x0C when the text fits code page 1253, otherwise 0x14 UTF-8.
    void writeString(const QString &text);
    void writeWideString(const QString &text);
    void writeUtf8String(const QString &text);
    void writeIdent(const QString &identifier);
    void writeBoolean(bool value) { writeTag(value ? TValueTag::True : TValueTag::False); }
    void writeNil() { writeTag(TValueTag::Nil); }
    void writeListBegin() { writeTag(TValueTag::List); }
    void writeListEnd() { writeByte(0); }
    void writeCollectionBegin() { writeTag(TValueTag::Collection); }

private:
    QByteArray m_bytes;
};
