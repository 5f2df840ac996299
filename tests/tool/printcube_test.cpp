/*
 * Runs the built tool's print-cube command and checks the PDF it writes by reading the page text
 * back with Qt's PDF reader. The fixture first makes a cube from a JSON definition and a CSV file
 * with the tool's own make-cube, and a failure there stops the test before print-cube runs. One
 * test compares page counts, captions, title, path and totals over several layouts. The other
 * passes bad files and arguments, and checks that a file already at the output path keeps its
 * contents.
 */
#include "platform/table/tablevalues.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Fifty regions of one year each: 50 data rows, 50 subtotals and the total.
class PrintCubeTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Year switches its subtotal off, which leaves one subtotal per region and keeps the print
        // at the 101 lines that the expected page counts rest on.
        write(u"d.json"_s, R"({
            "ShowSummaries": true, "TotalString": "Σύνολο", "FinalTotalString": "Γενικό Σύνολο",
            "Dimensions": [
                {"CubeFieldName": "Region", "CubeFieldDisplay": "Περιοχή", "CubeFieldSize": 20},
                {"CubeFieldName": "Year", "CubeFieldDisplay": "Έτος", "CubeFieldSize": 10, "SubTotal": false}
            ],
            "Summaries": [{"CubeFieldName": "Amount", "CubeFieldDisplay": "Αξία", "CubeFieldSize": 10,
                           "Decimals": 2}],
            "Columns": [{"name": "Region", "type": "ftString", "size": 30}, {"name": "Year", "type": "ftInteger"},
                        {"name": "Amount", "type": "ftFloat"}]
        })");
        QByteArray csv = "Region,Year,Amount\n";
        // For i = 1 the row is "Περιοχή 01,2024,1000.5". The padding makes text order equal number
        // order. The largest amount, 50000.5, just fits the six significant digits arg() writes by
        // default; a longer one would be rounded and spoil the expected total.
        for (int i = 1; i <= 50; ++i)
            csv += u"Περιοχή %1,2024,%2\n"_s.arg(i, 2, 10, QChar(u'0')).arg(i * 1000 + 0.5).toUtf8();
        write(u"d.csv"_s, csv);
        const auto made = testsupport::runTool(
            { u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, path(u"d.qmx"_s) });
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The assertion leaves only this function, so after a failed open the caller goes on in a test
    // already marked as failed.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The text of every page without white space (the PDF reader guesses
    // spaces from the glyphs' gaps, and bold print misleads it).
    static QStringList pageTexts(const QString &file)
    {
        QPdfDocument pdf;
        // An unreadable PDF gives an empty list, which the caller's page count check then reports.
        if (pdf.load(file) != QPdfDocument::Error::None)
            return {};
        QStringList pages;
        for (int i = 0; i < pdf.pageCount(); ++i)
            pages << squeezed(pdf.getAllText(i).text());
        return pages;
    }

    // Expected strings with spaces must pass through here too: "Περιοχή 01 2024" is found in a
    // page only as "Περιοχή012024".
    static QString squeezed(QString text) { return text.remove(QRegularExpression(u"\\s+"_s)); }

    // A number as the tool formats it: in the locale it runs under.
    static QString amountText(double value)
    {
        // Copied before the default is replaced. formatPicture is given no locale, so the default
        // is switched around the call and put back, or later code in this process would format in
        // the system's locale.
        const QLocale pinned;
        QLocale::setDefault(QLocale::system());
        const QString text = tablevalues::formatPicture(value, u"#,##0.00"_s);
        QLocale::setDefault(pinned);
        return text;
    }

    QTemporaryDir m_dir;
};

