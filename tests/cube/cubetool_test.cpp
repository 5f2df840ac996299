// zyr-tool calc and dump-cube, run as the program is run.

#include "cubebuild_fixture.h"

#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace cubetest;

namespace {

// A code of -1 stands for a run that did not start, did not finish in time or crashed. The tests
// expect 0, 1 or 2, so it fails each of them.
struct ToolOutcome {
    int code = -1;
    QString out, err;
};

// Runs the tool in a chosen locale. LC_ALL overrides LANG and the other LC_ variables, so the
// locale of the machine that runs the tests does not leak in.
ToolOutcome tool(const QStringList &arguments, const QString &lang = u"C.UTF-8"_s)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LANG"_s, lang);
    env.insert(u"LC_ALL"_s, lang);
    process.setProcessEnvironment(env);
    process.start(testsupport::toolPath(), arguments);
    ToolOutcome run;
    // On a timeout the outcome keeps its -1, and the destructor of QProcess kills the process if
    // it is still running.
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000))
        return run;
    // exitCode means something only after a normal exit.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// Exit code 1 is a formula that cannot be parsed or evaluated, 2 is wrong usage. Successful cases
// compare standard output exactly; failed ones only look for a piece of the message, ignoring
// case, and do not check standard output.
TEST(CalcCommand, PrintsTheValueOrTheError)
{
    struct Case {
        QStringList arguments;
        QString lang;
        int code;
        QString out; // exact standard output
        QString message; // contained in standard error
    };
    // Some results fix rules of the formula language: -2^2 is 4 because the minus binds before the
    // power, 2*-3 is refused, and names ignore case, so qty=4 serves Qty and 10/4 gives 2.5.
    const std::vector<Case> cases = {
        { { u"2+3*4"_s }, u"C.UTF-8"_s, 0, u"14\n"_s, {} },
        { { u"-2^2"_s }, u"C.UTF-8"_s, 0, u"4\n"_s, {} },
        { { u"Sales/Qty"_s, u"Sales=10"_s, u"qty=4"_s }, u"C.UTF-8"_s, 0, u"2.5\n"_s, {} },
        { { u"x*2"_s, u"x=0.1"_s }, u"C.UTF-8"_s, 0, u"0.2\n"_s, {} },
        { { u"1/3"_s }, u"C.UTF-8"_s, 0, u"0.3333333333333333\n"_s, {} },
        // The formula's decimal separator is the locale's; a value may use either.
        { { u"1,5*x"_s, u"x=2,5"_s }, u"el_GR.UTF-8"_s, 0, u"3.75\n"_s, {} },
        { { u"x+1"_s, u"x=0.5"_s }, u"el_GR.UTF-8"_s, 0, u"1.5\n"_s, {} },
        { { u"1.5"_s }, u"el_GR.UTF-8"_s, 1, {}, u"Error in Expression."_s },
        { { u"(2+3"_s }, u"C.UTF-8"_s, 1, {}, u"Error in Expression."_s },
        { { u"2*-3"_s }, u"C.UTF-8"_s, 1, {}, u"Error in Expression."_s },
        { { u"1/x"_s, u"x=0"_s }, u"C.UTF-8"_s, 1, {}, u"division by zero"_s },
        { { u"sqrt(x)"_s, u"x=-1"_s }, u"C.UTF-8"_s, 1, {}, u"Invalid floating point operation"_s },
        { { u"y+1"_s }, u"C.UTF-8"_s, 1, {}, u"Unknown variable 'y'"_s },
        // Finite in extended precision, too big for a double.
        { { u"1e308*10"_s }, u"C.UTF-8"_s, 1, {}, u"overflow: the result 1e+309 does not fit a double"_s },
        { { u"10^400"_s }, u"C.UTF-8"_s, 1, {}, u"overflow: the result 1e+400 does not fit a double"_s },
        { { u"exp(1000)"_s }, u"C.UTF-8"_s, 1, {}, u"overflow: the result 1.97007e+434"_s },
        { { u"-x*10"_s, u"x=1e308"_s }, u"C.UTF-8"_s, 1, {}, u"the result -1e+309 does not fit"_s },
        { { u"1e308*1.7"_s }, u"C.UTF-8"_s, 0, u"1.7e+308\n"_s, {} },
        { { u"x"_s, u"x"_s }, u"C.UTF-8"_s, 2, {}, u"NAME=VALUE"_s },
        { { u"x"_s, u"x=abc"_s }, u"C.UTF-8"_s, 2, {}, u"NAME=VALUE"_s },
        { {}, u"C.UTF-8"_s, 2, {}, u"expected a formula"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString() + " in " + c.lang.toStdString());
        const ToolOutcome run = tool(QStringList { u"calc"_s } + c.arguments, c.lang);
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        if (c.code == 0)
            EXPECT_EQ(run.out.toStdString(), c.out.toStdString());
        else
            EXPECT_TRUE(run.err.contains(c.message, Qt::CaseInsensitive)) << run.err.toStdString();
    }
}

