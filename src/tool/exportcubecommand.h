#pragma once

#include "tool/toolcommand.h"

// zyr-tool export-cube FILE.qmx -o OUT.xlsx|OUT.csv|OUT.pdf [print options]:
// the cube's result table as the viewer exports it, from the cube's saved
// state; the kind of file by OUT's extension.
class TExportCubeCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    bool needsGui() const override { return true; }
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
