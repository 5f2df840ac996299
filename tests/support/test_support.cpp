#include "support/test_support.h"

#include <QProcess>
#include <QStringList>

namespace testsupport {

QString toolPath()
{
    return qEnvironmentVariable("ZYR_TOOL", QStringLiteral(ZYR_TOOL_PATH));
}

QString sourceDir()
{
    return qEnvironmentVariable("ZYR_SOURCE_DIR", QStringLiteral(ZYR_SOURCE_PATH));
}

ToolRun runTool(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(toolPath(), arguments);
    ToolRun run;
    if (!process.waitForStarted(30000))
        return run;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace testsupport
