#pragma once

#include "tool/toolcommand.h"

// zyr-tool drill FILE.qmx --row N [-o OUT.csv|OUT.xlsx]: the source rows
// behind result row N (from 1, in dump-cube's order).
class TDrillCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
