/*
 * Runs make-cube, info and dump-cube on small files in a temporary folder, and calls the CSV
 * reader directly for what the commands do not show. In the command tests a JSON definition and a
 * CSV file become a cube file, which info or dump-cube reads back for comparison with what went
 * in. The tests of bad input check three things together: the exit code, the message, and that the
 * output path is left as it was. The reader tests import into a table in memory; the last of them
 * changes settings of the whole process and must put them back.
 */
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "source/csvimport.h"
#include "support/faultyfileops.h"
#include "support/test_support.h"
#include "tool/toolcommand.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The ASSERT leaves only this function, so the calling test goes on after a failed open. The file
// closes on return, which makes the bytes visible to the tool.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with "previous" also fails when the
// file is gone.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every key of expected is in actual with an equal value; arrays of objects
// compare item by item the same way (info prints every property, the
// definition only some).
void expectContained(const QJsonValue &expected, const QJsonValue &actual, const QString &path)
{
    // The path grows with each level, so a mismatch names its place, such as
    // definition.Dimensions[0].SortBy. A failed ASSERT ends only the current level; the levels
    // above go on with their next key or item.
    if (expected.isObject()) {
        ASSERT_TRUE(actual.isObject()) << qPrintable(path);
        const QJsonObject e = expected.toObject();
        const QJsonObject a = actual.toObject();
        for (auto it = e.begin(); it != e.end(); ++it) {
            EXPECT_TRUE(a.contains(it.key())) << qPrintable(path + u'.' + it.key());
            expectContained(it.value(), a.value(it.key()), path + u'.' + it.key());
        }
    } else if (expected.isArray() && !expected.toArray().isEmpty() && expected.toArray().first().isObject()) {
        // Only arrays whose first item is an object are compared item by item. Lists of texts such
        // as SavedFilters, and empty arrays, go to the last branch, where order and length must
        // match exactly.
        ASSERT_TRUE(actual.isArray()) << qPrintable(path);
        const QJsonArray e = expected.toArray();
        const QJsonArray a = actual.toArray();
        // Items are paired by position, so the sizes must agree first; an extra item in the actual
        // array is an error, unlike an extra key in an object.
        ASSERT_EQ(e.size(), a.size()) << qPrintable(path);
        for (int i = 0; i < e.size(); ++i)
            expectContained(e.at(i), a.at(i), u"%1[%2]"_s.arg(path).arg(i));
    } else {
        EXPECT_EQ(expected, actual) << qPrintable(path);
    }
}

// Three rows, the count the RowCount check expects. The second has a comma inside a quoted
// category and an empty salesperson.
const char kSalesRows[] = "Year,Quarter,MonthNo,Month,Region,Category,Salesperson,Quantity,Amount,UnitPrice\n"
                          "2021,1ο τρίμηνο,1,Ιανουάριος,Αττική,Τρόφιμα,Νικολάου Μ.,10,32.50,3.25\n"
                          "2022,4ο τρίμηνο,12,Δεκέμβριος,Κρήτη,\"Ποτά, κρασιά\",,3,19.5,6.5\n"
                          "2024,2ο τρίμηνο,5,Μάιος,Ήπειρος,Βιβλία,Γεωργίου Α.,1,14.5,14.5\n";

class MakeCubeTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Each test has its own folder, as gtest makes a new fixture object for each, so the same
    // short file names can be used everywhere.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(MakeCubeTest, TheExampleDefinitionComesBackFromInfo)
{
    // The source tree from the environment, or from where this file was compiled.
    QString root = testsupport::sourceDir();
    // Two levels up from the folder of this source file is the root that holds
    // examples/sales.json.
    if (root.isEmpty())
        root = QFileInfo(QString::fromUtf8(__FILE__)).absoluteDir().filePath(u"../.."_s);
    const QString definition = QDir(root).filePath(u"examples/sales.json"_s);
    ASSERT_TRUE(QFile::exists(definition)) << qPrintable(definition);
    writeFile(path(u"sales.csv"_s), kSalesRows);

    const ToolResult made
        = runTool({ u"make-cube"_s, definition, path(u"sales.csv"_s), u"-o"_s, path(u"sales.qmx"_s) });
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);
    const ToolResult info = runTool({ u"info"_s, path(u"sales.qmx"_s) });
    ASSERT_EQ(info.code, 0) << qPrintable(info.err);

    const QJsonObject expected = QJsonDocument::fromJson(readFile(definition)).object();
    const QJsonObject actual = QJsonDocument::fromJson(info.out.toUtf8()).object();
    // A definition that cannot be read or parsed gives an empty object, and expectContained would
    // accept that without checking anything.
    ASSERT_FALSE(expected.isEmpty());
    expectContained(expected, actual, u"definition"_s);
    EXPECT_EQ(actual.value(u"Columns"_s), expected.value(u"Columns"_s)); // whole, not only contained
    EXPECT_EQ(actual.value(u"RowCount"_s).toInt(), 3);
}

