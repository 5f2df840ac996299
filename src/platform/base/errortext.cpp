#include "platform/base/errortext.h"

TTranslatedError::~TTranslatedError() = default;

QString TErrorText::translated() const
{
    if (!source)
        return {};
    const QString text = QCoreApplication::translate("TErrorTexts", source);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1].isDigit()) {
            qsizetype end = i + 1;
            int n = 0;
            while (end < text.size() && text[end].isDigit() && n < 100)
                n = n * 10 + text[end++].digitValue();
            if (n >= 1 && n <= arguments.size()) {
                out += arguments[n - 1];
                i = end - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString interfaceMessage(const std::exception &error)
{
    if (const auto *translated = dynamic_cast<const TTranslatedError *>(&error);
        translated && translated->text().source)
        return translated->text().translated();
    if (const auto *zyr = dynamic_cast<const EZyrError *>(&error))
        return zyr->message();
    return QString::fromLocal8Bit(error.what());
}
