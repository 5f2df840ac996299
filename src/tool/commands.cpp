/*
 * Builds the list of the tool's commands, one object each, in a fixed order, and hands ownership
 * to the caller. A new command needs its include and a push_back here.
 */
#include "tool/toolcommand.h"

#include "tool/calccommand.h"
#include "tool/drillcommand.h"
#include "tool/dumpbrowsercommand.h"
#include "tool/dumpcubecommand.h"
#include "tool/exportbrowsercommand.h"
#include "tool/exportcubecommand.h"
#include "tool/infocommand.h"
#include "tool/makebrowsercommand.h"
#include "tool/makecubecommand.h"
#include "tool/printbrowsercommand.h"
#include "tool/printcubecommand.h"
#include "tool/prtpdfcommand.h"
#include "tool/prttextcommand.h"

// Each command lives in a file of its own; this list is the only place that
// names them all.
std::vector<std::unique_ptr<TToolCommand>> allToolCommands()
{
    // unique_ptr cannot be copied, and a braced initializer list would copy its elements, so the
    // commands are pushed one by one.
    std::vector<std::unique_ptr<TToolCommand>> commands;
    commands.push_back(std::make_unique<TMakeCubeCommand>());
    commands.push_back(std::make_unique<TInfoCommand>());
    commands.push_back(std::make_unique<TDumpCubeCommand>());
    commands.push_back(std::make_unique<TCalcCommand>());
    commands.push_back(std::make_unique<TMakeBrowserCommand>());
    commands.push_back(std::make_unique<TDumpBrowserCommand>());
    commands.push_back(std::make_unique<TExportBrowserCommand>());
    commands.push_back(std::make_unique<TPrtTextCommand>());
    commands.push_back(std::make_unique<TPrtPdfCommand>());
    commands.push_back(std::make_unique<TPrintCubeCommand>());
    commands.push_back(std::make_unique<TExportCubeCommand>());
    commands.push_back(std::make_unique<TDrillCommand>());
    commands.push_back(std::make_unique<TPrintBrowserCommand>());
    // Returning the local vector moves it or builds it in place, so the move-only pointers inside
    // are no obstacle.
    return commands;
}
