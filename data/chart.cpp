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

// Each store's purchases that have a date and a finite unit cost, in date
// order, and the days and unit costs they span when there is any.
struct Points {
    std::vector<std::vector<Point>> of_store;
    long first_day = 0, last_day = 0;
    double low = 0, high = 0;
    bool any = false;
};

Points points_of(const std::vector<std::pair<std::string, Purchases>>& stores) {
    Points points;
    points.of_store.resize(stores.size());
    for (std::size_t s = 0; s < stores.size(); s++) {
        std::vector<Point>& line = points.of_store[s];
        for (const groceryItem* p : stores[s].second) {
            long day;
            if (!day_of(p->item_DatePurchased, day) || !std::isfinite(p->item_UnitCost)) continue;
            double cost = p->item_UnitCost;
            line.push_back({day, cost});
            bool any = points.any;
            points.first_day = any ? std::min(points.first_day, day) : day;
            points.last_day = any ? std::max(points.last_day, day) : day;
            points.low = any ? std::min(points.low, cost) : cost;
            points.high = any ? std::max(points.high, cost) : cost;
            points.any = true;
        }
        std::stable_sort(line.begin(), line.end(),
                         [](const Point& a, const Point& b) { return a.day < b.day; });
    }
    return points;
}

// Where a point goes on the page: its day across from `left` to `right`, a
// single day in the middle; its unit cost up from `bottom` over the ticks.
struct Scale {
    double left, right, bottom;
    long first_day, span;
    Ticks ticks;

    double x(long day) const {
        if (span == 0) return (left + right) / 2;
        return left + (right - left) * static_cast<double>(day - first_day) / span;
    }
    double y(double cost) const {
        return bottom - kPlotHeight * (cost - ticks.first) / (ticks.last - ticks.first);
    }
};

// The date labels under the x axis, as close as they fit apart.
std::string date_labels(const Scale& scale, long last_day, double date_width) {
    std::string svg;
    double per_day =
        scale.span == 0 ? 0 : (scale.right - scale.left) / static_cast<double>(scale.span);
    for (long day : date_ticks(scale.first_day, last_day, per_day, date_width)) {
        double x = scale.x(day);
        svg += svg_line(x, scale.bottom, x, scale.bottom + 5, " stroke=\"black\"");
        svg += svg_text(x, scale.bottom + 20, " class=\"date\" text-anchor=\"middle\"",
                        civil_from_days(day));
    }
    return svg;
}

// One store's line through its points, and a dot at each.
std::string store_line(const std::vector<Point>& line, const SeriesStyle& style,
                       const Scale& scale) {
    std::string coordinates;
    for (const Point& p : line) {
        coordinates += (coordinates.empty() ? "" : " ") + svg_number(scale.x(p.day)) + "," +
                       svg_number(scale.y(p.cost));
    }
    std::string svg = "<polyline class=\"store\" points=\"" + coordinates + "\" fill=\"none\"" +
                      stroke_of(style, 2) + "/>\n";
    for (const Point& p : line) {
        svg += "<circle cx=\"" + svg_number(scale.x(p.day)) + "\" cy=\"" +
               svg_number(scale.y(p.cost)) + "\" r=\"3.5\" fill=\"" + style.colour + "\"/>\n";
    }
    return svg;
}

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
    Points points = points_of(stores);
    Ticks ticks = round_ticks(points.low, points.any ? points.high : 1);
    double date_width = text_width("0000-00-00", kFont);
    double left = plot_left(ticks, kFont), right = kWidth - date_width / 2 - 10;
    long span = points.last_day - points.first_day;
    Scale scale{left, right, kTop + kPlotHeight, points.first_day, span, ticks};

    std::vector<std::string> names;
    for (const auto& store : stores) names.push_back(store.first);
    double legend_top = scale.bottom + 58;
    Legend legend = draw_legend(names, LegendKey::kLine, left, legend_top, kWidth - left - 10);
    double height = std::ceil(legend_top + legend.height + 12);

    std::string svg = svg_start(kWidth, height, title);
    svg += svg_y_grid(ticks, left, right, [&](double cost) { return scale.y(cost); });
    if (points.any) svg += date_labels(scale, points.last_day, date_width);
    svg += svg_axes(left, right, kTop, scale.bottom, "purchase date", "unit cost");
    for (std::size_t s = 0; s < stores.size(); s++) {
        svg += store_line(points.of_store[s], series_style(s), scale);
    }
    svg += legend.svg;
    svg += "</svg>\n";
    return svg;
}
