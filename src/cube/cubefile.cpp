#include "cube/cubefile.h"

#include "cube/componentstream.h"
#include "cube/savedlists.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/inputfile.h"
#include "platform/table/memtable.h"
#include "platform/table/namelist.h"
#include "platform/table/packetsource.h"
#include "platform/text/codepages.h"

#include <QtEndian>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using TCubeApply = std::function<void(TUniCube &)>;
using TFieldApply = std::function<void(TCubeField &)>;
using TItemClass = TCubeFields::TItemClass;

// Property names match with the ASCII letters folded.
bool sameName(const QString &name, const char *expected)
{
    return name.size() == qsizetype(qstrlen(expected))
        && name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (sameName(name, n))
            return true;
    return false;
}

// The identifier exactly, letters in any case: no blanks around it.
TFieldType exactFieldType(const QString &name, bool *ok)
{
    const TFieldType type = fieldTypeFromName(name, ok);
    if (*ok && name.compare(fieldTypeName(type), Qt::CaseInsensitive) != 0)
        *ok = false;
    return type;
}

// Reads the cube object of a stream into a list of changes, checking every
// name, tag and value; nothing touches the cube until the whole file passed.
class TCubeStreamParser
{
public:
    explicit TCubeStreamParser(TComponentStreamReader &reader)
        : r(reader)
    {
    }

    std::vector<TCubeApply> parseCube()
    {
        r.readSignature();
        int flags = 0;
        qint32 childPosition = 0;
        r.readPrefix(&flags, &childPosition); // the flags mean nothing for a cube
        r.readShortBytes(); // class name: any class is accepted
        const QString name = decodeCodePage(TCodePage::Cp1253, r.readShortBytes());
        std::vector<TCubeApply> changes;
        changes.push_back([name](TUniCube &cube) { cube.SetName(name); });
        while (!r.endOfList())
            changes.push_back(parseCubeProperty());
        r.readListEnd();
        if (!r.endOfList())
            r.fail(r.offset(), QStringLiteral("the cube has child objects; a cube holds none"));
        r.readListEnd();
        return changes;
    }

private:
    TCubeApply parseCubeProperty()
    {
        const qint64 at = r.offset();
        const QString name = r.readName();
        const QString what = QStringLiteral("property \"%1\" of the cube").arg(name);
        if (sameName(name, "Tag")) {
            const qint32 value = r.readInteger(what);
            return [value](TUniCube &cube) { cube.SetTag(value); };
        }
        if (sameName(name, "Dimensions"))
            return parseCollection(TItemClass::Dimension, what);
        if (sameName(name, "Summaries"))
            return parseCollection(TItemClass::Summary, what);
        if (sameName(name, "DecisionDataset")) {
            // It names a component of the program that wrote the file; the
            // document attaches the source table itself.
            const qint64 valueAt = r.offset();
            const TValueTag tag = r.readTag();
            if (tag == TValueTag::Ident)
                r.readName();
            else if (tag != TValueTag::Nil)
                r.fail(valueAt,
                    QStringLiteral("%1: expected a component name or nil, found %2")
                        .arg(what, valueTagName(quint8(tag))));
            return [](TUniCube &) {};
        }
        if (sameName(name, "ShowSummaries")) {
            const bool value = readBoolean(what);
            return [value](TUniCube &cube) { cube.SetShowSummaries(value); };
        }
        if (sameName(name, "TotalString")) {
            const QString value = r.readString(what);
            return [value](TUniCube &cube) { cube.SetTotalString(value); };
        }
        if (sameName(name, "FinalTotalString")) {
            const QString value = r.readString(what);
            return [value](TUniCube &cube) { cube.SetFinalTotalString(value); };
        }
        if (isOneOf(name, { "OnBeforeBuilding", "OnBuilding", "OnAfterBuilding" }))
            return parseEvent(name);
        if (isOneOf(
                name, { "DataSet", "Enabled", "AutoEdit", "OnStateChange", "OnDataChange", "OnUpdateData" }))
            r.fail(at, QStringLiteral("property \"%1\" of the cube is read-only").arg(name));
        r.fail(at, QStringLiteral("the cube has no property \"%1\"").arg(name));
    }

