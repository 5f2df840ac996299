#pragma once

#include "tool/toolcommand.h"

// zyr-tool dump-cube FILE.qmx [--format csv|json] [--display] [--stats]
// [--chart [--three-dims]]: builds a cube file as the viewer opens it and
// prints the result table, or the table its chart draws.
class TDumpCubeCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
