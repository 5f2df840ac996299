#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <vector>

// One subcommand of zyr-tool. main() only parses the command name and hands
// the remaining arguments to the command. A command throws EUsageError for
// bad arguments (exit 2) and EZyrError for bad input (exit 1); it returns 0
// on success. A command that writes a file checks its output first with
// checkToolOutput (tool/outputfile.h): never one of its inputs, always its
// own kind of file, and writes it through the safe writer.
class TToolCommand
{
public:
    virtual ~TToolCommand() = default;

    virtual QString name() const = 0;
    virtual QString summary() const = 0; // one line for the command list
    virtual QString usage() const = 0; // the --help text of the command
    // True when the command draws pages and needs a QGuiApplication.
    virtual bool needsGui() const { return false; }

    virtual int run(const QStringList &arguments, QTextStream &out, QTextStream &err) = 0;
};

// Every command of the tool, in the order the help lists them.
std::vector<std::unique_ptr<TToolCommand>> allToolCommands();

// Runs one command line (without the program name) the way main() does:
// "--help" handling, exit codes 0/1/2 and the one-line error on err.
int runToolCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err);

// "1 page", "2 pages": the count a command reports after writing pages.
QString pageCountText(qsizetype pages);
