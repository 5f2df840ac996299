/*
 * Checks how TPrintFile splits bytes into lines, finds pages at lines that begin with a form feed,
 * moves between them and loads from disk. Tables give fixed files with the expected lines,
 * counters and callbacks. A random test then sends the same moves to TPrintFile and to TReference,
 * a simple second implementation of the rules, and compares their position after each move. The
 * last tests cover the callback after loading, failed loads and the state before any load.
 */
#include "platform/base/error.h"
#include "printview/model/printfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Copies the lines into byte arrays that carry their own length, so comparisons include zero
// bytes.
std::vector<QByteArray> linesOf(const TPrintFile &file)
{
    std::vector<QByteArray> lines;
    for (qsizetype i = 0; i < file.LineCount(); ++i)
        lines.push_back(file.Line(i).toByteArray());
    return lines;
}

struct TSplitCase {
    const char *name;
    QByteArray bytes;
    std::vector<QByteArray> lines;
    int pageCount;
};

TEST(PrintFileLines, SplitAtLineEndsAndKeepZeroBytes)
{
    // The page count is one plus the number of lines whose first byte is a form feed: "\fA\r\nB"
    // counts 2, while "A\fB\r\nC" counts 1. An empty file has no lines but still one page. The
    // cases with a zero byte inside give a length, because QByteArray would otherwise stop reading
    // the literal at that byte.
    const std::vector<TSplitCase> cases = {
        { "two pages", QByteArray("A\r\nB\r\n\fC\r\nD"), { "A", "B", "\fC", "D" }, 2 },
        { "CR, LF and CR LF", QByteArray("A\rB\nC\r\nD"), { "A", "B", "C", "D" }, 1 },
        { "LF CR ends two lines", QByteArray("A\n\rB"), { "A", "", "B" }, 1 },
        { "CR CR LF", QByteArray("A\r\r\nB"), { "A", "", "B" }, 1 },
        { "final line end adds no line", QByteArray("A\r\n"), { "A" }, 1 },
        { "final empty line", QByteArray("A\r\n\r\n"), { "A", "" }, 1 },
        { "only a line end", QByteArray("\r\n"), { "" }, 1 },
        { "two LFs", QByteArray("\n\n"), { "", "" }, 1 },
        { "empty file", QByteArray(), {}, 1 },
        // A zero byte is a control byte like the others, not the end of the text.
        { "zero byte stays in its line", QByteArray("A\r\n\fB\0\r\n\fC\r\n", 12),
            { "A", QByteArray("\fB\0", 3), "\fC" }, 3 },
        { "zero byte first", QByteArray("\0A\r\n", 4), { QByteArray("\0A", 2) }, 1 },
        { "zero between CR and LF", QByteArray("A\r\0\nB", 5), { "A", QByteArray(1, '\0'), "B" }, 1 },
        { "empty line is no page start", QByteArray("A\r\n\r\n\fB"), { "A", "", "\fB" }, 2 },
        { "form feed inside a line", QByteArray("A\fB\r\nC"), { "A\fB", "C" }, 1 },
        { "ends in form feed", QByteArray("A\r\nB\r\n\f"), { "A", "B", "\f" }, 2 },
        { "starts with form feed", QByteArray("\fA\r\nB"), { "\fA", "B" }, 2 },
        { "bytes kept as read", QByteArray("\x1BW1\x80\xFF\t\x7F"), { "\x1BW1\x80\xFF\t\x7F" }, 1 },
    };
    for (const TSplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        TPrintFile file;
        file.LoadPrintBytes(c.bytes);
        EXPECT_EQ(linesOf(file), c.lines);
        EXPECT_EQ(file.PageCount(), c.pageCount);
        // A load leaves the model on its first page, numbered 1 even when the first line begins
        // with a form feed.
        EXPECT_EQ(file.PageNo(), 1);
        EXPECT_EQ(file.PageStart(), 0);
    }
}

enum TMove { mvFirst, mvNext, mvPrior, mvLast };

struct TStep {
    TMove move;
    qsizetype pageStart; // after the move
    int pageNo;
    bool shown; // whether the move asked for the page to be shown
};

