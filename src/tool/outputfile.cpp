/*
 * Vets an output name in a fixed order: stream targets pass at once, then a clash with an input is
 * refused, then an ending outside the list.
 */
#include "tool/outputfile.h"

#include "platform/base/error.h"
#include "platform/base/samefile.h"

using namespace Qt::StringLiterals;

void checkToolOutput(const QString &output, const QStringList &inputs, const QStringList &extensions)
{
    if (isStreamTarget(output))
        return;
    checkOutputIsNoInput(output, inputs);
    for (const QString &extension : extensions)
        if (output.endsWith(extension, Qt::CaseInsensitive))
            return;
    throw EUsageError(u"%1: the output must end in %2"_s.arg(output, extensions.join(u" or "_s)));
}