TEST_F(MakeCubeTest, EveryPropertyRoundTrips)
{
    // Empty texts and a size of 0 are given on purpose: they must come back as given and not be
    // taken for missing values.
    const QByteArray definition = R"({
        "Tag": -7, "ShowSummaries": false, "TotalString": "Σύν ★", "FinalTotalString": "",
        "Dimensions": [
            {"Active": false, "CubeFieldName": "k", "CubeFieldDisplay": "Κλειδί", "CubeFieldSize": 33,
             "DataType": "ftWideString", "SortBy": "n", "Show": false, "OpenActive": false, "SubTotal": false,
             "OrderOption": "ooDescending", "SavedFilters": ["β", "Α"], "SavedValues": ["γ", "α", "β"]},
            {"CubeFieldName": "n", "SavedValues": ["β", "Α", "α"]}
        ],
        "Summaries": [
            {"Active": false, "CubeFieldName": "v", "CubeFieldDisplay": "", "CubeFieldSize": 0,
             "DataType": "ftCurrency", "Decimals": 3, "Summary": false, "SummaryType": "stAverageSummary",
             "Expression": "v*2"}
        ],
        "Columns": [{"name": "k", "type": "ftString", "size": 10}, {"name": "n", "type": "ftInteger"},
                    {"name": "v", "type": "ftFloat"}]
    })";
    writeFile(path(u"d.json"_s), definition);
    writeFile(path(u"d.csv"_s), "k,n,v\nx,1,2.5\n");
    const ToolResult made
        = runTool({ u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, path(u"d.qmx"_s) });
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);
    const ToolResult info = runTool({ u"info"_s, path(u"d.qmx"_s) });
    ASSERT_EQ(info.code, 0) << qPrintable(info.err);
    const QJsonObject actual = QJsonDocument::fromJson(info.out.toUtf8()).object();

    QJsonObject expected = QJsonDocument::fromJson(definition).object();
    // The sorted lists come back sorted, without case-insensitive duplicates.
    QJsonArray dimensions = expected.value(u"Dimensions"_s).toArray();
    // toArray() and toObject() return copies, so each changed item is put back into the array and
    // the array into the object. The first dimension has a SortBy, and its SavedValues are
    // expected in the given order γ, α, β; only its SavedFilters are sorted.
    QJsonObject first = dimensions.at(0).toObject();
    first.insert(u"SavedFilters"_s, QJsonArray { u"Α"_s, u"β"_s });
    dimensions.replace(0, first);
    QJsonObject second = dimensions.at(1).toObject();
    // From β, Α, α the later α is dropped as a repeat of Α, and the remaining two are sorted.
    second.insert(u"SavedValues"_s, QJsonArray { u"Α"_s, u"β"_s });
    dimensions.replace(1, second);
    expected.insert(u"Dimensions"_s, dimensions);
    expectContained(expected, actual, u"definition"_s);
}

// dump-cube prints sums of 64-bit integers exactly, in CSV and in JSON,
// and a sum past the range fails the command with the summary named.
TEST_F(MakeCubeTest, DumpCubePrintsLargeIntegerSumsExactly)
{
    writeFile(path(u"d.json"_s), R"({
        "ShowSummaries": true, "FinalTotalString": "Όλα",
        "Dimensions": [{"CubeFieldName": "G"}],
        "Summaries": [{"CubeFieldName": "Big"}],
        "Columns": [{"name": "G", "type": "ftString", "size": 5}, {"name": "Big", "type": "ftLargeint"}]
    })");
    struct Case {
        const char *name;
        QByteArray rows;
        int code;
        QString out; // the CSV when it succeeds
        QString json; // a JSON row that it prints
        QString err; // in standard error when it fails
    };
    // 9007199254740992 is 2^53, and with 1 added it no longer fits a double exactly, so a sum kept
    // in floating point would print a wrong last digit. The second case reaches the largest 64-bit
    // value, 9223372036854775806 + 1, and cancels to 0 in the grand total. The third goes one past
    // that value.
    const std::vector<Case> cases = {
        { "past 2^53", "a,9007199254740992\na,1\nb,2\n", 0,
            u"G,Big,UniInternalSummaryType\na,9007199254740993,0\nb,2,0\nΌλα,9007199254740995,2\n"_s,
            u"[\"a\",9007199254740993,0]"_s, {} },
        { "next to the limit", "a,9223372036854775806\na,1\nb,-9223372036854775807\n", 0,
            u"G,Big,UniInternalSummaryType\na,9223372036854775807,0\nb,-9223372036854775807,0\nΌλα,0,2\n"_s,
            u"[\"a\",9223372036854775807,0]"_s, {} },
        { "past the limit", "a,9223372036854775807\na,1\n", 1, {}, {},
            u"The sum of the summary \"Big\" exceeds the integer range"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(u"d.csv"_s), "G,Big\n" + c.rows);
        const ToolResult made
            = runTool({ u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, path(u"d.qmx"_s) });
        // The cube is made even from the rows whose sum is too large; summing happens in
        // dump-cube, so the error belongs to that command.
        ASSERT_EQ(made.code, 0) << qPrintable(made.err);
        const ToolResult csv = runTool({ u"dump-cube"_s, path(u"d.qmx"_s) });
        EXPECT_EQ(csv.code, c.code) << qPrintable(csv.err);
        if (c.code != 0) {
            EXPECT_TRUE(csv.err.contains(c.err)) << qPrintable(csv.err);
            // With the dump refused there is no CSV or JSON output to compare.
            continue;
        }
        EXPECT_EQ(csv.out.toStdString(), c.out.toStdString());
        const ToolResult json = runTool({ u"dump-cube"_s, path(u"d.qmx"_s), u"--format"_s, u"json"_s });
        ASSERT_EQ(json.code, 0) << qPrintable(json.err);
        // Blanks and line breaks are removed from a copy, so the layout of the JSON does not
        // matter. The row is searched as text, which compares the number digit by digit.
        EXPECT_TRUE(QString(json.out).remove(u' ').remove(u'\n').contains(c.json)) << qPrintable(json.out);
    }
}

