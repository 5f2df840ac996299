#pragma once

// The random cubes of the randomized comparison (cuberandom_test.cpp): a
// source table and a definition, each from a seed. Other comparisons reuse
// them: a live cube's (tests/source) with the limits it is compared under.

#include "cubebuild_fixture.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

class TUniCube;

namespace cubetest {

struct Random {
    std::mt19937 engine;
    int below(int n) { return int(engine() % unsigned(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T> const T &pick(const QList<T> &list) { return list[below(int(list.size()))]; }
};

enum class Spread { Few, Wide, Huge };

struct Column {
    SourceColumn column;
    Spread spread = Spread::Few;
};

struct Scenario {
    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows;
    int dimensionColumns = 0;
    int abortAt = 0;
    bool watchRows = false; // OnBuilding assigned
};

// What a random cube may hold. A comparable live cube draws the same
// numbers, then leaves out what a database groups otherwise than the
// builder or cannot hold: nulls and empty texts in dimensions, texts that
// differ but collate equal, date-times, summary values that are zero or
// null or whose sums overflow, fields naming no column, formulas that do
// not parse or read another formula's result, averages (their totals
// differ), an abort while building.
struct Limits {
    bool comparableLive = false;
};

Scenario randomScenario(Random &rnd, const Limits &limits = {});
// The same random definition into any number of cubes: the generator is
// replayed from seed.
void defineCube(TUniCube &cube, const Scenario &s, std::uint32_t seed, const Limits &limits = {});

// The scenario's columns, and its source table.
std::vector<SourceColumn> scenarioColumns(const Scenario &s);
std::unique_ptr<TMemTable> scenarioTable(const Scenario &s);

// The next cube of a random run, drawn from the run's generator: its seed
// alone reproduces its scenario, its definition's seed and its source.
struct RandomCube {
    std::uint32_t seed = 0;
    Scenario scenario;
    std::uint32_t definitionSeed = 0;
    std::unique_ptr<TMemTable> source;
};
// Without aborts when abortable is false.
RandomCube nextRandomCube(Random &rnd, bool abortable = true);

} // namespace cubetest
