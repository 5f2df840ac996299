#include "tool/toolcommand.h"

#include "tool/calc_command.h"
#include "tool/dumpbrowser_command.h"
#include "tool/dumpcube_command.h"
#include "tool/exportbrowser_command.h"
#include "tool/info_command.h"
#include "tool/makebrowser_command.h"
#include "tool/makecube_command.h"
#include "tool/printcube_command.h"
#include "tool/prtpdf_command.h"
#include "tool/prttext_command.h"

// Each command lives in a file of its own; this list is the only place that
// names them all.
std::vector<std::unique_ptr<TToolCommand>> allToolCommands()
{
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
    return commands;
}
