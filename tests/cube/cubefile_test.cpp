/*
 * Checks how a cube is read from and written to a file made of a four-byte head, the length of a
 * component stream, the stream, the length of a data block and the block. Most reader tests build
 * the stream with TComponentStreamWriter, wrap it in Container, save it in a temporary folder and
 * let ReadCubeFile fill a TUniCube and a TMemTable. Writer tests feed the writer's output back to
 * the reader and compare. A rejected file must raise EZyrError and leave both targets as they
 * were. The fixture's cube and source last for one test, so a test reading several files uses
 * fresh objects, resets them or checks values that each file replaces.
 */
#include "cube/componentstream.h"
#include "cube/cubefile.h"
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using TProperties = std::function<void(TComponentStreamWriter &)>;

// A cube stream: signature, class and object name, the given property
// records, the end of the properties and the empty child list.
QByteArray cubeStream(const TProperties &properties)
{
    TComponentStreamWriter w;
    w.writeSignature();
    // Both names have eight letters and a length byte, so with the four-byte signature the first
    // property starts at offset 22 of the stream. MessagesNameTheFileOffset counts on this, so a
    // longer name here changes the offset it expects.
    w.writeObjectHeader(u"TUniCube"_s, u"UniCube1"_s);
    properties(w);
    w.writeListEnd();
    w.writeListEnd();
    return w.bytes();
}

// Gives the four bytes of a length field in little-endian order whatever the host's order is: 300
// becomes 2C 01 00 00 and -1 becomes FF FF FF FF, which lets a test store a negative length.
QByteArray int32Bytes(qint32 value)
{
    char buffer[4];
    qToLittleEndian<qint32>(value, buffer);
    return QByteArray(buffer, 4);
}

// The container around a stream; every part can be bent by a test.
struct Container {
    QByteArray head = QByteArray(4, '\0');
    QByteArray stream;
    // Being optional keeps "not set" apart from zero, because zero and negative lengths are
    // themselves cases to test.
    std::optional<qint32> streamLength; // default: the stream's size
    std::optional<qint32> dataLength; // default: the data's size; no L at all with omitL
    bool omitL = false;
    QByteArray data;
    QByteArray tail;

    // Joins the parts in file order. With the defaults and a stream that has no properties this
    // gives 4 + 4 + 24 + 4 = 36 bytes: head, N, stream and an L of zero. The stream therefore
    // starts at offset 8, and L follows at offset 8 + N.
    QByteArray bytes() const
    {
        QByteArray b = head;
        b += int32Bytes(streamLength.value_or(qint32(stream.size())));
        b += stream;
        // Without L, whatever is in data or tail comes right after the stream and stands where the
        // reader looks for L. The tests that omit L leave data empty for this reason.
        if (!omitL)
            b += int32Bytes(dataLength.value_or(qint32(data.size())));
        b += data;
        b += tail;
        return b;
    }
};

// A small source table with a text, an integer, a real and a date column.
void fillSource(TMemTable &table, int rows = 3)
{
    // Drops the rows and then the fields, so that a table used before gets just these four
    // columns.
    table.setDataNull();
    table.clearFields();
    table.addField(u"Region"_s, ftString, 40);
    table.addField(u"Year"_s, ftInteger);
    table.addField(u"Amount"_s, ftFloat);
    table.addField(u"Day"_s, ftDate);
    table.createDataSet();
    const QStringList regions = { u"Αττική"_s, u"Κρήτη"_s, u"Ήπειρος"_s };
    for (int i = 0; i < rows; ++i) {
        table.append();
        // The index wraps around, so more than three rows repeat the regions: row 3 has the same
        // region as row 0.
        table.fieldByName(u"Region"_s)->setAsString(regions.at(i % regions.size()));
        table.fieldByName(u"Year"_s)->setAsInteger(2020 + i);
        // Odd rows get no amount, so the packet also carries unset values. With three rows the
        // amounts are 0, unset and 2469.
        if (i % 2 == 0)
            table.fieldByName(u"Amount"_s)->setAsFloat(1234.5 * i);
        table.fieldByName(u"Day"_s)->setAsVariant(QDate(2024, 1, 1).addDays(i));
        table.post();
    }
}

// Returns the table in the byte form that setData loads again, which is also the form of the
// file's data block. The table itself can go, since the bytes are returned by value.
QByteArray sourcePacket(int rows = 3)
{
    TMemTable table;
    fillSource(table, rows);
    return table.data();
}

// The test framework builds a new fixture for each test, so cube and source start out new every
// time. Within one test they keep their state between reads: a property that a stream does not
// mention stays as the earlier read or setter left it.
class CubeFileTest : public ::testing::Test
{
protected:
    // Saves the bytes under a new name and returns the path. The counter keeps a test with many
    // cases from writing over its earlier files, and the .qmx ending is what the failure test
    // looks for in the messages. The file is closed when the local QFile goes out of scope, before
    // the caller opens the path.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(u"cube%1.qmx"_s.arg(m_count++));
        QFile file(path);
        // An EXPECT is used because the ASSERT macros return without a value, which a function
        // returning QString does not allow.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void read(const QByteArray &bytes) { ReadCubeFile(write(bytes), cube, source); }

    // The message of the EZyrError the read raises; empty when it succeeds.
    QString readError(const QByteArray &bytes)
    {
        try {
            // An exception of another type is not caught here and so fails the test. A read that
            // succeeds gives an empty string, which contains none of the expected words and fails
            // the caller's check as well.
            read(bytes);
        } catch (const EZyrError &e) {
            return e.message();
        }
        return QString();
    }

    // Deletes the folder and the files in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    int m_count = 0;
    TUniCube cube;
    TMemTable source;
};

// Writes one collection item holding just a field name. It has to be called between
// writeCollectionBegin and the writeListEnd that closes the collection.
void writeDimensionItem(TComponentStreamWriter &w, const QString &name)
{
    w.writeListBegin();
    w.writeName(u"CubeFieldName"_s);
    w.writeString(name);
    w.writeListEnd();
}

// Takes the common base of dimensions and summaries, so one helper serves both. The names come in
// collection order, so comparing the lists checks the order and the count too.
QStringList fieldNames(const TCubeFields &fields)
{
    QStringList names;
    for (int i = 0; i < fields.Count(); ++i)
        names << fields.GetCubeField(i)->CubeFieldName();
    return names;
}

} // namespace

