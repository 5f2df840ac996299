#pragma once

#include "tool/toolcommand.h"

// zyr-tool calc FORMULA [NAME=VALUE ...]: evaluates a formula the way a
// calculated summary is evaluated and prints its value.
class TCalcCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
