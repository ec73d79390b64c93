// The measure conversion sub-menu and its seven two-way converters.
#include "measures/measures.h"

#include <cmath>

namespace {

// One way of a converter. The result line is a format taking the quantity
// typed and the converted quantity.
struct Direction {
    const char* input_prompt;
    double factor;
    const char* result_line;
};

// A converter: answer 0 at its prompt converts with way[0], answer 1 with way[1].
struct Converter {
    const char* direction_prompt;
    Direction way[2];
};

// The factors written with an f are single-precision constants (powers of two,
// so exact either way); the others are double-precision decimals. The two ways
// are not exact inverses, and items 3 and 6 use imperial measures.
const Converter kQuartsOunces = {
    "             Select 1 for converting ounces. or 0 for converting quarts    ",
    {{"\n                        Enter the quarts to convert:    ", 32.0f,
      "\n                           %3.2f quarts = %3.2f ounces"},
     {"\n                        Enter the ounces to convert:   ", 0.03125f,
      "\n                           %3.2f ounces = %3.2f quarts"}}};

const Converter kQuartsML = {
    "        Select 1 for converting milliliters. or 0 for converting quarts    ",
    {{"\n                        Enter the quarts to convert:    ", 946.353,
      "\n                           %3.2f quarts = %3.2f ml"},
     {"\n                        Enter the milliliters to convert:   ", 0.001056688,
      "\n                           %3.2f ml = %3.2f quarts"}}};

const Converter kOuncesML = {
    "        Select 1 for converting milliliters. or 0 for converting ounces    ",
    {{"\n                        Enter the ounces to convert:    ", 28.413,
      "\n                           %3.2f ounces = %3.2f ml"},
     {"\n                        Enter the milliliters to convert:   ", 0.035195,
      "\n                           %3.2f ml = %3.2f ounces"}}};

const Converter kOuncesGallons = {
    "        Select 1 for converting gallons. or 0 for converting ounces    ",
    {{"\n                        Enter the ounces to convert:    ", 0.0078125f,
      "\n                           %3.2f ounces = %3.2f gal."},
     {"\n                        Enter the gallons to convert:   ", 128.0f,
      "\n                           %3.2f gal. = %3.2f ounces"}}};

const Converter kGallonsML = {
    "        Select 1 for converting gallons. or 0 for converting milliliters    ",
    {{"\n                        Enter the milliliters to convert:    ", 0.000264172,
      "\n                           %3.2f milliliters = %3.2f gal."},
     {"\n                        Enter the gallons to convert:   ", 3785.412,
      "\n                           %3.2f gal. = %3.2f milliliters"}}};

const Converter kGallonsLiters = {
    "        Select 1 for converting gallons. or 0 for converting liters    ",
    {{"\n                        Enter the liters to convert:    ", 0.2199693,
      "\n                           %3.2f liters = %3.2f gal."},
     {"\n                        Enter the gallons to convert:   ", 4.54609,
      "\n                           %3.2f gal. = %3.2f liters"}}};

const Converter kPintsOunces = {
    "        Select 1 for converting pints. or 0 for converting ounces    ",
    {{"\n                        Enter the ounces to convert:    ", 0.0625f,
      "\n                           %3.2f ounces = %3.2f pints"},
     {"\n                        Enter the pints to convert:   ", 16.0f,
      "\n                           %3.2f pints = %3.2f ounces"}}};

const char kSubmenu[] =
    "\n          Select a measurment to convert"
    "\n\n\n"
    "                        1.  Quarts->Ounces->Quarts\n"
    "                        2.  Quarts->ML->Quarts\n"
    "                        3.  Ounces->ML->Ounces\n"
    "                        4.  Ounces->Gallons->Ounces\n"
    "                        5.  Gallons->ML->Gallons\n"
    "                        6.  Gallons->Liters->Gallons\n"
    "                        7.  Pints->Ounces->Pints\n"
    "                        8.  Exit\n";

// The product held in single precision, as storing it into a float does. A
// product too large for a float is made infinite here, exactly where IEEE
// rounding would make it so, because the language leaves that conversion
// undefined.
float to_single(double product) {
    const double kRoundsToInfinity = 0x1.ffffffp127;  // halfway past FLT_MAX
    if (std::fabs(product) >= kRoundsToInfinity) return product > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(product);
}

void convert(Console& con, const Converter& c) {
    con.clear_screen();
    int select = read_int(con, c.direction_prompt);
    if (select == 0 || select == 1) {
        const Direction& d = c.way[select];
        float from = read_float(con, d.input_prompt);
        float to = to_single(static_cast<double>(from) * d.factor);
        print(con, d.result_line, static_cast<double>(from), static_cast<double>(to));
    }
    con.wait_key();
}

}  // namespace

void quarts_ounces_quarts(Console& con) {
    convert(con, kQuartsOunces);
}
void quarts_ML_quarts(Console& con) {
    convert(con, kQuartsML);
}
void ounces_ML_ounces(Console& con) {
    convert(con, kOuncesML);
}
void ounces_Gal_ounces(Console& con) {
    convert(con, kOuncesGallons);
}
void Gal_ML_Gal(Console& con) {
    convert(con, kGallonsML);
}
void Gal_liters_Gal(Console& con) {
    convert(con, kGallonsLiters);
}
void Pnts_ounces_Pnts(Console& con) {
    convert(con, kPintsOunces);
}

int submenu1(Console& con) {
    return menu_choice(con, kSubmenu, 8);
}

namespace {

// The conversions of items 1 to 7 of the sub-menu, in that order.
void (*const kConversions[])(Console&) = {
    quarts_ounces_quarts, quarts_ML_quarts, ounces_ML_ounces, ounces_Gal_ounces,
    Gal_ML_Gal,           Gal_liters_Gal,   Pnts_ounces_Pnts,
};

}  // namespace

int measures(Console& con) {
    for (;;) {
        const int choice = submenu1(con);
        if (choice == 8) return 0;
        if (choice >= 1) kConversions[choice - 1](con);
    }
}