    // Only nil: a cube stream has no methods an event could name.
    TCubeApply parseEvent(const QString &name)
    {
        const qint64 at = r.offset();
        const TValueTag tag = r.readTag();
        if (tag == TValueTag::Ident)
            r.fail(at,
                QStringLiteral("event \"%1\" names the method \"%2\"; a cube file can only leave events "
                               "unassigned")
                    .arg(name, r.readName()));
        if (tag != TValueTag::Nil)
            r.fail(at,
                QStringLiteral("event \"%1\": expected nil, found %2").arg(name, valueTagName(quint8(tag))));
        if (sameName(name, "OnBeforeBuilding"))
            return [](TUniCube &cube) { cube.OnBeforeBuilding = nullptr; };
        if (sameName(name, "OnBuilding"))
            return [](TUniCube &cube) { cube.OnBuilding = nullptr; };
        return [](TUniCube &cube) { cube.OnAfterBuilding = nullptr; };
    }

    TCubeApply parseCollection(TItemClass itemClass, const QString &what)
    {
        const qint64 at = r.offset();
        const TValueTag tag = r.readTag();
        if (tag != TValueTag::Collection)
            r.fail(at,
                QStringLiteral("%1: expected a collection, found %2").arg(what, valueTagName(quint8(tag))));
        std::vector<std::vector<TFieldApply>> items;
        while (!r.endOfList()) {
            const qint64 itemAt = r.offset();
            if (isIntegerTag(r.peekTag()))
                r.readInteger(QStringLiteral("item order")); // the item's order is not used
            const TValueTag open = r.readTag();
            if (open != TValueTag::List)
                r.fail(itemAt,
                    QStringLiteral("%1: expected a collection item (0x01), found %2")
                        .arg(what, valueTagName(quint8(open))));
            std::vector<TFieldApply> item;
            while (!r.endOfList())
                item.push_back(parseItemProperty(itemClass, int(items.size())));
            r.readListEnd();
            items.push_back(std::move(item));
        }
        r.readListEnd();
        const bool dimensions = itemClass == TItemClass::Dimension;
        return [dimensions, items = std::move(items)](TUniCube &cube) {
            // An empty collection leaves the cube's items alone.
            if (items.empty())
                return;
            TCubeFields *fields = dimensions ? cube.Dimensions() : cube.Summaries();
            TCubeFieldsUpdate update(fields);
            fields->Clear();
            for (const auto &item : items) {
                TCubeField *field = fields->Add();
                for (const auto &apply : item)
                    apply(*field);
            }
        };
    }

