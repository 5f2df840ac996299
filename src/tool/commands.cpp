#include "tool/toolcommand.h"

// Each command lives in a file of its own; this list is the only place that
// names them all.
std::vector<std::unique_ptr<TToolCommand>> allToolCommands()
{
    std::vector<std::unique_ptr<TToolCommand>> commands;
    return commands;
}
