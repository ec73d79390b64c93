// The ten columns of a record's CSV form, named after the record's fields.
#pragma once

#include <cstddef>
#include <string_view>

// In the order of the record's fields, which is also the order export writes.
enum Column {
    kColName,
    kColUnitCost,
    kColStore,
    kColDate,
    kColCity,
    kColExpiration,
    kColComments,
    kColQuality,
    kColBrand,
    kColPricePaid,
    kColumnCount
};

extern const char* const kColumnNames[kColumnCount];

// The column named `name`, or kColumnCount when no column has that name.
Column column_named(std::string_view name);
