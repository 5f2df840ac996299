/*
 * Checks the JSON type of values read by key and turns a mismatch into an exception that names the
 * file and the key's path. Only has() records a key as known, so a caller asks it for every key it
 * accepts, optional ones too, and reads the value through a typed method. refuseUnknownKeys()
 * comes last, since a key not yet asked for counts as unknown. Nested objects are not entered;
 * each needs a reader of its own.
 */
#pragma once

#include "platform/base/error.h"
#include "platform/base/errortext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>

// Reads the values of one JSON object, naming the object's path in errors
// and refusing keys nobody read.
class TObjectReader
{
public:
    TObjectReader(const QJsonObject &object, QString path, const QString &fileName)
        : m_object(object)
        , m_path(std::move(path))
        , m_fileName(fileName)
    {
    }

    [[noreturn]] void fail(const QString &key, const TProblem &what) const
    {
        // With path Source and key Url in a.qmc the message starts "a.qmc: Source.Url: "; an empty
        // path gives the bare key, an empty key the bare path.
        const QString where = key.isEmpty() ? m_path
            : m_path.isEmpty()              ? key
                                            : m_path + QLatin1Char('.') + key;
        if (where.isEmpty())
            throwProblem(what.within(
                QStringLiteral("%1: %2"), QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2"), { m_fileName }));
        throwProblem(what.within(QStringLiteral("%1: %2: %3"), QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: %3"),
            { m_fileName, where }));
    }
    // The same in English only.
    [[noreturn]] void fail(const QString &key, const QString &what) const
    {
        fail(key, TProblem { what, {} });
    }

    bool has(const char *key)
    {
        const QString k = QLatin1String(key);
        m_known.insert(k);
        return m_object.contains(k);
    }

    // A missing key gives an undefined value, which fails the type tests of the typed methods, so
    // they refuse absent keys too. Reading here does not mark the key as known.
    QJsonValue value(const char *key) const { return m_object.value(QLatin1String(key)); }

    bool boolean(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isBool())
            fail(QLatin1String(key),
                { QStringLiteral("expected true or false"),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "αναμενόταν true ή false"), {} } });
        return v.toBool();
    }

    QString string(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isString())
            fail(QLatin1String(key),
                { QStringLiteral("expected a text"),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "αναμενόταν κείμενο"), {} } });
        return v.toString();
    }

    qint64 integer(const char *key, qint64 low, qint64 high)
    {
        const QJsonValue v = value(key);
        const double d = v.toDouble();
        if (!v.isDouble() || std::floor(d) != d || d < double(low) || d > double(high))
            fail(QLatin1String(key),
                { QStringLiteral("expected a whole number from %1 to %2").arg(low).arg(high),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "αναμενόταν ακέραιος από %1 έως %2"),
                        { QString::number(low), QString::number(high) } } });
        return qint64(d);
    }

    template <class E>
    E identifier(const char *key, E (*fromName)(const QString &, bool *), QString (*toName)(E))
    {
        const QString text = string(key);
        bool ok = false;
        const E e = fromName(text, &ok);
        // The name must also survive the way back: a text that fromName accepts but toName would
        // not give for the same value is refused. Letter case does not matter.
        if (!ok || toName(e).compare(text, Qt::CaseInsensitive) != 0)
            fail(QLatin1String(key),
                { QStringLiteral("\"%1\" is not one of its values").arg(text),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "το «%1» δεν είναι μία από τις τιμές του"),
                        { text } } });
        return e;
    }

    QStringList texts(const char *key)
    {
        const QJsonValue v = value(key);
        const TProblem notTexts { QStringLiteral("expected an array of texts"),
            { QT_TRANSLATE_NOOP("TErrorTexts", "αναμενόταν πίνακας κειμένων"), {} } };
        if (!v.isArray())
            fail(QLatin1String(key), notTexts);
        QStringList list;
        for (const QJsonValue &item : v.toArray()) {
            if (!item.isString())
                fail(QLatin1String(key), notTexts);
            list << item.toString();
        }
        return list;
    }

    QJsonArray objects(const char *key)
    {
        const QJsonValue v = value(key);
        const TProblem notObjects { QStringLiteral("expected an array of objects"),
            { QT_TRANSLATE_NOOP("TErrorTexts", "αναμενόταν πίνακας αντικειμένων"), {} } };
        if (!v.isArray())
            fail(QLatin1String(key), notObjects);
        // The elements are all tested before the array is returned, so a caller may use toObject()
        // on them without a check. An empty array passes.
        for (const QJsonValue &item : v.toArray())
            if (!item.isObject())
                fail(QLatin1String(key), notObjects);
        return v.toArray();
    }

    // Call after reading: a key no one asked for is an error.
    void refuseUnknownKeys() const
    {
        for (auto it = m_object.begin(); it != m_object.end(); ++it)
            if (!m_known.contains(it.key()))
                fail(QString(),
                    { QStringLiteral("unknown key \"%1\"").arg(it.key()),
                        { QT_TRANSLATE_NOOP("TErrorTexts", "άγνωστο κλειδί «%1»"), { it.key() } } });
    }

private:
    // Only references are kept to the object and the file name, so both must outlive the reader; a
    // temporary would leave them dangling.
    const QJsonObject &m_object;
    QString m_path;
    const QString &m_fileName;
    QSet<QString> m_known;
};
