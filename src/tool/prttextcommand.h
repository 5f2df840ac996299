#pragma once

#include "tool/toolcommand.h"

// zyr-tool prt-text FILE.prt [--codepage 437|928] [--page N]: the text of a
// print file in UTF-8, as the viewer shows it, a form-feed line between pages.
class TPrtTextCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
