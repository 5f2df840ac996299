/*
 * Exercises the binary data packet that a TMemTable writes with data() and loads with setData(),
 * from whole byte arrays, devices and stretches of a file. Good tables are written, loaded into a
 * second table and written again, and the two byte arrays must match. Bad input comes from
 * PacketBuilder, from cutting or altering a good packet, or from a source that runs out, and it
 * must raise EZyrError while the table keeps its old contents. Many tests therefore load a good
 * packet first and compare data() with it after each failed load. Streamed loads must agree with
 * loads from memory, down to the error text.
 */
#include "table_fixture.h"

#include "platform/base/error.h"
#include "platform/base/inputfile.h"
#include "platform/table/packetio.h"
#include "platform/table/packetsource.h"

#include <gtest/gtest.h>

#include <limits>

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <random>

using namespace tabletest;
using namespace Qt::StringLiterals;

namespace {

// Every kind of column, nulls and Greek text.
std::unique_ptr<TMemTable> mixedTable()
{
    // The values sit where encodings tend to slip: 1 << 40 needs more than 32 bits, 32767 is the
    // top of a smallint, and 1900 lies before 1970. The second row is null in all columns but the
    // first. The third holds zeros, midnight and an empty memo, which must not turn into nulls.
    // The first text of row one comes back in row four, so a text shared by two rows is covered
    // too.
    return makeTable({ { u"code"_s, ftInteger, 0, true }, { u"Περιοχή"_s, ftString, 12 },
                         { u"small"_s, ftSmallint }, { u"big"_s, ftLargeint }, { u"yes"_s, ftBoolean },
                         { u"value"_s, ftFloat }, { u"money"_s, ftCurrency }, { u"day"_s, ftDate },
                         { u"at"_s, ftTime }, { u"stamp"_s, ftDateTime }, { u"memo"_s, ftMemo } },
        { { 1, u"Αττική"_s, -5, QVariant(qlonglong(1) << 40), true, 1.5, 2.25, QDate(2024, 2, 29),
              QTime(13, 30), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), u"μακρύ κείμενο"_s },
            { 2, null(), null(), null(), null(), null(), null(), null(), null(), null(), null() },
            { 3, u"Κρήτη"_s, 32767, -1, false, -0.0, 0, QDate(1900, 1, 1), QTime(0, 0),
                QDateTime(QDate(2100, 1, 1), QTime(0, 0)), QString() },
            { 4, u"Αττική"_s, 0, 0, true, 1e300, -1e-300, QDate(2024, 1, 1), null(), null(), u"x"_s } });
}

// Moves the table's cursor and leaves it at the end, so a caller that needs a certain record must
// position the table again afterwards.
QStringList allTexts(TMemTable &t)
{
    QStringList texts;
    // Texts are gathered record by record, and by field within each record. Nulls get a marker of
    // their own because a null and an empty text could otherwise look alike in the list.
    for (t.first(); !t.eof(); t.next())
        for (int i = 0; i < t.fieldCount(); ++i)
            texts << (t.field(i)->isNull() ? u"<null>"_s : t.field(i)->asString());
    return texts;
}

