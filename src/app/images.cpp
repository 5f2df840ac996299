/*
 * Makes the toolbar icon for an index from the built-in SVG files; an index outside 0 to 6 gives
 * an empty icon.
 */
#include "app/images.h"

#include <QString>

QIcon toolbarImage(int index)
{
    static const char *const files[] = {
        "doc-cube",
        "doc-bars",
        "doc-grid",
        "doc-pie",
        "file",
        "close-report",
        "theme",
    };
    if (index < 0 || index >= int(std::size(files)))
        return {};
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(files[index])));
}
