#pragma once

// PostgreSQL's binary COPY format, as the server sends it: what a whole read
// of a query's rows parses.

#include "platform/base/errortext.h"

#include <QString>

#include <cstddef>
#include <cstring>

inline quint16 be16(const char *p)
{
    return quint16((quint16(quint8(p[0])) << 8) | quint8(p[1]));
}
inline quint32 be32(const char *p)
{
    return (quint32(be16(p)) << 16) | be16(p + 2);
}
inline quint64 be64(const char *p)
{
    return (quint64(be32(p)) << 32) | be32(p + 4);
}

// The rows of a COPY in binary form: a header, then each row as a count of
// fields and each field as a length (-1 for null) and its bytes, then a
// count of -1. The server sends every row in a message of its own, the
// header with the first one. cell gets each value (nullptr for null), row
// the end of each row; a problem when the message is not what a COPY of
// `columns` columns sends.
struct TBinaryCopy {
    int columns = 0;
    bool header = false;
    bool finished = false;

    template <typename Cell, typename Row> TProblem take(const char *p, size_t n, Cell &&cell, Row &&row)
    {
        static constexpr char signature[] = "PGCOPY\n\377\r\n";
        const auto cut = [] {
            return TProblem { QStringLiteral("the server's COPY data is cut short"),
                { QT_TRANSLATE_NOOP("TErrorTexts", "τα δεδομένα COPY του διακομιστή τελειώνουν πρόωρα"),
                    {} } };
        };
        size_t at = 0;
        if (!header) {
            if (n < 19 || std::memcmp(p, signature, 11) != 0)
                return { QStringLiteral("the server's COPY data has no binary header"),
                    { QT_TRANSLATE_NOOP(
                          "TErrorTexts", "τα δεδομένα COPY του διακομιστή δεν έχουν τη δυαδική κεφαλίδα"),
                        {} } };
            // A header extension the message does not hold is cut short too.
            const size_t extension = be32(p + 15);
            if (extension > n - 19)
                return cut();
            at = 19 + extension;
            header = true;
        }
        while (at < n) {
            if (finished || at + 2 > n)
                return cut();
            const int fields = qint16(be16(p + at));
            at += 2;
            if (fields == -1) {
                finished = true;
                continue;
            }
            if (fields != columns)
                return problemOf(QStringLiteral("a row of %1 fields where %2 are expected"),
                    QT_TRANSLATE_NOOP("TErrorTexts", "μια γραμμή %1 πεδίων όπου αναμένονται %2"),
                    { fields, columns });
            for (int c = 0; c < fields; ++c) {
                if (at + 4 > n)
                    return cut();
                const qint32 length = qint32(be32(p + at));
                at += 4;
                if (length < 0) {
                    cell(c, nullptr, 0);
                    continue;
                }
                if (size_t(length) > n - at)
                    return cut();
                cell(c, p + at, int(length));
                at += size_t(length);
            }
            row();
        }
        return {};
    }
};
