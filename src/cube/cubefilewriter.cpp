/*
 * Packs a cube's definition, and the rows of an open table if there is one, into the layout of a
 * cube file. The definition becomes a nested stream of named properties, built from the cube down
 * to its dimensions and summaries, and a property is left out while it holds its creation value.
 * Each part follows its own 32-bit length, so sizes must be known and checked before the first
 * byte goes out. The same layout is built in two places, once in memory and once piece by piece
 * into a file, so a change to one must be made in the other.
 */
#include "cube/cubefilewriter.h"

#include "cube/componentstream.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/base/savefile.h"
#include "platform/table/memtable.h"
#include "platform/table/namelist.h"
#include "platform/table/packetio.h"

#include <QtEndian>

#include <limits>

namespace {

// The limit comes from the length fields, which are signed 32-bit numbers.
[[noreturn]] void throwTooLarge()
{
    throw ETranslated<EZyrError>(
        QStringLiteral("the cube is too large for a cube file (2 GB per part at most)"),
        { QT_TRANSLATE_NOOP(
              "TErrorTexts", "Ο κύβος είναι πολύ μεγάλος για αρχείο κύβου (το πολύ 2 GB ανά τμήμα)"),
            {} });
}

void writeStringList(TComponentStreamWriter &w, const char *name, const TCubeStringList &list)
{
    // An empty list leaves out its name as well, since a name must be followed by a value.
    if (list.IsEmpty())
        return;
    w.writeName(QLatin1String(name));
    w.writeListBegin();
    for (const QString &text : list.Texts())
        w.writeString(text);
    w.writeListEnd();
}

// The properties every field has, in their published order.
void writeFieldBase(TComponentStreamWriter &w, const TCubeField &field, int sizeAtCreation)
{
    // Written only when false: a field without this property is active when read back.
    if (!field.Active()) {
        w.writeName(QStringLiteral("Active"));
        w.writeBoolean(false);
    }
    if (!field.CubeFieldName().isEmpty()) {
        // The reader refuses it: never write what cannot be read back.
        if (!fitsNameList(field.CubeFieldName()))
            throw EZyrError(QStringLiteral("Cannot write the cube: %1")
                                .arg(nameListProblem(field.CubeFieldName()).message));
        // Throwing here abandons a half-built stream, which is harmless: the stream is finished
        // before any file is opened.
        w.writeName(QStringLiteral("CubeFieldName"));
        w.writeString(field.CubeFieldName());
    }
    if (!field.CubeFieldDisplay().isEmpty()) {
        w.writeName(QStringLiteral("CubeFieldDisplay"));
        w.writeString(field.CubeFieldDisplay());
    }
    // The creation size depends on the kind of field: a width of 120 is left out for a dimension
    // but written for a summary, whose own default is 90.
    if (field.CubeFieldSize() != sizeAtCreation) {
        w.writeName(QStringLiteral("CubeFieldSize"));
        w.writeInteger(field.CubeFieldSize());
    }
    if (field.DataType() != ftUnknown) {
        w.writeName(QStringLiteral("DataType"));
        w.writeIdent(fieldTypeName(field.DataType()));
    }
}

void writeDimension(TComponentStreamWriter &w, const TDimensionField &d)
{
    // 120 has to stay equal to the size a new dimension gets. If the two differed, a dimension of
    // exactly 120 would be left out here and come back with the other size.
    writeFieldBase(w, d, 120);
    // SortBy goes before the lists: read back, it decides whether
    // SavedValues keeps the stream order.
    if (!d.SortBy().isEmpty()) {
        w.writeName(QStringLiteral("SortBy"));
        w.writeString(d.SortBy());
    }
    // Fits only flags that are true at creation, because true is never written. A flag that starts
    // as false needs the opposite test, as ShowSummaries has in cubeStreamBytes.
    const auto writeFlag = [&w](const char *name, bool value) {
        if (!value) {
            w.writeName(QLatin1String(name));
            w.writeBoolean(false);
        }
    };
    writeFlag("Show", d.Show());
    writeFlag("OpenActive", d.OpenActive());
    writeFlag("SubTotal", d.SubTotal());
    if (d.OrderOption() != ooAscending) {
        w.writeName(QStringLiteral("OrderOption"));
        w.writeIdent(orderOptionName(d.OrderOption()));
    }
    writeStringList(w, "SavedFilters", d.SavedFilters());
    writeStringList(w, "SavedValues", d.SavedValues());
}

void writeSummary(TComponentStreamWriter &w, const TSummaryField &s)
{
    writeFieldBase(w, s, 90);
    if (s.Decimals() != 0) {
        w.writeName(QStringLiteral("Decimals"));
        w.writeInteger(s.Decimals());
    }
    if (!s.Summary()) {
        w.writeName(QStringLiteral("Summary"));
        w.writeBoolean(false);
    }
    if (s.SummaryType() != stSummary) {
        w.writeName(QStringLiteral("SummaryType"));
        w.writeIdent(summaryTypeName(s.SummaryType()));
    }
    if (!s.Expression().isEmpty()) {
        w.writeName(QStringLiteral("Expression"));
        w.writeString(s.Expression());
    }
}

void writeCollection(TComponentStreamWriter &w, const char *name, const TCubeFields &fields)
{
    if (fields.Count() == 0)
        return;
    w.writeName(QLatin1String(name));
    w.writeCollectionBegin();
    for (int i = 0; i < fields.Count(); ++i) {
        // Each field is a list of its own inside the collection, so its properties need their own
        // end mark.
        w.writeListBegin();
        if (const TDimensionField *d = fields.Dimension(i))
            writeDimension(w, *d);
        else if (const TSummaryField *s = fields.Summary(i))
            writeSummary(w, *s);
        w.writeListEnd();
    }
    // Closes the collection itself, after the end mark of its last field.
    w.writeListEnd();
}

// Little-endian on every host, so the file does not depend on the machine that wrote it.
void appendInt32(QByteArray &bytes, qint32 value)
{
    char buffer[4];
    qToLittleEndian<qint32>(value, buffer);
    bytes.append(buffer, 4);
}

} // namespace

