#pragma once

#include "tool/toolcommand.h"

// zyr-tool info FILE.qmx: the cube's definition as JSON (the form make-cube
// reads), its source table's Columns and RowCount.
class TInfoCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
