#pragma once

#include "browser/model/browserwriter.h"

#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <vector>

namespace browseruitest {

// A small two-level report written to a file: customers (LID, name, city,
// balance with a sum) and their invoices (MID, number, amount with a sum).
// Customers: 1 "Αλφα" Αθήνα 10.5, 2 "αλφα" Πάτρα 2, 3 "Βήτα" Αθήνα 7, 4
// "Γάμμα" Λάρισα 1; invoices: two under 1, one under 3.
struct SmallReport {
    QTemporaryDir dir;
    QString path;
};
std::unique_ptr<SmallReport> writeSmallReport();

std::unique_ptr<TMemTable> makeTable(const std::vector<std::pair<QString, TFieldType>> &columns,
    const std::vector<std::vector<QVariant>> &rows);

} // namespace browseruitest
