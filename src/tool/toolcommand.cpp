/*
 * Picks the command named by the first argument, runs it with the rest and turns its outcome into
 * an exit code. Requested help goes to out with code 0, while errors and the list shown for a
 * missing or unknown command go to err.
 */
#include "tool/toolcommand.h"

#include "platform/base/error.h"

namespace {

QString commandList(const std::vector<std::unique_ptr<TToolCommand>> &commands)
{
    QString text = QStringLiteral("usage: zyr-tool COMMAND [ARGS...]\n\ncommands:\n");
    // The width -12 pads names on the right: "prt-pdf" gets five spaces before the two fixed ones.
    for (const auto &command : commands)
        text += QStringLiteral("  %1  %2\n").arg(command->name(), -12).arg(command->summary());
    text += QStringLiteral("\n'zyr-tool COMMAND --help' describes one command.\n");
    return text;
}

} // namespace

int runToolCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const auto commands = allToolCommands();
    if (arguments.isEmpty()) {
        err << commandList(commands);
        return 2;
    }
    const QString &name = arguments.first();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        out << commandList(commands);
        return 0;
    }
    for (const auto &command : commands) {
        if (command->name() != name)
            continue;
        const QStringList rest = arguments.mid(1);
        // Help is looked for anywhere in the arguments and before run, so it works even when the
        // others are incomplete.
        if (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h"))) {
            out << command->usage();
            return 0;
        }
        try {
            return command->run(rest, out, err);
        } catch (const EUsageError &e) {
            err << "zyr-tool " << name << ": " << e.message() << "\n" << command->usage();
            return 2;
        } catch (const EZyrError &e) {
            err << "zyr-tool " << name << ": " << e.message() << "\n";
            // Only usage errors repeat the usage text; other failures give just the message and
            // code 1.
            return 1;
        } catch (const std::exception &e) {
            err << "zyr-tool " << name << ": " << QString::fromUtf8(e.what()) << "\n";
            return 1;
        }
    }
    err << "zyr-tool: unknown command '" << name << "'\n" << commandList(commands);
    return 2;
}

QString pageCountText(qsizetype pages)
{
    return pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages);
}