TEST_F(PrintCubeTool, PagesCarryCaptionsValuesTotalsAndPageNumbers)
{
    struct Case {
        const char *name;
        QStringList options;
        QString output;
        // Follows from the line counts given with the cases: 38 + 40 leaves 23 lines for page 3,
        // 40 + 40 leaves 21, and landscape 25 + 26 + 26 leaves 24 for page 4.
        int pages;
    };
    // 101 lines of 24 pixels: 38 on a portrait first page with a title, 40
    // without, 40 on later pages; landscape 25 (title) and 26.
    const std::vector<Case> cases = {
        { "portrait with title", { u"--title"_s, u"Πωλήσεις 2024"_s }, u"out.pdf"_s, 3 },
        { "portrait, path, no title", { u"--path"_s }, u"out.pdf"_s, 3 },
        { "landscape saved report", { u"--title=Πωλήσεις 2024"_s, u"--landscape"_s }, u"out.rps"_s, 4 },
        { "another font", { u"--font"_s, u"DejaVu Serif,8"_s }, u"out.pdf"_s, 3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Three cases share out.pdf, so a file left from the case before could pass for this one's
        // output.
        QFile::remove(path(c.output));
        const auto run = testsupport::runTool(
            QStringList { u"print-cube"_s, path(u"d.qmx"_s), u"-o"_s, path(c.output) } + c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        const QByteArray count
            = c.pages == 1 ? QByteArray(": 1 page\n") : ": " + QByteArray::number(c.pages) + " pages\n";
        EXPECT_TRUE(run.out.endsWith(count)) << run.out.constData();
        EXPECT_TRUE(read(c.output).startsWith("%PDF-"));
        const QStringList pages = pageTexts(path(c.output));
        // Fatal, because first() and last() below need a list that is not empty.
        ASSERT_EQ(pages.size(), c.pages);
        // Joining the options finds the title both as an argument of its own and inside
        // "--title=...".
        const bool titled = c.options.join(u' ').contains(u"Πωλήσεις 2024"_s);
        const bool withPath = c.options.contains(u"--path"_s);
        for (int i = 0; i < pages.size(); ++i) {
            const QString &page = pages[i];
            EXPECT_TRUE(page.contains(u"Σελίδα:%1"_s.arg(i + 1))) << i;
            for (const QString &caption : { u"Περιοχή"_s, u"Έτος"_s, u"Αξία"_s })
                EXPECT_TRUE(page.contains(caption)) << i;
            // Comparing for equality also proves the title absent from later pages and from the
            // runs without one.
            EXPECT_EQ(page.contains(u"Πωλήσεις2024"_s), titled && i == 0) << i;
            EXPECT_EQ(page.contains(path(u"d.qmx"_s)), withPath) << i;
        }
        EXPECT_TRUE(pages.first().contains(squeezed(u"Περιοχή 01 2024 %1"_s.arg(amountText(1000.5)))))
            << pages.first().toStdString();
        EXPECT_TRUE(pages.first().contains(squeezed(u"Σύνολο Περιοχή 01 %1"_s.arg(amountText(1000.5)))));
        // The total is 1000 * (1 + ... + 50) + 50 * 0.5 = 1275000 + 25, and it closes the last
        // page.
        EXPECT_TRUE(pages.last().contains(squeezed(u"Γενικό Σύνολο %1"_s.arg(amountText(1275025)))))
            << pages.last().toStdString();
    }
}

TEST_F(PrintCubeTool, BadInputAndArgumentsLeaveTheOldFile)
{
    write(u"old.pdf"_s, "old contents");
    const QString out = path(u"old.pdf"_s);
    write(u"bad.qmx"_s, "not a cube");
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        QByteArray message;
    };
    // Exit code 1 stands for a cube file that cannot be read, 2 for a wrong command line; the
    // message must name the file or option at fault.
    const std::vector<Case> cases = {
        { "missing file", { path(u"missing.qmx"_s), u"-o"_s, out }, 1, "missing.qmx" },
        { "not a cube", { path(u"bad.qmx"_s), u"-o"_s, out }, 1, "bad.qmx" },
        { "no output", { path(u"d.qmx"_s) }, 2, "-o" },
        { "font without size", { path(u"d.qmx"_s), u"-o"_s, out, u"--font"_s, u"Arial"_s }, 2, "--font" },
        { "font size zero", { path(u"d.qmx"_s), u"-o"_s, out, u"--font"_s, u"Arial,0"_s }, 2, "--font" },
        { "unknown option", { path(u"d.qmx"_s), u"-o"_s, out, u"--colour"_s }, 2, "--colour" },
        { "two cubes", { path(u"d.qmx"_s), path(u"d.qmx"_s), u"-o"_s, out }, 2, "one cube file" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = testsupport::runTool(QStringList { u"print-cube"_s } + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        // The file is written once before the loop, so damage done by one case also shows in those
        // after it.
        EXPECT_EQ(read(u"old.pdf"_s), "old contents");
    }
}

} // namespace