    TFieldApply parseItemProperty(TItemClass itemClass, int index)
    {
        const qint64 at = r.offset();
        const QString name = r.readName();
        const bool dimension = itemClass == TItemClass::Dimension;
        const QString what
            = QStringLiteral("property \"%1\" of %2 %3")
                  .arg(name, dimension ? QStringLiteral("dimension") : QStringLiteral("summary"))
                  .arg(index);
        // Common to both classes.
        if (sameName(name, "Active")) {
            const bool value = readBoolean(what);
            return [value](TCubeField &f) { f.SetActive(value); };
        }
        if (sameName(name, "CubeFieldName")) {
            const QString value = r.readString(what);
            if (!fitsNameList(value))
                r.fail(at, QStringLiteral("%1: %2").arg(what, nameListProblem(value).message));
            return [value](TCubeField &f) { f.SetCubeFieldName(value); };
        }
        if (sameName(name, "CubeFieldDisplay")) {
            const QString value = r.readString(what);
            return [value](TCubeField &f) { f.SetCubeFieldDisplay(value); };
        }
        if (sameName(name, "CubeFieldSize")) {
            const qint32 value = r.readInteger(what);
            return [value](TCubeField &f) { f.SetCubeFieldSize(value); };
        }
        if (sameName(name, "DataType")) {
            const TFieldType value = readEnum<TFieldType>(what, exactFieldType);
            return [value](TCubeField &f) { f.SetDataType(value); };
        }
        if (dimension) {
            if (sameName(name, "SortBy")) {
                const QString value = r.readString(what);
                return [value](TCubeField &f) { static_cast<TDimensionField &>(f).SetSortBy(value); };
            }
            if (sameName(name, "Show")) {
                const bool value = readBoolean(what);
                return [value](TCubeField &f) { static_cast<TDimensionField &>(f).SetShow(value); };
            }
            if (sameName(name, "OpenActive")) {
                const bool value = readBoolean(what);
                return [value](TCubeField &f) { static_cast<TDimensionField &>(f).SetOpenActive(value); };
            }
            if (sameName(name, "SubTotal")) {
                const bool value = readBoolean(what);
                return [value](TCubeField &f) { static_cast<TDimensionField &>(f).SetSubTotal(value); };
            }
            if (sameName(name, "OrderOption")) {
                const TOrderOption value = readEnum<TOrderOption>(what, orderOptionFromName);
                return [value](TCubeField &f) { static_cast<TDimensionField &>(f).SetOrderOption(value); };
            }
            if (sameName(name, "SavedFilters")) {
                const QStringList texts = readStringList(what);
                return [texts](TCubeField &f) {
                    static_cast<TDimensionField &>(f).SavedFilters().SetTexts(texts);
                };
            }
            if (sameName(name, "SavedValues")) {
                const QStringList texts = readStringList(what);
                return [texts](TCubeField &f) {
                    static_cast<TDimensionField &>(f).SavedValues().SetTexts(texts);
                };
            }
        } else {
            if (sameName(name, "Decimals")) {
                // A Smallint property keeps the low 16 bits, as the class
                // library stores an ordinal of that size.
                const qint16 value = qint16(r.readInteger(what));
                return [value](TCubeField &f) { static_cast<TSummaryField &>(f).SetDecimals(value); };
            }
            if (sameName(name, "Summary")) {
                const bool value = readBoolean(what);
                return [value](TCubeField &f) { static_cast<TSummaryField &>(f).SetSummary(value); };
            }
            if (sameName(name, "SummaryType")) {
                const TSummaryType value = readEnum<TSummaryType>(what, summaryTypeFromName);
                return [value](TCubeField &f) { static_cast<TSummaryField &>(f).SetSummaryType(value); };
            }
            if (sameName(name, "Expression")) {
                const QString value = r.readString(what);
                return [value](TCubeField &f) { static_cast<TSummaryField &>(f).SetExpression(value); };
            }
        }
        r.fail(at,
            QStringLiteral("%1 %2 has no property \"%3\"")
                .arg(dimension ? QStringLiteral("dimension") : QStringLiteral("summary"))
                .arg(index)
                .arg(name));
    }

    bool readBoolean(const QString &what)
    {
        const qint64 at = r.offset();
        const TValueTag tag = r.readTag();
        if (tag == TValueTag::False || tag == TValueTag::True)
            return tag == TValueTag::True;
        if (tag == TValueTag::Ident) {
            const QString identifier = r.readName();
            if (sameName(identifier, "False"))
                return false;
            if (sameName(identifier, "True"))
                return true;
            r.fail(at, QStringLiteral("%1: \"%2\" is not False or True").arg(what, identifier));
        }
        r.fail(at, QStringLiteral("%1: expected a boolean, found %2").arg(what, valueTagName(quint8(tag))));
    }

    template <class E> E readEnum(const QString &what, E (*fromName)(const QString &, bool *))
    {
        const qint64 at = r.offset();
        const QString identifier = r.readIdent(what);
        bool ok = false;
        const E value = fromName(identifier, &ok);
        if (!ok)
            r.fail(at, QStringLiteral("%1: \"%2\" is not one of its values").arg(what, identifier));
        return value;
    }

    QStringList readStringList(const QString &what)
    {
        const qint64 at = r.offset();
        const TValueTag tag = r.readTag();
        if (tag != TValueTag::List)
            r.fail(at,
                QStringLiteral("%1: expected a list of texts, found %2")
                    .arg(what, valueTagName(quint8(tag))));
        QStringList texts;
        while (!r.endOfList()) {
            // The message is made only on a fault: a list may hold a million texts.
            const qint64 textAt = r.offset();
            const TValueTag textTag = r.readTag();
            if (!isStringTag(textTag))
                r.fail(textAt,
                    QStringLiteral("%1, text %2: expected a string, found %3")
                        .arg(what)
                        .arg(texts.size())
                        .arg(valueTagName(quint8(textTag))));
            texts << r.readStringPayload(textTag);
        }
        r.readListEnd();
        return texts;
    }

    TComponentStreamReader &r;
};