// A new cube's filter windows list its values: lists the definition leaves
// empty are collected from the data as a full build collects them (sorted,
// or in the order of the SortBy partner, duplicates without case dropped);
// date texts are written d/M/yyyy, also those the definition gives.
TEST_F(MakeCubeTest, EmptyValueListsAreFilledFromTheData)
{
    // Month is ordered by its partner MonthNo. Region and Day give only filters and leave their
    // value lists to the data, while Kept gives a value list of its own.
    const QByteArray definition = R"({
        "Dimensions": [
            {"CubeFieldName": "MonthNo", "Show": false},
            {"CubeFieldName": "Month", "SortBy": "MonthNo"},
            {"CubeFieldName": "Region", "SavedFilters": ["Νότος"]},
            {"CubeFieldName": "Day", "SavedFilters": ["1/5/99"]},
            {"CubeFieldName": "Kept", "SavedValues": ["ζ"]}
        ],
        "Summaries": [{"CubeFieldName": "Sales"}],
        "Columns": [{"name": "MonthNo", "type": "ftInteger"}, {"name": "Month", "type": "ftString", "size": 10},
                    {"name": "Region", "type": "ftString", "size": 10}, {"name": "Day", "type": "ftDate"},
                    {"name": "Kept", "type": "ftString", "size": 5}, {"name": "Sales", "type": "ftFloat"}]
    })";
    writeFile(path(u"d.json"_s), definition);
    // Μάρτιος and Βορράς each appear in two spellings that differ only in case, so each must give
    // one entry in its list.
    writeFile(path(u"d.csv"_s),
        "MonthNo,Month,Region,Day,Kept,Sales\n"
        "3,Μάρτιος,Νότος,1999-05-01,α,1\n"
        "1,Ιανουάριος,Βορράς,2001-01-15,β,2\n"
        "3,ΜΆΡΤΙΟΣ,βορράς,2024-03-02,γ,4\n");
    const ToolResult made
        = runTool({ u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, path(u"d.qmx"_s) });
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);
    const ToolResult info = runTool({ u"info"_s, path(u"d.qmx"_s) });
    ASSERT_EQ(info.code, 0) << qPrintable(info.err);
    const QJsonArray dimensions
        = QJsonDocument::fromJson(info.out.toUtf8()).object().value(u"Dimensions"_s).toArray();
    ASSERT_EQ(dimensions.size(), 5);
    // Returns the texts of one list of one dimension; a missing key gives an empty list, which
    // then fails the comparison.
    const auto list = [&](int dimension, const char *key) {
        QStringList texts;
        for (const QJsonValue &v : dimensions.at(dimension).toObject().value(QLatin1String(key)).toArray())
            texts << v.toString();
        return texts;
    };
    // MonthNo puts Ιανουάριος (1) before Μάρτιος (3), and ΜΆΡΤΙΟΣ is dropped as a repeat.
    EXPECT_EQ(list(1, "SavedValues"), (QStringList { u"Ιανουάριος"_s, u"Μάρτιος"_s })) << "by MonthNo";
    // The working order meets "βορράς" before "Βορράς": the first spelling stays.
    EXPECT_EQ(list(2, "SavedValues"), (QStringList { u"βορράς"_s, u"Νότος"_s }));
    EXPECT_EQ(list(2, "SavedFilters"), QStringList { u"Νότος"_s });
    // Dates are written day first without leading zeros: 1999-05-01 becomes 1/5/1999.
    EXPECT_EQ(list(3, "SavedValues"), (QStringList { u"1/5/1999"_s, u"15/1/2001"_s, u"2/3/2024"_s }));
    // The filter was given as 1/5/99; its year is widened to four digits so that it matches the
    // text in the value list.
    EXPECT_EQ(list(3, "SavedFilters"), QStringList { u"1/5/1999"_s });
    // ζ is not in the data, which holds α, β and γ, so this shows that a given list is neither
    // replaced nor extended.
    EXPECT_EQ(list(4, "SavedValues"), QStringList { u"ζ"_s }) << "a list the definition gives stays";
}

TEST_F(MakeCubeTest, BadUsageExitsWithTwo)
{
    // Both files exist, so a refusal below comes from the arguments and not from a missing input.
    writeFile(path(u"d.json"_s), "{}");
    writeFile(path(u"d.csv"_s), "a\n");
    const QString json = path(u"d.json"_s), csv = path(u"d.csv"_s), out = path(u"o.qmx"_s);
    // These cover missing names, a missing output, -o without its value, an unknown option and one
    // name too many. The last case names a cube that does not exist, so the count of arguments has
    // to be checked before a file is opened.
    const std::vector<QStringList> cases = {
        { u"make-cube"_s },
        { u"make-cube"_s, json, csv },
        { u"make-cube"_s, u"-o"_s, out },
        { u"make-cube"_s, json, csv, u"-o"_s },
        { u"make-cube"_s, json, csv, u"-o"_s, out, u"--fast"_s },
        { u"make-cube"_s, json, csv, csv, u"-o"_s, out },
        { u"info"_s },
        { u"info"_s, out, out },
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const ToolResult run = runTool(arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.contains(u"usage: zyr-tool"_s)) << qPrintable(run.err);
        EXPECT_FALSE(QFile::exists(out));
    }
    // Help that was asked for is a success: code 0 and the text on standard output, where wrong
    // usage writes to standard error.
    for (const QString &command : { u"make-cube"_s, u"info"_s }) {
        const ToolResult help = runTool({ command, u"--help"_s });
        EXPECT_EQ(help.code, 0);
        EXPECT_TRUE(help.out.contains(u"usage: zyr-tool "_s + command)) << qPrintable(help.out);
    }
}

