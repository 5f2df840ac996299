/*
 * Builds the tables and file bytes that the browser tests share. Tables are filled in bulk from
 * literal rows, joined with column records into a three-level report, and turned into bytes by the
 * program's own writer. Two helpers then find the parts of such a file and overwrite a length in
 * it, so that tests can damage it at a known place.
 */
#include "browser_fixture.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace browsertest {

std::unique_ptr<TMemTable> makeTable(
    const std::vector<Column> &columns, const std::vector<std::vector<QVariant>> &rows)
{
    auto table = std::make_unique<TMemTable>();
    for (const Column &c : columns)
        table->addField(c.name, c.type, c.size);
    table->createDataSet();
    const int first = table->beginBulk(int(rows.size()));
    // A row may be shorter than the column list; the cells it lacks are simply not set.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            table->setCell(int(c), first + int(r), rows[r][c]);
    table->endBulk();
    return table;
}

TBrowserColumnRecord record(const QString &caption, int field, quint8 summary, quint8 decimals, qint16 width)
{
    TBrowserColumnRecord r;
    r.caption = caption;
    r.fieldIndex = qint16(field);
    r.summaryKind = summary;
    r.decimals = decimals;
    r.width = width;
    return r;
}

ThreeLevels threeLevels()
{
    ThreeLevels t;
    t.regions = makeTable({ { u"LID"_s, ftInteger }, { u"Περιφέρεια"_s, ftString, 30 } },
        { { 1, u"Αττική"_s }, { 2, u"Κρήτη"_s }, { 3, u"Ήπειρος"_s } });
    // Rows are deliberately not in the order of their master: region LID 1 owns rows 1 and 2, and
    // region 2 owns rows 0 and 3.
    t.customers = makeTable({ { u"MID"_s, ftInteger }, { u"LID"_s, ftInteger },
                                { u"Επωνυμία"_s, ftString, 40 }, { u"Υπόλοιπο"_s, ftFloat } },
        { { 2, 10, u"Κάβα Νικολάου"_s, 12.5 }, { 1, 11, u"Φούρνος; Παππάς"_s, QVariant() },
            { 1, 12, u"Ψιλικά \"Η Γωνιά\""_s, 100.25 }, { 2, 13, u"Καφενείο"_s, 0.0 } });
    // Customer 11 owns rows 0, 2 and 5, the last with a null amount. MID 99 matches no customer,
    // and customer 13 has no invoices.
    t.invoices = makeTable({ { u"MID"_s, ftInteger }, { u"Αριθμός"_s, ftString, 12 }, { u"Ποσό"_s, ftFloat },
                               { u"Τεμάχια"_s, ftInteger } },
        { { 11, u"Α-1"_s, 10.0, 1 }, { 12, u"Α-2"_s, 20.5, 2 }, { 11, u"Α-3"_s, 1234.567, 3 },
            { 10, u"Α-4"_s, 5.0, 4 }, { 99, u"Α-5"_s, 7.0, 5 }, { 11, u"Α-6"_s, QVariant(), 6 } });
    return t;
}

QList<TBrowserLevelSource> ThreeLevels::levels() const
{
    // The sources hold plain pointers, so the ThreeLevels object must outlive the list. The
    // amount, field 2, appears in two records, once with summary kind 1 and once with 3.
    return {
        { regions.get(), { record(u"Περιφέρεια"_s, 1) } },
        { customers.get(), { record(u"Επωνυμία"_s, 2), record(u"Υπόλοιπο"_s, 3, 1, 2) } },
        { invoices.get(),
            { record(u"Αριθμός"_s, 1), record(u"Ποσό"_s, 2, 1, 2), record(u"Μέσο ποσό"_s, 2, 3, 2),
                record(u"Τεμάχια"_s, 3, 1, 0) } },
    };
}

QByteArray ThreeLevels::bytes() const
{
    return browserFileBytes(u"Πωλήσεις 2024"_s, levels());
}

std::vector<PairOffsets> pairOffsets(const QByteArray &file)
{
    std::vector<PairOffsets> pairs;
    // The pairs start right after the 256-byte header. With a data length of 100, the data is at
    // 260, the column length at 360 and the columns at 364. The lengths are used as they stand, so
    // the file must be a well-formed one.
    qint64 at = 256;
    while (at + 4 <= file.size()) {
        PairOffsets p;
        p.dataLength = at;
        p.data = at + 4;
        p.columnLength = p.data + qFromLittleEndian<qint32>(file.constData() + at);
        p.columns = p.columnLength + 4;
        p.end = p.columns + qFromLittleEndian<qint32>(file.constData() + p.columnLength);
        pairs.push_back(p);
        at = p.end;
    }
    return pairs;
}

void setInt32(QByteArray &bytes, qint64 at, qint32 value)
{
    // Four bytes from the offset must lie inside the array. data() detaches a shared array first,
    // so patching a copy leaves its source unchanged.
    qToLittleEndian(value, bytes.data() + at);
}

} // namespace browsertest
