#include "support/test_support.h"

#include <QFile>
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

PostgresServer postgresServer()
{
    const QString state = qEnvironmentVariable("ZYR_PG_STATE", QStringLiteral(ZYR_PG_STATE_PATH));
    const auto line = [&state](const char *name) {
        QFile file(state + QLatin1Char('/') + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    return { line("url"), line("pwurl"), line("password") };
}

} // namespace testsupport
