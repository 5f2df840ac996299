/*
 * Builds in-memory tables from literal rows and turns two of them into a small report file on
 * disk. writeSmallReport fills the tables through makeTable, describes the columns to show through
 * record, turns both levels into one byte array and writes that to a file. The returned object
 * owns the temporary directory, so the file lasts only as long as that object.
 */
#include "browserui_fixture.h"

#include "platform/base/savefile.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace browseruitest {

std::unique_ptr<TMemTable> makeTable(const std::vector<std::pair<QString, TFieldType>> &columns,
    const std::vector<std::vector<QVariant>> &rows)
{
    auto table = std::make_unique<TMemTable>();
    for (const auto &[name, type] : columns)
        table->addField(name, type, type == ftString ? 30 : 0);
    // The fields are added first, because the data set is created from them.
    table->createDataSet();
    // Cells are addressed relative to the row index that beginBulk returns.
    const int first = table->beginBulk(int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            table->setCell(int(c), first + int(r), rows[r][c]);
    table->endBulk();
    return table;
}

static TBrowserColumnRecord record(const QString &caption, int field, quint8 summary = 0, quint8 decimals = 0)
{
    TBrowserColumnRecord r;
    r.caption = caption;
    // Zero-based position in the table's field list: 1 means Όνομα, since LID is 0.
    r.fieldIndex = qint16(field);
    r.summaryKind = summary;
    r.decimals = decimals;
    r.width = 90;
    return r;
}

std::unique_ptr<SmallReport> writeSmallReport()
{
    auto report = std::make_unique<SmallReport>();
    auto customers = makeTable({ { u"LID"_s, ftInteger }, { u"Όνομα"_s, ftString }, { u"Πόλη"_s, ftString },
                                   { u"Υπόλοιπο"_s, ftFloat } },
        { { 1, u"Αλφα"_s, u"Αθήνα"_s, 10.5 }, { 2, u"αλφα"_s, u"Πάτρα"_s, 2.0 },
            { 3, u"Βήτα"_s, u"Αθήνα"_s, 7.0 }, { 4, u"Γάμμα"_s, u"Λάρισα"_s, 1.0 } });
    auto invoices = makeTable({ { u"MID"_s, ftInteger }, { u"Αριθμός"_s, ftString }, { u"Ποσό"_s, ftFloat } },
        { { 1, u"Τ-1"_s, 3.0 }, { 3, u"Τ-2"_s, 4.0 }, { 1, u"Τ-3"_s, 5.25 } });
    // The key fields LID and MID get no column record.
    const QByteArray bytes = browserFileBytes(u"Πελάτες"_s,
        { { customers.get(),
              { record(u"Όνομα"_s, 1), record(u"Πόλη"_s, 2), record(u"Υπόλοιπο"_s, 3, 1, 2) } },
            { invoices.get(), { record(u"Αριθμός"_s, 1), record(u"Ποσό"_s, 2, 1, 2) } } });
    report->path = report->dir.filePath(u"small.pbw"_s);
    writeFileAtomically(report->path, bytes);
    return report;
}

} // namespace browseruitest
