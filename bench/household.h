// A household's files for the pantrovo-data benchmarks: a folder holding
// grocdat3 of n purchases of 500 names at 50 stores in five city areas, its
// archive of 10^4 rows, and the program's session input beside it.
#pragma once

#include <cstddef>
#include <random>
#include <string>

#include "store/item.h"

constexpr std::size_t kHouseholdNames = 500, kHouseholdStores = 50;

// "item007" for k = 7: the names of the household's purchases.
std::string household_name(std::size_t k);

// One random purchase of the household.
groceryItem household_purchase(std::mt19937_64& rng);

struct Household {
    std::string dir;    // holds grocdat3 and grocdat3.removed.csv
    std::string input;  // the program's session: the load's key, today twice, the sweep's key, 12
};

// The household of `n` purchases, written on first use into the benchmarks'
// temporary directory and removed with it.
const Household& household(std::size_t n);