// ---- Bad input: exit 1, one line naming the file and the place, nothing written

struct BadInputCase {
    const char *name;
    const char *definition; // nullptr: the standard one below
    QByteArray csv;
    const char *message; // a part of the one line
};

TEST_F(MakeCubeTest, BadInputStopsBeforeAnythingIsWritten)
{
    // The definition for the cases about the CSV data, with a column for each type they break.
    // Name holds at most 5 characters and N is a 16-bit integer.
    const char *standard = R"({
        "Dimensions": [{"CubeFieldName": "Name"}, {"CubeFieldName": "D"}],
        "Summaries": [{"CubeFieldName": "X"}],
        "Columns": [{"name": "Name", "type": "ftString", "size": 5}, {"name": "N", "type": "ftSmallint"},
                    {"name": "X", "type": "ftFloat"}, {"name": "D", "type": "ftDate"},
                    {"name": "T", "type": "ftTime"}, {"name": "B", "type": "ftBoolean"}]
    })";
    const QByteArray header = "Name,N,X,D,T,B\n";
    // A valid row, put before a bad one to move the error down by a line and show that the number
    // in the message follows it.
    const QByteArray good = "abc,1,2.5,2024-01-31,10:30,true\n";
    const std::vector<BadInputCase> cases = {
        { "decimal comma", nullptr, header + good + "abc,1,\"12,5\",,,\n",
            "d.csv: line 3: column \"X\": \"12,5\" is not a number" },
        { "smallint out of range", nullptr, header + "abc,40000,,,,\n",
            "line 2: column \"N\": 40000 is out of range" },
        { "fraction in an integer", nullptr, header + "abc,1.5,,,,\n",
            "line 2: column \"N\": \"1.5\" is not a whole number" },
        { "no such date", nullptr, header + good + good + "abc,,,2024-02-30,,\n", "line 4: column \"D\"" },
        { "local date form", nullptr, header + "abc,,,31/01/2024,,\n",
            "column \"D\": \"31/01/2024\" is not a valid date" },
        { "hour 25", nullptr, header + "abc,,,,25:00,\n", "column \"T\": \"25:00\" is not a valid time" },
        { "text past the size", nullptr, header + "abcdef,,,,,\n",
            "column \"Name\": a text of 6 characters is longer than" },
        { "not a boolean", nullptr, header + "a,,,,,maybe\n",
            "column \"B\": \"maybe\" is not true or false" },
        { "invalid UTF-8", nullptr, header + "a\xFF,,,,,\n", "column \"Name\": the text is not valid UTF-8" },
        { "too few fields", nullptr, header + good + "a,1\n", "line 3: 2 fields; the header has 6" },
        { "line counts through a quoted line break", nullptr, header + "\"a\nb\",,,,,\n" + "x,y,,,,\n",
            "line 4: column \"N\"" },
        { "unclosed quote", nullptr, header + good + "\"abc,1,,,,\n",
            "line 3: a quoted field is not closed" },
        { "text after a closing quote", nullptr, header + "\"ab\"c,,,,,\n",
            "line 2: text after the closing quote" },
        { "quote inside a field", nullptr, header + "a\"b,,,,,\n", "line 2: a quote inside a field" },
        { "header differs", nullptr, "Name,N,X,D,B,T\n" + good, "d.csv: line 1: the header row names" },
        { "no header", nullptr, QByteArray(), "d.csv: line 1: the file is empty" },
        { "JSON syntax", "{\"Columns\": [}", header, "d.json: offset" },
        { "JSON not an object", "[1, 2]", header, "d.json: the definition must be a JSON object" },
        { "unknown key", R"({"Columns": [{"name": "Name", "type": "ftString"}], "Colour": 1})", "Name\n",
            "d.json: unknown key \"Colour\"" },
        { "unknown item key",
            R"({"Columns": [{"name": "a", "type": "ftString"}], "Dimensions": [{"CubeFieldName": "a", "Decimals": 2}]})",
            "a\n", "d.json: Dimensions[0]: unknown key \"Decimals\"" },
        { "boolean as text", R"({"Columns": [{"name": "a", "type": "ftString"}], "ShowSummaries": "yes"})",
            "a\n", "d.json: ShowSummaries: expected true or false" },
        { "unknown identifier",
            R"({"Columns": [{"name": "a", "type": "ftString"}], "Summaries": [{"CubeFieldName": "a", "SummaryType": "stMedian"}]})",
            "a\n", "d.json: Summaries[0].SummaryType: \"stMedian\" is not one of its values" },
        { "size not whole", R"({"Columns": [{"name": "a", "type": "ftString", "size": 2.5}]})", "a\n",
            "d.json: Columns[0].size: expected a whole number" },
        // Columns may be left out (the data gives them); fields may not.
        { "no Columns and no fields", R"({"ShowSummaries": true})", "a\n",
            "d.json: Dimensions, Summaries: no field is defined" },
        { "column type the table cannot hold", R"({"Columns": [{"name": "a", "type": "ftBlob"}]})", "a\n",
            "d.json: Columns[0].type: ftBlob columns cannot be held" },
        { "column named twice",
            R"({"Columns": [{"name": "a", "type": "ftString"}, {"name": "A", "type": "ftInteger"}]})",
            "a,A\n", "d.json: Columns[1].name: \"A\" names another column too" },
        { "column name holding the list separator",
            R"({"Columns": [{"name": "Region;Area", "type": "ftString"}]})", "Region;Area\n",
            "d.json: Columns[0].name: the name \"Region;Area\" holds a \";\"" },
        { "field name holding the list separator",
            R"({"Columns": [{"name": "a", "type": "ftString"}], "Dimensions": [{"CubeFieldName": "a;b"}]})",
            "a\n", "d.json: Dimensions[0].CubeFieldName: the name \"a;b\" holds a \";\"" },
        { "blank column name", R"({"Columns": [{"name": "  ", "type": "ftString"}]})", "a\n",
            "d.json: Columns[0].name: a column name cannot be empty or blank" },
        { "padded column name", R"({"Columns": [{"name": " a", "type": "ftString"}]})", " a\n",
            "d.json: Columns[0].name: \" a\" has blanks at its ends" },
        { "padded field name",
            R"({"Columns": [{"name": "a", "type": "ftString"}], "Dimensions": [{"CubeFieldName": "a "}]})",
            "a\n", "d.json: Dimensions[0].CubeFieldName: \"a \" has blanks at its ends" },
        { "column both dimension and summary",
            R"({"Columns": [{"name": "a", "type": "ftInteger"}], "Dimensions": [{"CubeFieldName": "a"}],
                "Summaries": [{"CubeFieldName": "A"}]})",
            "a\n", "d.json: Summaries[0].CubeFieldName: the column \"A\" is used by Dimensions[0] too" },
        { "no field at all", R"({"Columns": [{"name": "a", "type": "ftString"}]})", "a\n",
            "d.json: Dimensions, Summaries: no field is defined" },
        { "formula that does not parse",
            R"({"Columns": [{"name": "a", "type": "ftInteger"}, {"name": "b", "type": "ftInteger"}],
                "Summaries": [{"CubeFieldName": "a"}, {"CubeFieldName": "b", "Active": false, "Expression": "a*(2"}]})",
            "a,b\n", "d.json: Summaries[1].Expression: Error in Expression." },
        { "field naming no column",
            R"({"Columns": [{"name": "a", "type": "ftString"}], "Dimensions": [{"CubeFieldName": "b"}]})",
            "a\n", "d.json: Dimensions[0].CubeFieldName: \"b\" names no column" },
    };
    const QString out = path(u"o.qmx"_s);
    for (const BadInputCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(u"d.json"_s), c.definition ? QByteArray(c.definition) : QByteArray(standard));
        writeFile(path(u"d.csv"_s), c.csv);
        // Starts each case without an output, so the last check tells about this run and not an
        // earlier one.
        QFile::remove(out);
        const ToolResult run = runTool({ u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, out });
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << qPrintable(run.err);
        // The one line break is the end of the message: an error is a single line, with no usage
        // text after it.
        EXPECT_EQ(run.err.count(u'\n'), 1) << qPrintable(run.err);
        EXPECT_FALSE(QFile::exists(out));
    }

    // A file already there is left whole.
    writeFile(out, "previous");
    writeFile(path(u"d.json"_s), standard);
    writeFile(path(u"d.csv"_s), header + "abc,x,,,,\n");
    EXPECT_EQ(runTool({ u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, out }).code, 1);
    EXPECT_EQ(readFile(out), QByteArray("previous"));

    // Files that cannot be read, and a file that is not a cube.
    const ToolResult missing
        = runTool({ u"make-cube"_s, path(u"none.json"_s), path(u"d.csv"_s), u"-o"_s, out });
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(u"none.json: cannot open"_s)) << qPrintable(missing.err);
    // The output still holds "previous" after the refused runs, so it serves here as a file that
    // is no cube.
    const ToolResult notCube = runTool({ u"info"_s, out });
    EXPECT_EQ(notCube.code, 1);
    EXPECT_TRUE(notCube.err.contains(u"o.qmx: offset"_s)) << qPrintable(notCube.err);
}