// ---- Everything the reader rejects, each with the previous state kept

struct FailureCase {
    const char *name;
    // A function, so the bytes are built when the loop reaches the case. The lambdas capture the
    // test's locals by reference and must not outlive it.
    std::function<QByteArray()> file;
    const char *message; // a part of the message
};

// Runs a table of broken files against one known state. Each case has to raise an EZyrError with
// its own words and the file name, and afterwards the cube and the source must still hold what was
// set before the read.
TEST_F(CubeFileTest, EveryFailureIsAnErrorAndChangesNothing)
{
    const QByteArray packet = sourcePacket();
    // Everything around the given property is valid, the data block included, so a rejection can
    // come from the property alone.
    const auto withProperty = [&packet](const TProperties &p) {
        Container c;
        c.stream = cubeStream(p);
        c.data = packet;
        return c.bytes();
    };
    // Writes one property of the cube itself. Name and value are captured by copy, as the inner
    // lambda is handed on as a TProperties.
    const auto property = [&withProperty](const QString &name, const TProperties &value) {
        return withProperty([name, value](TComponentStreamWriter &w) {
            w.writeName(name);
            value(w);
        });
    };
    // Puts the property into the first item of Dimensions, which messages call dimension 0. The
    // first list end closes the item and the second the collection; cubeStream then adds the two
    // that close the properties and the children.
    const auto dimensionProperty = [&withProperty](const QString &name, const TProperties &value) {
        return withProperty([name, value](TComponentStreamWriter &w) {
            w.writeName(u"Dimensions"_s);
            w.writeCollectionBegin();
            w.writeListBegin();
            w.writeName(name);
            value(w);
            w.writeListEnd();
            w.writeListEnd();
        });
    };
    const auto nil = [](TComponentStreamWriter &w) { w.writeNil(); };
    const auto integer = [](TComponentStreamWriter &w) { w.writeInteger(5); };
    // Keeps just the pointer to the text. That works because the callers pass string literals,
    // which live as long as the program.
    const auto ident = [](const char16_t *text) {
        return [text](TComponentStreamWriter &w) { w.writeIdent(QString::fromUtf16(text)); };
    };
    // A complete file with no properties, which other cases cut short: its first 12 bytes are the
    // 8-byte header and 4 bytes of stream, fewer than N asks for.
    const QByteArray good = withProperty([](TComponentStreamWriter &) {});

    const std::vector<FailureCase> cases = {
        { "empty file", [] { return QByteArray(); }, "8 bytes of header" },
        { "seven bytes", [] { return QByteArray(7, '\1'); }, "8 bytes of header" },
        { "N zero",
            [&] {
                Container c;
                c.stream = cubeStream([](TComponentStreamWriter &) {});
                c.streamLength = 0;
                return c.bytes();
            },
            "must be positive" },
        { "N negative",
            [&] {
                Container c;
                c.stream = cubeStream([](TComponentStreamWriter &) {});
                c.streamLength = -12;
                return c.bytes();
            },
            "must be positive" },
        { "N past the end", [&] { return good.left(12); }, "more than the 4 bytes" },
        { "no signature",
            [&] {
                Container c;
                c.stream = cubeStream([](TComponentStreamWriter &) {});
                // Changes the last byte of the signature, so the stream starts with TPF1.
                c.stream[3] = '1';
                return c.bytes();
            },
            "TPF0" },
        { "stream ends in the object name",
            [&] {
                Container c;
                // Ten bytes hold the signature, a length byte and five letters of the first name.
                // N is taken from the shortened stream and so is correct, which means the error
                // has to come from parsing the stream and not from the length check.
                c.stream = cubeStream([](TComponentStreamWriter &) {}).left(10);
                return c.bytes();
            },
            "ends inside" },
        { "stream ends before its property list ends",
            [&] {
                Container c;
                // Removing two bytes takes away both list ends. The property is whole, and the
                // reader runs out of bytes when it looks for the next property name or the end of
                // the list.
                c.stream = cubeStream([](TComponentStreamWriter &w) {
                    w.writeName(u"TotalString"_s);
                    w.writeString(u"Σύνολο"_s);
                }).chopped(2);
                return c.bytes();
            },
            "ends inside" },
        { "string longer than the stream",
            [&] {
                Container c;
                c.stream = cubeStream([](TComponentStreamWriter &w) {
                    w.writeName(u"TotalString"_s);
                    w.writeTag(TValueTag::LString);
                    // Promises 1000 bytes of text where just the two closing list ends remain, so
                    // the length has to be compared with what is left of the stream.
                    w.writeInt32(1000);
                });
                return c.bytes();
            },
            "ends inside a string" },
        { "negative long string length",
            [&] {
                return property(u"TotalString"_s, [](TComponentStreamWriter &w) {
                    w.writeTag(TValueTag::Utf8String);
                    // As an unsigned number this would be a huge length, so the sign has to be
                    // checked before the length is used.
                    w.writeInt32(-1);
                });
            },
            "negative" },
        { "unknown property", [&] { return property(u"Colour"_s, integer); }, "no property \"Colour\"" },
        { "read-only DataSet", [&] { return property(u"DataSet"_s, nil); }, "read-only" },
        { "read-only enabled, any case",
            [&] { return property(u"enabled"_s, [](auto &w) { w.writeBoolean(true); }); }, "read-only" },
        { "read-only OnDataChange", [&] { return property(u"OnDataChange"_s, nil); }, "read-only" },
        { "Name is not a property", [&] { return property(u"Name"_s, ident(u"X")); },
            "no property \"Name\"" },
        { "event naming a method", [&] { return property(u"OnBuilding"_s, ident(u"CubeBuilding")); },
            "names the method \"CubeBuilding\"" },
        { "event with a string",
            [&] { return property(u"OnAfterBuilding"_s, [](auto &w) { w.writeString(u"x"_s); }); },
            "expected nil" },
        { "boolean given an integer", [&] { return property(u"ShowSummaries"_s, integer); },
            "expected a boolean" },
        { "boolean given another identifier", [&] { return property(u"ShowSummaries"_s, ident(u"Maybe")); },
            "not False or True" },
        { "string given an identifier", [&] { return property(u"TotalString"_s, ident(u"Total")); },
            "expected a string" },
        { "integer given a string",
            [&] { return property(u"Tag"_s, [](auto &w) { w.writeString(u"1"_s); }); },
            "expected an integer" },
        { "integer given a 64-bit integer",
            [&] {
                return property(u"Tag"_s, [](TComponentStreamWriter &w) {
                    // The eight bytes of the value 1 are written as two halves, the low one first.
                    // The value would fit in 32 bits, so the case shows that the tag decides and
                    // not the size of the number.
                    w.writeTag(TValueTag::Int64);
                    w.writeInt32(1);
                    w.writeInt32(0);
                });
            },
            "expected an integer" },
        { "collection given a list",
            [&] {
                return property(u"Dimensions"_s, [](auto &w) {
                    w.writeListBegin();
                    w.writeListEnd();
                });
            },
            "expected a collection" },
        { "DecisionDataset given a string",
            [&] { return property(u"DecisionDataset"_s, [](auto &w) { w.writeString(u"Table1"_s); }); },
            "component name or nil" },
        { "item not opened by a list",
            [&] {
                // The collection is opened properly, but its first item starts with a string where
                // a list is expected.
                return property(u"Summaries"_s, [](TComponentStreamWriter &w) {
                    w.writeCollectionBegin();
                    w.writeString(u"x"_s);
                    w.writeListEnd();
                });
            },
            "expected a collection item" },
        { "summary property on a dimension", [&] { return dimensionProperty(u"Decimals"_s, integer); },
            "dimension 0 has no property \"Decimals\"" },
        { "unknown enumeration identifier",
            [&] { return dimensionProperty(u"OrderOption"_s, ident(u"ooSideways")); },
            "\"ooSideways\" is not one of its values" },
        { "enumeration given an integer", [&] { return dimensionProperty(u"OrderOption"_s, integer); },
            "expected an identifier" },
        { "field name holding the list separator",
            [&] {
                return dimensionProperty(
                    u"CubeFieldName"_s, [](auto &w) { w.writeString(u"Region;Area"_s); });
            },
            "the name \"Region;Area\" holds a \";\"" },
        { "unknown field type", [&] { return dimensionProperty(u"DataType"_s, ident(u"ftNothing")); },
            "not one of its values" },
        { "field type with a blank", [&] { return dimensionProperty(u"DataType"_s, ident(u"ftString ")); },
            "not one of its values" },
        { "saved list given a string",
            [&] { return dimensionProperty(u"SavedValues"_s, [](auto &w) { w.writeString(u"a"_s); }); },
            "expected a list of texts" },
        { "saved list holding an integer",
            [&] {
                return dimensionProperty(u"SavedFilters"_s, [](TComponentStreamWriter &w) {
                    w.writeListBegin();
                    // Texts are counted from zero: "a" is text 0, so the integer after it is
                    // reported as text 1.
                    w.writeString(u"a"_s);
                    w.writeInteger(1);
                    w.writeListEnd();
                });
            },
            "text 1: expected a string" },
        { "a child object",
            [&] {
                Container c;
                TComponentStreamWriter w;
                w.writeSignature();
                w.writeObjectHeader(u"TUniCube"_s, u"UniCube1"_s);
                // This end closes the cube's properties, so the header that follows is read as the
                // first child. Of the remaining ends, two close the button's properties and
                // children, and the last closes the cube's child list.
                w.writeListEnd();
                w.writeObjectHeader(u"TButton"_s, u"Button1"_s);
                w.writeListEnd();
                w.writeListEnd();
                w.writeListEnd();
                c.stream = w.bytes();
                c.data = packet;
                return c.bytes();
            },
            "child objects" },
        { "no L after the stream",
            [&] {
                Container c;
                c.stream = cubeStream([](TComponentStreamWriter &) {});
                c.omitL = true;
                return c.bytes();
            },
            "ends before the length of the data block" },
        { "half an L",
            [&] {
                Container c;
                c.stream = cubeStream([](TComponentStreamWriter &) {});
                c.omitL = true;
                // Two bytes stand where the four of L are expected. A partly present length must
                // be rejected in the same way as an absent one.
                c.tail = QByteArray(2, '\0');
                return c.bytes();
            },
            "ends before the length of the data block" },
        { "L negative",
            [&] {
                Container c;
                c.stream = cubeStream([](TComponentStreamWriter &) {});
                c.dataLength = -1;
                return c.bytes();
            },
            "cannot be negative" },
        { "data block shorter than L", [&] { return good.chopped(1); }, "more than the" },
        { "data block that is not a table",
            [&] {
                Container c;
                c.stream = cubeStream([](TComponentStreamWriter &) {});
                // L matches the 64 bytes, so the container is in order and the error comes from
                // loading the table. That is the last step, and yet the cube must not have changed
                // by then.
                c.data = QByteArray(64, 'x');
                return c.bytes();
            },
            "the data block is not a table" },
    };

    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A state to keep: one dimension, a label, an open source.
        cube.Dimensions()->Clear();
        cube.Dimensions()->Add()->SetCubeFieldName(u"Keep"_s);
        cube.SetTotalString(u"old"_s);
        // The state is set again for each case, so one failure does not spoil the next. The mode
        // is bmFull because other tests expect bmNormal after a successful read, so a failed read
        // that had reset the mode would show up here.
        cube.SetBuildMode(bmFull);
        source.setData(packet);

        const QString message = readError(c.file());
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << qPrintable(message);
        EXPECT_TRUE(message.contains(u".qmx"_s)) << "the message names the file: " << qPrintable(message);
        EXPECT_EQ(fieldNames(*cube.Dimensions()), QStringList { u"Keep"_s });
        EXPECT_EQ(cube.TotalString(), u"old"_s);
        EXPECT_EQ(cube.BuildMode(), bmFull);
        EXPECT_TRUE(source.active());
        EXPECT_EQ(source.recordCount(), 3);
    }
}

