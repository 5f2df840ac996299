/*
 * Tests the prt-text command, which prints the text of a printer file without its control codes.
 * Most cases call runToolCommandLine inside the test process, with strings in place of the output
 * streams, so text and messages can be compared as Unicode. Good input must give the exact text
 * and no message; bad input or usage must give a message and no text. The last test starts the
 * real program, because only there does the text become bytes.
 */
#include "support/test_support.h"
#include "tool/toolcommand.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct TRun {
    int code;
    QString out;
    QString err;
};

TRun prtText(const QStringList &arguments)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code = runToolCommandLine(QStringList { u"prt-text"_s } + arguments, outStream, errStream);
    // The strings are copied into the result after the flush, so no text can be left behind in a
    // stream.
    outStream.flush();
    errStream.flush();
    return { code, out, err };
}

class PrtTextTool : public testing::Test
{
protected:
    // Calls that use the default name replace the same file, so a test needing two inputs at once
    // must name them.
    QString write(const QByteArray &bytes, const QString &name = u"in.prt"_s)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

// Two pages: a double-width Greek title and a 737 frame, then a condensed
// line, a tab and an unknown escape.
const QByteArray kSmall = "\x1B@\x1BW1\x80\x81\x82\x1BW0\r\n"
                          "\xC9\xCD\xBB \x98\xE1\r\n"
                          "\f\x0F"
                          "A\tB\x12\x1B"
                          "E\r\n"
                          "\x1B"
                          "4end\x1B"
                          "5";

struct TTextCase {
    const char *name;
    QByteArray bytes;
    QStringList options;
    QString expected;
};

TEST_F(PrtTextTool, PrintsTheTextAsTheViewerShowsIt)
{
    // In kSmall the tab and the control bytes show nothing. ESC W and ESC 4 vanish with their
    // argument or letter, but ESC E is not known, so only the ESC goes and "A\tB", ESC, "E" prints
    // as "ABE". Pages are parted by a line holding a form feed, and an empty page prints as one
    // empty line. The cases with a zero byte pass their length, 9 and 21, since a QByteArray made
    // from a plain literal would end at that byte.
    const std::vector<TTextCase> cases = {
        { "437 reads code page 737", kSmall, {}, u"ΑΒΓ\n╔═╗ αά\n\f\nABE\nend\n"_s },
        { "explicit 437", kSmall, { u"--codepage"_s, u"437"_s }, u"ΑΒΓ\n╔═╗ αά\n\f\nABE\nend\n"_s },
        { "928 reads ISO 8859-7", "\xC1\xC2\xC3\r\n\fK\xE1\xDC", { u"--codepage=928"_s },
            u"ΑΒΓ\n\f\nKαά\n"_s },
        { "one page", kSmall, { u"--page"_s, u"2"_s }, u"ABE\nend\n"_s },
        { "first page", kSmall, { u"--page=1"_s }, u"ΑΒΓ\n╔═╗ αά\n"_s },
        { "leading form feed: no separator before it", "\fA\r\nB", {}, u"A\nB\n"_s },
        { "final form feed: an empty last page", "A\r\n\f", {}, u"A\n\f\n\n"_s },
        { "final form feed page by number", "A\r\n\f", { u"--page"_s, u"2"_s }, u"\n"_s },
        { "empty file", "", {}, QString() },
        // A zero byte shows nothing and the text goes on after it.
        { "zero byte is a control byte", QByteArray("A\r\nB\0C\r\nD", 9), {}, u"A\nBC\nD\n"_s },
        // ESC C NUL n (page length in inches) must not lose page 2.
        { "page length in inches",
            QByteArray("\x1B"
                       "C\0\x0BPage 1\r\n\fPage 2\r\n",
                21),
            {}, u"Page 1\n\f\nPage 2\n"_s },
    };
    for (const TTextCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The input file goes first and the options after it; the file is written anew for each
        // case.
        const TRun run = prtText(QStringList { write(c.bytes) } + c.options);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.expected);
        EXPECT_TRUE(run.err.isEmpty());
    }
}

struct TFailCase {
    const char *name;
    QStringList arguments; // %1 is the good file, %2 a missing one
    int code;
    QString inMessage;
};

TEST_F(PrtTextTool, BadInputAndBadUsage)
{
    const QString good = write(kSmall);
    const QString missing = m_dir.filePath(u"missing.prt"_s);
    // Code 2 is for what the command line alone shows to be wrong, such as page 0. Page 3 is a
    // valid number, but kSmall has two pages, so it fails with code 1 and the message names the
    // file.
    const std::vector<TFailCase> cases = {
        { "missing file", { missing }, 1, missing },
        { "a directory", { m_dir.path() }, 1, m_dir.path() },
        { "page beyond the end", { good, u"--page"_s, u"3"_s }, 1, good },
        { "no file", {}, 2, u"print file"_s },
        { "two files", { good, good }, 2, u"one print file"_s },
        { "unknown code page", { good, u"--codepage"_s, u"850"_s }, 2, u"850"_s },
        { "code page without value", { good, u"--codepage"_s }, 2, u"--codepage"_s },
        { "page zero", { good, u"--page"_s, u"0"_s }, 2, u"--page"_s },
        { "page not a number", { good, u"--page"_s, u"two"_s }, 2, u"two"_s },
        { "unknown option", { good, u"--pages"_s }, 2, u"--pages"_s },
        { "output is not taken", { good, u"-o"_s, u"x.txt"_s }, 2, u"-o"_s },
    };
    for (const TFailCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = prtText(c.arguments);
        EXPECT_EQ(run.code, c.code);
        // A failed run must leave standard output empty, so that a caller who redirects it gets no
        // partial text.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.inMessage)) << run.err.toStdString();
        if (c.code == 1) { // bad input: exactly one line
            EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        }
    }
}

// Compares raw bytes from the separate process; page 1 has both Greek letters and frame
// characters, which take several bytes each in UTF-8 and would show a wrong encoding.
TEST_F(PrtTextTool, WritesUtf8FromTheProgram)
{
    const testsupport::ToolRun run
        = testsupport::runTool({ u"prt-text"_s, write(kSmall), u"--page"_s, u"1"_s });
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, u"ΑΒΓ\n╔═╗ αά\n"_s.toUtf8());
}

} // namespace
