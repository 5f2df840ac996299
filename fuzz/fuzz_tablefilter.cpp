// The table's filter expressions: lexer, parser, binding to the columns and
// evaluation. The first byte picks the filter options (bit 0: case
// insensitive, bit 1: no partial compare); the rest is the expression,
// UTF-8, over a table with a column of every kind (nulls, NaN and -0
// among the values). A refused expression leaves the filter and the rows
// shown as they were; an accepted one shows the same rows in parentheses,
// and its NOT shows exactly the other rows (the filter's logic has two
// values: a comparison with a null is false).
#include "fuzz_support.h"

#include "platform/base/error.h"
#include "platform/table/memtable.h"

#include <QDate>

#include <limits>
#include <vector>

namespace {

const QString kPrevious = QStringLiteral("I > 2");

TMemTable &table()
{
    static TMemTable *t = [] {
        auto *table = new TMemTable;
        table->addField(QStringLiteral("S"), ftString, 12);
        table->addField(QStringLiteral("W"), ftWideString, 8);
        table->addField(QStringLiteral("I"), ftInteger);
        table->addField(QStringLiteral("N"), ftSmallint);
        table->addField(QStringLiteral("L"), ftLargeint);
        table->addField(QStringLiteral("F"), ftFloat);
        table->addField(QStringLiteral("B"), ftBoolean);
        table->addField(QStringLiteral("D"), ftDate);
        table->addField(QStringLiteral("T"), ftTime);
        table->addField(QStringLiteral("DT"), ftDateTime);
        table->addField(QStringLiteral("Όνομα πεδίου"), ftString, 6);
        table->createDataSet();
        const QStringList texts = { QStringLiteral("Αθήνα"), QStringLiteral("ΟΔΟΣ"), QStringLiteral("οδός"),
            QStringLiteral("a%b_c"), QStringLiteral("it's"), QString(), QStringLiteral("😀x") };
        const double reals[] = { 0.0, -0.0, 2.5, -1e300, std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(), 1e-310 };
        for (int r = 0; r < 14; ++r) {
            table->append();
            if (r % 5 != 4) {
                table->field(0)->setValue(texts.at(r % texts.size()));
                table->field(1)->setValue(texts.at((r + 3) % texts.size()));
                table->field(2)->setValue(r == 13 ? std::numeric_limits<int>::min() : r - 3);
                table->field(3)->setValue(-r);
                table->field(4)->setValue(
                    r == 12 ? std::numeric_limits<qlonglong>::max() : qlonglong(r) << 40);
                table->field(5)->setValue(reals[r % 7]);
                table->field(6)->setValue(r % 2 == 0);
                table->field(7)->setValue(QDate(1899 + r * 10, 1 + r % 12, 1 + r % 28));
                table->field(8)->setValue(QTime(r % 24, r * 7 % 60, r % 60));
                table->field(9)->setValue(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)).addDays(r));
                table->field(10)->setValue(texts.at((r + 1) % texts.size()).left(6));
            }
            table->post();
        }
        return table;
    }();
    return *t;
}

std::vector<int> shown(const TMemTable &t)
{
    return t.order();
}

// The rows text shows, or false when the table refuses it (why, in error).
bool rowsOf(TMemTable &t, const QString &text, std::vector<int> &rows, QString *error = nullptr)
{
    try {
        t.setFilter(text);
    } catch (const EZyrError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    t.setFiltered(true);
    rows = shown(t);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    if (size == 0)
        return 0;
    TMemTable &t = table();
    TFilterOptions options;
    if (data[0] & 1)
        options |= foCaseInsensitive;
    if (data[0] & 2)
        options |= foNoPartialCompare;
    t.setFiltered(false);
    t.setFilterOptions(options);
    t.setFilter(kPrevious);
    t.setFiltered(true);
    const std::vector<int> previous = shown(t);

    const QString text = QString::fromUtf8(fuzzsupport::bytesOf(data + 1, size - 1));
    std::vector<int> rows;
    if (!rowsOf(t, text, rows)) {
        fuzzsupport::require(t.filter() == kPrevious, "a refused filter replaced the one before");
        fuzzsupport::require(shown(t) == previous, "a refused filter changed the rows shown");
        return 0;
    }
    for (int row : rows) {
        fuzzsupport::require(row >= 0 && row < t.rowCount(), "a row shown is outside the table");
        fuzzsupport::require(
            t.physicalRow(t.positionOfRow(row)) == row, "a row's position does not lead back to it");
    }
    // The same rows in parentheses; the others under NOT. (An empty filter
    // has no parenthesised form; an expression nested nearly to the limit
    // has no room for more.)
    if (text.trimmed().isEmpty())
        return 0;
    const auto tooDeep = [](const QString &why) { return why.contains(QStringLiteral("nested too deeply")); };
    std::vector<int> again;
    QString why;
    if (!rowsOf(t, QStringLiteral("(") + text + QStringLiteral("\n)"), again, &why)) {
        fuzzsupport::require(tooDeep(why), "a filter in parentheses is refused");
        return 0;
    }
    fuzzsupport::require(again == rows, "a filter in parentheses shows other rows");
    std::vector<int> others;
    if (!rowsOf(t, QStringLiteral("NOT (") + text + QStringLiteral("\n)"), others, &why)) {
        fuzzsupport::require(tooDeep(why), "a filter under NOT is refused");
        return 0;
    }
    fuzzsupport::require(
        rows.size() + others.size() == size_t(t.rowCount()), "NOT does not show the other rows");
    std::vector<bool> seen(size_t(t.rowCount()), false);
    for (int row : rows)
        seen[size_t(row)] = true;
    for (int row : others) {
        fuzzsupport::require(!seen[size_t(row)], "a row shown both by a filter and by its NOT");
        seen[size_t(row)] = true;
    }
    return 0;
}
