// Writes the example cube's data: deterministic sales rows of a Greek
// wholesaler, as CSV with a header row (the columns of sales.json).
//
//   gen_sales OUT.csv [ROWS]    (ROWS: 100000 when absent)
#include "splitmix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Draws each sale and writes it at once, keeping no rows in memory, so ROWS affects the run time
// and file size but not the memory used. Region and category are weighted choices made by pick;
// the other choices are even. All draws share one seeded generator and their order within a row is
// part of the data: a new draw would change the rest of the file.
const char *const kMonths[12] = {
    "Ιανουάριος",
    "Φεβρουάριος",
    "Μάρτιος",
    "Απρίλιος",
    "Μάιος",
    "Ιούνιος",
    "Ιούλιος",
    "Αύγουστος",
    "Σεπτέμβριος",
    "Οκτώβριος",
    "Νοέμβριος",
    "Δεκέμβριος",
};
const char *const kQuarters[4] = { "1ο τρίμηνο", "2ο τρίμηνο", "3ο τρίμηνο", "4ο τρίμηνο" };

struct Weighted {
    const char *name;
    int weight;
};

const Weighted kRegions[] = {
    { "Αττική", 30 },
    { "Κεντρική Μακεδονία", 16 },
    { "Θεσσαλία", 7 },
    { "Κρήτη", 7 },
    { "Δυτική Ελλάδα", 6 },
    { "Πελοπόννησος", 5 },
    { "Ανατολική Μακεδονία και Θράκη", 5 },
    { "Στερεά Ελλάδα", 5 },
    { "Ήπειρος", 3 },
    { "Νότιο Αιγαίο", 4 },
    { "Ιόνια Νησιά", 2 },
    { "Βόρειο Αιγαίο", 2 },
    { "Δυτική Μακεδονία", 2 },
};

struct Category {
    const char *name;
    int weight;
    double price; // typical unit price in euros
    int maxQuantity;
};

const Category kCategories[] = {
    { "Τρόφιμα", 28, 3.20, 120 },
    { "Ποτά", 18, 6.50, 60 },
    { "Είδη καθαριότητας", 14, 4.80, 80 },
    { "Ένδυση", 10, 34.00, 12 },
    { "Υπόδηση", 6, 58.00, 8 },
    { "Ηλεκτρικές συσκευές", 8, 145.00, 4 },
    { "Βιβλία", 9, 14.50, 20 },
    { "Παιχνίδια", 7, 21.00, 15 },
};

const char *const kSalespeople[] = {
    "Παπαδόπουλος Γ.",
    "Νικολάου Μ.",
    "Γεωργίου Α.",
    "Κωνσταντίνου Ε.",
    "Δημητρίου Κ.",
    "Ιωάννου Σ.",
    "Αθανασίου Π.",
    "Βασιλείου Χ.",
    "Οικονόμου Δ.",
    "Μιχαηλίδου Ε.",
};

// Returns a reference into the table itself. The weights must add up to more than zero. For
// kCategories they total 100: an r of 50 loses 28, then 18, and the remaining 4 is below 14, so
// the third entry is taken.
template <class T, int N> const T &pick(Random &random, const T (&items)[N])
{
    int total = 0;
    for (const T &item : items)
        total += item.weight;
    int r = random.below(total);
    for (const T &item : items) {
        if (r < item.weight)
            return item;
        r -= item.weight;
    }
    // With positive weights the loop has already returned, because r starts below their total.
    return items[N - 1];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: gen_sales OUT.csv [ROWS]\n");
        return 2;
    }
    const long rows = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 100000;
    // Zero is accepted and leaves a file with just the header.
    if (rows < 0) {
        std::fprintf(stderr, "gen_sales: ROWS must not be negative\n");
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fputs("Year,Quarter,MonthNo,Month,Region,Category,Salesperson,Quantity,Amount,UnitPrice\n", out);
    Random random { 20240615 };
    const int salespeople = int(sizeof kSalespeople / sizeof kSalespeople[0]);
    for (long i = 0; i < rows; ++i) {
        const int year = 2021 + random.below(4);
        const int month = random.below(12);
        const Weighted &region = pick(random, kRegions);
        const Category &category = pick(random, kCategories);
        const char *salesperson = kSalespeople[random.below(salespeople)];
        const int quantity = 1 + random.below(category.maxQuantity);
        // Prices drift up a little every year and vary by ±15% per sale.
        const double yearly = 1.0 + 0.04 * (year - 2021);
        // Rounded to cents before multiplying, so Amount is exactly the printed UnitPrice times
        // Quantity. For 3.20 in 2023 with a middle draw of 0.5: 3.20 * 1.08 = 3.456, stored as
        // 3.46.
        const double price
            = double(long((category.price * yearly * (0.85 + 0.3 * random.unit())) * 100 + 0.5)) / 100;
        const double amount = price * quantity;
        // The month is zero-based here: 7 gives quarter index 2, the third, and is printed as 8.
        std::fprintf(out, "%d,%s,%d,%s,%s,%s,%s,%d,%.2f,%.2f\n", year, kQuarters[month / 3], month + 1,
            kMonths[month], region.name, category.name, salesperson, quantity, amount, price);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