TEST_F(CubeFileTest, AFileThatCannotBeOpenedIsAnError)
{
    try {
        ReadCubeFile(m_dir.filePath(u"absent.qmx"_s), cube, source);
        // FAIL records the failure and leaves the test, so a read that raises nothing cannot pass
        // unnoticed.
        FAIL() << "read a file that does not exist";
    } catch (const EZyrError &e) {
        EXPECT_TRUE(e.message().contains(u"absent.qmx: cannot open"_s)) << qPrintable(e.message());
    }
}

// Devices and pipes are refused before anything is read: /dev/zero would
// fill the memory and a FIFO without a writer would block for ever.
TEST_F(CubeFileTest, OnlyRegularFilesAreRead)
{
    const QString fifo = m_dir.filePath(u"pipe.qmx"_s);
    // An ASSERT, because without the pipe the case below would test a missing file instead.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char *words;
    } cases[] = {
        { u"/dev/zero"_s, "it is a device" },
        { fifo, "it is a pipe" },
        { m_dir.path(), "it is a folder" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        try {
            ReadCubeFile(c.path, cube, source);
            FAIL() << "read";
        } catch (const EZyrError &e) {
            // The message must start with the path exactly as it was passed in, followed by the
            // reason.
            EXPECT_TRUE(e.message().startsWith(c.path + u": cannot read: "_s)) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QLatin1String(c.words))) << qPrintable(e.message());
        }
    }
}

