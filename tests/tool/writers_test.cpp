/*
 * Runs the command line tool on a small set of real input files and checks what it leaves on disk.
 * The fixture builds the inputs in a temporary folder, partly by running the tool itself, and then
 * takes a snapshot of the folder. The first test runs a table of command lines and compares the
 * folder with that snapshot after each, so a case that leaves something behind would disturb the
 * next. The second test starts the tool as a separate process, waits for its temporary file to
 * appear and sends it SIGTERM.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The files every writing command reads, made once per test: a cube and
// its definition and data, a SQLite database, a browser file and its layout
// and level, a print file.
class ToolWriters : public ::testing::Test
{
protected:
    // Order matters here: the source files come first, then the cube and browser file made from
    // them, then the links to those, and last the snapshot. The ASSERT macros return from SetUp at
    // the first failure, and GoogleTest then skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write(u"d.json"_s, R"({
            "Dimensions": [{"CubeFieldName": "Region", "CubeFieldSize": 20}],
            "Summaries": [{"CubeFieldName": "Amount", "CubeFieldSize": 10}],
            "Columns": [{"name": "Region", "type": "ftString", "size": 20}, {"name": "Amount", "type": "ftFloat"}]
        })");
        write(u"d.csv"_s, "Region,Amount\nΉπειρος,1.5\nΚρήτη,2\n");
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path(u"d.db"_s)).constData(), &db), SQLITE_OK);
        // The result is kept and checked after the close, because a failing ASSERT returns at once
        // and would leave the database open.
        const int created = sqlite3_exec(db,
            "CREATE TABLE t(Region TEXT, Amount REAL); INSERT INTO t VALUES('Ήπειρος', 1.5), ('Κρήτη', 2);",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(created, SQLITE_OK);
        write(u"layout.json"_s, R"({"Title": "Τ", "Levels": [
            {"Columns": [{"name": "LID", "type": "ftInteger"}, {"name": "Όνομα", "type": "ftString", "size": 20}],
             "Shown": [{"Caption": "Όνομα", "Field": "Όνομα"}]}]})");
        write(u"l0.csv"_s, "LID,Όνομα\n1,Α\n2,Β\n");
        write(u"a.prt"_s, "A\r\nB\r\n");
        // The cube and the browser file come from the tool's own commands, so a failure here
        // points at make-cube or make-browser and not at the case under test.
        for (const QStringList &make : {
                 QStringList {
                     u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, path(u"d.qmx"_s) },
                 QStringList { u"make-browser"_s, path(u"layout.json"_s), path(u"l0.csv"_s), u"-o"_s,
                     path(u"r.pbw"_s) },
             }) {
            const auto made = testsupport::runTool(make);
            ASSERT_EQ(made.exitCode, 0) << made.err.constData();
        }
        ASSERT_TRUE(QFile::link(path(u"d.qmx"_s), path(u"cube-link.pdf"_s)));
        ASSERT_TRUE(QFile::link(u"a.prt"_s, path(u"prt-link.pdf"_s))); // relative
        // The link ends in .qmx while its target is a database. The name therefore passes as a
        // cube output, and the refusal has to come from comparing the files behind the names.
        ASSERT_TRUE(QFile::link(path(u"d.db"_s), path(u"db-link.qmx"_s)));
        // A hard link is a second name of the same file with no target to follow, so resolving
        // symbolic links cannot reveal that hard.TXT is r.pbw.
        ASSERT_EQ(::link(QFile::encodeName(path(u"r.pbw"_s)).constData(),
                      QFile::encodeName(path(u"hard.TXT"_s)).constData()),
            0);
        // Links to files are listed too and are read through to their targets, so the snapshot
        // holds the content behind each name.
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            m_before.insert(name, read(name));
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A failed ASSERT in this helper returns from the helper alone; the caller goes on. The file
    // is opened without text translation, so the \r\n of the print file reaches the disk as
    // written.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty. An input that vanished or was truncated thus
    // shows up as a difference from its snapshot.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    // File name to content, as it stood at the end of SetUp.
    QHash<QString, QByteArray> m_before;
};

// A command never writes over one of its inputs, reached by its name, a
// link or a hard link, and writes only its own kind of file (a device or a
// pipe takes anything). "@" stands for the test's folder.
TEST_F(ToolWriters, AnOutputThatIsAnInputOrOfAnotherKindIsRefusedAndNothingWritten)
{
    struct Case {
        QString line;
        // The table uses 1 where the output is an input, 2 where its extension is wrong and 0 for
        // success.
        int code;
        QString message; // in standard error, "@" for the folder; empty for success
        QString written; // the file a success makes
    };
    const std::vector<Case> cases = {
        // The output is one of the inputs.
        { u"print-cube @/d.qmx -o @/d.qmx"_s, 1, u"zyr-tool print-cube: @/d.qmx: is one of the inputs"_s,
            {} },
        { u"print-cube @/d.qmx -o @/cube-link.pdf"_s, 1, u"@/cube-link.pdf: is one of the inputs"_s, {} },
        { u"export-cube @/d.qmx -o @/cube-link.pdf"_s, 1, u"@/cube-link.pdf: is one of the inputs"_s, {} },
        { u"drill @/d.qmx --row 1 -o @/d.qmx"_s, 1, u"zyr-tool drill: @/d.qmx: is one of the inputs"_s, {} },
        { u"make-cube @/d.json @/d.csv -o @/d.csv"_s, 1,
            u"zyr-tool make-cube: @/d.csv: is one of the inputs"_s, {} },
        { u"make-cube @/d.json @/d.csv -o @/d.json"_s, 1, u"@/d.json: is one of the inputs"_s, {} },
        // A SQLite file is an input of make-cube, by its name or a link.
        { u"make-cube --db sqlite:@/d.db --sql SELECT*FROM\"t\" -o @/d.db"_s, 1,
            u"zyr-tool make-cube: @/d.db: is one of the inputs"_s, {} },
        { u"make-cube --db sqlite:@/d.db --sql SELECT*FROM\"t\" -o @/db-link.qmx"_s, 1,
            u"@/db-link.qmx: is one of the inputs"_s, {} },
        { u"make-browser @/layout.json @/l0.csv -o @/l0.csv"_s, 1,
            u"zyr-tool make-browser: @/l0.csv: is one of the inputs"_s, {} },
        { u"prt-pdf @/a.prt -o @/a.prt"_s, 1, u"zyr-tool prt-pdf: @/a.prt: is one of the inputs"_s, {} },
        { u"prt-pdf @/a.prt -o @/prt-link.pdf"_s, 1, u"@/prt-link.pdf: is one of the inputs"_s, {} },
        { u"export-browser @/r.pbw -o @/hard.TXT"_s, 1,
            u"zyr-tool export-browser: @/hard.TXT: is one of the inputs"_s, {} },
        // The output is not the command's kind: the usage follows.
        { u"print-cube @/d.qmx -o @/out.txt"_s, 2, u"usage: zyr-tool print-cube"_s, {} },
        { u"export-cube @/d.qmx -o @/out.txt"_s, 2, u"the output must end in .xlsx or .csv or .pdf"_s, {} },
        { u"drill @/d.qmx --row 1 -o @/out.pdf"_s, 2, u"the output must end in .csv or .xlsx"_s, {} },
        { u"make-cube @/d.json @/d.csv -o @/out.pbw"_s, 2, u"@/out.pbw: the output must end in .qmx"_s, {} },
        { u"make-cube --db sqlite:@/d.db --sql SELECT*FROM\"t\" -o @/out.db"_s, 2,
            u"@/out.db: the output must end in .qmx"_s, {} },
        { u"make-browser @/layout.json @/l0.csv -o @/out.qmx"_s, 2, u"usage: zyr-tool make-browser"_s, {} },
        { u"prt-pdf @/a.prt -o @/out.rps"_s, 2, u"@/out.rps: the output must end in .pdf"_s, {} },
        { u"prt-pdf @/a.prt -o @/pdf"_s, 2, u"usage: zyr-tool prt-pdf"_s, {} },
        { u"export-browser @/r.pbw -o @/out.pdf"_s, 2, u"the output must end in .txt or .xlsx"_s, {} },
        // Extensions compare without case.
        { u"print-cube @/d.qmx -o @/OUT.PDF"_s, 0, {}, u"OUT.PDF"_s },
        { u"print-cube @/d.qmx -o @/out.Rps"_s, 0, {}, u"out.Rps"_s },
        { u"make-cube @/d.json @/d.csv -o @/C.QMX"_s, 0, {}, u"C.QMX"_s },
        { u"make-cube --db sqlite:@/d.db --sql SELECT*FROM\"t\" -o @/D.Qmx"_s, 0, {}, u"D.Qmx"_s },
        { u"make-browser @/layout.json @/l0.csv -o @/B.Pbw"_s, 0, {}, u"B.Pbw"_s },
        { u"prt-pdf @/a.prt -o @/P.pDf"_s, 0, {}, u"P.pDf"_s },
        { u"export-cube @/d.qmx -o @/E.XLSX"_s, 0, {}, u"E.XLSX"_s },
        { u"drill @/d.qmx --row 1 -o @/R.Csv"_s, 0, {}, u"R.Csv"_s },
        // A device takes anything.
        { u"print-cube @/d.qmx -o /dev/null"_s, 0, {}, {} },
        { u"make-cube @/d.json @/d.csv -o /dev/null"_s, 0, {}, {} },
        { u"make-browser @/layout.json @/l0.csv -o /dev/null"_s, 0, {}, {} },
        { u"prt-pdf @/a.prt -o /dev/null"_s, 0, {}, {} },
        { u"export-browser @/r.pbw -o /dev/null"_s, 0, {}, {} },
        { u"export-cube @/d.qmx -o /dev/null"_s, 0, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The line is split at blanks before "@" is replaced, so a temporary folder with a blank
        // in its path stays one argument. It also means that no argument in the table may hold a
        // blank, which is why the SQL reads SELECT*FROM"t".
        QStringList arguments;
        for (const QString &word : c.line.split(u' '))
            arguments << QString(word).replace(u'@', m_dir.path());
        const auto run = testsupport::runTool(arguments);
        EXPECT_EQ(run.exitCode, c.code) << run.err.constData();
        const QString err = QString::fromUtf8(run.err);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(err.contains(QString(c.message).replace(u'@', m_dir.path()))) << run.err.constData();
        }
        // The inputs are as they were, and nothing else stands in the folder.
        QStringList expected = m_before.keys();
        if (!c.written.isEmpty())
            expected << c.written;
        // The keys of a QHash come in no fixed order, so both lists are sorted before they are
        // compared.
        expected.sort();
        // Hidden brings in names that start with a dot, such as a temporary left behind, and
        // System brings in broken links.
        QStringList actual = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        actual.sort();
        EXPECT_EQ(actual, expected);
        for (auto it = m_before.cbegin(); it != m_before.cend(); ++it)
            EXPECT_EQ(read(it.key()), it.value()) << qPrintable(it.key());
        // A success must leave a file with content. It is removed so that the next case again
        // starts from the snapshot; for /dev/null the name is empty and there is nothing to
        // remove.
        if (!c.written.isEmpty()) {
            EXPECT_FALSE(read(c.written).isEmpty());
            QFile::remove(path(c.written));
        }
    }
}

// The tool stopped while it writes a big export leaves neither a temporary
// nor a half file, and dies of the signal.
TEST_F(ToolWriters, AnExportStoppedBySigtermLeavesNoTemporary)
{
    QByteArray csv = "LID,Όνομα\n";
    // The 200000 rows make the export last long enough to be caught at work. Row 3, for example,
    // is "3,Όνομα πελάτη 21".
    for (int i = 1; i <= 200000; ++i)
        csv += QByteArray::number(i) + ",Όνομα πελάτη " + QByteArray::number(i * 7) + '\n';
    write(u"big.csv"_s, csv);
    const auto made = testsupport::runTool(
        { u"make-browser"_s, path(u"layout.json"_s), path(u"big.csv"_s), u"-o"_s, path(u"big.pbw"_s) });
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    // Taken after big.pbw is made, so the list after the signal must equal it exactly: no
    // temporary and no output under its final name.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

    for (const QString &output : { u"out.txt"_s, u"out.xlsx"_s }) {
        SCOPED_TRACE(output.toStdString());
        QProcess tool;
        tool.start(
            testsupport::toolPath(), { u"export-browser"_s, path(u"big.pbw"_s), u"-o"_s, path(output) });
        ASSERT_TRUE(tool.waitForStarted());
        // Stopped as soon as its temporary stands.
        bool seen = false;
        // Up to 60000 looks with a pause of 500 microseconds after each miss, so the wait lasts 30
        // seconds or somewhat more before the test gives up.
        for (int i = 0; i < 60000 && !seen && tool.state() == QProcess::Running; ++i) {
            // For out.txt the pattern is ".out.txt.*.tmp". The leading dot makes the file hidden,
            // so the filter needs QDir::Hidden to find it.
            seen = !QDir(m_dir.path())
                        .entryList({ u"."_s + output + u".*.tmp"_s }, QDir::Files | QDir::Hidden)
                        .isEmpty();
            if (!seen)
                QThread::usleep(500);
        }
        ASSERT_TRUE(seen) << "the export ended before its temporary was seen";
        ::kill(pid_t(tool.processId()), SIGTERM);
        ASSERT_TRUE(tool.waitForFinished(60000));
        // QProcess reports CrashExit for a process ended by a signal. A tool that cleaned up and
        // then left through a plain exit would give NormalExit and fail here.
        EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
}

} // namespace
