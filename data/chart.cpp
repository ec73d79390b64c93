// The chart is drawn in a frame of fixed width: the plot on top, its date
// labels and the legend below it, the height growing with the legend. Dates
// are placed by their day number, so the gaps between purchases show as they
// were.
#include "data/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/plot.h"

namespace {

constexpr double kWidth = 720, kTop = 50, kPlotHeight = 300, kFont = 12;

void civil(long z, long& y, long& m, long& d) {
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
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

// The first days of months from `first` to `last`, every `months` counted
// from January of year 0.
std::vector<long> month_starts(long first, long last, long months) {
    long y, m, d;
    civil(first, y, m, d);
    long index = y * 12 + (m - 1);
    if (d > 1) index++;
    index = (index + months - 1) / months * months;
    std::vector<long> days;
    for (;; index += months) {
        long day = days_from_civil(index / 12, index % 12 + 1, 1);
        if (day > last) break;
        days.push_back(day);
    }
    return days;
}

struct Point {
    long day;
    double cost;
};

}  // namespace

long days_from_civil(long y, long m, long d) {
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string civil_from_days(long day) {
    long y, m, d;
    civil(day, y, m, d);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld", y, m, d);
    return buf;
}

std::vector<long> date_ticks(long first, long last, double pixels_per_day, double label_width) {
    if (first >= last) return {first};
    double need = label_width + 12;  // the room between two label centres
    std::vector<long> ticks;
    for (long step : {1, 2, 7, 14}) {
        if (static_cast<double>(step) * pixels_per_day < need) continue;
        long day = first;
        if (step >= 7) {  // Mondays: 1970-01-05 is day 4
            while ((day + 3) % 7 != 0 || (step == 14 && (day + 3) / 7 % 2 != 0)) day++;
        }
        for (; day <= last; day += step) ticks.push_back(day);
        if (!ticks.empty()) return ticks;
    }
    for (long months : {1, 2, 3, 6}) {
        if (28.0 * static_cast<double>(months) * pixels_per_day < need) continue;
        ticks = month_starts(first, last, months);
        if (!ticks.empty()) return ticks;
    }
    static const long kMantissas[] = {1, 2, 5};
    for (long k = 0;; k++) {
        long years = kMantissas[k % 3];
        for (long p = 0; p < k / 3; p++) years *= 10;
        bool fits = 365.0 * static_cast<double>(years) * pixels_per_day >= need;
        if (!fits && years < 100000000) continue;
        ticks = month_starts(first, last, 12 * years);
        if (ticks.empty()) ticks.push_back(first);
        return ticks;
    }
}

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
            low = any ? std::min(low, cost) : cost;
            high = any ? std::max(high, cost) : cost;
            any = true;
        }
        std::stable_sort(points[s].begin(), points[s].end(),
                         [](const Point& a, const Point& b) { return a.day < b.day; });
    }
    if (!any) high = 1;
    Ticks ticks = round_ticks(low, high);
    double widest_tick = 0;
    for (double v : ticks.values) {
        widest_tick = std::max(widest_tick, text_width(tick_label(ticks, v), kFont));
    }
    double date_width = text_width("0000-00-00", kFont);
    double left = std::clamp(40 + widest_tick, 70.0, 300.0), right = kWidth - date_width / 2 - 10;
    double bottom = kTop + kPlotHeight;
    long span = last_day - first_day;
    auto x_of = [&](long day) {
        if (span == 0) return (left + right) / 2;
        return left + (right - left) * static_cast<double>(day - first_day) / span;
    };
    auto y_of = [&](double cost) {
        return bottom - kPlotHeight * (cost - ticks.first) / (ticks.last - ticks.first);
    };

    std::vector<std::string> names;
    for (const auto& store : stores) names.push_back(store.first);
    double legend_top = bottom + 58;
    Legend legend = draw_legend(names, LegendKey::kLine, left, legend_top, kWidth - left - 10);
    double height = std::ceil(legend_top + legend.height + 12);

    std::string svg = svg_start(kWidth, height, title);

    // Axes, grid and labels.
    svg += svg_y_grid(ticks, left, right, y_of);
    if (any) {
        double per_day = span == 0 ? 0 : (right - left) / static_cast<double>(span);
        for (long day : date_ticks(first_day, last_day, per_day, date_width)) {
            double x = x_of(day);
            svg += svg_line(x, bottom, x, bottom + 5, " stroke=\"black\"");
            svg += svg_text(x, bottom + 20, " class=\"date\" text-anchor=\"middle\"",
                            civil_from_days(day));
        }
    }
    svg += "<path d=\"M" + svg_number(left) + "," + svg_number(kTop) + " V" + svg_number(bottom) +
           " H" + svg_number(right) + "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += svg_text((left + right) / 2, bottom + 40, " text-anchor=\"middle\"", "purchase date");
    svg += "<text transform=\"translate(18 " + svg_number(kTop + kPlotHeight / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">unit cost</text>\n";

    // One line per store; the legend.
    for (std::size_t s = 0; s < stores.size(); s++) {
        SeriesStyle style = series_style(s);
        std::string coordinates;
        for (const Point& p : points[s]) {
            coordinates += (coordinates.empty() ? "" : " ") + svg_number(x_of(p.day)) + "," +
                           svg_number(y_of(p.cost));
        }
        svg += "<polyline class=\"store\" points=\"" + coordinates + "\" fill=\"none\"" +
               stroke_of(style, 2) + "/>\n";
        for (const Point& p : points[s]) {
            svg += "<circle cx=\"" + svg_number(x_of(p.day)) + "\" cy=\"" +
                   svg_number(y_of(p.cost)) + "\" r=\"3.5\" fill=\"" + style.colour + "\"/>\n";
        }
    }
    svg += legend.svg;
    svg += "</svg>\n";
    return svg;
}
