/*
 * Gives the tests their surroundings: paths, the details of the test servers, a way to run the
 * tool as a child process and environment variables that are put back afterwards. Each path comes
 * from an environment variable when that is set, else from a macro fixed at build time. The server
 * details are read from small files in a state folder.
 */
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QString lupdatePath()
{
    return qEnvironmentVariable("LUPDATE", QStringLiteral(ZYR_LUPDATE_PATH));
}

ToolRun runTool(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(toolPath(), arguments);
    ToolRun run;
    // A tool that does not start leaves the exit code at -1 and both outputs empty.
    if (!process.waitForStarted(30000))
        return run;
    if (!input.isEmpty())
        process.write(input);
    // The end of input: a tool that reads its standard input to the end would otherwise go on
    // waiting.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    // After a crash exitCode() has no meaning, so -1 stands for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

namespace {

PostgresServer serverIn(const QString &state)
{
    // A file that cannot be opened gives an empty string; trimming drops the newline at the end.
    const auto line = [&state](const char *name) {
        QFile file(state + QLatin1Char('/') + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    return { line("url"), line("pwurl"), line("password") };
}

QString firstState()
{
    return qEnvironmentVariable("ZYR_PG_STATE", QStringLiteral(ZYR_PG_STATE_PATH));
}

} // namespace

PostgresServer postgresServer()
{
    return serverIn(firstState());
}

PostgresServer postgresServer(const QString &name)
{
    // The name replaces the last part of the first folder's path: /run/pg and "pgshard1" give
    // /run/pgshard1.
    return serverIn(QFileInfo(firstState()).dir().filePath(name));
}

} // namespace testsupport

TScopedEnvironment::~TScopedEnvironment()
{
    // Newest first: for a variable set twice, the oldest entry, with the value from before the
    // object, is put back last.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
}

void TScopedEnvironment::save(const char *name)
{
    // qgetenv gives empty bytes both for an unset and for an empty variable, so wasSet is kept
    // beside the value.
    m_saved.append({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
}

void TScopedEnvironment::set(const char *name, const QString &value)
{
    save(name);
    qputenv(name, value.toLocal8Bit());
}

void TScopedEnvironment::unset(const char *name)
{
    save(name);
    qunsetenv(name);
}