// ---- Limits of the cube file, checked in the definition with the key named

TEST_F(MakeCubeTest, DefinitionsBeyondTheFileLimitsAreRefused)
{
    // Builds a definition with the given number of integer columns, named c0, c1 and so on, padded
    // with x to nameLength. leftJustified does not cut, so a length of 1 keeps the names whole and
    // distinct. The characters are ASCII, so the length is also the size in bytes. The first
    // column becomes a dimension, as a definition without a field is refused for that instead.
    const auto columns = [](int count, int nameLength) {
        QJsonArray array;
        for (int i = 0; i < count; ++i)
            array.append(QJsonObject { { u"name"_s, u"c%1"_s.arg(i).leftJustified(nameLength, u'x') },
                { u"type"_s, u"ftInteger"_s } });
        QJsonObject definition { { u"Columns"_s, array },
            { u"Dimensions"_s,
                QJsonArray { QJsonObject { { u"CubeFieldName"_s, array.at(0)[u"name"_s] } } } } };
        return QJsonDocument(definition).toJson();
    };
    // Each case is one past a limit: 65536 columns against 65535, and 1025 bytes against 1024.
    const struct {
        const char *name;
        QByteArray definition;
        QString message;
    } cases[] = {
        { "65,536 columns", columns(65536, 1),
            u"d.json: Columns: 65536 columns; a cube holds at most 65535"_s },
        { "a name of 1,025 bytes", columns(1, 1025),
            u"d.json: Columns[0].name: a name of 1025 bytes is too long (1024 at most)"_s },
    };
    const QString out = path(u"o.qmx"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(u"d.json"_s), c.definition);
        // This header fits neither definition. The expected message is about d.json, so the limits
        // must be checked before the data is matched with the columns.
        writeFile(path(u"d.csv"_s), "x\n");
        const ToolResult run = runTool({ u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, out });
        EXPECT_EQ(run.code, 1);
        // With 65536 columns a wrong message could be very long, so only its start is printed.
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err.left(300));
        EXPECT_FALSE(QFile::exists(out));
    }
    // 1,024 bytes is still a name: the cube is made and read back.
    writeFile(path(u"d.json"_s), columns(1, 1024));
    // The header is padded the same way as the column name in the definition, so the two match at
    // exactly 1024 bytes.
    writeFile(path(u"d.csv"_s), QByteArray("c0").leftJustified(1024, 'x') + "\n7\n");
    const ToolResult made = runTool({ u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, out });
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);
    EXPECT_EQ(runTool({ u"info"_s, out }).code, 0);
}

