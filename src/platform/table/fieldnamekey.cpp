#include "platform/table/fieldnamekey.h"

QString fieldNameKey(QStringView name)
{
    QString key;
    key.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            // A pair folds as its code point; folding keeps a code point
            // within its plane and its surrogate block, so the key keeps
            // its length and its high surrogates, as the comparison does.
            key += QChar::fromUcs4(QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[i + 1])));
            ++i;
        } else {
            key += QChar(QChar::toCaseFolded(c.unicode()));
        }
    }
    return key;
}