namespace {

// A cube file whose build has a hidden partner, a filter, totals and a
// calculated summary.
void writeCube(const QString &path, bool brokenSummary = false)
{
    // Each row is there for a reason: two Αττική rows in 2001 merge, the comma in a region forces
    // CSV quoting, a Qty of 0 makes the formula divide by zero, and the last row has no year.
    // Price is 0 throughout, so any other value in its column came from the formula.
    auto source = makeTable({ { u"Year"_s, ftInteger }, { u"Region"_s, ftString, 20 },
                                { u"Sales"_s, ftFloat }, { u"Qty"_s, ftInteger }, { u"Price"_s, ftFloat } },
        { { 2001, u"Ήπειρος"_s, 1234.5, 2, 0.0 }, { 2001, u"Αττική"_s, 0.1, 3, 0.0 },
            { 2001, u"Αττική"_s, 0.2, 1, 0.0 }, { 2002, u"Κρήτη, νότια"_s, 7.0, 0, 0.0 },
            { 2002, u"Σάμος"_s, 1.0, 1, 0.0 }, { QVariant(), u"Ήπειρος"_s, 5.0, 5, 0.0 } });
    TUniCube cube;
    auto *year = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    year->SetCubeFieldName(u"Year"_s);
    auto *region = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    region->SetCubeFieldName(u"Region"_s);
    region->SavedFilters().SetTexts({ u"Σάμος"_s });
    for (const QString &name : { u"Sales"_s, u"Qty"_s, u"Price"_s }) {
        auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
        s->SetCubeFieldName(name);
        // Two decimals show up only with --display; the plain dump prints the full value.
        s->SetDecimals(2);
    }
    cube.FindSummary(u"Price"_s)->SetExpression(u"Sales/Qty"_s);
    // The source still has Qty but no Nope, so the file is written and the failure comes only when
    // the cube is built.
    if (brokenSummary)
        cube.FindSummary(u"Qty"_s)->SetCubeFieldName(u"Nope"_s);
    cube.SetShowSummaries(true);
    cube.SetTotalString(u"Σύνολο"_s);
    cube.SetFinalTotalString(u"Γενικό"_s);
    WriteCubeFile(path, cube, source.get());
}

} // namespace

// Price is computed for merged and total rows only. The merged Αττική row gives
// 0.30000000000000004 / 4, while the single Ήπειρος row keeps its source value of 0 although
// 1234.5 / 2 is not 0. The total of 2002 divides 7 by 0 and shows 0. The grand total is worked out
// from the sums, 1246.8 / 11, and not by adding up the prices above it.
TEST(DumpCubeCommand, PrintsTheResultRowsAsData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sales.qmx"_s);
    writeCube(path);
    // Greek collation orders the regions; numbers stay data, with ".".
    const ToolOutcome run = tool({ u"dump-cube"_s, path }, u"el_GR.UTF-8"_s);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The filtered region is gone; 0.1 + 0.2 reads back as the double it is.
    EXPECT_EQ(run.out.toStdString(),
        "Year,Region,Sales,Qty,Price,UniInternalSummaryType\n"
        ",Ήπειρος,5,5,0,0\n"
        "Σύνολο ,,5,5,1,1\n"
        "2001,Αττική,0.30000000000000004,4,0.07500000000000001,0\n"
        ",Ήπειρος,1234.5,2,0,0\n"
        "Σύνολο 2001,,1234.8,6,205.79999999999998,1\n"
        "2002,\"Κρήτη, νότια\",7,0,0,0\n"
        "Σύνολο 2002,,7,0,0,1\n"
        "Γενικό,,1246.8,11,113.34545454545454,2\n");
}

