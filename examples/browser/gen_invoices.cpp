// Writes the example browser report's data: the regions of a Greek
// wholesaler, its customers in each region and their invoices, as three CSV
// files (regions.csv, customers.csv, invoices.csv) for invoices.json. The
// region and customer rows carry the totals of the rows under them.
//
//   gen_invoices FOLDER [CUSTOMERS]    (CUSTOMERS: 600 when absent)
#include "../splitmix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Works in two phases: it draws all customers and their invoices into two vectors, then walks
// those vectors once per output file. Customer.region is an index into kRegions and
// Invoice.customer is a one-based customer id; regional totals are found by following these links
// back from the invoices. One generator with a fixed seed feeds each random choice, so adding,
// removing or moving a draw shifts the values that come after it. Customer totals build up while
// invoices are drawn, whereas region totals are computed during writing.
struct Region {
    const char *name;
    const char *seat;
    int weight;
    std::vector<const char *> towns;
};

// Names, seats and towns go into the CSV files unquoted, so they must hold no comma, quote or line
// break. Each region needs at least one town, because the town draw takes a remainder by the
// list's size.
const std::vector<Region> kRegions = {
    { "Αττική", "Αθήνα", 30, { "Αθήνα", "Πειραιάς", "Περιστέρι", "Καλλιθέα", "Μαρούσι", "Γλυφάδα" } },
    { "Κεντρική Μακεδονία", "Θεσσαλονίκη", 16, { "Θεσσαλονίκη", "Σέρρες", "Κατερίνη", "Βέροια", "Κιλκίς" } },
    { "Θεσσαλία", "Λάρισα", 7, { "Λάρισα", "Βόλος", "Τρίκαλα", "Καρδίτσα" } },
    { "Κρήτη", "Ηράκλειο", 7, { "Ηράκλειο", "Χανιά", "Ρέθυμνο", "Άγιος Νικόλαος" } },
    { "Δυτική Ελλάδα", "Πάτρα", 6, { "Πάτρα", "Αγρίνιο", "Πύργος", "Μεσολόγγι" } },
    { "Πελοπόννησος", "Τρίπολη", 5, { "Τρίπολη", "Καλαμάτα", "Κόρινθος", "Ναύπλιο", "Σπάρτη" } },
    { "Ανατολική Μακεδονία και Θράκη", "Κομοτηνή", 5,
        { "Κομοτηνή", "Καβάλα", "Ξάνθη", "Αλεξανδρούπολη", "Δράμα" } },
    { "Στερεά Ελλάδα", "Λαμία", 5, { "Λαμία", "Χαλκίδα", "Λιβαδειά", "Θήβα" } },
    { "Ήπειρος", "Ιωάννινα", 3, { "Ιωάννινα", "Άρτα", "Πρέβεζα", "Ηγουμενίτσα" } },
    { "Νότιο Αιγαίο", "Ερμούπολη", 4, { "Ερμούπολη", "Ρόδος", "Νάξος", "Κως" } },
    { "Ιόνια Νησιά", "Κέρκυρα", 2, { "Κέρκυρα", "Αργοστόλι", "Ζάκυνθος", "Λευκάδα" } },
    { "Βόρειο Αιγαίο", "Μυτιλήνη", 2, { "Μυτιλήνη", "Χίος", "Σάμος" } },
    { "Δυτική Μακεδονία", "Κοζάνη", 2, { "Κοζάνη", "Φλώρινα", "Καστοριά", "Γρεβενά" } },
};

const char *const kSurnames[] = { "Παπαδόπουλος", "Νικολάου", "Γεωργίου", "Κωνσταντίνου", "Δημητρίου",
    "Ιωάννου", "Αθανασίου", "Βασιλείου", "Οικονόμου", "Μιχαηλίδης", "Αντωνίου", "Καραγιάννης", "Παππάς",
    "Λαμπρόπουλος", "Σταματόπουλος", "Χατζηδάκης" };
const char *const kTrades[] = { "Σούπερ μάρκετ", "Παντοπωλείο", "Κάβα", "Ψιλικά", "Εστιατόριο", "Ξενοδοχείο",
    "Καφενείο", "Φούρνος", "Ζαχαροπλαστείο", "Mini market" };
