// The binary COPY parser over messages as a server sends them, and as a
// broken or foreign peer might: every fault is an error text (English for
// zyr-tool, Greek for the viewer), never a row lost or a read past the
// message.
#include "source/pgbinarycopy.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

namespace {

QByteArray be(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xff);
    return out;
}

QByteArray header(quint32 extension = 0)
{
    return QByteArray("PGCOPY\n\377\r\n\0", 11) + be(0, 4) + be(extension, 4)
        + QByteArray(int(extension), 'x');
}

// A row of an 8-byte integer and a text.
QByteArray row(qint64 number, const QByteArray &text)
{
    return be(2, 2) + be(8, 4) + be(quint64(number), 8) + be(quint64(text.size()), 4) + text;
}

const QByteArray endMark = be(0xffff, 2);

struct Case {
    const char *name;
    QList<QByteArray> messages;
    QString problem; // empty: every message taken
    QString greek; // the problem as the viewer says it
    QStringList rows; // the rows taken, "number|text"
};

} // namespace

TEST(BinaryCopy, TakesTheServersMessagesAndRefusesBrokenOnes)
{
    const QByteArray greek = QByteArray("Αθήνα");
    const QString cut = QStringLiteral("the server's COPY data is cut short");
    const QString greekCut = QStringLiteral("τα δεδομένα COPY του διακομιστή τελειώνουν πρόωρα");
    const QList<Case> cases = {
        { "rows, a null, the end",
            { header() + row(1, greek), be(2, 2) + be(8, 4) + be(7, 8) + be(0xffffffff, 4), endMark }, {}, {},
            { QStringLiteral("1|Αθήνα"), QStringLiteral("7|null") } },
        { "a header extension", { header(3) + row(-5, "a"), endMark }, {}, {}, { QStringLiteral("-5|a") } },
        { "no header", { row(1, "a") }, QStringLiteral("the server's COPY data has no binary header"),
            QStringLiteral("τα δεδομένα COPY του διακομιστή δεν έχουν τη δυαδική κεφαλίδα"), {} },
        { "an extension past the message", { header(0).left(15) + be(40, 4) + row(1, "a") }, cut, greekCut,
            {} },
        { "a value past the message", { header() + row(1, "abc").chopped(1) }, cut, greekCut, {} },
        { "a row of another width", { header() + be(3, 2) },
            QStringLiteral("a row of 3 fields where 2 are expected"),
            QStringLiteral("μια γραμμή 3 πεδίων όπου αναμένονται 2"), {} },
        { "bytes after the end mark", { header() + endMark + row(1, "a") }, cut, greekCut, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBinaryCopy copy;
        copy.columns = 2;
        QStringList rows, cells;
        TProblem problem;
        for (const QByteArray &message : c.messages) {
            problem = copy.take(
                message.constData(), size_t(message.size()),
                [&](int column, const char *value, int length) {
                    if (!value)
                        cells << QStringLiteral("null");
                    else if (column == 0 && length == 8)
                        cells << QString::number(qint64(be64(value)));
                    else
                        cells << QString::fromUtf8(value, length);
                },
                [&] {
                    rows << cells.join(u'|');
                    cells.clear();
                });
            if (!problem.isEmpty())
                break;
        }
        EXPECT_EQ(problem.message, c.problem);
        EXPECT_EQ(problem.text.translated(), c.greek);
        EXPECT_EQ(rows, c.rows);
    }
}