// The container's lengths are checked before the rest is read: a sparse
// file of a terabyte, far more than memory holds, is refused at offset 4.
TEST_F(CubeFileTest, AHugeFileIsRefusedByItsHeaderWithoutBeingRead)
{
    const QString path = m_dir.filePath(u"huge.qmx"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray header(8, '\0'); // N = 0
    file.write(header);
    // Growing the file to 2 to the power of 40 bytes writes no data where the file system supports
    // holes. Where it refuses, the test is skipped and does not fail.
    if (!file.resize(qint64(1) << 40))
        GTEST_SKIP() << "no sparse files here";
    file.close();
    try {
        ReadCubeFile(path, cube, source);
        FAIL() << "read";
    } catch (const EZyrError &e) {
        EXPECT_TRUE(e.message().contains(u"huge.qmx: offset 4: cube stream length 0: it must be positive"_s))
            << qPrintable(e.message());
    }
    // A stream length of 2 GB fails at the stream's signature, before the
    // stream is read.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Byte 7 is the highest byte of the little-endian N, which becomes 0x7F000000, or 2130706432.
    // It is positive and smaller than the file, so it passes the length checks, and the zeros at
    // offset 8 fail as a signature.
    header[7] = '\x7f';
    file.write(header);
    file.close();
    try {
        ReadCubeFile(path, cube, source);
        FAIL() << "read";
    } catch (const EZyrError &e) {
        EXPECT_TRUE(
            e.message().contains(u"huge.qmx: offset 8: the cube stream does not start with the signature"_s))
            << qPrintable(e.message());
    }
}

TEST_F(CubeFileTest, MessagesNameTheFileOffset)
{
    Container c;
    c.stream = cubeStream([](TComponentStreamWriter &w) {
        w.writeName(u"Colour"_s);
        w.writeInteger(1);
    });
    // Signature 4 + class name 9 + object name 9 bytes: the property starts at 8 + 22.
    const QString message = readError(c.bytes());
    EXPECT_TRUE(message.contains(u": offset 30: "_s)) << qPrintable(message);
}

// ---- What the reader accepts

TEST_F(CubeFileTest, TheFirstFourBytesCanHoldAnything)
{
    const QByteArray packet = sourcePacket();
    // The heads are zeros, all bits set and plain letters. None of them may change the result, so
    // the same label and the same three rows are expected each time.
    for (const QByteArray &head :
        { QByteArray(4, '\0'), QByteArray("\xFF\xFF\xFF\xFF", 4), QByteArray("QMX1") }) {
        SCOPED_TRACE(head.toHex().toStdString());
        Container c;
        c.head = head;
        c.stream = cubeStream([](TComponentStreamWriter &w) {
            w.writeName(u"TotalString"_s);
            w.writeString(u"Σύνολο"_s);
        });
        c.data = packet;
        TUniCube fresh;
        TMemTable table;
        ReadCubeFile(write(c.bytes()), fresh, table);
        EXPECT_EQ(fresh.TotalString(), u"Σύνολο"_s);
        EXPECT_EQ(table.recordCount(), 3);
    }
}

// The source is filled first, so that a file whose L is zero has something to clear. Rows and
// fields must both be gone afterwards, while the definition is still read.
TEST_F(CubeFileTest, NoDataLeavesTheSourceClosedAndEmpty)
{
    source.setData(sourcePacket());
    Container c;
    c.stream = cubeStream([](TComponentStreamWriter &w) {
        w.writeName(u"Dimensions"_s);
        w.writeCollectionBegin();
        writeDimensionItem(w, u"Region"_s);
        w.writeListEnd();
    });
    c.tail = QByteArray("ignored after the block");
    read(c.bytes());
    EXPECT_EQ(fieldNames(*cube.Dimensions()), QStringList { u"Region"_s });
    EXPECT_FALSE(source.active());
    EXPECT_EQ(source.fieldCount(), 0);
    EXPECT_EQ(cube.BuildMode(), bmNormal);
}

TEST_F(CubeFileTest, BytesAfterTheStreamAndAfterTheDataAreIgnored)
{
    Container c;
    c.stream = cubeStream([](TComponentStreamWriter &w) {
        w.writeName(u"Tag"_s);
        // The extra bytes belong to the stream and are counted in N. The reader therefore has to
        // find L at offset 8 + N and not at the place where parsing stopped; otherwise it would
        // take the extra bytes for a length.
        w.writeInteger(-300);
    }) + QByteArray("junk inside N");
    c.data = sourcePacket(2);
    c.tail = QByteArray(100, '\xAB');
    read(c.bytes());
    EXPECT_EQ(cube.Tag(), -300);
    EXPECT_EQ(source.recordCount(), 2);
}

// Reads the same two collections in both orders into fresh objects, so neither read can lean on
// what the other left behind.
TEST_F(CubeFileTest, CollectionsReadTheSameInEitherOrder)
{
    const TProperties dimensions = [](TComponentStreamWriter &w) {
        w.writeName(u"Dimensions"_s);
        w.writeCollectionBegin();
        writeDimensionItem(w, u"Year"_s);
        writeDimensionItem(w, u"Region"_s);
        w.writeListEnd();
    };
    const TProperties summaries = [](TComponentStreamWriter &w) {
        w.writeName(u"Summaries"_s);
        w.writeCollectionBegin();
        w.writeInteger(0); // an item's order is accepted and ignored
        w.writeListBegin();
        w.writeName(u"CubeFieldName"_s);
        w.writeString(u"Amount"_s);
        w.writeName(u"SummaryType"_s);
        w.writeIdent(u"stMaximum"_s);
        w.writeListEnd();
        w.writeListEnd();
    };
    QByteArray streams[2];
    streams[0] = cubeStream([&](TComponentStreamWriter &w) {
        dimensions(w);
        summaries(w);
    });
    streams[1] = cubeStream([&](TComponentStreamWriter &w) {
        summaries(w);
        dimensions(w);
    });
    // The data block is empty, so the definition has to be readable without a table to look up its
    // fields in.
    for (const QByteArray &stream : streams) {
        Container c;
        c.stream = stream;
        TUniCube fresh;
        TMemTable table;
        ReadCubeFile(write(c.bytes()), fresh, table);
        EXPECT_EQ(fieldNames(*fresh.Dimensions()), (QStringList { u"Year"_s, u"Region"_s }));
        ASSERT_EQ(fresh.Summaries()->Count(), 1);
        EXPECT_EQ(fresh.Summaries()->Summary(0)->SummaryType(), stMaximum);
    }
}

// Both collections hold an item before the read. The new dimension takes the place of the old one
// and is not added to it, while a summary collection that is present but has no items leaves the
// old summary alone.
TEST_F(CubeFileTest, ACollectionWithItemsReplacesAnEmptyOneKeeps)
{
    cube.Dimensions()->Add()->SetCubeFieldName(u"Old"_s);
    cube.Summaries()->Add()->SetCubeFieldName(u"OldSum"_s);
    Container c;
    c.stream = cubeStream([](TComponentStreamWriter &w) {
        w.writeName(u"Dimensions"_s);
        w.writeCollectionBegin();
        writeDimensionItem(w, u"New"_s);
        w.writeListEnd();
        w.writeName(u"Summaries"_s);
        w.writeCollectionBegin();
        w.writeListEnd();
    });
    read(c.bytes());
    EXPECT_EQ(fieldNames(*cube.Dimensions()), QStringList { u"New"_s });
    EXPECT_EQ(fieldNames(*cube.Summaries()), QStringList { u"OldSum"_s });
}

TEST_F(CubeFileTest, EventsAcceptOnlyNilWhichUnassignsThem)
{
    int calls = 0;
    // The handlers exist to make the events non-empty before the read; the test looks at whether
    // they are assigned and does not raise them.
    cube.OnBuilding = [&calls](QObject *, int) { ++calls; };
    cube.OnAfterBuilding = [&calls](QObject *) { ++calls; };
    Container c;
    c.stream = cubeStream([](TComponentStreamWriter &w) {
        w.writeName(u"OnBuilding"_s);
        w.writeNil();
        w.writeName(u"DecisionDataset"_s);
        w.writeIdent(u"Form1.ClientDataSet1"_s); // names nothing here: accepted
    });
    read(c.bytes());
    EXPECT_FALSE(cube.OnBuilding);
    EXPECT_TRUE(cube.OnAfterBuilding); // not in the stream: untouched
    EXPECT_EQ(cube.DecisionDataset(), nullptr);
}

// Builds the stream by hand, because cubeStream writes neither a prefix nor another class name.
// The class name is accepted although it is not TUniCube, and the object name becomes the cube's
// Name.
TEST_F(CubeFileTest, PrefixBytesAndNameCaseDoNotMatter)
{
    TComponentStreamWriter w;
    w.writeSignature();
    // The integer belongs to this prefix byte and must follow it directly, before the class name.
    w.writeByte(0xF3); // inherited + child position
    w.writeInteger(2);
    w.writeObjectHeader(u"TSomethingElse"_s, u"Cube"_s);
    w.writeName(u"SHOWSUMMARIES"_s);
    w.writeIdent(u"tRUE"_s);
    w.writeName(u"dimensions"_s);
    w.writeCollectionBegin();
    w.writeListBegin();
    w.writeName(u"orderoption"_s);
    w.writeIdent(u"OODESCENDING"_s);
    w.writeName(u"Show"_s);
    w.writeIdent(u"false"_s);
    w.writeName(u"DataType"_s);
    w.writeIdent(u"FTDATE"_s);
    // The four ends close, in this order, the dimension item, the collection, the properties and
    // the child list.
    w.writeListEnd();
    w.writeListEnd();
    w.writeListEnd();
    w.writeListEnd();
    Container c;
    c.stream = w.bytes();
    read(c.bytes());
    EXPECT_TRUE(cube.ShowSummaries());
    EXPECT_EQ(cube.Name(), u"Cube"_s);
    ASSERT_EQ(cube.Dimensions()->Count(), 1);
    EXPECT_EQ(cube.Dimensions()->Dimension(0)->OrderOption(), ooDescending);
    EXPECT_FALSE(cube.Dimensions()->Dimension(0)->Show());
    EXPECT_EQ(cube.Dimensions()->Dimension(0)->DataType(), ftDate);
}

// The example bytes of a dimension that excludes the texts A and BC.
TEST_F(CubeFileTest, SavedFiltersFromTheirBytes)
{
    TComponentStreamWriter w;
    w.writeSignature();
    w.writeObjectHeader(u"TUniCube"_s, QString());
    w.writeName(u"Dimensions"_s);
    w.writeCollectionBegin();
    w.writeListBegin();
    // The literal is split after the escapes because a hex escape takes every hex digit that
    // follows: "\x01A" would be a single character. The size is given because of the closing zero
    // byte: 13 for the name, 1 to open the list, 3 and 4 for the texts and 1 to close it make 22.
    const QByteArray saved("\x0C"
                           "SavedFilters"
                           "\x01"
                           "\x06\x01"
                           "A"
                           "\x06\x02"
                           "BC"
                           "\x00",
        22);
    Container c;
    c.stream = w.bytes() + saved + QByteArray(4, '\0'); // item, collection, properties, children
    read(c.bytes());
    ASSERT_EQ(cube.Dimensions()->Count(), 1);
    EXPECT_EQ(cube.Dimensions()->Dimension(0)->SavedFilters().Texts(), (QStringList { u"A"_s, u"BC"_s }));
}

// Shows that the order of properties in the stream matters. When SortBy is read before the list,
// the texts b, A, a stay as they are. Without it they are sorted ignoring case and "a" is dropped
// as a duplicate of "A", and a SortBy that comes after the list does not bring back the order or
// the lost text.
TEST_F(CubeFileTest, SavedValuesAreSortedUnlessSortByCameFirst)
{
    struct Case {
        const char *name;
        bool sortByBefore;
        bool sortByAfter;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        { "no partner: sorted, duplicate dropped", false, false, { u"A"_s, u"b"_s } },
        { "partner first: stream order", true, false, { u"b"_s, u"A"_s, u"a"_s } },
        { "partner after the list: sorted, then kept", false, true, { u"A"_s, u"b"_s } },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Container c;
        c.stream = cubeStream([&k](TComponentStreamWriter &w) {
            w.writeName(u"Dimensions"_s);
            w.writeCollectionBegin();
            w.writeListBegin();
            if (k.sortByBefore) {
                w.writeName(u"SortBy"_s);
                w.writeString(u"MonthNo"_s);
            }
            w.writeName(u"SavedValues"_s);
            w.writeListBegin();
            // The three texts are out of order and two differ just in case, so sorting and
            // dropping duplicates can both be seen in the result.
            for (const char16_t *t : { u"b", u"A", u"a" })
                w.writeString(QString::fromUtf16(t));
            w.writeListEnd();
            if (k.sortByAfter) {
                w.writeName(u"SortBy"_s);
                w.writeString(u"MonthNo"_s);
            }
            w.writeListEnd();
            w.writeListEnd();
        });
        TUniCube fresh;
        TMemTable table;
        ReadCubeFile(write(c.bytes()), fresh, table);
        EXPECT_EQ(fresh.Dimensions()->Dimension(0)->SavedValues().Texts(), k.expected);
    }
}

// Writes each string tag by hand, or with the method for that tag, because writeString would
// choose the tag itself.
TEST_F(CubeFileTest, StringTagsDecodeTheirWay)
{
    // A text no single-byte page holds, with a character outside the BMP.
    const QString wide = u"Πωλήσεις — 東京 ★ 𝄞"_s;
    struct Case {
        const char *name;
        TProperties value;
        QString expected;
    };
    const std::vector<Case> cases = {
        { "0x06 in code page 1253",
            [](TComponentStreamWriter &w) {
                w.writeTag(TValueTag::String);
                w.writeShortBytes(QByteArray("\xD3\xFD\xED\xEF\xEB\xEF", 6));
            },
            u"Σύνολο"_s },
        { "0x0C in code page 1253",
            [](TComponentStreamWriter &w) {
                w.writeTag(TValueTag::LString);
                w.writeInt32(3);
                for (const quint8 b : { 0xE1, 0xE2, 0xA2 })
                    w.writeByte(b);
            },
            u"αβΆ"_s },
        { "0x12 kept whole", [&wide](TComponentStreamWriter &w) { w.writeWideString(wide); }, wide },
        { "0x14 kept whole", [&wide](TComponentStreamWriter &w) { w.writeUtf8String(wide); }, wide },
        { "empty 0x14", [](TComponentStreamWriter &w) { w.writeUtf8String(QString()); }, QString() },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Container c;
        c.stream = cubeStream([&k](TComponentStreamWriter &w) {
            w.writeName(u"FinalTotalString"_s);
            k.value(w);
        });
        // All cases go into the same cube, so the last one also shows that an empty string
        // replaces the text read before it and is not taken as absent.
        read(c.bytes());
        EXPECT_EQ(cube.FinalTotalString(), k.expected);
    }
}

// Puts the same raw bytes into a property that keeps 32 bits and into one that keeps 16. The tag
// is written directly, since writeInteger would pick the smallest one that fits.
TEST_F(CubeFileTest, IntegerTagsAndSmallintDecimals)
{
    struct Case {
        TValueTag tag;
        QByteArray payload;
        int tagValue;
        qint16 decimals;
    };
    const std::vector<Case> cases = {
        { TValueTag::Int8, QByteArray("\xFE", 1), -2, -2 },
        { TValueTag::Int16, QByteArray("\x10\x27", 2), 10000, 10000 },
        { TValueTag::Int32, QByteArray("\x02\x00\x01\x00", 4), 65538, 2 }, // the low 16 bits
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.tagValue);
        Container c;
        c.stream = cubeStream([&k](TComponentStreamWriter &w) {
            w.writeName(u"Tag"_s);
            w.writeTag(k.tag);
            for (char b : k.payload)
                w.writeByte(quint8(b));
            w.writeName(u"Summaries"_s);
            w.writeCollectionBegin();
            w.writeListBegin();
            w.writeName(u"Decimals"_s);
            w.writeTag(k.tag);
            for (char b : k.payload)
                w.writeByte(quint8(b));
            w.writeListEnd();
            w.writeListEnd();
        });
        read(c.bytes());
        EXPECT_EQ(cube.Tag(), k.tagValue);
        // The cube is used again in each round, but a collection with items replaces the old one,
        // so Summary(0) is the item just read.
        EXPECT_EQ(cube.Summaries()->Summary(0)->Decimals(), k.decimals);
    }
}

