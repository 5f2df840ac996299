#pragma once

// Where the bytes of one data packet come from, read front to back: bytes
// already in memory, a stretch of a file, or a device. The packet reader
// reads a source in pieces, straight into the table's columns, so that a
// packet in a file is never held whole beside the table it becomes.

#include <QByteArrayView>
#include <QString>

class QIODevice;
class TInputFile;

class TPacketSource
{
public:
    explicit TPacketSource(qint64 size)
        : m_size(size)
    {
    }
    virtual ~TPacketSource();
    TPacketSource(const TPacketSource &) = delete;
    TPacketSource &operator=(const TPacketSource &) = delete;

    // The packet's length in bytes.
    qint64 size() const { return m_size; }
    // All the bytes at once when they are in memory; empty otherwise.
    virtual QByteArrayView whole() const { return {}; }
    // Copies the next count bytes to out. Raises EZyrError when they cannot
    // be read (and remembers that it did: see failed()).
    void read(char *out, qint64 count);
    // Whether the bytes could not be read, as against a packet that is wrong.
    bool failed() const { return m_failed; }

protected:
    virtual void readNext(char *out, qint64 count) = 0;

private:
    qint64 m_size;
    bool m_failed = false;
};

// Bytes in memory, which outlive the source.
class TMemoryPacketSource final : public TPacketSource
{
public:
    explicit TMemoryPacketSource(QByteArrayView bytes);
    QByteArrayView whole() const override { return m_bytes; }

protected:
    void readNext(char *out, qint64 count) override;

private:
    QByteArrayView m_bytes;
    qint64 m_pos = 0;
};

// size bytes of a file from offset on.
class TFilePacketSource final : public TPacketSource
{
public:
    TFilePacketSource(TInputFile &file, qint64 offset, qint64 size);

protected:
    void readNext(char *out, qint64 count) override;

private:
    TInputFile &m_file;
    qint64 m_offset;
};

// size bytes of a device from its current position on.
class TDevicePacketSource final : public TPacketSource
{
public:
    TDevicePacketSource(QIODevice &device, qint64 size, const QString &name);

protected:
    void readNext(char *out, qint64 count) override;

private:
    QIODevice &m_device;
    QString m_name;
};
