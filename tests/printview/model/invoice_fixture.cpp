/*
 * Builds the bytes of a Greek invoice of one or more pages, together with the values a test can
 * look for in them. The items are drawn first from a seeded generator; the page loop then appends
 * printer sequences and encoded text to one TInvoiceWriter, while the net and VAT sums run on from
 * page to page. The frame and column helpers lay out lines as Unicode text, counted in characters,
 * and the writer encodes them afterwards. The title, descriptions and grand total are stored in
 * the result during the same pass.
 */
#include "printview/model/invoice_fixture.h"

#include <QRandomGenerator>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kEsc = QByteArrayLiteral("\x1B");
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

struct TFrameChars {
    QString topLeft, topMid, topRight, midLeft, midMid, midRight, bottomLeft, bottomMid, bottomRight,
        horizontal, vertical;
};

// Double frames for the header boxes, single ones for the item table.
TFrameChars doubleFrame(bool boxDrawing)
{
    if (boxDrawing)
        return { u"╔"_s, u"╦"_s, u"╗"_s, u"╠"_s, u"╬"_s, u"╣"_s, u"╚"_s, u"╩"_s, u"╝"_s, u"═"_s, u"║"_s };
    // In ASCII the corners and crossings all become a plus sign, so double and single frames
    // differ only in the horizontal character, = or -.
    return { u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"="_s, u"|"_s };
}

TFrameChars singleFrame(bool boxDrawing)
{
    if (boxDrawing)
        return { u"┌"_s, u"┬"_s, u"┐"_s, u"├"_s, u"┼"_s, u"┤"_s, u"└"_s, u"┴"_s, u"┘"_s, u"─"_s, u"│"_s };
    return { u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"+"_s, u"-"_s, u"|"_s };
}

// Cuts before it pads, so the result has exactly the given width and cannot push later columns out
// of line. With width 5, a three-letter unit gets two blanks after it, or before it when right is
// set; a longer text loses its end.
QString fit(const QString &text, int width, bool right = false)
{
    const QString cut = text.left(width);
    return right ? cut.rightJustified(width) : cut.leftJustified(width);
}

// Amounts as the printing program formats them: 1.234,56.
QString amount(qint64 cents)
{
    // The sign is taken off first so that the division, the remainder and the grouping see digits
    // only. For -5 cents the quotient is 0 and would carry no sign; this way the result is -0,05.
    const bool negative = cents < 0;
    if (negative)
        cents = -cents;
    QString whole = QString::number(cents / 100);
    // Works from the right, so an inserted dot does not shift the positions still to come: 1234567
    // becomes 1234.567 and then 1.234.567. Stopping above 0 keeps a three-digit number from
    // starting with a dot.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u'.');
    return (negative ? u"-"_s : QString()) + whole + u','
        + QString::number(cents % 100).rightJustified(2, u'0');
}

// Has the same length as a row() of the same widths, because a junction takes the place of each
// bar: widths 30 and 16 give 49 characters in both.
QString rule(const TFrameChars &f, const QString &left, const QString &mid, const QString &right,
    const QList<int> &widths)
{
    QString line = left;
    for (int i = 0; i < widths.size(); ++i) {
        line += f.horizontal.repeated(widths[i]);
        line += i + 1 < widths.size() ? mid : right;
    }
    return line;
}

// The widths decide the number of cells. A missing cell prints as blanks and a missing alignment
// means left, so callers may pass an empty list for either.
QString row(
    const TFrameChars &f, const QStringList &cells, const QList<int> &widths, const QList<bool> &right)
{
    QString line = f.vertical;
    for (int i = 0; i < widths.size(); ++i)
        line += fit(cells.value(i), widths[i], right.value(i)) + f.vertical;
    return line;
}

// Money is kept in whole cents, and the discount and VAT are whole percentages, so the sums need
// no floating point.
struct TItem {
    QString code, description, unit;
    int quantity;
    qint64 priceCents;
    int discount;
    int vat;
};

// The position in this list also decides an item's code, unit and VAT rate, and the size limits
// the random draw. Adding or moving an entry therefore changes the invoice a given seed produces.
const QStringList kProducts = {
    u"Καφές espresso κόκκοι 1kg"_s,
    u"Ζάχαρη λευκή κρυσταλλική 1kg"_s,
    u"Γάλα εβαπορέ 410g"_s,
    u"Ποτήρια χάρτινα 8oz (συσκ. 50)"_s,
    u"Καλαμάκια φραπέ (συσκ. 500)"_s,
    u"Σοκολάτα ρόφημα 1kg"_s,
    u"Χαρτοπετσέτες 24x24 (100 τεμ.)"_s,
    u"Τσάι του βουνού (20 φακελάκια)"_s,
    u"Χυμός πορτοκάλι 1lt"_s,
    u"Νερό εμφιαλωμένο 0,5lt (24 τεμ.)"_s,
    u"Μέλι θυμαρίσιο 450g"_s,
    u"Κουλουράκια βουτύρου 500g"_s,
    u"Καπάκια ποτηριών (συσκ. 100)"_s,
    u"Στέβια σε φακελάκια (συσκ. 200)"_s,
    u"Κανέλα σκόνη 500g"_s,
    u"Απορρυπαντικό πιάτων 4lt"_s,
};
const QStringList kUnits = { u"ΤΕΜ"_s, u"ΚΙΒ"_s, u"ΚΙΛ"_s, u"ΣΥΣΚ"_s };