// A formula the build would refuse is refused by info too, with the summary named.
TEST_F(MakeCubeTest, InfoRefusesAFormulaThatDoesNotParse)
{
    // The cube is written directly, because make-cube refuses a formula that does not parse and
    // would never produce such a file.
    TUniCube cube;
    auto *summary = static_cast<TSummaryField *>(cube.Summaries()->Add());
    summary->SetCubeFieldName(u"v"_s);
    // The parentheses are balanced around v, 40000 on each side, so it is the depth of nesting
    // that gets refused. The parser has to give up with an error before recursion could exhaust
    // the stack.
    summary->SetExpression(u"("_s.repeated(40000) + u"v"_s + u")"_s.repeated(40000));
    const QString file = path(u"deep.qmx"_s);
    WriteCubeFile(file, cube, nullptr);
    const ToolResult run = runTool({ u"info"_s, file });
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(u"deep.qmx: Summaries[0].Expression: Error in Expression."_s))
        << qPrintable(run.err);
}

// ---- Devices and pipes as input: refused at once, exit 1

TEST_F(MakeCubeTest, DevicesAndPipesAreRefusedAsInput)
{
    writeFile(path(u"d.json"_s),
        R"({"Columns": [{"name": "a", "type": "ftString", "size": 4}], "Dimensions": [{"CubeFieldName": "a"}]})");
    writeFile(path(u"d.csv"_s), "a\nxy\n");
    const QString fifo = path(u"pipe"_s);
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here. A
    // tool that opened it in the ordinary way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString json = path(u"d.json"_s), csv = path(u"d.csv"_s), out = path(u"o.qmx"_s);
    // /dev/zero never ends, so reading it whole would not return either. The device, the pipe and
    // the folder each have their own wording, and the definition, the data and the cube file are
    // all tried as the bad input.
    const std::vector<std::pair<QStringList, QString>> cases = {
        { { u"info"_s, u"/dev/zero"_s }, u"/dev/zero: cannot read: it is a device"_s },
        { { u"info"_s, fifo }, fifo + u": cannot read: it is a pipe"_s },
        { { u"dump-cube"_s, fifo }, fifo + u": cannot read: it is a pipe"_s },
        { { u"make-cube"_s, u"/dev/zero"_s, csv, u"-o"_s, out },
            u"/dev/zero: cannot read: it is a device"_s },
        { { u"make-cube"_s, json, fifo, u"-o"_s, out }, fifo + u": cannot read: it is a pipe"_s },
        { { u"make-cube"_s, json, m_dir.path(), u"-o"_s, out },
            m_dir.path() + u": cannot read: it is a folder"_s },
    };
    for (const auto &[arguments, message] : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const ToolResult run = runTool(arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(message)) << qPrintable(run.err);
        EXPECT_FALSE(QFile::exists(out));
    }
}

// ---- A write that fails at any step: exit 1, the old cube whole

TEST_F(MakeCubeTest, FailedWriteExitsWithOneAndKeepsOldFile)
{
    using testsupport::TFaultyFileOps;
    using Fault = TFaultyFileOps::Fault;
    writeFile(path(u"d.json"_s),
        R"({"Columns": [{"name": "a", "type": "ftString", "size": 4}], "Dimensions": [{"CubeFieldName": "a"}]})");
    writeFile(path(u"d.csv"_s), "a\nxy\n");
    const QString out = path(u"o.qmx"_s);
    // Written before any fault is set up, so the old file is complete when the failing writes
    // begin.
    writeFile(out, "previous");
    for (const Fault fault :
        { Fault::Open, Fault::Write, Fault::ShortWrite, Fault::Sync, Fault::Close, Fault::Rename }) {
        SCOPED_TRACE(int(fault));
        // The fault is in force while this object lives, so it has to stay in scope during
        // runTool, and each round starts with a new one. ENOSPC is the system's error for a full
        // disk.
        TFaultyFileOps faulty(fault, ENOSPC);
        const ToolResult run = runTool({ u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, out });
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(u"o.qmx: cannot write"_s)) << qPrintable(run.err);
        // Whichever step fails, up to the final rename, the old content has to be there unchanged.
        EXPECT_EQ(readFile(out), QByteArray("previous"));
        // The three are d.json, d.csv and o.qmx; a fourth would be an unfinished file left behind
        // by the failed write.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 3);
    }
}

// ---- The CSV reader's accepted forms

namespace {

// A CSV text and the values it must give, row by row in the order of the file.
struct CsvCase {
    const char *name;
    QByteArray csv;
    QList<QList<QVariant>> rows; // expected values in physical order; a null QVariant for null
};

} // namespace