// Writes packets by hand, for the reader's error paths.
class PacketBuilder
{
public:
    PacketBuilder &u8(quint8 v) { return raw(&v, 1); }
    PacketBuilder &u16(quint16 v)
    {
        // The packet is little-endian, so the value is swapped on big-endian hosts before its
        // bytes are copied. The parameter is a local copy, and raw() appends its bytes before the
        // call returns.
        v = qToLittleEndian(v);
        return raw(&v, 2);
    }
    PacketBuilder &u32(quint32 v)
    {
        v = qToLittleEndian(v);
        return raw(&v, 4);
    }
    PacketBuilder &u64(quint64 v)
    {
        v = qToLittleEndian(v);
        return raw(&v, 8);
    }
    PacketBuilder &bytes(const QByteArray &b)
    {
        m_bytes += b;
        return *this;
    }
    PacketBuilder &text(const QByteArray &utf8)
    {
        // The prefix counts UTF-8 bytes, not characters: a name of one Greek letter gets the
        // length 2.
        u32(quint32(utf8.size()));
        return bytes(utf8);
    }
    PacketBuilder &header(quint32 columns, quint32 rows)
    {
        // The header takes 28 bytes: signature at 0, version at 8, a zero 16-bit field at 10,
        // total length at 12, column count at 20 and row count at 24. The length is written as
        // zero here and set by packet(). The explicit 8 keeps the terminating zero out of the
        // signature.
        bytes(QByteArray("ZYRPKT\r\n", 8)).u16(1).u16(0).u64(0).u32(columns).u32(rows);
        return *this;
    }
    PacketBuilder &column(TFieldType type, const QByteArray &name, quint32 size = 0, quint8 flags = 0)
    {
        // A column description takes 10 bytes plus its name. All descriptions come first, and then
        // each column's body in the same order, starting with its null mode byte.
        return u8(quint8(type)).u8(flags).u32(size).text(name);
    }
    // The finished packet, with its length filled in.
    QByteArray packet() const
    {
        // Works on a copy, so the builder itself keeps the zero length and could be extended
        // further. It returns by value, which lets a chain on a temporary builder end here without
        // leaving a dangling reference.
        QByteArray b = m_bytes;
        // The length field covers bytes 12 to 19, so it can be filled in only when at least 20
        // bytes exist.
        if (b.size() >= 20)
            qToLittleEndian<quint64>(quint64(b.size()), b.data() + 12);
        return b;
    }

private:
    // Appends the bytes as they lie in memory; callers with values wider than one byte must
    // already have put them in little-endian order.
    PacketBuilder &raw(const void *p, int n)
    {
        m_bytes.append(static_cast<const char *>(p), n);
        return *this;
    }
    QByteArray m_bytes;
};

TEST(DataPacket, RoundTripGivesIdenticalBytesAndValues)
{
    auto source = mixedTable();
    const QByteArray first = source->data();
    TMemTable copy;
    copy.setData(first);
    // Equal bytes show that writing is stable, but not that the values were understood. The
    // comparisons of fields and texts below cover that.
    EXPECT_EQ(copy.data(), first);
    EXPECT_EQ(copy.fieldNames(), source->fieldNames());
    for (int i = 0; i < copy.fieldCount(); ++i) {
        EXPECT_EQ(copy.field(i)->dataType(), source->field(i)->dataType());
        EXPECT_EQ(copy.field(i)->size(), source->field(i)->size());
        EXPECT_EQ(copy.field(i)->required(), source->field(i)->required());
    }
    EXPECT_EQ(allTexts(copy), allTexts(*source));
    // Null and empty text stay apart.
    copy.setRecNo(3);
    EXPECT_FALSE(copy.fieldByName(u"memo"_s)->isNull());
    // Record numbers count from 1, so this is the row of nulls. It also stays the current record
    // for the deletion below.
    copy.setRecNo(2);
    EXPECT_TRUE(copy.fieldByName(u"memo"_s)->isNull());

    // After changes the second generation is stable too.
    copy.deleteRecord();
    // Only the first field of the new record is set, so the second packet again holds a row with
    // unset fields, now after a deletion.
    copy.append();
    copy.field(0)->setValue(9);
    copy.post();
    const QByteArray second = copy.data();
    TMemTable third;
    third.setData(second);
    EXPECT_EQ(third.data(), second);
    EXPECT_EQ(allTexts(third), allTexts(copy));
}

TEST(DataPacket, DictionarySizesAndEmptyTables)
{
    // 300 and 70000 distinct texts need wider codes than one byte.
    for (int distinct : { 1, 300, 70000 }) {
        auto t = makeTable({ { u"s"_s, ftString, 10 } });
        // At least three rows, so that with one distinct text several rows share it. With 300 or
        // 70000 there is one row for each text.
        const int rows = std::max(distinct, 3);
        // beginBulk gives the index of the first new row, and the setters take absolute row
        // indexes, hence first + r throughout. endBulk comes before the table is written.
        const int first = t->beginBulk(rows);
        for (int r = 0; r < rows; ++r)
            t->setString(0, first + r, u"v"_s + QString::number(r % distinct));
        t->endBulk();
        const QByteArray packet = t->data();
        TMemTable copy;
        copy.setData(packet);
        EXPECT_EQ(copy.data(), packet) << distinct;
        ASSERT_EQ(copy.recordCount(), rows);
        copy.setRecNo(rows);
        // For 300 texts the last row holds v299. For one text it is row 2 of 3, and 2 % 1 gives
        // v0.
        EXPECT_EQ(copy.field(0)->asString(), u"v"_s + QString::number((rows - 1) % distinct));
    }
    // With no rows the packet still carries the columns, so the copy must be open and empty rather
    // than closed.
    auto empty = makeTable({ { u"a"_s, ftInteger }, { u"b"_s, ftString, 3 } });
    TMemTable copy;
    copy.setData(empty->data());
    EXPECT_TRUE(copy.active());
    EXPECT_EQ(copy.recordCount(), 0);
    EXPECT_EQ(copy.data(), empty->data());
}

