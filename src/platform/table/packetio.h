#pragma once

#include "platform/table/memtable.h"

#include <QByteArrayView>

#include <functional>

class TPacketOut;
class TPacketSource;

// Writes and reads the data packet (docs/formats/packet.md).
class TPacketWriter
{
public:
    using TSink = std::function<void(QByteArrayView piece)>;

    static QByteArray write(const TMemTable &table);
    // The packet's length in bytes, counted without making it.
    static qint64 size(const TMemTable &table);
    // Hands the packet to sink in pieces of about a megabyte (a column's
    // values in one piece, where they lie), so that a big table is never
    // copied whole.
    static void write(const TMemTable &table, const TSink &sink);

private:
    static void put(const TMemTable &table, TPacketOut &out, quint64 length);
};

class TPacketReader
{
public:
    // Magic, version, flags and the whole packet's length come first.
    static constexpr qsizetype headerSize = 28;
    // The most columns a packet holds, and the longest column name in UTF-8.
    static constexpr int maxColumns = 65535;
    static constexpr int maxNameBytes = 1024;

    struct Result {
        QList<TFieldDef> defs;
        std::vector<std::unique_ptr<TMemColumn>> columns;
        int rows = 0;
    };
    // Raises EZyrError naming the offset and column of the first problem.
    static Result read(QByteArrayView bytes);
    static Result read(TPacketSource &source);
    // The whole packet's length from its first headerSize bytes; raises when
    // they are not a packet header.
    static qint64 declaredLength(QByteArrayView header);
};
