#pragma once

#include <QString>
#include <QStringList>

// A command line of zyr-tool run in this process, with what it printed.
struct ToolResult {
    int code = -1;
    QString out;
    QString err;
};

ToolResult runTool(const QStringList &arguments);
