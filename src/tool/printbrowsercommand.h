#pragma once

#include "tool/toolcommand.h"

// zyr-tool print-browser FILE.pbw -o OUT.pdf|OUT.rps: the browser window's
// printed report of the whole file, every level expanded, nothing filtered.
class TPrintBrowserCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    bool needsGui() const override { return true; }
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