// ---- Writer and reader together

namespace {

// Sets a broad mix of properties for the tests that write and read a whole cube. The values cover
// different encodings: small and large integers, a negative size, short and long strings, and
// texts inside and outside the Greek code page.
void fillFullDefinition(TUniCube &cube)
{
    cube.SetName(u"SalesCube"_s);
    // Too large for 16 bits, so the writer has to use its 32-bit integer.
    cube.SetTag(70000);
    cube.SetShowSummaries(true);
    cube.SetTotalString(u"Σύνολο"_s);
    cube.SetFinalTotalString(u"Γενικό Σύνολο — ★"_s); // needs UTF-8
    // The cast is not checked at run time. It holds because Dimensions creates dimension items;
    // the items added to Summaries below have to be cast to TSummaryField instead.
    auto *year = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    year->SetCubeFieldName(u"Year"_s);
    year->SetCubeFieldDisplay(u"Έτος"_s);
    year->SetCubeFieldSize(60);
    year->SetDataType(ftInteger);
    year->SetOrderOption(ooDescending);
    year->SavedValues().SetTexts({ u"2024"_s, u"2023"_s });
    year->SavedFilters().SetTexts({ u"2023"_s });
    auto *monthNo = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    monthNo->SetCubeFieldName(u"MonthNo"_s);
    monthNo->SetShow(false);
    monthNo->SetSubTotal(false);
    auto *month = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    month->SetCubeFieldName(u"Month"_s);
    // Set before the saved values, since the order of their texts is kept for a dimension sorted
    // by a partner. The first and third texts differ just in case, and both must survive the round
    // trip.
    month->SetSortBy(u"MonthNo"_s);
    month->SetOpenActive(false);
    month->SetActive(false);
    month->SavedValues().SetTexts({ u"Μάρτιος"_s, u"Απρίλιος"_s, u"μάρτιος"_s });
    // More than the 255 characters that a one-byte length can count, so the writer has to choose a
    // string with a four-byte length.
    month->SetCubeFieldDisplay(QString(300, u'μ')); // a long string
    auto *quantity = static_cast<TSummaryField *>(cube.Summaries()->Add());
    quantity->SetCubeFieldName(u"Quantity"_s);
    quantity->SetSummary(false);
    auto *price = static_cast<TSummaryField *>(cube.Summaries()->Add());
    price->SetCubeFieldName(u"Price"_s);
    price->SetDecimals(2);
    price->SetSummaryType(stAverageSummary);
    price->SetExpression(u"amount/quantity"_s);
    price->SetDataType(ftFloat);
    price->SetCubeFieldSize(-5);
}

// Compares what a file stores about the definition. The events, the dataset link and the build
// mode are not compared, so a test that needs them has to check them itself.
void expectSameDefinition(const TUniCube &a, const TUniCube &b)
{
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.Tag(), b.Tag());
    EXPECT_EQ(a.ShowSummaries(), b.ShowSummaries());
    EXPECT_EQ(a.TotalString(), b.TotalString());
    EXPECT_EQ(a.FinalTotalString(), b.FinalTotalString());
    // The counts must agree before the items are compared by index. A failing ASSERT leaves just
    // this helper, and the calling test goes on.
    ASSERT_EQ(a.Dimensions()->Count(), b.Dimensions()->Count());
    for (int i = 0; i < a.Dimensions()->Count(); ++i) {
        SCOPED_TRACE(i);
        const TDimensionField *x = a.Dimensions()->Dimension(i);
        const TDimensionField *y = b.Dimensions()->Dimension(i);
        EXPECT_EQ(x->Active(), y->Active());
        EXPECT_EQ(x->CubeFieldName(), y->CubeFieldName());
        EXPECT_EQ(x->CubeFieldDisplay(), y->CubeFieldDisplay());
        EXPECT_EQ(x->CubeFieldSize(), y->CubeFieldSize());
        EXPECT_EQ(x->DataType(), y->DataType());
        EXPECT_EQ(x->SortBy(), y->SortBy());
        EXPECT_EQ(x->Show(), y->Show());
        EXPECT_EQ(x->OpenActive(), y->OpenActive());
        EXPECT_EQ(x->SubTotal(), y->SubTotal());
        EXPECT_EQ(x->OrderOption(), y->OrderOption());
        EXPECT_EQ(x->SavedValues().Texts(), y->SavedValues().Texts());
        // Compared separately because two lists can hold the same texts and still treat a text
        // added later differently.
        EXPECT_EQ(x->SavedValues().Sorted(), y->SavedValues().Sorted());
        EXPECT_EQ(x->SavedFilters().Texts(), y->SavedFilters().Texts());
    }
    ASSERT_EQ(a.Summaries()->Count(), b.Summaries()->Count());
    for (int i = 0; i < a.Summaries()->Count(); ++i) {
        SCOPED_TRACE(i);
        const TSummaryField *x = a.Summaries()->Summary(i);
        const TSummaryField *y = b.Summaries()->Summary(i);
        EXPECT_EQ(x->Active(), y->Active());
        EXPECT_EQ(x->CubeFieldName(), y->CubeFieldName());
        EXPECT_EQ(x->CubeFieldDisplay(), y->CubeFieldDisplay());
        EXPECT_EQ(x->CubeFieldSize(), y->CubeFieldSize());
        EXPECT_EQ(x->DataType(), y->DataType());
        EXPECT_EQ(x->Decimals(), y->Decimals());
        EXPECT_EQ(x->Summary(), y->Summary());
        EXPECT_EQ(x->SummaryType(), y->SummaryType());
        EXPECT_EQ(x->Expression(), y->Expression());
    }
}

} // namespace