TEST(CsvImport, AcceptedFormsGiveTheirValues)
{
    // One column for each type the accepted forms are about; the rows of the cases list their
    // values in this order.
    const QList<TFieldDef> columns = {
        { u"S"_s, ftString, 0, false },
        { u"I"_s, ftLargeint, 0, false },
        { u"R"_s, ftFloat, 0, false },
        { u"B"_s, ftBoolean, 0, false },
        { u"DT"_s, ftDateTime, 0, false },
        { u"T"_s, ftTime, 0, false },
    };
    // An invalid QVariant stands for null, which keeps it apart from 0, false or an empty text.
    const QVariant null;
    const QDateTime midnight(QDate(2024, 3, 1), QTime(0, 0));
    // Booleans may be true, FALSE, 1 or 0. Numbers may have a sign, an exponent or no digit before
    // the point. A date without a time means midnight, and the date and time may be joined by T or
    // a blank; 30.5 seconds is 30 s and 500 ms. A blank line is skipped, while a line of commas
    // only is a row of nulls, and a quoted empty text is null as well.
    const std::vector<CsvCase> cases = {
        { "plain, with and without the last line break",
            "S,I,R,B,DT,T\nx,1,2.5,true,2024-03-01,10:00\ny,-2,-1e3,FALSE,2024-03-01T13:45:30.5,23:59:59.999",
            { { u"x"_s, 1LL, 2.5, true, midnight, QTime(10, 0) },
                { u"y"_s, -2LL, -1000.0, false, QDateTime(QDate(2024, 3, 1), QTime(13, 45, 30, 500)),
                    QTime(23, 59, 59, 999) } } },
        { "quotes, commas, doubled quotes and line breaks inside",
            "S,I,R,B,DT,T\r\n\"a,b\",+7,.5,1,2024-03-01 00:00,00:00\r\n\"say "
            "\"\"hi\"\"\",0,0,0,,\r\n\"two\nlines\",,,,,\r\n",
            { { u"a,b"_s, 7LL, 0.5, true, midnight, QTime(0, 0) },
                { u"say \"hi\""_s, 0LL, 0.0, false, null, null },
                { u"two\nlines"_s, null, null, null, null, null } } },
        { "byte order mark, blank lines, empty fields are null",
            "\xEF\xBB\xBFS,I,R,B,DT,T\n\n,,,,,\n\n\"\",9223372036854775807,,,,\n\n",
            { { null, null, null, null, null, null },
                { null, 9223372036854775807LL, null, null, null, null } } },
        { "Greek text", "S,I,R,B,DT,T\nΓενικό Σύνολο,,,,,\n",
            { { u"Γενικό Σύνολο"_s, null, null, null, null, null } } },
    };
    for (const CsvCase &c : cases) {
        SCOPED_TRACE(c.name);
        TMemTable table;
        importCsv(u"t.csv"_s, c.csv, columns, table);
        ASSERT_TRUE(table.active());
        // Checked with ASSERT, because the loops below read each expected row from the table and
        // need it to exist.
        ASSERT_EQ(table.rowCount(), c.rows.size());
        for (int r = 0; r < c.rows.size(); ++r) {
            for (int k = 0; k < columns.size(); ++k) {
                const QVariant expected = c.rows.at(r).at(k);
                const QVariant actual = table.value(k, r);
                SCOPED_TRACE(u"row %1 column %2"_s.arg(r).arg(columns.at(k).name).toStdString());
                if (!expected.isValid()) {
                    // Nulls are asked of the column itself, since a value read from a null cell
                    // might look like an ordinary zero or empty text.
                    EXPECT_TRUE(table.column(k).isNull(r)) << qPrintable(actual.toString());
                    continue;
                }
                ASSERT_FALSE(table.column(k).isNull(r));
                if (expected.typeId() == QMetaType::QDateTime) {
                    // Date and time are compared apart, so the time zone attached to either value
                    // plays no part.
                    EXPECT_EQ(actual.toDateTime().date(), expected.toDateTime().date());
                    EXPECT_EQ(actual.toDateTime().time(), expected.toDateTime().time());
                } else if (expected.typeId() == QMetaType::QTime) {
                    EXPECT_EQ(actual.toTime(), expected.toTime());
                } else {
                    EXPECT_EQ(actual, expected) << qPrintable(actual.toString());
                }
            }
        }
    }
}

TEST(CsvImport, ARejectedFileLeavesTheTableClosed)
{
    // 2147483648 is one more than a 32-bit integer holds, so the second import fails on its last
    // row, after a good one.
    const QList<TFieldDef> columns = { { u"I"_s, ftInteger, 0, false } };
    TMemTable table;
    importCsv(u"t.csv"_s, "I\n1\n", columns, table);
    ASSERT_TRUE(table.active());
    EXPECT_THROW(importCsv(u"t.csv"_s, "I\n1\n2147483648\n", columns, table), EZyrError);
    // The table was open with one row before the failed import. It ends closed, holding neither
    // the earlier content nor the part that was read before the error.
    EXPECT_FALSE(table.active());
}

// A header name holding ";" is refused by the reader itself, whatever the
// columns it is given.
TEST(CsvImport, AHeaderNameHoldingTheListSeparatorIsRefused)
{
    // The column list has the very same name, so the header matches and only the rule about ";"
    // can refuse it.
    const QList<TFieldDef> columns = { { u"Region;Area"_s, ftString, 20, false } };
    TMemTable table;
    // Catching the error by hand allows the whole message to be compared, which EXPECT_THROW does
    // not offer.
    try {
        importCsv(u"t.csv"_s, "Region;Area\nx\n", columns, table);
        FAIL() << "imported";
    } catch (const EZyrError &e) {
        EXPECT_EQ(e.message(),
            u"t.csv: line 1: column 1: the name \"Region;Area\" holds a \";\", which separates names in lists of names"_s);
    }
    EXPECT_FALSE(table.active());
}

