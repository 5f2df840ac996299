#pragma once

#include "cubereport/cubereport.h"
#include "tool/toolcommand.h"

// FILE, -o OUT and the print report's options (--title T, --landscape,
// --font FAMILY,POINTS, --path), as print-cube reads them; printOption
// names the last print option given. EUsageError "expected -o OUTPUTS"
// without an output.
struct TCubePrintOptions {
    QString file;
    QString output;
    TCubePrintSettings settings;
    QString printOption;
};
TCubePrintOptions parseCubePrintOptions(const QStringList &arguments, const QString &outputs);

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
