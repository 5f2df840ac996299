#pragma once

#include "tool/toolcommand.h"

// zyr-tool make-cube [DEFINITION.json] (DATA.csv | --db URL --sql QUERY)
// -o OUT.qmx: a cube file from CSV data or a database query, its definition
// written by hand or inferred from the columns. Nothing is written unless
// every value fits.
class TMakeCubeCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
