#include "browser/model/exportwriter.h"

#include "browser/model/textexport.h"
#include "browser/model/xlsxexport.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

bool exportFormatOfFileName(const QString &fileName, TExportFormat *format)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(u"txt"_s, Qt::CaseInsensitive) == 0)
        *format = TExportFormat::Text;
    else if (suffix.compare(u"xlsx"_s, Qt::CaseInsensitive) == 0)
        *format = TExportFormat::Xlsx;
    else
        return false;
    return true;
}

std::unique_ptr<TExportWriter> openExportWriter(TExportFormat format, const QString &fileName)
{
    if (format == TExportFormat::Xlsx)
        return std::make_unique<TXlsxExportWriter>(fileName);
    return std::make_unique<TTextExportWriter>(fileName);
}
