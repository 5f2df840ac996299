/*
 * Keeps a problem as a pair, an English message and a catalogue text, and fills the placeholders
 * of both from matching values. problemOf builds the pair, within nests it in an outer sentence,
 * throwProblem turns it into an exception, and interfaceMessage picks the form to show from
 * whatever was caught.
 */
#include "platform/base/errortext.h"

TTranslatedError::~TTranslatedError() = default;

namespace {

// Each %n of text replaced by the n-th value at once, so that a value
// holding "%2" stays as it is.
QString fillIn(const QString &text, const QStringList &values)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1].isDigit()) {
            qsizetype end = i + 1;
            int n = 0;
            // The bound keeps n to three digits, so it cannot overflow. The longest number wins:
            // with two values "%12" is read as 12, not as %1 and a "2", and is copied unchanged.
            while (end < text.size() && text[end].isDigit() && n < 100)
                n = n * 10 + text[end++].digitValue();
            if (n >= 1 && n <= values.size()) {
                out += values[n - 1];
                i = end - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

QString TErrorText::translated() const
{
    if (!source)
        return {};
    return fillIn(QCoreApplication::translate("TErrorTexts", source), arguments);
}

TProblem TProblem::within(const QString &outerMessage, const char *outerText, QStringList values) const
{
    QStringList englishValues = values;
    englishValues << message;
    // A nested phrase is translated here, so it keeps the language in use now.
    values << translated();
    return { fillIn(outerMessage, englishValues), { outerText, std::move(values) } };
}

QString TProblem::translated() const
{
    return text.source ? text.translated() : message;
}

TProblem problemOf(const QString &message, const char *text, std::initializer_list<TProblemValue> values)
{
    QStringList english, translated;
    for (const TProblemValue &v : values) {
        english << v.message;
        translated << v.text;
    }
    return { fillIn(message, english), { text, std::move(translated) } };
}

void throwProblem(const TProblem &problem)
{
    if (!problem.text.source)
        throw EZyrError(problem.message);
    throw ETranslated<EZyrError>(problem.message, problem.text);
}

QString interfaceMessage(const std::exception &error)
{
    // TTranslatedError is no std::exception; the cast works across the two bases of ETranslated.
    if (const auto *translated = dynamic_cast<const TTranslatedError *>(&error);
        translated && translated->text().source)
        return translated->text().translated();
    if (const auto *zyr = dynamic_cast<const EZyrError *>(&error))
        return zyr->message();
    return QString::fromLocal8Bit(error.what());
}