// The steps run one after another on the same file, so each expectation depends on the moves
// before it.
struct TMoveCase {
    const char *name;
    QByteArray bytes;
    int pageCount;
    std::vector<TStep> steps;
};

void applyMove(TPrintFile &file, TMove move)
{
    switch (move) {
    case mvFirst:
        file.FirstPage();
        break;
    case mvNext:
        file.NextPage();
        break;
    case mvPrior:
        file.PriorPage();
        break;
    case mvLast:
        file.LastPage();
        break;
    }
}

TEST(PrintFilePages, MovesKeepTheirEstablishedBehaviour)
{
    const std::vector<TMoveCase> cases = {
        { "four lines, two pages", QByteArray("A\r\nB\r\n\fC\r\nD"), 2,
            { { mvNext, 2, 2, true }, { mvNext, 2, 2, false }, { mvPrior, 0, 1, true },
                { mvPrior, 0, 1, false }, { mvLast, 2, 2, true }, { mvLast, 2, 2, false },
                { mvFirst, 0, 1, true } } },
        // The final form feed is a page: NextPage reaches it, LastPage stops before it.
        { "ends with a form feed", QByteArray("A\r\nB\r\n\fC\r\n\f"), 3,
            { { mvLast, 2, 2, true }, { mvNext, 3, 3, true }, { mvNext, 3, 3, false },
                { mvLast, 2, 2, true } } },
        // The leading form feed is counted but never reached as a page of its own.
        { "starts with a form feed", QByteArray("\fA\r\nB\r\n\fC\r\nD"), 3,
            { { mvNext, 2, 2, true }, { mvNext, 2, 2, false }, { mvFirst, 0, 1, true },
                { mvLast, 2, 3, true } } },
        // Back over a lone form-feed page: lands on the page before it, PageNo drops by one.
        { "prior over a lone form feed", QByteArray("A\r\n\fB\r\n\f\r\n\fC\r\nD"), 4,
            { { mvNext, 1, 2, true }, { mvNext, 2, 3, true }, { mvNext, 3, 4, true }, { mvPrior, 1, 3, true },
                { mvPrior, 0, 2, true }, { mvPrior, 0, 2, false } } },
        { "last line starting a page is not taken by LastPage", QByteArray("A\r\n\fB"), 2,
            { { mvLast, 0, 1, false }, { mvNext, 1, 2, true }, { mvLast, 1, 2, false } } },
        { "single page", QByteArray("A\r\nB\r\nC"), 1,
            { { mvNext, 0, 1, false }, { mvPrior, 0, 1, false }, { mvLast, 0, 1, false } } },
        { "empty file", QByteArray(), 1,
            { { mvNext, 0, 1, false }, { mvPrior, 0, 1, false }, { mvLast, 0, 1, false },
                { mvFirst, 0, 1, true } } },
    };
    for (const TMoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        TPrintFile file;
        int shown = 0;
        file.OnShowPage = [&](TPrintFile &sender) {
            EXPECT_EQ(&sender, &file);
            ++shown;
        };
        file.LoadPrintBytes(c.bytes);
        EXPECT_EQ(file.PageCount(), c.pageCount);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const TStep &step = c.steps[i];
            const int before = shown;
            applyMove(file, step.move);
            EXPECT_EQ(file.PageStart(), step.pageStart);
            EXPECT_EQ(file.PageNo(), step.pageNo);
            // Compares with the count before the move, so a page shown twice fails as well as one
            // not shown at all.
            EXPECT_EQ(shown - before, step.shown ? 1 : 0);
            // Moving must leave the page count alone.
            EXPECT_EQ(file.PageCount(), c.pageCount);
        }
    }
}