// The counts of this table, kSurnames, kTrades and kItems are repeated as literals in main's draws
// (5, 16, 10 and 7); change both together.
const char *const kForms[] = { "Ο.Ε.", "Ε.Ε.", "Α.Ε.", "Ι.Κ.Ε.", "" };

struct Item {
    const char *name;
    double price;
    int maxQuantity;
};
const Item kItems[] = {
    { "Τρόφιμα", 3.20, 240 },
    { "Ποτά", 6.50, 120 },
    { "Είδη καθαριότητας", 4.80, 160 },
    { "Καφές και ζάχαρη", 8.90, 80 },
    { "Γαλακτοκομικά", 2.10, 300 },
    { "Κατεψυγμένα", 5.40, 100 },
    { "Χαρτικά", 3.90, 150 },
};

// Holds the customer's one-based id, not an index; item points at a string in kItems and is not
// owned.
struct Invoice {
    int customer;
    std::string number;
    int year, month, day;
    const char *item;
    int quantity;
    double net, vat, total;
    bool paid;
};

// The region is a zero-based index, written to the files as index + 1.
struct Customer {
    int id;
    int region;
    std::string code, name, vatNumber;
    const char *town;
    int sinceYear, sinceMonth, sinceDay;
    int invoices = 0;
    double balance = 0;
};

double cents(double v)
{
    // The cast drops the fraction, so half a cent is added first, away from zero on either side:
    // 1.236 becomes 124.1, then 124, then 1.24, and -1.236 gives -1.24.
    return double(long(v * 100 + (v < 0 ? -0.5 : 0.5))) / 100;
}

// Never returns null, since a failed open ends the program; the caller must hand the file to
// closeCsv. The folder has to exist already, as fopen creates none.
std::FILE *openCsv(const std::string &folder, const char *name)
{
    const std::string path = folder + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return f;
}