TEST(DumpCubeCommand, DisplayJsonAndStats)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sales.qmx"_s);
    writeCube(path);

    const ToolOutcome display = tool({ u"dump-cube"_s, path, u"--display"_s }, u"el_GR.UTF-8"_s);
    ASSERT_EQ(display.code, 0) << display.err.toStdString();
    const QStringList lines = display.out.split(u'\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[4].toStdString(), ",Ήπειρος,\"1.234,50\",\"2,00\",\"0,00\",0");

    const ToolOutcome json
        = tool({ u"dump-cube"_s, path, u"--format"_s, u"json"_s, u"--stats"_s }, u"el_GR.UTF-8"_s);
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // Two dimensions, three summaries and the row type.
    EXPECT_EQ(document.value(u"columns"_s).toArray().size(), 6);
    const QJsonArray rows = document.value(u"rows"_s).toArray();
    // Of the six source rows one is filtered and two merge, which leaves four detail rows; three
    // year subtotals and the grand total make eight.
    ASSERT_EQ(rows.size(), 8);
    EXPECT_TRUE(rows[0].toArray()[0].isNull());
    // Compared exactly: the JSON number must read back as the same double, not as 0.3.
    EXPECT_EQ(rows[2].toArray()[2].toDouble(), 0.1 + 0.2);
    EXPECT_EQ(rows[7].toArray()[5].toInt(), 2);
    // The statistics go to standard error, so standard output stays valid JSON. Timings vary from
    // run to run, and only their labels are checked.
    EXPECT_TRUE(json.err.startsWith(u"rows_in=6 rows_out=8 load_ms="_s)) << json.err.toStdString();
    EXPECT_TRUE(json.err.contains(u" build_ms="_s));
}