// One malformed packet and a fragment that its error must contain. A fragment is enough because
// the full message also has a common opening and often an offset.
struct BadPacket {
    const char *name;
    QByteArray packet;
    QString messagePart;
};

// The error of loading bytes through a device source (empty when they load).
QString streamedLoadError(TMemTable &t, QByteArray bytes)
{
    // QBuffer needs a pointer to an array it may change, which is why the bytes are taken by
    // value.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    // The source is told exactly as many bytes as the device holds. It can therefore deliver all
    // it promises, and an error must come from the packet's contents.
    TDevicePacketSource source(device, bytes.size(), u"device"_s);
    try {
        t.setData(source);
    } catch (const EZyrError &e) {
        // failed() tells a source that could not deliver from a packet that is wrong. Here it must
        // stay false, otherwise the message would be about the device and not comparable with a
        // load from memory.
        EXPECT_FALSE(source.failed()) << e.message().toStdString();
        return e.message();
    }
    return QString();
}

TEST(DataPacket, MalformedPacketsAreNamedErrors)
{
    // The hand-built packet must load first. If the builder's layout were wrong, the cases below
    // could fail for reasons other than the one each is meant to show.
    const QByteArray ok = PacketBuilder().header(1, 1).column(ftInteger, "a").u8(0).u32(7).packet();
    {
        TMemTable t;
        t.setData(ok);
        ASSERT_EQ(t.field(0)->asInteger(), 7);
    }
    // The extra byte is added after the length was filled in, so the header says 44 bytes while 45
    // are given.
    QByteArray longer = ok;
    longer.append('\0');
    QByteArray wrongVersion = ok;
    // Byte 8 is the low byte of the little-endian version, so this makes it 2 and leaves the
    // length correct.
    wrongVersion[8] = 2;

    // Each packet is meant to be right up to the one fault it names, with a matching length unless
    // the length is the point. Offsets in the messages follow from the layout: the header's 28
    // bytes and 11 for a column named "a" put the null mode at 39. For the billion rows, 8 bytes
    // each plus the null mode make 8000000001, while only 1 + 8 = 9 are left. Columns and rows
    // count differently: messages number columns from 1 and rows from 0.
    const std::vector<BadPacket> cases = {
        { "NotAPacket", QByteArray("hello world, this is not a data packet"),
            u"not a data packet signature"_s },
        { "TooShort", QByteArray("ZYRPKT"), u"too few for a packet header"_s },
        { "Version", wrongVersion, u"unsupported version 2"_s },
        { "LengthMismatch", longer, u"length %1 but %2 bytes given"_s.arg(ok.size()).arg(longer.size()) },
        { "NoColumns", PacketBuilder().header(0, 0).packet(), u"at least one column"_s },
        { "HugeColumnCount", PacketBuilder().header(0x7fffffff, 0).column(ftInteger, "a").u8(0).packet(),
            u"column count 2147483647 does not fit"_s },
        // A billion rows claimed by a few bytes: refused before anything is allocated.
        { "HugeRowCount", PacketBuilder().header(1, 1000000000).column(ftFloat, "a").u8(0).u64(0).packet(),
            u"(offset 24): row count 1000000000 needs at least 8000000001 bytes of columns, 9 left"_s },
        { "RowCountBeyondInt", PacketBuilder().header(1, 0x80000000u).column(ftFloat, "a").u8(0).packet(),
            u"row count 2147483648 is too large"_s },
        { "UnsupportedType", PacketBuilder().header(1, 0).column(ftBlob, "a").u8(0).packet(),
            u"unsupported field type 15 in column 1"_s },
        { "TypeOutOfRange", PacketBuilder().header(1, 0).column(TFieldType(200), "a").u8(0).packet(),
            u"unsupported field type 200"_s },
        { "DuplicateNames",
            PacketBuilder()
                .header(2, 0)
                .column(ftInteger, "Name")
                .column(ftInteger, "NAME")
                .u8(0)
                .u8(0)
                .packet(),
            u"duplicate column name 'NAME'"_s },
        { "NameWithListSeparator",
            PacketBuilder().header(1, 0).column(ftInteger, "Region;Area").u8(0).packet(),
            u"column 1: the name \"Region;Area\" holds a \";\""_s },
        { "DateBeforeYearOne",
            PacketBuilder()
                .header(1, 1)
                .column(ftDateTime, "d")
                .u8(0)
                .u64(quint64(std::numeric_limits<qint64>::min()))
                .packet(),
            u"column 'd'): row 0 holds the date stamp -9223372036854775808, outside the years 1 to 9999"_s },
        { "DateAfterYear9999",
            PacketBuilder().header(1, 1).column(ftDate, "d").u8(0).u64(quint64(253402300800000LL)).packet(),
            u"row 0 holds the date stamp 253402300800000, outside the years 1 to 9999"_s },
        { "EmptyName", PacketBuilder().header(1, 0).column(ftInteger, "").u8(0).packet(),
            u"empty or padded name"_s },
        { "BadUtf8Name", PacketBuilder().header(1, 0).column(ftInteger, "\xff\xfe").u8(0).packet(),
            u"field name is not valid UTF-8"_s },
        { "NullMode", PacketBuilder().header(1, 1).column(ftInteger, "a").u8(2).u32(0).packet(),
            u"offset 39, column 'a'): unknown null mode 2"_s },
        { "FirstTextNotEmpty",
            PacketBuilder().header(1, 1).column(ftString, "s").u8(0).u32(1).text("x").u8(1).u8(0).packet(),
            u"the first text must be empty"_s },
        { "RepeatedText",
            PacketBuilder()
                .header(1, 1)
                .column(ftString, "s")
                .u8(0)
                .u32(3)
                .text("")
                .text("x")
                .text("x")
                .u8(1)
                .u8(0)
                .packet(),
            u"text 2 repeats an earlier one"_s },
        { "CodeOutOfRange",
            PacketBuilder()
                .header(1, 2)
                .column(ftString, "s")
                .u8(0)
                .u32(2)
                .text("")
                .text("x")
                .u8(1)
                .u8(1)
                .u8(2)
                .packet(),
            u"row 1 has text code 2 of 2"_s },
        { "WrongCodeWidth",
            PacketBuilder().header(1, 1).column(ftString, "s").u8(0).u32(1).text("").u8(4).u32(0).packet(),
            u"code width 4 does not suit 1 texts"_s },
        { "TextLongerThanColumn",
            PacketBuilder()
                .header(1, 1)
                .column(ftString, "s", 2)
                .u8(0)
                .u32(2)
                .text("")
                .text("abc")
                .u8(1)
                .u8(1)
                .packet(),
            u"text 1 is longer than the column size 2"_s },
        { "NotABoolean", PacketBuilder().header(1, 1).column(ftBoolean, "b").u8(0).u8(2).packet(),
            u"row 0 holds 2, not a boolean"_s },
        { "SmallintOutOfRange",
            PacketBuilder().header(1, 1).column(ftSmallint, "n").u8(0).u32(70000).packet(),
            u"row 0 holds 70000, outside -32768 to 32767"_s },
        { "TrailingBytes", PacketBuilder().header(1, 1).column(ftInteger, "a").u8(0).u32(7).u8(0).packet(),
            u"1 bytes after the last column"_s },
    };
    for (const BadPacket &c : cases) {
        // A fresh, filled table for each case, so that one wrongly accepted packet cannot disturb
        // the next. Its bytes are kept to show that neither of the two loads changed it.
        auto t = mixedTable();
        const QByteArray before = t->data();
        QString message;
        try {
            t->setData(c.packet);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EZyrError &e) {
            message = e.message();
            EXPECT_TRUE(e.message().contains(c.messagePart)) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(u"Invalid data packet"_s)) << c.name;
        }
        // Read in pieces from a device, the same packet fails the same way.
        EXPECT_EQ(streamedLoadError(*t, c.packet), message) << c.name;
        // The table is as it was.
        EXPECT_TRUE(t->active()) << c.name;
        EXPECT_EQ(t->data(), before) << c.name;
    }
}