QByteArray cubeStreamBytes(const TUniCube &cube)
{
    TComponentStreamWriter w;
    w.writeSignature();
    w.writeObjectHeader(QStringLiteral("TUniCube"), cube.Name());
    if (cube.Tag() != 0) {
        w.writeName(QStringLiteral("Tag"));
        w.writeInteger(cube.Tag());
    }
    writeCollection(w, "Dimensions", *cube.Dimensions());
    writeCollection(w, "Summaries", *cube.Summaries());
    // Starts as false, so here it is true that gets written.
    if (cube.ShowSummaries()) {
        w.writeName(QStringLiteral("ShowSummaries"));
        w.writeBoolean(true);
    }
    if (!cube.TotalString().isEmpty()) {
        w.writeName(QStringLiteral("TotalString"));
        w.writeString(cube.TotalString());
    }
    if (!cube.FinalTotalString().isEmpty()) {
        w.writeName(QStringLiteral("FinalTotalString"));
        w.writeString(cube.FinalTotalString());
    }
    w.writeListEnd(); // properties
    w.writeListEnd(); // child objects: none
    return w.bytes();
}

namespace {

// The parts of a cube file: the header and stream, then the data block's
// length and the data block.
struct CubeFileParts {
    QByteArray head;
    QByteArray data;
};

CubeFileParts cubeFileParts(const TUniCube &cube, const TMemTable *source)
{
    const QByteArray stream = cubeStreamBytes(cube);
    CubeFileParts parts;
    // A null or closed source gives an empty block, and its length is still written, as 0.
    parts.data = source && source->active() ? source->data() : QByteArray();
    // Compared as 64-bit numbers before the casts below: a size above 2147483647 would not survive
    // the narrowing to qint32.
    if (qint64(stream.size()) > std::numeric_limits<qint32>::max()
        || qint64(parts.data.size()) > std::numeric_limits<qint32>::max())
        throwTooLarge();
    // 12 is three lengths of 4 bytes. With a stream of 100 bytes the head takes 112, and the data
    // block starts at offset 112.
    parts.head.reserve(12 + stream.size());
    appendInt32(parts.head, 0); // not read by anyone
    appendInt32(parts.head, qint32(stream.size()));
    parts.head.append(stream);
    appendInt32(parts.head, qint32(parts.data.size()));
    return parts;
}

} // namespace

QByteArray cubeFileBytes(const TUniCube &cube, const TMemTable *source)
{
    const CubeFileParts parts = cubeFileParts(cube, source);
    return parts.head + parts.data;
}

void WriteCubeFile(const QString &fileName, const TUniCube &cube, const TMemTable *source)
{
    // The data block goes from the table into the file a piece at a time:
    // a big table is never copied whole.
    const QByteArray stream = cubeStreamBytes(cube);
    const bool data = source && source->active();
    // This length goes into the file ahead of the data, so it must equal the number of bytes
    // TPacketWriter::write delivers below. The table must not change in between.
    const qint64 dataSize = data ? TPacketWriter::size(*source) : 0;
    if (qint64(stream.size()) > std::numeric_limits<qint32>::max()
        || dataSize > std::numeric_limits<qint32>::max())
        throwTooLarge();
    QByteArray head;
    head.reserve(12 + stream.size());
    appendInt32(head, 0); // not read by anyone
    appendInt32(head, qint32(stream.size()));
    head.append(stream);
    appendInt32(head, qint32(dataSize));
    // Opened only after the stream is built and both sizes have passed, so those failures never
    // touch the disk.
    TAtomicFile file(fileName);
    file.write(head);
    if (data)
        TPacketWriter::write(*source, [&file](QByteArrayView piece) { file.write(piece); });
    // The last step: an exception from any write above skips it, and the new content does not take
    // the old file's place.
    file.commit();
}
