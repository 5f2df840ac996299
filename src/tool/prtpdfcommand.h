#pragma once

#include "tool/toolcommand.h"

// zyr-tool prt-pdf FILE.prt -o OUT.pdf [--codepage 437|928]: every page of a
// print file drawn as the viewer draws it, one PDF page each, fitted to A4.
class TPrtPdfCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    bool needsGui() const override { return true; }
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