// Loads bytes that may be damaged: either a clean error or a sound table.
void loadDamaged(TMemTable &t, const QByteArray &bytes, const QByteArray &previous, const std::string &what)
{
    // The table must hold the previous packet on entry, and it holds it again on return unless an
    // assertion fails. This lets the caller use one table for many rounds.
    try {
        t.setData(bytes);
    } catch (const EZyrError &) {
        ASSERT_EQ(t.data(), previous) << what;
        return;
    }
    // Accepted: it must be a table we can walk and write back unchanged.
    const QByteArray again = t.data();
    // The damaged bytes themselves need not come back, since the reader may accept a form the
    // writer would not choose. What must be stable is the table's own output, so that is loaded
    // and written once more.
    TMemTable check;
    check.setData(again);
    ASSERT_EQ(check.data(), again) << what;
    // Formatting each value makes sure that whatever was accepted can also be shown; the texts
    // themselves don't matter.
    for (t.first(); !t.eof(); t.next())
        for (int i = 0; i < t.fieldCount(); ++i)
            (void)t.field(i)->displayText();
    t.setData(previous);
}

// The writer refuses what the reader would refuse, so that every packet we
// write reads back.
TEST(DataPacket, WriterRefusesWhatTheReaderRefuses)
{
    // The limit counts UTF-8 bytes, not characters: 513 letters of two bytes take 1026 and are
    // refused, though 513 is well below 1024.
    const struct {
        const char *name;
        QString column;
        QString message;
    } cases[] = {
        { "name of 1025 bytes", QString(1025, u'n'),
            u"the name of column 1 takes 1025 bytes; at most 1024"_s },
        { "name of 513 two-byte letters", QString(513, u'λ'), u"takes 1026 bytes"_s },
        { "name holding the list separator", u"Region;Area"_s,
            u"column 1: the name \"Region;Area\" holds"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMemTable table;
        // Adding the field and opening the table stand outside the try block: the table itself
        // takes such names, and only writing the packet may refuse them.
        table.addField(c.column, ftInteger);
        table.createDataSet();
        try {
            table.data();
            FAIL() << "written";
        } catch (const EZyrError &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << qPrintable(e.message());
        }
    }
    // The longest name the reader takes is written and read back.
    TMemTable longest;
    // 512 letters of two bytes are exactly 1024 bytes, the last length allowed.
    longest.addField(QString(512, u'λ'), ftInteger);
    longest.createDataSet();
    TMemTable copy;
    copy.setData(longest.data());
    EXPECT_EQ(copy.column(0).name(), QString(512, u'λ'));
}

// The most columns a packet holds, each name checked against all others in
// one look-up: the last column repeating the first (in another case) is
// found, and the table takes as many columns the same way.
TEST(DataPacket, ManyColumnsAndADuplicateAmongThem)
{
    constexpr int count = TPacketReader::maxColumns;
    TMemTable wide;
    for (int i = 0; i < count; ++i)
        wide.addField(u"c%1"_s.arg(i), ftInteger);
    // Differs only in case from a name the loop added, so it also shows that names are compared
    // without regard to case.
    EXPECT_THROW(wide.addField(u"C65534"_s, ftInteger), EZyrError);
    wide.createDataSet();
    TMemTable copy;
    copy.setData(wide.data());
    EXPECT_EQ(copy.fieldCount(), count);

    PacketBuilder duplicate;
    duplicate.header(count, 0);
    // Stops one short of the limit to leave room for the repeated name as the last column. The
    // count in the header is then right, and the duplicate is the only fault.
    for (int i = 0; i + 1 < count; ++i)
        duplicate.column(ftInteger, QByteArray("c") + QByteArray::number(i));
    duplicate.column(ftInteger, "C0");
    // With no rows, a column's body is just its null mode byte.
    for (int i = 0; i < count; ++i)
        duplicate.u8(0);
    try {
        TMemTable t;
        t.setData(duplicate.packet());
        FAIL() << "read";
    } catch (const EZyrError &e) {
        EXPECT_TRUE(e.message().contains(u"duplicate column name 'C0'"_s)) << qPrintable(e.message());
    }
}

TEST(DataPacket, TruncationAtEveryByteNeverCrashes)
{
    auto source = mixedTable();
    const QByteArray packet = source->data();
    TMemTable t;
    t.setData(packet);
    // (An empty block is no packet but "no data": it closes the table.)
    for (qsizetype cut = 1; cut < packet.size(); ++cut) {
        // The header still gives the full length, so this first load can be refused without
        // looking at the columns. The patched load below takes that help away.
        QByteArray part = packet.left(cut);
        EXPECT_THROW(t.setData(part), EZyrError) << cut;
        // With the length patched to match, the body's own checks must hold,
        // read whole or in pieces.
        if (cut >= 20) {
            qToLittleEndian<quint64>(quint64(cut), part.data() + 12);
            QString message;
            try {
                t.setData(part);
                ADD_FAILURE() << "patched " << cut << " accepted";
            } catch (const EZyrError &e) {
                message = e.message();
            }
            // The source is given the cut length too, so the device does not run out early and
            // both ways must report the same fault in the body.
            EXPECT_EQ(streamedLoadError(t, part), message) << "patched " << cut;
        }
        // Checked at each cut, and fatal, because all later cuts rely on the table still holding
        // the good packet.
        ASSERT_EQ(t.data(), packet);
    }
}

TEST(DataPacket, RandomByteFlipsNeverCrash)
{
    auto source = mixedTable();
    const QByteArray packet = source->data();
    TMemTable t;
    t.setData(packet);
    // A fixed seed gives the same sequence in each run, so the round number in a failure is enough
    // to repeat it.
    std::mt19937 random(20240229);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = packet;
        // One to three bytes are changed in each round. The mask lies between 1 and 255, never 0,
        // so each XOR really alters the byte it hits.
        const int flips = 1 + int(random() % 3);
        for (int f = 0; f < flips; ++f)
            damaged[qsizetype(random() % quint32(damaged.size()))] ^= char(1 + random() % 255);
        try {
            // A separate table only counts what loads; the thorough checks are left to
            // loadDamaged, whose table must hold the good packet when it starts.
            TMemTable probe;
            probe.setData(damaged);
            ++accepted;
        } catch (const EZyrError &) {
        }
        loadDamaged(t, damaged, packet, "round " + std::to_string(round));
    }
    // Flips inside values give other values; some must load.
    EXPECT_GT(accepted, 0);
}

