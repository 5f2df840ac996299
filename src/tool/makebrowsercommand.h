#pragma once

#include "tool/toolcommand.h"

// zyr-tool make-browser LAYOUT.json LEVEL0.csv [LEVEL1.csv ...] -o OUT.pbw: a
// browser file from a JSON layout and one CSV file per level. Nothing is
// written unless every value fits.
class TMakeBrowserCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