qint32 int32At(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// Where the container's parts come from: a file read part by part, or
// bytes already in memory. Each part is asked for once its length has been
// checked against the size, so that a file that is not a cube is refused
// after its first bytes, however large it is.
// The data block is read the same way, in pieces straight into the table.
using TReadAt = std::function<QByteArray(qint64 offset, qint64 count)>;
using TSourceAt = std::function<std::unique_ptr<TPacketSource>(qint64 offset, qint64 count)>;

void readCubeContainer(qint64 size, const TReadAt &readAt, const TSourceAt &sourceAt, const QString &fileName,
    TUniCube &cube, TMemTable &source)
{
    const auto fail = [&fileName](qint64 offset, const QString &what) {
        throw EZyrError(QStringLiteral("%1: offset %2: %3").arg(fileName).arg(offset).arg(what));
    };

    // Header: 4 bytes nobody reads, then the length N of the cube stream.
    if (size < 8)
        fail(size,
            QStringLiteral("the file is %1 bytes long; a cube file starts with 8 bytes of header").arg(size));
    const qint32 streamLength = int32At(readAt(0, 8), 4);
    const qint64 afterHeader = size - 8;
    if (streamLength <= 0)
        fail(4, QStringLiteral("cube stream length %1: it must be positive").arg(streamLength));
    if (streamLength > afterHeader)
        fail(4,
            QStringLiteral("cube stream length %1 is more than the %2 bytes that follow")
                .arg(streamLength)
                .arg(afterHeader));

    // The stream is read from its own N bytes: whatever it leaves unread is ignored.
    // A stream without the signature is refused before its N bytes are read.
    const qint64 signatureLength = std::min<qint64>(streamLength, 4);
    const bool hasSignature = readAt(8, signatureLength) == QByteArrayView("TPF0").first(signatureLength);
    const QByteArray stream = readAt(8, hasSignature ? streamLength : signatureLength);
    TComponentStreamReader reader(stream, fileName, 8);
    TCubeStreamParser parser(reader);
    const std::vector<TCubeApply> changes = parser.parseCube();

    // The data block.
    const qint64 lengthAt = 8 + qint64(streamLength);
    if (size - lengthAt < 4)
        fail(lengthAt, QStringLiteral("the file ends before the length of the data block"));
    const qint32 dataLength = int32At(readAt(lengthAt, 4), 0);
    const qint64 dataAt = lengthAt + 4;
    if (dataLength < 0)
        fail(lengthAt, QStringLiteral("data block length %1: it cannot be negative").arg(dataLength));
    if (dataLength > size - dataAt)
        fail(lengthAt,
            QStringLiteral("data block length %1 is more than the %2 bytes that follow")
                .arg(dataLength)
                .arg(size - dataAt));

    // The table keeps its state when it refuses the block, and the cube has
    // not been touched yet, so a failure here changes nothing.
    if (dataLength == 0) {
        source.setDataNull();
    } else {
        const std::unique_ptr<TPacketSource> data = sourceAt(dataAt, dataLength);
        try {
            source.setData(*data);
        } catch (const EZyrError &e) {
            if (data->failed())
                throw;
            fail(dataAt, QStringLiteral("the data block is not a table: %1").arg(e.message()));
        }
    }

    for (const TCubeApply &apply : changes)
        apply(cube);
    // Files of older versions wrote date texts in the locale's short format.
    normalizeSavedDateTexts(cube, source);
    cube.SetBuildMode(bmNormal);
}

} // namespace

void ReadCubeFile(const QString &fileName, TUniCube &cube, TMemTable &source)
{
    TInputFile file(fileName);
    readCubeContainer(
        file.size(), [&file](qint64 offset, qint64 count) { return file.read(offset, count); },
        [&file](
            qint64 offset, qint64 count) { return std::make_unique<TFilePacketSource>(file, offset, count); },
        fileName, cube, source);
}

void readCubeFileBytes(const QByteArray &bytes, const QString &fileName, TUniCube &cube, TMemTable &source)
{
    // The parts are views of bytes, which outlives the read: nothing is copied.
    readCubeContainer(
        bytes.size(),
        [&bytes](qint64 offset, qint64 count) {
            return QByteArray::fromRawData(bytes.constData() + offset, qsizetype(count));
        },
        [&bytes](qint64 offset, qint64 count) {
            return std::make_unique<TMemoryPacketSource>(QByteArrayView(bytes).sliced(offset, count));
        },
        fileName, cube, source);
}