TEST(DataPacket, StreamsReadOnePacketAndNoMore)
{
    auto source = mixedTable();
    const QByteArray packet = source->data();
    // The length in the header is what tells the reader where to stop. The bytes behind the packet
    // must still be there for whoever reads the stream next.
    QByteArray bytes = packet + QByteArray("after");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TMemTable t;
    t.loadFromStream(buffer);
    EXPECT_EQ(t.data(), packet);
    EXPECT_EQ(buffer.readAll(), QByteArray("after"));

    // One byte short: the header is whole and promises more than the stream has, so the message
    // can give both numbers.
    QByteArray shortBytes = packet.left(packet.size() - 1);
    QBuffer shortBuffer(&shortBytes);
    shortBuffer.open(QIODevice::ReadOnly);
    try {
        t.loadFromStream(shortBuffer);
        FAIL() << "short stream accepted";
    } catch (const EZyrError &e) {
        EXPECT_EQ(e.message(),
            u"Data packet stream ends at byte %1 of %2"_s.arg(packet.size() - 1).arg(packet.size()));
    }
    EXPECT_EQ(t.data(), packet);

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    t.saveToStream(out);
    EXPECT_EQ(written, packet);
}

// A packet far larger than the reader's window, read in pieces from a
// device and from a stretch of a file: texts, codes and arrays cross the
// pieces' borders, one text is larger than a piece, and the table equals
// the one read from memory.
TEST(DataPacket, PiecesOfALargePacketReadAsTheWhole)
{
    auto source = makeTable({ { u"name"_s, ftString }, { u"memo"_s, ftMemo }, { u"yes"_s, ftBoolean },
        { u"n"_s, ftInteger }, { u"day"_s, ftDate } });
    const int rows = 120000;
    const int first = source->beginBulk(rows);
    for (int r = 0; r < rows; ++r) {
        // Each name is different, so there are 120000 texts and the codes need more than two
        // bytes.
        source->setString(0, first + r, u"Πελάτης %1"_s.arg(r * 7));
        if (r % 3 == 0)
            source->setString(1, first + r, u"σημείωση %1"_s.arg(r % 50));
        source->setBoolean(2, first + r, r % 5 == 0);
        source->setInteger(3, first + r, r - 60000);
        source->setDateTime(4, first + r, dateToStamp(QDate(2020, 1, 1).addDays(r % 3000)));
    }
    // Row 1 got no memo in the loop, as 1 is not divisible by 3. The count is 3 << 20 letters of
    // two bytes each, 6291456 bytes in all.
    source->setString(1, first + 1, QString(3 << 20, u'λ')); // one text of 6 MB in UTF-8
    source->endBulk();
    const QByteArray packet = source->data();
    // Guards the test itself: with a smaller packet the load might not cross the borders it is
    // meant to cross.
    ASSERT_GT(packet.size(), 8 << 20);

    QByteArray copy = packet;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    TDevicePacketSource fromDevice(device, packet.size(), u"device"_s);
    TMemTable t;
    t.setData(fromDevice);
    EXPECT_EQ(t.rowCount(), rows);
    EXPECT_EQ(t.data(), packet);

    // Declared before the input file, so it is destroyed after it, and the file is closed before
    // the directory is removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"packet.bin"_s);
    {
        // The inner block closes the file, which flushes it, before it is opened again for
        // reading.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Other bytes on both sides show that the source starts at its offset of 13 and stops
        // after the packet's length. A slip either way would bring in an x or a y.
        file.write(QByteArray(13, 'x') + packet + QByteArray(5, 'y'));
    }
    TInputFile file(path);
    TFilePacketSource fromFile(file, 13, packet.size());
    TMemTable u;
    u.setData(fromFile);
    EXPECT_EQ(u.data(), packet);
}

