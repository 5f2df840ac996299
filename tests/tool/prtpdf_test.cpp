/*
 * Runs the tool's prt-pdf command on small print files and checks the PDFs at the level of their
 * bytes. checkPdf follows the file's own structure, from the end marker to the cross-reference
 * table and from there to the objects, and counts the pages in two independent ways. The first
 * test compares both counts, and the number the tool reports, with the pages expected from the
 * form feeds. The second checks exit codes, messages and that a failed run leaves an old PDF as it
 * was.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class PrtPdfTool : public testing::Test
{
protected:
    // Uses EXPECT because a fatal assertion needs a function that returns void; the path comes
    // back even when the open failed.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

// The page objects of a PDF, checked through its own cross-reference table:
// every "/Type /Page" object the trailer's xref points at.
struct TPdfCheck {
    bool wellFormed = false;
    int pageObjects = 0;
    // Stays -1 until an object with /Type /Pages and a /Count is met, so a missing page tree
    // cannot match an expected count.
    int pagesCount = -1;
};

TPdfCheck checkPdf(const QByteArray &pdf)
{
    TPdfCheck check;
    if (!pdf.startsWith("%PDF-") || !pdf.trimmed().endsWith("%%EOF"))
        return check;
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return check;
    // Skips the 9 letters of "startxref" and takes the next line: "startxref\n1234\n%%EOF" gives
    // 1234. Text that is no number becomes 0 and is rejected below.
    const qsizetype xref = pdf.mid(startxref + 9).trimmed().split('\n').value(0).trimmed().toLongLong();
    if (xref <= 0 || xref >= pdf.size() || !pdf.mid(xref).startsWith("xref"))
        return check;
    // Every in-use entry of the xref table must point at "N 0 obj".
    const QList<QByteArray> lines = pdf.mid(xref).split('\n');
    const QList<QByteArray> header = lines.value(1).trimmed().split(' ');
    const int first = header.value(0).toInt();
    const int count = header.value(1).toInt();
    for (int i = 0; i < count; ++i) {
        const QList<QByteArray> entry = lines.value(2 + i).trimmed().split(' ');
        // An entry such as "0000000015 00000 n" holds offset, generation and state; free entries,
        // marked "f", point at no object.
        if (entry.value(2) != "n")
            continue;
        const qsizetype offset = entry.value(0).toLongLong();
        // With first = 0, entry 3 must lead to "3 0 obj". A wrong offset ends the check with
        // wellFormed still false.
        if (!pdf.mid(offset).startsWith(QByteArray::number(first + i) + " 0 obj"))
            return check;
        const qsizetype end = pdf.indexOf("endobj", offset);
        const QByteArray object = pdf.mid(offset, end - offset);
        // The [^s] keeps /Pages, the tree node, from being counted as a page.
        if (QRegularExpression(u"/Type\\s*/Page[^s]"_s).match(QString::fromLatin1(object)).hasMatch())
            ++check.pageObjects;
        // The dot has to match line breaks too, since /Count may stand on a later line than /Type.
        // With several such nodes the last one read wins.
        const auto pages = QRegularExpression(
            u"/Type\\s*/Pages.*?/Count\\s+(\\d+)"_s, QRegularExpression::DotMatchesEverythingOption)
                               .match(QString::fromLatin1(object));
        if (pages.hasMatch())
            check.pagesCount = pages.captured(1).toInt();
    }
    check.wellFormed = true;
    return check;
}

struct TPdfCase {
    const char *name;
    QByteArray bytes;
    QStringList options;
    int pages;
};

TEST_F(PrtPdfTool, OnePdfPageForEveryPage)
{
    QByteArray wide;
    for (int i = 0; i < 150; ++i) // longer and wider than A4: scaled down
        wide += "\x1BW1" + QByteArray(120, 'M') + "\x1BW0\r\n";
    // A form feed starts a new page even when nothing follows it, so "A\r\n\f" has 2 pages, but
    // one at the very start adds none. An empty file still gives 1 page.
    const std::vector<TPdfCase> cases = {
        { "two pages", "A\r\nB\r\n\fC\r\nD", {}, 2 },
        { "Greek in 928", "\xC1\xC2\r\n\f\xE1\r\n\f\xE2", { u"--codepage"_s, u"928"_s }, 3 },
        { "final form feed is an empty page", "A\r\n\f", {}, 2 },
        { "leading form feed is no extra page", "\fA\r\nB", {}, 1 },
        { "empty file", "", {}, 1 },
        { "larger than A4", wide + "\f" + wide, {}, 2 },
    };
    for (const TPdfCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = write(u"in.prt"_s, c.bytes);
        const QString out = m_dir.filePath(u"out.pdf"_s);
        // Without this, a run that wrote nothing could be judged by the PDF of the case before.
        QFile::remove(out);
        const auto run = testsupport::runTool(QStringList { u"prt-pdf"_s, in, u"-o"_s, out } + c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        const QByteArray pdf = read(out);
        const TPdfCheck check = checkPdf(pdf);
        EXPECT_TRUE(check.wellFormed);
        EXPECT_EQ(check.pageObjects, c.pages);
        EXPECT_EQ(check.pagesCount, c.pages);
        const QByteArray count
            = c.pages == 1 ? QByteArray(": 1 page\n") : ": " + QByteArray::number(c.pages) + " pages\n";
        EXPECT_TRUE(run.out.endsWith(count)) << run.out.constData();
        if (!c.bytes.isEmpty()) { // the page font is embedded
            EXPECT_TRUE(pdf.contains("DejaVuSansMono"));
        }
    }
}

TEST_F(PrtPdfTool, BadInputLeavesTheOldPdf)
{
    const QString out = write(u"old.pdf"_s, "old contents");
    const QString missing = m_dir.filePath(u"missing.prt"_s);
    auto run = testsupport::runTool({ u"prt-pdf"_s, missing, u"-o"_s, out });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(missing.toUtf8())) << run.err.constData();
    EXPECT_EQ(read(out), "old contents");

    const QString in = write(u"in.prt"_s, "A");
    run = testsupport::runTool({ u"prt-pdf"_s, in, u"-o"_s, m_dir.filePath(u"no/such/dir/out.pdf"_s) });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("out.pdf")) << run.err.constData();

    // In turn: no output option, -o without its value, and --page, which prt-pdf does not take.
    // Only the last names the old PDF as its output.
    for (const QStringList &usage :
        { QStringList { u"prt-pdf"_s, in }, QStringList { u"prt-pdf"_s, in, u"-o"_s },
            QStringList { u"prt-pdf"_s, in, u"-o"_s, out, u"--page"_s, u"1"_s } }) {
        run = testsupport::runTool(usage);
        EXPECT_EQ(run.exitCode, 2) << usage.join(u' ').toStdString();
        EXPECT_EQ(read(out), "old contents");
    }
}

} // namespace