class TInvoiceWriter
{
public:
    explicit TInvoiceWriter(TCodePage codePage)
        : m_codePage(codePage)
    {
    }

    // For printer sequences, which must reach the output without passing through the code page.
    void raw(const QByteArray &bytes) { m_bytes += bytes; }
    void text(const QString &line)
    {
        // A character the code page lacks raises an error, so the fixture cannot quietly contain a
        // replacement for it.
        bool lossless = true;
        m_bytes += encodeCodePage(m_codePage, line, &lossless);
        if (!lossless)
            throw std::logic_error("invoice text not representable in the code page");
    }
    // Separate from text() so that a sequence which ends bold or double width can be written
    // between the text and the line end.
    void endLine() { m_bytes += kCrLf; }
    void line(const QString &line)
    {
        text(line);
        endLine();
    }
    QByteArray bytes() const { return m_bytes; }

private:
    TCodePage m_codePage;
    QByteArray m_bytes;
};

} // namespace

TInvoicePrintout makeInvoicePrintout(const TInvoiceOptions &options)
{
    const bool boxDrawing = options.CodePage == TCodePage::Cp737;
    const TFrameChars box = doubleFrame(boxDrawing);
    const TFrameChars grid = singleFrame(boxDrawing);
    // The same seed and options give the same items, and so the same bytes.
    QRandomGenerator random(options.Seed);

    std::vector<TItem> items;
    for (int i = 0; i < options.ItemCount; ++i) {
        const int product = int(random.bounded(kProducts.size()));
        // The braces fix the order of evaluation from left to right, and with it the order of the
        // random draws. Product 3 gets a code starting with 103, the fourth unit and 13 percent
        // VAT, since 3 is divisible by 3. The upper bounds are exclusive: quantities run from 1 to
        // 239.
        items.push_back(TItem { u"%1-%2"_s.arg(100 + product).arg(random.bounded(10, 99)), kProducts[product],
            kUnits[product % kUnits.size()], int(random.bounded(1, 240)), qint64(random.bounded(45, 4800)),
            int(random.bounded(4)) * 5, product % 3 == 0 ? 13 : 24 });
    }
    // At least one item per page, which also keeps the division below from dividing by zero.
    const int perPage = std::max(1, options.ItemsPerPage);
    // Rounds up: 60 items at 22 per page give 81 / 22 = 3 pages. An invoice without items still
    // has one page for its header and totals.
    const int pages = std::max(1, (options.ItemCount + perPage - 1) / perPage);

    TInvoicePrintout out;
    out.PrintedPages = pages;
    out.Title = u"ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ - ΔΕΛΤΙΟ ΑΠΟΣΤΟΛΗΣ"_s;

    const QList<int> headerWidths = { 44, 30 };
    const QList<int> tableWidths = { 8, 34, 5, 9, 11, 7, 13, 5, 14 };
    const QList<bool> tableRight = { false, false, false, true, true, true, true, true, true };
    // Counts the blank that tableRow puts after each column: 106 characters of columns and 9
    // blanks make rules of 115.
    int tableWidth = 0;
    for (int width : tableWidths)
        tableWidth += width + 1;
    auto tableRow = [&](const QStringList &cells) {
        QString line;
        for (int i = 0; i < tableWidths.size(); ++i)
            line += fit(cells.value(i), tableWidths[i], tableRight[i]) + u' ';
        return line;
    };
    const QList<int> totalWidths = { 30, 16 };

    TInvoiceWriter w(options.CodePage);
    // Declared outside the page loop because the carried totals and the final box need the sums of
    // all pages so far.
    qint64 net = 0, vat = 0;
    int next = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page == 1) {
            // Reset, then 66 lines per page.
            w.raw(kEsc + "@" + kEsc + "C" + char(66));
        } else {
            // No line end follows, so the form feed is the first byte of the title's line and not
            // a line of its own.
            w.raw("\x0C");
        }
        w.raw(kEsc + "W1");
        w.text(u"   "_s + out.Title);
        w.raw(kEsc + "W0");
        w.endLine();
        w.raw(kEsc + "G");
        w.text(u"ΑΙΓΑΙΟ ΕΜΠΟΡΙΚΗ Α.Ε. - Χονδρικό εμπόριο τροφίμων"_s);
        w.raw(kEsc + "H");
        w.endLine();
        w.line(u"Λεωφ. Συγγρού 112, 117 41 Αθήνα  -  Τηλ. 210 9234567"_s);
        w.line(u"Α.Φ.Μ. 094123456   Δ.Ο.Υ. ΦΑΕ Αθηνών"_s);
        w.line(QString());
        w.line(rule(box, box.topLeft, box.topMid, box.topRight, headerWidths));
        w.line(row(
            box, { u" Πελάτης: ΚΑΦΕΚΟΠΤΕΙΟ Ο ΠΑΠΑΓΑΛΟΣ Ο.Ε."_s, u" Αριθμός: Α-004517"_s }, headerWidths, {}));
        w.line(row(box, { u" Διεύθυνση: Ερμού 45, 546 24 Θεσσαλονίκη"_s, u" Ημερομηνία: 14/03/2024"_s },
            headerWidths, {}));
        w.line(row(box,
            { u" Α.Φ.Μ.: 998877665  Δ.Ο.Υ.: Δ' Θεσ/νίκης"_s, u" Σελίδα: %1 από %2"_s.arg(page).arg(pages) },
            headerWidths, {}));
        w.line(rule(box, box.bottomLeft, box.bottomMid, box.bottomRight, headerWidths));
        w.line(QString());

        // The item table in condensed print. Condensed letters are smaller
        // than the line, so the table has rules across and no upright bars.
        const QString tableRule = grid.horizontal.repeated(tableWidth);
        // Written without a line end, so condensed print begins within the line of the table's
        // upper rule.
        w.raw("\x0F");
        w.line(tableRule);
        w.line(tableRow({ u"Κωδικός"_s, u"Περιγραφή"_s, u"Μ.Μ."_s, u"Ποσότητα"_s, u"Τιμή μον."_s, u"Έκπτ.%"_s,
            u"Αξία"_s, u"ΦΠΑ%"_s, u"Αξία με ΦΠΑ"_s }));
        w.line(tableRule);
        // Repeats the sum from the foot of the previous page. It has to come before the items,
        // while net and vat still hold that sum, and it does not count towards the items per page.
        if (page > 1)
            w.line(tableRow(
                { QString(), u"Από μεταφορά"_s, {}, {}, {}, {}, amount(net), {}, amount(net + vat) }));
        // i limits the page while next runs on through the whole invoice. With 60 items at 22 per
        // page the third page stops after 16.
        for (int i = 0; i < perPage && next < int(items.size()); ++i, ++next) {
            const TItem &item = items[size_t(next)];
            // Divisions drop fractions of a cent, item by item. At 333 cents, quantity 1, discount
            // 5 and VAT 24, the discount is 16, the value 317, the tax 76 and the last column
            // 3,93. The totals add these cut values, so they agree with the printed column.
            const qint64 gross = item.priceCents * item.quantity;
            const qint64 value = gross - gross * item.discount / 100;
            const qint64 tax = value * item.vat / 100;
            net += value;
            vat += tax;
            out.Descriptions << item.description;
            w.line(tableRow({ item.code, item.description, item.unit, QString::number(item.quantity),
                amount(item.priceCents), QString::number(item.discount), amount(value),
                QString::number(item.vat), amount(value + tax) }));
        }
        w.line(tableRule);
        // Comes after the line end of the rule, so this byte opens the next line. On the last page
        // that line holds nothing else.
        w.raw("\x12");

        if (page < pages) {
            w.raw(kEsc + "G");
            w.text(u"Σε μεταφορά: %1"_s.arg(amount(net + vat)).rightJustified(74));
            w.raw(kEsc + "H");
            w.endLine();
            // The totals box belongs to the last page alone; the next pass begins with the form
            // feed.
            continue;
        }
        out.GrandTotal = amount(net + vat);
        w.line(QString());
        w.line(
            u"                           "_s + rule(box, box.topLeft, box.topMid, box.topRight, totalWidths));
        // The blank after the amount keeps its last digit off the frame.
        w.line(u"                           "_s
            + row(box, { u" Καθαρή αξία"_s, amount(net) + u' ' }, totalWidths, { false, true }));
        w.line(u"                           "_s
            + row(box, { u" Φ.Π.Α."_s, amount(vat) + u' ' }, totalWidths, { false, true }));
        w.line(
            u"                           "_s + rule(box, box.midLeft, box.midMid, box.midRight, totalWidths));
        // The payable amount: the whole line in bold keeps the frame aligned.
        w.raw(kEsc + "G");
        w.text(u"                           "_s
            + row(box, { u" ΠΛΗΡΩΤΕΟ ΠΟΣΟ"_s, out.GrandTotal + u' ' }, totalWidths, { false, true }));
        w.raw(kEsc + "H");
        w.endLine();
        w.line(u"                           "_s
            + rule(box, box.bottomLeft, box.bottomMid, box.bottomRight, totalWidths));
        w.line(QString());
        w.line(u"Τρόπος πληρωμής: Επί πιστώσει 30 ημερών"_s);
        w.raw(kEsc + "4");
        w.text(u"Ευχαριστούμε για την προτίμησή σας!"_s);
        w.raw(kEsc + "5");
        w.endLine();
    }
    // Not included in PrintedPages. A reader that counts lines starting with a form feed finds one
    // page more.
    if (options.EndWithFormFeed)
        w.raw("\x0C");
    out.Bytes = w.bytes();
    return out;
}