// A packet handed to a sink in pieces (as a cube file is written): the
// pieces stay small but for a column's values passed where they lie, the
// codes and booleans made on the way cross the pieces' borders at odd
// offsets, the length is known before, and the bytes read back as the table.
TEST(DataPacket, APacketWrittenInPiecesReadsBackWhole)
{
    auto source = makeTable({ { u"wide"_s, ftString }, { u"narrow"_s, ftString }, { u"yes"_s, ftBoolean },
        { u"n"_s, ftLargeint } });
    // At two bytes a code, the first column needs 1400002 bytes, more than one piece of 1048576,
    // so its codes have to be split. The large integers take 700001 * 8 = 5600008 bytes.
    const int rows = 700001;
    const int first = source->beginBulk(rows);
    for (int r = 0; r < rows; ++r) {
        source->setString(0, first + r, u"Πόλη %1"_s.arg(r % 1000)); // two-byte codes
        if (r % 7 != 0)
            source->setString(1, first + r, u"ν%1"_s.arg(r % 3));
        source->setBoolean(2, first + r, r % 5 == 0);
        // Widened before multiplying: the last product is 700002100000, far beyond a 32-bit int.
        source->setInteger(3, first + r, qint64(r) * 1000003);
    }
    source->endBulk();

    QByteArray joined;
    qsizetype largest = 0;
    int pieces = 0;
    TPacketWriter::write(*source, [&](QByteArrayView piece) {
        ++pieces;
        largest = std::max(largest, piece.size());
        EXPECT_FALSE(piece.isEmpty());
        // A piece is at most a megabyte, unless it is a column's values as they lie.
        if (piece.size() > (1 << 20)) {
            EXPECT_EQ(piece.size(), qsizetype(rows) * 8);
        }
        // The piece is only a view, so its bytes are copied here, within the call.
        joined.append(piece);
    });
    EXPECT_GT(pieces, 3);
    // Together with the check in the sink, this shows that the integers went out as one piece and
    // were not cut up.
    EXPECT_EQ(largest, qsizetype(rows) * 8);
    EXPECT_EQ(joined.size(), TPacketWriter::size(*source));
    // The header alone must give the full length, so a reader can know it before the rest arrives.
    EXPECT_EQ(TPacketReader::declaredLength(joined.first(TPacketReader::headerSize)), joined.size());
    EXPECT_EQ(joined, source->data());

    TMemTable copy;
    copy.setData(joined);
    ASSERT_EQ(copy.rowCount(), rows);
    // Mismatches are counted and the first is remembered, so a fault gives one message instead of
    // up to 700001.
    int wrong = 0, firstWrong = -1;
    for (int r = 0; r < rows; ++r) {
        // Rows divisible by 7 were never given a narrow text and must read as null. The text is
        // compared only for the others.
        const bool right = copy.column(0).string(r) == u"Πόλη %1"_s.arg(r % 1000)
            && copy.column(1).isNull(r) == (r % 7 == 0)
            && (r % 7 == 0 || copy.column(1).string(r) == u"ν%1"_s.arg(r % 3))
            && copy.value(2, r).toBool() == (r % 5 == 0)
            && copy.value(3, r).toLongLong() == qint64(r) * 1000003;
        if (!right && wrong++ == 0)
            firstWrong = r;
    }
    EXPECT_EQ(wrong, 0) << "first at row " << firstWrong;
}