// Writes a full cube with its table, reads the file into the fixture's objects and expects the
// same definition and the same data bytes. An empty cube without a table follows, as the smallest
// file the writer makes.
TEST_F(CubeFileTest, WhatTheWriterWritesTheReaderReads)
{
    TUniCube original;
    fillFullDefinition(original);
    TMemTable table;
    fillSource(table, 5);
    const QString path = m_dir.filePath(u"full.qmx"_s);
    WriteCubeFile(path, original, &table);

    ReadCubeFile(path, cube, source);
    expectSameDefinition(original, cube);
    // Spelled out because comparing the two cubes would also pass if both had sorted the texts.
    EXPECT_EQ(cube.Dimensions()->Dimension(2)->SavedValues().Texts(),
        (QStringList { u"Μάρτιος"_s, u"Απρίλιος"_s, u"μάρτιος"_s }));
    ASSERT_TRUE(source.active());
    EXPECT_EQ(source.data(), table.data());
    EXPECT_EQ(source.recordCount(), 5);
    EXPECT_EQ(cube.BuildMode(), bmNormal);

    // Values at creation are left out, and an empty cube still reads.
    TUniCube empty;
    const QByteArray emptyStream = cubeStreamBytes(empty);
    // The 16 bytes are the signature (4), the class name with its length (9), the zero length of
    // the empty object name, the end of the properties and the end of the children. The size is
    // given because the text ends in zero bytes.
    EXPECT_EQ(emptyStream, QByteArray("TPF0\x08TUniCube\x00\x00\x00", 16));
    TUniCube again;
    TMemTable none;
    ReadCubeFile(write(cubeFileBytes(empty, nullptr)), again, none);
    EXPECT_FALSE(none.active());
}