TEST(PrintFilePages, PageNumberAtCountsPageStartsUpToTheLine)
{
    TPrintFile file;
    file.LoadPrintBytes(QByteArray("\fA\r\nB\r\n\fC\r\n\r\n\fD"));
    // Line numbers outside the file are accepted: -1 lies before any page start and gives 1, and
    // 99 counts all three and gives 4.
    const std::vector<std::pair<qsizetype, int>> expected
        = { { -1, 1 }, { 0, 2 }, { 1, 2 }, { 2, 3 }, { 3, 3 }, { 4, 4 }, { 99, 4 } };
    for (const auto &[line, number] : expected)
        EXPECT_EQ(file.PageNumberAt(line), number) << "line " << line;
    EXPECT_TRUE(file.IsPageStart(0));
    EXPECT_FALSE(file.IsPageStart(3));
    // PageEnd is the line after the page's last one: the next page start, or the line count 5 for
    // the last page.
    EXPECT_EQ(file.PageEnd(0), 2);
    EXPECT_EQ(file.PageEnd(2), 4);
    EXPECT_EQ(file.PageEnd(4), 5);
}

// A deliberately plain reading of the rules, byte by byte and line by line,
// to compare the indexed model against on random files.
struct TReference {
    std::vector<QByteArray> lines;
    qsizetype pageStart = 0;
    int pageNo = 1;

    explicit TReference(const QByteArray &bytes)
    {
        QByteArray current;
        bool open = false; // a line has begun and is not ended
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\r' || c == '\n') {
                lines.push_back(current);
                current.clear();
                open = false;
                // CR LF is one line end, so the LF is skipped. LF CR gets no such treatment and
                // ends two lines.
                if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                    ++i;
                continue;
            }
            current += c;
            open = true;
        }
        // Bytes after the last line end form a line; a file that ends with a line end gets no
        // extra empty one.
        if (open)
            lines.push_back(current);
    }
    qsizetype count() const { return qsizetype(lines.size()); }
    // An empty line has no first byte to look at, hence the test before the index. The index
    // itself must be within the file.
    bool isPageStart(qsizetype i) const { return !lines[size_t(i)].isEmpty() && lines[size_t(i)][0] == '\f'; }
    // The loop stops at the last line, so a larger n gives the number of the last page and -1
    // gives 1.
    int pageNumberAt(qsizetype n) const
    {
        int result = 1;
        for (qsizetype i = 0; i <= n && i < count(); ++i)
            result += isPageStart(i) ? 1 : 0;
        return result;
    }
    void first()
    {
        pageNo = 1;
        pageStart = 0;
    }
    void next()
    {
        // Begins after the current page start, which would otherwise be found again. When no later
        // page start exists, both position and number stay as they are.
        qsizetype i = pageStart + 1;
        while (i < count() && !isPageStart(i))
            ++i;
        if (i < count()) {
            pageStart = i;
            ++pageNo;
        }
    }
    void prior()
    {
        qsizetype n = pageStart - 1;
        if (n >= 0 && isPageStart(n))
            --n;
        while (n > 0 && !isPageStart(n))
            --n;
        if (n < 0)
            n = 0;
        if (n < pageStart) {
            pageStart = n;
            --pageNo;
        }
    }
    void last()
    {
        // Leaves the last line out of the search, so a closing form feed is not taken as the last
        // page. In files of fewer than two lines the index is negative and nothing happens.
        qsizetype i = count() - 2;
        while (i >= 0 && !isPageStart(i))
            --i;
        // Without a move the number is left alone, even where counting would give another. After a
        // move it is counted afresh, not stepped.
        if (i >= 0 && i != pageStart) {
            pageStart = i;
            pageNo = pageNumberAt(i);
        }
    }
};