// Files cut into segments read by several threads give the table, and the
// first error, that one thread reading the records in order gives.
TEST(CsvImport, SegmentsReadByThreadsGiveWhatOneThreadGives)
{
    // S holds at most 12 characters, which the case with a text of 16 relies on.
    const QList<TFieldDef> columns = {
        { u"S"_s, ftString, 12, false },
        { u"I"_s, ftInteger, 0, false },
        { u"R"_s, ftFloat, 0, false },
        { u"D"_s, ftDate, 0, false },
        { u"B"_s, ftBoolean, 0, false },
    };
    // Records whose quoted texts hold line breaks, commas and doubled
    // quotes, so that cuts fall inside and beside them; blank lines and
    // empty fields; repeated texts, so that parts share dictionary entries.
    QByteArray body;
    // Seven texts used in turn, so record r has the text r % 7: record 0 holds a line break,
    // record 5 only a CRLF, and record 6 is empty and so null.
    const char *texts[] = { "\"a\nb\"", "plain", "\"say \"\"x\"\"\"", "\"c,d\"", "Πελάτης", "\"\r\n\"", "" };
    for (int r = 0; r < 300; ++r) {
        body += texts[r % 7];
        body += ',' + QByteArray::number(r % 5 ? r : -r) + ',' + (r % 3 ? QByteArray::number(r * 0.25) : "")
            + ',' + (r % 4 ? "2024-02-" + QByteArray::number(1 + r % 28).rightJustified(2, '0') : "") + ','
            + (r % 2 ? "true" : "0") + (r % 11 ? "\n" : "\r\n\n");
    }
    const QByteArray header = "S,I,R,D,B\n";
    struct Case {
        const char *name;
        QByteArray csv;
    };
    // The faults are placed so that threads could disagree. With one early and one late, the early
    // one must be reported even if another thread meets the late one first. A late fault needs the
    // line count of everything before it, and a stray or unclosed quote changes which of the later
    // line breaks seem to lie inside a quoted text.
    const std::vector<Case> cases = {
        { "good", header + body },
        { "good, without the last line break", header + body.chopped(1) },
        { "a bad number late", header + body + "x,1x,,,\n" + body },
        { "a bad number early and late", header + "x,2,\"r\",,\n" + body + "x,1x,,,\n" },
        { "a stray quote early shifts the cuts", header + "a\"b,1,,,\n" + body + body },
        { "an unclosed quote in the middle", header + body + "\"open,1,,,\n" + body },
        { "too few fields late", header + body + "x,1\n" },
        { "a text too long late", header + body + "abcdefghijklmnop,1,,,\n" },
        { "only the header", header },
    };
    // Fills the packet with the table's data on success, or the error with the message on failure.
    // The other stays as it was, so a failed import compares as an empty packet.
    const auto import = [&](const QByteArray &csv, QByteArray *packet, QString *error) {
        TMemTable table;
        try {
            importCsv(u"t.csv"_s, csv, columns, table);
            *packet = table.data();
        } catch (const EZyrError &e) {
            *error = e.message();
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One thread gives the reference result, taken anew for each case.
        qputenv("ZYR_THREADS", "1");
        setMinimumCsvSegmentBytes(0);
        QByteArray expected;
        QString expectedError;
        import(c.csv, &expected, &expectedError);
        for (const char *threads : { "2", "3", "8" }) {
            // The test files are short, and such small minimum sizes let them be cut at all: down
            // to 1 byte, so that cuts can fall within a number, a doubled quote or a CRLF.
            for (std::size_t segment : { 1, 7, 64, 1000 }) {
                SCOPED_TRACE(std::string("threads ") + threads + ", segments of " + std::to_string(segment));
                qputenv("ZYR_THREADS", threads);
                setMinimumCsvSegmentBytes(segment);
                QByteArray packet;
                QString error;
                import(c.csv, &packet, &error);
                // The message includes the place of the fault, so equal texts also mean equal line
                // numbers.
                EXPECT_EQ(error, expectedError);
                // Compared inside EXPECT_TRUE so that a mismatch does not print two whole packets
                // of binary data.
                EXPECT_TRUE(packet == expected);
            }
        }
    }
    // Both settings belong to the process, so later tests would inherit them. The loops above use
    // only EXPECT checks, which do not leave the test, so a mismatch cannot skip these lines.
    qunsetenv("ZYR_THREADS");
    setMinimumCsvSegmentBytes(0);
    // The good file held every kind of value.
    QByteArray packet;
    QString error;
    import(header + body, &packet, &error);
    // Without this, the comparisons above could pass on nothing, with the good file refused the
    // same way by every import.
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    TMemTable table;
    importCsv(u"t.csv"_s, header + body, columns, table);
    // The 300 records are counted without the blank lines that follow every eleventh one.
    ASSERT_EQ(table.rowCount(), 300);
    EXPECT_EQ(table.value(0, 0).toString(), u"a\nb"_s);
    // Record 5 has the quoted CRLF as its text, and both characters must survive and not be
    // reduced to one line break.
    EXPECT_EQ(table.value(0, 5).toString(), u"\r\n"_s);
    EXPECT_TRUE(table.column(0).isNull(6));
    EXPECT_EQ(table.value(1, 5).toLongLong(), -5);
}