// The writer uses the code page when it holds every character, with a one-byte length up to 255
// characters and a four-byte length beyond that, so 256 letters get 0x0C. The star is not in the
// page and forces UTF-8, while the euro sign is in it and stays at 0x06.
TEST_F(CubeFileTest, WriterPicksCodePageOrUtf8PerString)
{
    struct Case {
        QString text;
        quint8 tag;
    };
    const std::vector<Case> cases = {
        { u"Σύνολο"_s, 0x06 },
        { QString(256, u'Ω'), 0x0C },
        { u"Σύνολο ★"_s, 0x14 },
        { u"€"_s, 0x06 },
    };
    for (const Case &k : cases) {
        TComponentStreamWriter w;
        w.writeString(k.text);
        ASSERT_FALSE(w.bytes().isEmpty());
        EXPECT_EQ(quint8(w.bytes().at(0)), k.tag) << qPrintable(k.text.left(10));
        TComponentStreamReader r(w.bytes(), u"t"_s);
        EXPECT_EQ(r.readString(u"text"_s), k.text);
        // Reading the right text is not enough: nothing may be left over, or the next item in a
        // real stream would be read from the wrong place.
        EXPECT_TRUE(r.atEnd());
    }
}

// The values lie at the edges of the signed ranges: 127 still fits one byte and 128 needs two,
// -32768 fits two bytes and 32768 needs four.
TEST_F(CubeFileTest, WriterUsesTheSmallestIntegerTag)
{
    const std::vector<std::pair<qint32, quint8>> cases = {
        { 0, 0x02 },
        { -128, 0x02 },
        { 127, 0x02 },
        { 128, 0x03 },
        { -32768, 0x03 },
        { 32768, 0x04 },
        { -2147483647 - 1, 0x04 },
    };
    for (const auto &[value, tag] : cases) {
        TComponentStreamWriter w;
        w.writeInteger(value);
        EXPECT_EQ(quint8(w.bytes().at(0)), tag) << value;
        TComponentStreamReader r(w.bytes(), u"t"_s);
        EXPECT_EQ(r.readInteger(u"n"_s), value);
        EXPECT_TRUE(r.atEnd());
    }
}

