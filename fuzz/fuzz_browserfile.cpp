// The browser report reader. A refused file leaves the report that was
// loaded before as it was. A report it reads is written again by our own
// writer (when the writer can hold it: code page 1253 has holes) and that
// file reads back to the same report, written to the same bytes; on the
// way every level's detail rows and footer summaries are walked.
#include "fuzz_support.h"

#include "browser/model/browserfile.h"
#include "browser/model/browserwriter.h"
#include "platform/base/error.h"

namespace {

const QString kName = QStringLiteral("fuzz.pbw");

// A small report of two levels, loaded before each input.
const QByteArray &previousBytes()
{
    static const QByteArray bytes = [] {
        TMemTable master;
        master.addField(QStringLiteral("LID"), ftInteger);
        master.addField(QStringLiteral("Name"), ftString, 10);
        master.createDataSet();
        TMemTable detail;
        detail.addField(QStringLiteral("MID"), ftInteger);
        detail.addField(QStringLiteral("Amount"), ftFloat);
        detail.createDataSet();
        for (int i = 0; i < 3; ++i) {
            master.append();
            master.field(0)->setValue(i);
            master.field(1)->setValue(QStringLiteral("Όνομα %1").arg(i));
            master.post();
            detail.append();
            detail.field(0)->setValue(i % 2);
            detail.field(1)->setValue(i * 1.5);
            detail.post();
        }
        return browserFileBytes(QStringLiteral("Πριν"),
            { { &master, { { QStringLiteral("Όνομα"), 80, 1, 0, 0 } } },
                { &detail, { { QStringLiteral("Ποσό"), 60, 1, 1, 2 } } } });
    }();
    return bytes;
}

// Walks what the views read: details of every master row, every summary.
void walk(const TBrowserReport &report)
{
    for (int k = 0; k < report.LevelCount(); ++k) {
        const TBrowserLevel &level = report.Level(k);
        const int rows = level.DataSet().rowCount();
        for (const TBrowserColumn &column : level.Columns()) {
            fuzzsupport::require(
                column.fieldIndex() >= 0 && column.fieldIndex() < level.DataSet().fieldCount(),
                "a column's field index is outside its table");
            (void)level.Summary(column);
        }
        if (k + 1 == report.LevelCount())
            continue;
        const int detailRows = report.Level(k + 1).DataSet().rowCount();
        for (int row = 0; row < rows; ++row)
            for (int detail : report.detailRows(k, row))
                fuzzsupport::require(detail >= 0 && detail < detailRows, "a detail row outside its table");
    }
}

QByteArray rewrite(const TBrowserReport &report)
{
    QList<TBrowserLevelSource> levels;
    for (int k = 0; k < report.LevelCount(); ++k) {
        TBrowserLevelSource level;
        level.table = &report.Level(k).DataSet();
        for (const TBrowserColumn &column : report.Level(k).Columns())
            level.columns << column.record;
        levels << level;
    }
    return browserFileBytes(report.Title(), levels);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    TBrowserReport report;
    report.LoadBrowserBytes(previousBytes(), kName);
    const QByteArray before = rewrite(report);
    try {
        report.LoadBrowserBytes(fuzzsupport::bytesOf(data, size), kName);
    } catch (const EZyrError &) {
        fuzzsupport::require(rewrite(report) == before, "a refused file changed the report loaded before");
        return 0;
    }
    walk(report);

    QByteArray written;
    try {
        written = rewrite(report);
    } catch (const EZyrError &) {
        return 0; // a text code page 1253 cannot hold, or a value the packet cannot
    }
    TBrowserReport again;
    again.LoadBrowserBytes(written, kName);
    fuzzsupport::require(again.Title() == report.Title(), "the title does not round-trip");
    fuzzsupport::require(again.LevelCount() == report.LevelCount(), "the levels do not round-trip");
    for (int k = 0; k < report.LevelCount(); ++k) {
        fuzzsupport::require(again.Level(k).DataSet().rowCount() == report.Level(k).DataSet().rowCount(),
            "a level's rows do not round-trip");
        fuzzsupport::require(again.Level(k).Columns().size() == report.Level(k).Columns().size(),
            "a level's columns do not round-trip");
        fuzzsupport::require(again.Level(k).FooterVisible() == report.Level(k).FooterVisible(),
            "a level's footer does not round-trip");
    }
    fuzzsupport::require(rewrite(again) == written, "a written browser file does not read back to itself");
    return 0;
}
