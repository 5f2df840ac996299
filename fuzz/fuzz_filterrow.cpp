// The browser grid's filter row: what the user types in a column's cell
// becomes part of the level's filter expression (the browser view's
// filterExpression: "*" and "?" as "%" and "_", a text column matched from
// its start, quotes doubled). The input's lines are the name of the text
// column, then the texts typed into the text, integer, real and date
// columns of a one-level report, in that order.
// - A text column takes any text; a text refused (by a number or date
//   column) leaves the filters and the rows shown as they were.
// - The rows a text column's filter shows are exactly those whose value
//   (case folded) matches the typed pattern, where "*" (or "%") stands for
//   any run of characters and "?" (or "_") for one character.
#include "fuzz_support.h"

#include "browser/model/browserfile.h"
#include "browser/model/browserview.h"
#include "browser/model/browserwriter.h"
#include "platform/base/error.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace {

const QStringList kTexts = { QStringLiteral("Αθήνα"), QStringLiteral("ΟΔΟΣ Σταδίου"), QStringLiteral("οδός"),
    QStringLiteral("a%b_c"), QStringLiteral("it's"), QString(), QStringLiteral("😀x"),
    QStringLiteral("Straße"), QStringLiteral("*?"), QStringLiteral("[x]"), QStringLiteral("%50") };

bool reportOf(const QString &textField, TBrowserReport &report)
{
    TMemTable table;
    try {
        table.addField(textField, ftString, 20);
        table.addField(QStringLiteral("Ποσότητα"), ftInteger);
        table.addField(QStringLiteral("Τιμή"), ftFloat);
        table.addField(QStringLiteral("Ημέρα"), ftDate);
        table.createDataSet();
    } catch (const EZyrError &) {
        return false; // a name the table does not take (empty, or one of the others)
    }
    for (int r = 0; r < 2 * kTexts.size(); ++r) {
        table.append();
        if (r != 5)
            table.field(0)->setValue(kTexts.at(r % kTexts.size()));
        table.field(1)->setValue(r * 7 - 20);
        if (r % 4)
            table.field(2)->setValue(r * 1.25);
        table.field(3)->setValue(QDate(2024, 1 + r % 12, 1 + r % 28));
        table.post();
    }
    QByteArray bytes;
    try {
        bytes = browserFileBytes(QStringLiteral("Φίλτρα"),
            { { &table,
                { { QStringLiteral("Κείμενο"), 90, 0, 0, 0 }, { QStringLiteral("Ποσότητα"), 60, 1, 1, 0 },
                    { QStringLiteral("Τιμή"), 60, 2, 3, 2 }, { QStringLiteral("Ημέρα"), 70, 3, 0, 0 } } } });
    } catch (const EZyrError &) {
        return false; // a name the file cannot hold
    }
    report.LoadBrowserBytes(bytes, QStringLiteral("fuzz.pbw"));
    return true;
}

// "*" and "%": any run; "?" and "_": one character (a code point). The
// usual table of prefixes, so that many stars cost no more than one.
bool patternMatches(const std::vector<char32_t> &value, const std::vector<char32_t> &pattern)
{
    // matched[v]: the pattern so far matches the first v characters.
    std::vector<bool> matched(value.size() + 1, false);
    matched[0] = true;
    for (const char32_t c : pattern) {
        std::vector<bool> next(value.size() + 1, false);
        if (c == U'*' || c == U'%') {
            bool any = false;
            for (size_t v = 0; v <= value.size(); ++v)
                next[v] = any = any || matched[v];
        } else {
            for (size_t v = 1; v <= value.size(); ++v)
                next[v] = matched[v - 1] && (c == U'?' || c == U'_' || c == value[v - 1]);
        }
        matched.swap(next);
    }
    return matched[value.size()];
}

std::vector<char32_t> codePoints(const QString &text)
{
    const QList<uint> ucs4 = text.toCaseFolded().toUcs4();
    return std::vector<char32_t>(ucs4.begin(), ucs4.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    QStringList lines = QString::fromUtf8(fuzzsupport::bytesOf(data, size)).split(u'\n');
    if (lines.size() < 2 || lines.size() > 5)
        return 0;
    TBrowserReport report;
    if (!reportOf(lines.takeFirst(), report))
        return 0;
    TBrowserView model;
    model.setReport(&report);

    for (int column = 0; column < lines.size(); ++column) {
        const QStringList filters = model.state(0).filters;
        const std::vector<int> shown = model.state(0).order;
        if (!model.setFilterText(0, column, lines.at(column))) {
            // Any text typed into a text column is a pattern; only a number
            // or a date column can refuse what is typed.
            fuzzsupport::require(column != 0, "a text column refused what was typed into its filter cell");
            fuzzsupport::require(!model.state(0).filterError.isEmpty(), "a refused filter text says nothing");
            fuzzsupport::require(
                model.state(0).filters == filters, "a refused filter text changed the filters");
            fuzzsupport::require(
                model.state(0).order == shown, "a refused filter text changed the rows shown");
        }
    }
    const QStringList filters = model.state(0).filters;
    const QString typed = filters.at(0);
    if (typed.isEmpty())
        return 0;
    // The rows of the text column's filter: exactly them when the other
    // columns filter nothing, else some of them.
    std::vector<char32_t> pattern = codePoints(typed);
    if (!typed.contains(u'*') && !typed.contains(u'?'))
        pattern.push_back(U'%');
    const TMemTable &table = report.Level(0).DataSet();
    std::vector<int> expected;
    for (int row = 0; row < table.rowCount(); ++row)
        if (!table.column(0).isNull(row) && patternMatches(codePoints(table.column(0).text(row)), pattern))
            expected.push_back(row);
    std::vector<int> shown = model.state(0).order;
    std::sort(shown.begin(), shown.end());
    const bool othersEmpty
        = std::all_of(filters.begin() + 1, filters.end(), [](const QString &t) { return t.isEmpty(); });
    if (othersEmpty)
        fuzzsupport::require(
            shown == expected, "the text column's filter shows other rows than its pattern matches");
    else
        fuzzsupport::require(std::includes(expected.begin(), expected.end(), shown.begin(), shown.end()),
            "a row shown does not match the text column's pattern");
    return 0;
}
