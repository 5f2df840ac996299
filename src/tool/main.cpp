#include "tool/toolcommand.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>

int main(int argc, char **argv)
{
    // Blocks of a megabyte and more always come from the system and go back
    // to it when freed. Left to itself the allocator raises this bound
    // after a big block is freed (a database's batch of rows), and a
    // table's growing columns then leave holes in the heap that stay.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Commands that draw pages need a GUI application; it runs offscreen.
    bool gui = false;
    if (!arguments.isEmpty())
        for (const auto &command : allToolCommands())
            if (command->name() == arguments.first())
                gui = command->needsGui();

    std::unique_ptr<QCoreApplication> app;
    if (gui) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    int code = runToolCommandLine(arguments, out, err);
    // Output that did not arrive is a failure, not a success: a full disk
    // or a closed pipe behind stdout ends the run with exit code 1.
    out.flush();
    const bool written = out.status() == QTextStream::Ok && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written) {
        err << "zyr-tool: cannot write the output: " << QString::fromLocal8Bit(std::strerror(errno)) << "\n";
        if (code == 0)
            code = 1;
    }
    err.flush();
    return code;
}
