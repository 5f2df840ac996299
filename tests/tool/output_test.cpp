#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct TFullRun {
    int exitCode = -1;
    QByteArray err;
};

// The tool with its standard output on a device that is always full.
TFullRun runIntoFullDevice(const QStringList &arguments)
{
    TFullRun run;
    QProcess process;
    process.setStandardOutputFile(u"/dev/full"_s);
    process.start(testsupport::toolPath(), arguments);
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

// Output that cannot be written fails the command: "dump-cube > /dev/full"
// exited 0 before.
TEST(ToolOutput, AFullStandardOutputFailsTheCommand)
{
    if (!QFile::exists(u"/dev/full"_s))
        GTEST_SKIP() << "no /dev/full";
    // A cube whose dump is far longer than any output buffer.
    QTemporaryDir dir;
    const QString cubeFile = dir.filePath(u"rows.qmx"_s);
    TUniCube cube;
    cube.Dimensions()->Add()->SetCubeFieldName(u"Name"_s);
    TMemTable table;
    table.addField(u"Name"_s, ftString, 20);
    table.createDataSet();
    for (int i = 0; i < 5000; ++i) {
        table.append();
        table.field(0)->setValue(u"row %1"_s.arg(i));
        table.post();
    }
    WriteCubeFile(cubeFile, cube, &table);

    const std::vector<QStringList> commands = {
        { u"dump-cube"_s, cubeFile },
        { u"info"_s, cubeFile },
        { u"calc"_s, u"1+2"_s },
        { u"--help"_s },
        { u"calc"_s, u"--help"_s },
    };
    for (const QStringList &arguments : commands) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const TFullRun run = runIntoFullDevice(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("zyr-tool: cannot write the output")) << run.err.constData();
    }
    // A command that already failed keeps its own exit code.
    const TFullRun usage = runIntoFullDevice({ u"calc"_s });
    EXPECT_EQ(usage.exitCode, 2);
}
