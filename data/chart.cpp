// The chart is drawn in a fixed frame: the plot on the left, the legend on
// its right. Dates are placed by their day number, so the gaps between
// purchases show as they were.
#include "data/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double kWidth = 720, kHeight = 420;
constexpr double kLeft = 80, kRight = 550, kTop = 50, kBottom = 360;
constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                    "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};

// Days since 1970-01-01 of a proleptic Gregorian date.
long days_from_civil(long y, long m, long d) {
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string civil_from_days(long z) {
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    long d = doy - (153 * mp + 2) / 5 + 1;
    long m = mp + (mp < 10 ? 3 : -9);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld", yoe + era * 400 + (m <= 2), m, d);
    return buf;
}

// The day number of a "yyyymmdd" date with a month 1 to 12; false otherwise.
bool day_of(const char* date, long& day) {
    if (std::strlen(date) != 8 || std::strspn(date, "0123456789") != 8) return false;
    long n = std::atol(date);
    long month = n / 100 % 100;
    if (month < 1 || month > 12) return false;
    day = days_from_civil(n / 10000, month, n % 100);
    return true;
}

// The length of the UTF-8 sequence at the start of `s` when it encodes a
// character that XML allows, 0 otherwise.
std::size_t xml_char_length(std::string_view s) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c < 0x80) return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
    std::size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || len > s.size()) return 0;
    unsigned long cp = c & (0x7F >> len);
    for (std::size_t j = 1; j < len; j++) {
        unsigned char b = static_cast<unsigned char>(s[j]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b & 0x3F);
    }
    static const unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    bool allowed = cp >= kLeast[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) &&
                   cp != 0xFFFE && cp != 0xFFFF;
    return allowed ? len : 0;
}

// The text as XML character data: markup escaped, and bytes that XML cannot
// hold replaced, so that any store name gives a well-formed file.
std::string xml_text(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        std::size_t len = xml_char_length(s);
        if (len == 0) {
            out += "\xEF\xBF\xBD";  // the replacement character
            len = 1;
        } else if (s[0] == '&') {
            out += "&amp;";
        } else if (s[0] == '<') {
            out += "&lt;";
        } else if (s[0] == '>') {
            out += "&gt;";
        } else if (s[0] == '"') {
            out += "&quot;";
        } else {
            out.append(s.substr(0, len));
        }
        s.remove_prefix(len);
    }
    return out;
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// A step of 1, 2 or 5 times a power of ten that cuts `range` into about five.
double nice_step(double range) {
    double raw = range / 5;
    double magnitude = std::pow(10, std::floor(std::log10(raw)));
    double r = raw / magnitude;
    return (r <= 1 ? 1 : r <= 2 ? 2 : r <= 5 ? 5 : 10) * magnitude;
}

struct Point {
    long day;
    double cost;
};

}  // namespace

std::string history_svg(const Purchases& purchases, std::string_view title) {
    auto stores = by_store(purchases);
    std::vector<std::vector<Point>> points(stores.size());
    long first_day = 0, last_day = 0;
    double low = 0, high = 0;
    bool any = false;
    for (std::size_t s = 0; s < stores.size(); s++) {
        for (const groceryItem* p : stores[s].second) {
            long day;
            if (!day_of(p->item_DatePurchased, day) || !std::isfinite(p->item_UnitCost)) continue;
            double cost = p->item_UnitCost;
            points[s].push_back({day, cost});
            first_day = any ? std::min(first_day, day) : day;
            last_day = any ? std::max(last_day, day) : day;
            low = std::min(low, cost);
            high = std::max(high, cost);
            any = true;
        }
        std::stable_sort(points[s].begin(), points[s].end(),
                         [](const Point& a, const Point& b) { return a.day < b.day; });
    }
    if (high <= low) high = low + 1;
    double step = nice_step(high - low);
    double bottom = std::floor(low / step) * step, top = std::ceil(high / step) * step;
    long span = last_day - first_day;
    auto x_of = [&](long day) {
        if (span == 0) return (kLeft + kRight) / 2;
        return kLeft + (kRight - kLeft) * static_cast<double>(day - first_day) / span;
    };
    auto y_of = [&](double cost) {
        return kBottom - (kBottom - kTop) * (cost - bottom) / (top - bottom);
    };

    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" +
           num(kHeight) + "\" viewBox=\"0 0 " + num(kWidth) + " " + num(kHeight) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + num((kLeft + kRight) / 2) +
           "\" y=\"28\" text-anchor=\"middle\" "
           "font-size=\"16\">" +
           xml_text(title) + "</text>\n";

    // Axes, grid and labels.
    int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    long rules = std::lround((top - bottom) / step);
    for (long k = 0; k <= rules; k++) {
        double v = bottom + step * static_cast<double>(k);
        char label[32];
        std::snprintf(label, sizeof label, "%.*f", decimals, v);
        std::string y = num(y_of(v));
        svg += "<line x1=\"" + num(kLeft) + "\" y1=\"" + y + "\" x2=\"" + num(kRight) + "\" y2=\"" +
               y + "\" stroke=\"#dddddd\"/>\n";
        svg += "<text x=\"" + num(kLeft - 6) + "\" y=\"" + y + "\" dy=\"4\" text-anchor=\"end\">" +
               label + "</text>\n";
    }
    if (any) {
        long ticks = std::min(4L, span);
        for (long t = 0; t <= ticks; t++) {
            long day = ticks == 0 ? first_day : first_day + (span * t + ticks / 2) / ticks;
            std::string x = num(x_of(day));
            svg += "<line x1=\"" + x + "\" y1=\"" + num(kBottom) + "\" x2=\"" + x + "\" y2=\"" +
                   num(kBottom + 5) + "\" stroke=\"black\"/>\n";
            svg += "<text x=\"" + x + "\" y=\"" + num(kBottom + 20) + "\" text-anchor=\"middle\">" +
                   civil_from_days(day) + "</text>\n";
        }
    }
    svg += "<path d=\"M" + num(kLeft) + "," + num(kTop) + " V" + num(kBottom) + " H" + num(kRight) +
           "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += "<text x=\"" + num((kLeft + kRight) / 2) + "\" y=\"" + num(kBottom + 45) +
           "\" text-anchor=\"middle\">purchase date</text>\n";
    svg += "<text transform=\"translate(24 " + num((kTop + kBottom) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">unit cost</text>\n";

    // One line per store, and its legend entry.
    for (std::size_t s = 0; s < stores.size(); s++) {
        std::string colour = kColours[s % (sizeof kColours / sizeof kColours[0])];
        std::string line;
        for (const Point& p : points[s]) {
            line += (line.empty() ? "" : " ") + num(x_of(p.day)) + "," + num(y_of(p.cost));
        }
        svg += "<polyline class=\"store\" points=\"" + line + "\" fill=\"none\" stroke=\"" +
               colour + "\" stroke-width=\"2\"/>\n";
        for (const Point& p : points[s]) {
            svg += "<circle cx=\"" + num(x_of(p.day)) + "\" cy=\"" + num(y_of(p.cost)) +
                   "\" r=\"3.5\" fill=\"" + colour + "\"/>\n";
        }
        std::string y = num(kTop + 10 + 22 * static_cast<double>(s));
        svg += "<line x1=\"" + num(kRight + 20) + "\" y1=\"" + y + "\" x2=\"" + num(kRight + 44) +
               "\" y2=\"" + y + "\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
        svg += "<text x=\"" + num(kRight + 50) + "\" y=\"" + y + "\" dy=\"4\">" +
               xml_text(stores[s].first) + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}
