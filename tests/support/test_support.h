#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Path of the zyr-tool binary built beside the tests (set by ctest).
QString toolPath();

// Root of the source tree (set by ctest), for the example files.
QString sourceDir();

// Output and exit code of one zyr-tool run.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ToolRun runTool(const QStringList &arguments, const QByteArray &input = {});

} // namespace testsupport