// Code 1 means the cube could not be read or built, 2 that the command line was wrong. The usage
// cases pass the broken cube on purpose: getting 2 and not 1 shows that the arguments are judged
// before the build fails.
TEST(DumpCubeCommand, FailuresAndUsage)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(u"broken.qmx"_s);
    writeCube(broken, true);
    struct Case {
        QStringList arguments;
        int code;
        QString message;
    };
    const std::vector<Case> cases = {
        { { broken }, 1, u"Field 'Nope' not found"_s },
        { { dir.filePath(u"missing.qmx"_s) }, 1, u"missing.qmx"_s },
        { {}, 2, u"expected a cube file"_s },
        { { broken, u"--format"_s, u"xml"_s }, 2, u"unknown format"_s },
        { { broken, u"--format"_s }, 2, u"--format needs"_s },
        { { broken, u"--wide"_s }, 2, u"unknown option"_s },
        { { broken, broken }, 2, u"expected one cube file"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ToolOutcome run = tool(QStringList { u"dump-cube"_s } + c.arguments);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

namespace {

// Regions and kinds of goods whose code points disagree with the Greek
// alphabet: "Ή" and "Έ" come before "Α" and "Β" in Unicode.
void writeGreekCube(const QString &path)
{
    // The sales are powers of two, so every sum tells which rows went into it: 10 can only be 2 +
    // 8, and 5 only 1 + 4.
    auto source
        = makeTable({ { u"Region"_s, ftString, 40 }, { u"Kind"_s, ftString, 20 }, { u"Sales"_s, ftFloat } },
            { { u"Ήπειρος"_s, u"Ένδυση"_s, 1.0 }, { u"Ανατολική Μακεδονία"_s, u"Ένδυση"_s, 2.0 },
                { u"Ήπειρος"_s, u"Βιβλία"_s, 4.0 }, { u"Ανατολική Μακεδονία"_s, u"Βιβλία"_s, 8.0 } });
    TUniCube cube;
    for (const QString &name : { u"Region"_s, u"Kind"_s })
        cube.Dimensions()->Add()->SetCubeFieldName(name);
    cube.Summaries()->Add()->SetCubeFieldName(u"Sales"_s);
    WriteCubeFile(path, cube, source.get());
}

} // namespace

// The grid's order and the chart's follow the Greek alphabet also where the
// system's locale has no collation of its own (LANG=C.UTF-8).
TEST(DumpCubeCommand, GreekGoesByItsAlphabetUnderEveryLocale)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"greek.qmx"_s);
    writeGreekCube(path);
    // All three locales must give byte for byte the same output, for the grid and for the chart.
    for (const QString &lang : { u"el_GR.UTF-8"_s, u"C.UTF-8"_s, u"C"_s }) {
        SCOPED_TRACE(lang.toStdString());
        const ToolOutcome grid = tool({ u"dump-cube"_s, path }, lang);
        ASSERT_EQ(grid.code, 0) << grid.err.toStdString();
        EXPECT_EQ(grid.out.toStdString(),
            "Region,Kind,Sales,UniInternalSummaryType\n"
            "Ανατολική Μακεδονία,Βιβλία,8,0\n"
            ",Ένδυση,2,0\n"
            "Ήπειρος,Βιβλία,4,0\n"
            ",Ένδυση,1,0\n");
        const ToolOutcome chart = tool({ u"dump-cube"_s, path, u"--chart"_s }, lang);
        ASSERT_EQ(chart.code, 0) << chart.err.toStdString();
        EXPECT_EQ(chart.out.toStdString(),
            "Region,Sales,UniInternalSummaryType\n"
            "Ανατολική Μακεδονία,10,0\n"
            "Ήπειρος,5,0\n");
    }
}

// The table the chart draws: by X alone, or by X and the last shown
// dimension, with the saved filters and the hidden sort partner applied.
TEST(DumpCubeCommand, ChartPrintsTheTableTheChartDraws)
{
    // The chart's table has no total rows, and its rows are merged anew for the dimensions it
    // uses. By year alone, 2001 joins three source rows, so its price is 1234.8 / 6. The row
    // without a year comes from a single source row and keeps the price 0, where the grid's
    // subtotal shows 5 / 5 = 1.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sales.qmx"_s);
    writeCube(path);
    const ToolOutcome two = tool({ u"dump-cube"_s, path, u"--chart"_s }, u"el_GR.UTF-8"_s);
    ASSERT_EQ(two.code, 0) << two.err.toStdString();
    EXPECT_EQ(two.out.toStdString(),
        "Year,Sales,Qty,Price,UniInternalSummaryType\n"
        ",5,5,0,0\n"
        "2001,1234.8,6,205.79999999999998,0\n"
        "2002,7,0,0,0\n");
    // With the region added, the rows are the grid's four detail rows, repeated years left blank,
    // without any totals.
    const ToolOutcome three
        = tool({ u"dump-cube"_s, path, u"--chart"_s, u"--three-dims"_s }, u"el_GR.UTF-8"_s);
    ASSERT_EQ(three.code, 0) << three.err.toStdString();
    EXPECT_EQ(three.out.toStdString(),
        "Year,Region,Sales,Qty,Price,UniInternalSummaryType\n"
        ",Ήπειρος,5,5,0,0\n"
        "2001,Αττική,0.30000000000000004,4,0.07500000000000001,0\n"
        ",Ήπειρος,1234.5,2,0,0\n"
        "2002,\"Κρήτη, νότια\",7,0,0,0\n");
    // The option makes no sense without --chart and is refused as wrong usage, although the cube
    // itself is valid.
    const ToolOutcome misuse = tool({ u"dump-cube"_s, path, u"--three-dims"_s });
    EXPECT_EQ(misuse.code, 2);
    EXPECT_TRUE(misuse.err.contains(u"--three-dims goes with --chart"_s)) << misuse.err.toStdString();
}