void closeCsv(std::FILE *f, const char *name)
{
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(f) != 0) {
        std::perror(name);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: gen_invoices FOLDER [CUSTOMERS]\n");
        return 2;
    }
    // Text that does not start with a number gives 0, which the check below turns away.
    const long customerCount = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 600;
    if (customerCount < 1) {
        std::fprintf(stderr, "gen_invoices: CUSTOMERS must be at least 1\n");
        return 2;
    }
    Random random { 20240917 };
    int totalWeight = 0;
    for (const Region &r : kRegions)
        totalWeight += r.weight;

    std::vector<Customer> customers;
    std::vector<Invoice> invoices;
    for (long c = 0; c < customerCount; ++c) {
        Customer customer;
        // The id is the position in customers plus one; the region totals rely on this to find a
        // customer by index.
        customer.id = int(c + 1);
        int pick = random.below(totalWeight);
        customer.region = 0;
        // Weighted choice: the weights add up to 94, so pick is 0 to 93 and the loop stops within
        // the table. A pick of 50 loses 30, then 16, and the remaining 4 is below 7, which selects
        // index 2.
        while (pick >= kRegions[size_t(customer.region)].weight)
            pick -= kRegions[size_t(customer.region++)].weight;
        const Region &region = kRegions[size_t(customer.region)];
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "Π%05d", customer.id);
        customer.code = buffer;
        const char *form = kForms[random.below(5)];
        customer.name = std::string(kTrades[random.below(10)]) + " " + kSurnames[random.below(16)];
        if (*form)
            customer.name += std::string(" ") + form;
        if (random.below(12) == 0)
            customer.name += " \"Η Γωνιά\""; // a quote, so exports must quote
        if (random.below(15) == 0)
            customer.name += "; υποκατάστημα"; // a ";", likewise
        // The remainder is padded with zeros to nine digits, so 1234 becomes 000001234.
        std::snprintf(buffer, sizeof buffer, "%09llu", (unsigned long long)(random.next() % 1000000000ull));
        customer.vatNumber = buffer;
        customer.town = region.towns[size_t(random.below(int(region.towns.size())))];
        customer.sinceYear = 2005 + random.below(18);
        customer.sinceMonth = 1 + random.below(12);
        // Stopping at 28 keeps the date valid in every month.
        customer.sinceDay = 1 + random.below(28);

        // At least one invoice each, so a region with customers also has invoices.
        const int count = 1 + random.below(12);
        for (int i = 0; i < count; ++i) {
            Invoice inv;
            inv.customer = customer.id;
            inv.year = 2023 + random.below(2);
            inv.month = 1 + random.below(12);
            inv.day = 1 + random.below(28);
            // Numbering runs on across customers; the size is read before this invoice is added,
            // so the first is 000001.
            std::snprintf(buffer, sizeof buffer, "ΤΔΑ-%06zu", invoices.size() + 1);
            inv.number = buffer;
            const Item &item = kItems[random.below(7)];
            inv.item = item.name;
            inv.quantity = 1 + random.below(item.maxQuantity);
            // The factor runs from 0.85 to just under 1.15. Each amount is rounded before the next
            // is derived, so the printed figures add up: a net of 32.00 gives 7.68 and 39.68.
            inv.net = cents(item.price * inv.quantity * (0.85 + 0.3 * random.unit()));
            inv.vat = cents(inv.net * 0.24);
            inv.total = cents(inv.net + inv.vat);
            inv.paid = random.below(5) != 0;
            // Rounding after each addition keeps binary fraction errors from piling up in the
            // balance.
            if (!inv.paid)
                customer.balance = cents(customer.balance + inv.total);
            ++customer.invoices;
            invoices.push_back(inv);
        }
        // The vector takes a copy, so the count and balance must be complete by now.
        customers.push_back(customer);
    }

    const std::string folder = argv[1];
    std::FILE *f = openCsv(folder, "regions.csv");
    std::fputs("LID,Περιφέρεια,Έδρα,Πελάτες,Τζίρος,Μέσο τιμολόγιο\n", f);
    for (size_t r = 0; r < kRegions.size(); ++r) {
        int count = 0, invoiceCount = 0;
        double turnover = 0;
        for (const Customer &c : customers)
            if (c.region == int(r))
                ++count;
        // An invoice knows only its customer, so its region is looked up through the customer's
        // position, id - 1.
        for (const Invoice &inv : invoices)
            if (customers[size_t(inv.customer - 1)].region == int(r)) {
                turnover += inv.total;
                ++invoiceCount;
            }
        // Without invoices there is no average to divide out, and the last column stays empty.
        // Such a region has no customers either, hence the literal 0 for their count.
        if (invoiceCount > 0)
            std::fprintf(f, "%zu,%s,%s,%d,%.2f,%.2f\n", r + 1, kRegions[r].name, kRegions[r].seat, count,
                turnover, turnover / invoiceCount);
        else
            std::fprintf(f, "%zu,%s,%s,0,0,\n", r + 1, kRegions[r].name, kRegions[r].seat);
    }
    closeCsv(f, "regions.csv");

    f = openCsv(folder, "customers.csv");
    std::fputs("MID,LID,Κωδικός,Επωνυμία,ΑΦΜ,Πόλη,Πελάτης από,Τιμολόγια,Υπόλοιπο\n", f);
    for (const Customer &c : customers) {
        // Inside a quoted CSV field a quote is written twice. Only the name is quoted, as only it
        // gets quotes added to it.
        std::string name;
        for (char ch : c.name)
            name += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        // The first column repeats the region's LID from regions.csv; the second is the id that
        // invoices.csv gives as MID.
        std::fprintf(f, "%d,%d,%s,\"%s\",%s,%s,%04d-%02d-%02d,%d,%.2f\n", c.region + 1, c.id, c.code.c_str(),
            name.c_str(), c.vatNumber.c_str(), c.town, c.sinceYear, c.sinceMonth, c.sinceDay, c.invoices,
            c.balance);
    }
    closeCsv(f, "customers.csv");

    f = openCsv(folder, "invoices.csv");
    std::fputs("MID,Αριθμός,Ημερομηνία,Είδος,Τεμάχια,Καθαρή αξία,ΦΠΑ,Σύνολο,Εξοφλημένο\n", f);
    for (const Invoice &inv : invoices)
        std::fprintf(f, "%d,%s,%04d-%02d-%02d,%s,%d,%.2f,%.2f,%.2f,%s\n", inv.customer, inv.number.c_str(),
            inv.year, inv.month, inv.day, inv.item, inv.quantity, inv.net, inv.vat, inv.total,
            inv.paid ? "true" : "false");
    closeCsv(f, "invoices.csv");
    return 0;
}