// ---- Hostile files: never a crash, always a read or an EZyrError

TEST_F(CubeFileTest, EveryTruncationIsRejected)
{
    TUniCube original;
    fillFullDefinition(original);
    TMemTable table;
    fillSource(table, 4);
    // The writer puts nothing after the data block, so the last byte of the file still belongs to
    // it and even a file one byte short is incomplete.
    const QByteArray whole = cubeFileBytes(original, &table);
    // Goes through each length from 0 to one byte less than the whole, so the cuts fall in the
    // header, the stream, L and the data block. The bytes are read from memory, which avoids
    // writing a file for each length.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        TUniCube c;
        TMemTable t;
        try {
            readCubeFileBytes(whole.left(length), u"cut.qmx"_s, c, t);
            ADD_FAILURE() << "a file cut at " << length << " of " << whole.size() << " bytes was read";
        } catch (const EZyrError &) {
            // The targets are new in each round, so an item or an open table here would mean that
            // part of the file was taken over before the error was found.
            EXPECT_EQ(c.Dimensions()->Count(), 0) << length;
            EXPECT_FALSE(t.active()) << length;
        }
    }
}

// Changes one to four bytes in each of 400 rounds. Either outcome is fine, because a changed
// letter in a label still gives a readable file, but an exception other than EZyrError ends the
// test as a failure.
TEST_F(CubeFileTest, RandomByteFlipsNeverCrash)
{
    TUniCube original;
    fillFullDefinition(original);
    TMemTable table;
    fillSource(table, 4);
    const QByteArray whole = cubeFileBytes(original, &table);
    // The fixed seed makes every run change the same bytes, so a failure can be repeated.
    QRandomGenerator random(20240615);
    int read = 0, rejected = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = whole;
        const int flips = 1 + int(random.bounded(4));
        for (int k = 0; k < flips; ++k) {
            // Half the flips land in the cube stream, where most structure is.
            const qsizetype at = k % 2 == 0 ? 8 + qsizetype(random.bounded(int(whole.size()) - 8))
                                            : qsizetype(random.bounded(int(whole.size())));
            // The new value can equal the old one, so a round may leave the file unchanged and
            // count as read.
            bytes[at] = char(random.bounded(256));
        }
        TUniCube c;
        TMemTable t;
        try {
            readCubeFileBytes(bytes, u"flipped.qmx"_s, c, t);
            ++read;
        } catch (const EZyrError &e) {
            ++rejected;
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    EXPECT_EQ(read + rejected, 400);
    // Guards the test itself: if nothing had been rejected, the changes would not have reached any
    // bytes that matter.
    EXPECT_GT(rejected, 0);
}

// Older files wrote date texts in the locale's short format with two-digit
// years; read now, they are rewritten d/M/yyyy so that saved filters match
// the build's texts again. Other dimensions' texts stay as written.
TEST_F(CubeFileTest, OldDateTextsAreRewrittenWhenRead)
{
    // The table needs no rows, as its field types are enough. Neither dimension is given a data
    // type, so the ftDate field named Day is what sets the two apart.
    TMemTable table;
    table.addField(u"Day"_s, ftDate);
    table.addField(u"Code"_s, ftString, 10);
    table.createDataSet();
    TUniCube original;
    auto *day = static_cast<TDimensionField *>(original.Dimensions()->Add());
    day->SetCubeFieldName(u"Day"_s);
    // 01 becomes 2001 and 99 becomes 1999, so both centuries are covered. The last text is not a
    // date and must come through unchanged.
    day->SavedValues().SetTexts({ u"15/1/01"_s, u"1/5/99"_s, u"κανένα"_s });
    day->SavedFilters().SetTexts({ u"1/5/99"_s });
    auto *code = static_cast<TDimensionField *>(original.Dimensions()->Add());
    code->SetCubeFieldName(u"Code"_s);
    // The same text as in the Day filter, to show that the field decides about rewriting and not
    // the look of the text.
    code->SavedFilters().SetTexts({ u"1/5/99"_s });
    const QString path = m_dir.filePath(u"dates.qmx"_s);
    WriteCubeFile(path, original, &table);

    ReadCubeFile(path, cube, source);
    const TDimensionField *read = cube.FindDimension(u"Day"_s);
    QStringList values = read->SavedValues().Texts();
    // Sorted here because the test is about the texts and not about the order the reader leaves
    // them in.
    values.sort();
    EXPECT_EQ(values, (QStringList { u"1/5/1999"_s, u"15/1/2001"_s, u"κανένα"_s }));
    EXPECT_EQ(read->SavedFilters().Texts(), QStringList { u"1/5/1999"_s });
    EXPECT_EQ(cube.FindDimension(u"Code"_s)->SavedFilters().Texts(), QStringList { u"1/5/99"_s });
}
