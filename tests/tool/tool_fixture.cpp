/*
 * Runs one tool command line within the calling process and hands back its exit code and output.
 */
#include "tool_fixture.h"

#include "tool/toolcommand.h"

#include <QTextStream>

ToolResult runTool(const QStringList &arguments)
{
    ToolResult run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = runToolCommandLine(arguments, out, err);
    out.flush();
    err.flush();
    return run;
}
