/*
 * Builds the bytes of a browser file in memory: a fixed-size header with the title, then for each
 * level the table's packet followed by its column records, each of these two blocks behind its own
 * length. browserFileBytes checks a level before adding its blocks, columnRecord makes one
 * fixed-size record per column, and both pass their texts through encodeCp1253Strict. A failed
 * check throws EZyrError, so the caller gets either the whole file or nothing.
 */
#include "browser/model/browserwriter.h"

#include "browser/model/browserformat.h"
#include "platform/base/error.h"
#include "platform/text/codepages.h"

#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

void appendInt32(QByteArray &out, qint32 value)
{
    // The byte order is fixed here, so the result is the same on every host: 258 becomes 02 01 00
    // 00.
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The length of a block must fit the signed 32-bit field before it.
qint32 blockLength(qsizetype size, const QString &what)
{
    // Checked before the cast, which would otherwise wrap a larger size into a wrong or negative
    // length.
    if (size > std::numeric_limits<qint32>::max())
        throw EZyrError(u"%1 has %2 bytes, more than a browser file can hold"_s.arg(what).arg(size));
    return qint32(size);
}

QByteArray columnRecord(const TBrowserColumnRecord &c, const TMemTable &table, int level, int i)
{
    const QString what = u"level %1, column %2 (\"%3\")"_s.arg(level).arg(i).arg(c.caption);
    const QByteArray caption = encodeCp1253Strict(c.caption, what + u" caption"_s);
    // The limit counts encoded bytes, and it must hold before the copy below, which would
    // otherwise run into the fields behind the caption.
    if (caption.size() > pbw::maxCaptionBytes)
        throw EZyrError(u"%1: the caption has %2 bytes in code page 1253, more than %3"_s.arg(what)
                            .arg(caption.size())
                            .arg(pbw::maxCaptionBytes));
    if (c.fieldIndex < 0 || c.fieldIndex >= table.fieldCount())
        throw EZyrError(u"%1: field index %2 is outside the level's %3 fields"_s.arg(what)
                            .arg(c.fieldIndex)
                            .arg(table.fieldCount()));
    // Starting from zeros pads a short caption: "Abc" is stored as a length byte of 3, the three
    // letters, then zeros up to the next field.
    QByteArray record(pbw::columnRecordSize, '\0');
    record[0] = char(caption.size());
    std::memcpy(record.data() + 1, caption.constData(), size_t(caption.size()));
    qToLittleEndian(c.width, record.data() + pbw::widthOffset);
    qToLittleEndian(c.fieldIndex, record.data() + pbw::fieldIndexOffset);
    record[pbw::summaryKindOffset] = char(c.summaryKind);
    record[pbw::decimalsOffset] = char(c.decimals);
    return record;
}

} // namespace

QByteArray encodeCp1253Strict(const QString &text, const QString &what)
{
    bool lossless = true;
    const QByteArray bytes = encodeCodePage(TCodePage::Cp1253, text, &lossless);
    if (!lossless)
        throw EZyrError(u"%1: \"%2\" has characters that code page 1253 cannot hold"_s.arg(what, text));
    return bytes;
}

QByteArray browserFileBytes(const QString &title, const QList<TBrowserLevelSource> &levels)
{
    const QByteArray titleBytes = encodeCp1253Strict(title, u"title"_s);
    if (titleBytes.size() > pbw::maxTitleBytes)
        throw EZyrError(u"title: \"%1\" has %2 bytes in code page 1253, more than %3"_s.arg(title)
                            .arg(titleBytes.size())
                            .arg(pbw::maxTitleBytes));
    QByteArray out(pbw::headerSize, '\0');
    std::memcpy(out.data(), pbw::signature, 4);
    // A title length above 127 still fits the one byte, but a reader must take it as unsigned.
    out[pbw::titleLengthOffset] = char(titleBytes.size());
    std::memcpy(out.data() + pbw::titleOffset, titleBytes.constData(), size_t(titleBytes.size()));

    for (int k = 0; k < levels.size(); ++k) {
        const TBrowserLevelSource &level = levels[k];
        if (!level.table || !level.table->active())
            throw EZyrError(u"level %1: the table is not open"_s.arg(k));
        // The first level needs no "MID" and the last no "LID". With three levels, level 0 needs
        // "LID", level 1 both and level 2 "MID".
        if (k > 0 && level.table->fieldIndex(u"MID"_s) < 0)
            throw EZyrError(u"level %1 has no field \"MID\" to link it to level %2"_s.arg(k).arg(k - 1));
        if (k + 1 < levels.size() && level.table->fieldIndex(u"LID"_s) < 0)
            throw EZyrError(u"level %1 has no field \"LID\" for the details of level %2"_s.arg(k).arg(k + 1));
        // Gathered apart from the output because their total length has to go in front of them. A
        // level without columns gives a length of 0 and no records.
        QByteArray records;
        for (int i = 0; i < level.columns.size(); ++i)
            records += columnRecord(level.columns[i], *level.table, k, i);
        const QByteArray packet = level.table->data();
        appendInt32(out, blockLength(packet.size(), u"level %1's table"_s.arg(k)));
        out += packet;
        appendInt32(out, blockLength(records.size(), u"level %1's columns"_s.arg(k)));
        out += records;
    }
    return out;
}