TEST(PrintFilePages, AgreesWithAPlainReadingOnRandomFiles)
{
    // The fixed seed repeats the same files and moves on each run, so a failure can be reproduced.
    QRandomGenerator random(20240314);
    // The form feed is listed twice to make page starts more frequent; line ends, a zero byte and
    // an escape are mixed in with the letters.
    const char alphabet[] = { 'A', 'b', '\r', '\n', '\f', '\f', '\x1B', '\0' };
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        // The upper bound is exclusive, so files have 0 to 23 bytes and empty ones are included.
        const int length = int(random.bounded(0, 24));
        for (int i = 0; i < length; ++i) {
            const char c = alphabet[random.bounded(int(sizeof alphabet))];
            bytes += c;
        }
        // Shown in hexadecimal because the bytes are largely control characters that a terminal
        // would not display.
        SCOPED_TRACE(testing::Message() << "bytes " << bytes.toHex().constData());
        TPrintFile file;
        file.LoadPrintBytes(bytes);
        TReference reference(bytes);
        ASSERT_EQ(linesOf(file), reference.lines);
        // An empty file passes -1 here, which gives the one page it is expected to have.
        ASSERT_EQ(file.PageCount(), reference.pageNumberAt(reference.count() - 1));
        for (qsizetype i = 0; i < reference.count(); ++i)
            ASSERT_EQ(file.IsPageStart(i), reference.isPageStart(i));
        for (int step = 0; step < 12; ++step) {
            // The bound matches the four values of TMove, 0 to 3.
            const auto move = TMove(random.bounded(4));
            applyMove(file, move);
            switch (move) {
            case mvFirst:
                reference.first();
                break;
            case mvNext:
                reference.next();
                break;
            case mvPrior:
                reference.prior();
                break;
            case mvLast:
                reference.last();
                break;
            }
            ASSERT_EQ(file.PageStart(), reference.pageStart) << "move " << move << " at step " << step;
            ASSERT_EQ(file.PageNo(), reference.pageNo) << "move " << move << " at step " << step;
        }
    }
}

TEST(PrintFileLoad, ReadsTheFileAndReportsTheLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.prt"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\x1BG\x80\x81\r\n\fPAGE 2\r\n");
    // Closing writes out what QFile still holds in its buffer, so the load sees the whole file.
    out.close();

    TPrintFile file;
    int loaded = 0;
    file.OnLoaded = [&](TPrintFile &) { ++loaded; };
    file.LoadPrintFile(path);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(linesOf(file), (std::vector<QByteArray> { "\x1BG\x80\x81", "\fPAGE 2" }));
    EXPECT_EQ(file.PageCount(), 2);
}

TEST(PrintFileLoad, AFailedLoadKeepsThePreviousFile)
{
    QTemporaryDir dir;
    // A path that does not exist and one that is a folder.
    std::vector<QString> badPaths = { dir.filePath(QStringLiteral("missing.prt")), dir.path() };
#ifdef Q_OS_UNIX
    // A pipe nobody writes to must not block the load.
    const QString fifo = dir.filePath(QStringLiteral("pipe.prt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    badPaths.push_back(fifo);
#endif
    for (const QString &bad : badPaths) {
        SCOPED_TRACE(bad.toStdString());
        TPrintFile file;
        file.LoadPrintBytes(QByteArray("A\r\n\fB\r\n\fC"));
        // Leaves the first page on purpose: had the failed load reset the position, the page
        // number would be 1 again and not the expected 2.
        file.NextPage();
        int loaded = 0;
        file.OnLoaded = [&](TPrintFile &) { ++loaded; };
        try {
            file.LoadPrintFile(bad);
            // Reached only when the load returns without throwing. It also ends the test, so the
            // paths that follow are not tried.
            FAIL() << "no error";
        } catch (const EZyrError &e) {
            // The message has to name the path that could not be loaded.
            EXPECT_TRUE(e.message().contains(bad)) << e.message().toStdString();
        }
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(file.LineCount(), 3);
        EXPECT_EQ(file.PageNo(), 2);
        EXPECT_EQ(file.PageStart(), 1);
        EXPECT_EQ(file.PageCount(), 3);
    }
}

TEST(PrintFileLoad, CountersAreZeroBeforeTheFirstLoad)
{
    TPrintFile file;
    EXPECT_EQ(file.LineCount(), 0);
    EXPECT_EQ(file.PageNo(), 0);
    EXPECT_EQ(file.PageCount(), 0);
    // Moves before any load must change nothing. The number stays 0 here, unlike after loading an
    // empty file, where it is 1.
    file.NextPage();
    file.LastPage();
    file.PriorPage();
    EXPECT_EQ(file.PageNo(), 0);
}

} // namespace
