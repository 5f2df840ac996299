#include "platform/table/tablerows.h"

#include "platform/table/memtable.h"

#include <QHash>

#include <algorithm>
#include <vector>

void appendTableRows(TMemTable &to, const TMemTable &from, std::span<const int> rows)
{
    if (rows.empty())
        return;
    const int count = int(rows.size());
    const int first = to.beginBulk(count);
    for (int c = 0; c < from.fieldCount(); ++c) {
        const TMemColumn &source = from.column(c);
        if (source.kind() == TColumnKind::String) {
            // The destination's code of each source code met (code 0 is
            // the empty text of both): by position when the source holds
            // not many more texts than rows are copied, else by a hash (a
            // few drilled rows of a column of a million texts).
            const size_t texts = size_t(source.dictionary().size());
            const bool byPosition = texts <= 4 * rows.size() + 1024;
            std::vector<qint64> positions(byPosition ? texts : 0, -1);
            QHash<quint32, quint32> hashed;
            // A dictionary's texts are distinct, so into an empty column
            // they go without a look-up.
            const bool fresh = to.column(c).dictionary().size() <= 1;
            if (fresh)
                to.reserveStrings(c, int(std::min(texts, rows.size())));
            const auto destination = [&](int row) -> quint32 {
                const quint32 known = source.stringCode(row);
                if (known == 0)
                    return 0;
                if (byPosition && positions[known] >= 0)
                    return quint32(positions[known]);
                if (!byPosition) {
                    const auto found = hashed.constFind(known);
                    if (found != hashed.constEnd())
                        return found.value();
                }
                const quint32 code = fresh ? to.appendNewString(c, source.stringView(row))
                                           : to.stringCode(c, source.stringView(row).toString());
                if (byPosition)
                    positions[known] = code;
                else
                    hashed.insert(known, code);
                return code;
            };
            for (int r = 0; r < count; ++r) {
                const int row = rows[size_t(r)];
                if (!source.isNull(row))
                    to.setStringCode(c, first + r, destination(row));
            }
            continue;
        }
        for (int r = 0; r < count; ++r) {
            const int row = rows[size_t(r)];
            if (source.isNull(row))
                continue;
            switch (source.kind()) {
            case TColumnKind::Real:
                to.setReal(c, first + r, source.real(row));
                break;
            case TColumnKind::Integer:
                to.setInteger(c, first + r, source.integer(row));
                break;
            case TColumnKind::Boolean:
                to.setBoolean(c, first + r, source.integer(row) != 0);
                break;
            case TColumnKind::DateTime:
                to.setDateTime(c, first + r, source.dateTime(row));
                break;
            case TColumnKind::String:
                break;
            }
        }
    }
    to.endBulk();
}
