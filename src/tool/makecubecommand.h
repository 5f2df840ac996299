#pragma once

#include "tool/toolcommand.h"

// zyr-tool make-cube DEFINITION.json DATA.csv -o OUT.qmx: a cube file from a
// JSON definition and CSV data. Nothing is written unless every value fits.
class TMakeCubeCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