// A source that cannot give its bytes is its own error, and the table
// keeps what it held.
TEST(DataPacket, ASourceThatEndsEarlyIsItsOwnError)
{
    auto source = mixedTable();
    const QByteArray packet = source->data();
    TMemTable t;
    t.setData(packet);
    // The cuts fall inside the 28-byte header, just after it in the first column's description,
    // and before the very last byte.
    for (const qsizetype cut : { qsizetype(10), qsizetype(30), packet.size() - 1 }) {
        QByteArray part = packet.left(cut);
        QBuffer device(&part);
        device.open(QIODevice::ReadOnly);
        // The source promises the whole packet while the device holds only the part. This is the
        // reverse of streamedLoadError, where both sizes agree and failed() must stay false.
        TDevicePacketSource shortSource(device, packet.size(), u"short.bin"_s);
        try {
            t.setData(shortSource);
            ADD_FAILURE() << cut << " accepted";
        } catch (const EZyrError &e) {
            EXPECT_TRUE(shortSource.failed()) << cut;
            EXPECT_TRUE(e.message().startsWith(u"short.bin: offset "_s)) << e.message().toStdString();
        }
        EXPECT_EQ(t.data(), packet) << cut;
    }
}

// A text that starts with a byte order mark is kept whole, so that the mark
// alone is not read as the empty text (which would repeat the first one).
TEST(DataPacket, TextsWithAByteOrderMarkReadBack)
{
    // If the mark were dropped, the second text would also become equal to the third. The last one
    // has the mark at its end, where it must stay as well.
    const std::vector<QString> texts = { u"\uFEFF"_s, u"\uFEFFΑθήνα"_s, u"Αθήνα"_s, u"a\uFEFF"_s };
    auto source = makeTable({ { u"t"_s, ftString } });
    const int first = source->beginBulk(int(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        source->setString(0, first + int(i), texts[i]);
    source->endBulk();
    TMemTable t;
    t.setData(source->data());
    ASSERT_EQ(t.rowCount(), int(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(t.column(0).string(int(i)), texts[i]) << i;
    EXPECT_EQ(t.data(), source->data());
}

TEST(DataPacket, EmptyBlockAndAssignment)
{
    auto source = mixedTable();
    TMemTable t;
    t.setData(source->data());
    // Empty bytes are not an error: they close the table and also remove its fields.
    t.setData(QByteArray());
    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.fieldCount(), 0);

    // A copy is independent of its source.
    t.assignDataFrom(*source);
    EXPECT_EQ(t.data(), source->data());
    // The change is made in the copy and then looked up in the source, so shared storage would
    // show up as a changed text there.
    t.first();
    t.edit();
    t.field(1)->setValue(u"Ήπειρος"_s);
    t.post();
    source->first();
    EXPECT_EQ(source->field(1)->asString(), u"Αττική"_s);

    // Assigning from a table that was never opened closes the target, just as an empty block does.
    TMemTable closed;
    t.assignDataFrom(closed);
    EXPECT_FALSE(t.active());
}

} // namespace
