#pragma once

#include "tool/toolcommand.h"

// zyr-tool print-cube FILE.qmx -o OUT.pdf [--title T] [--landscape]
// [--font FAMILY,POINTS] [--path]: the cube's report as the viewer prints
// it, into a PDF (a .rps saved report is the same PDF).
class TPrintCubeCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    bool needsGui() const override { return true; }
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
