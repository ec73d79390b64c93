// The chart is drawn in a frame of fixed width, as the history chart is: the
// bars on top, the month labels and the legend below, the height growing with
// the legend. Bars share the width evenly, so many months give thin bars.
#include "data/spending_chart.h"

#include <algorithm>
#include <cmath>

#include "data/plot.h"

namespace {

constexpr double kWidth = 720, kTop = 50, kPlotHeight = 300, kFont = 12, kMonthFont = 11,
                 kTotalFont = 10;

double dollars(long long cents) {
    return static_cast<double>(cents) / 100;
}

}  // namespace

std::string spending_svg(const MonthTable& table, std::string_view title) {
    long long highest = 0;
    for (long long total : table.month_totals) highest = std::max(highest, total);
    Ticks ticks = round_ticks(0, highest > 0 ? dollars(highest) : 1);
    double widest_tick = 0;
    for (double v : ticks.values) {
        widest_tick = std::max(widest_tick, text_width(tick_label(ticks, v), kFont));
    }
    double left = std::clamp(40 + widest_tick, 70.0, 300.0), right = kWidth - 10;
    double bottom = kTop + kPlotHeight;
    std::size_t months = table.months.size();
    double label_width = text_width("0000-00", kMonthFont);
    double slot = (right - left) / static_cast<double>(std::max<std::size_t>(months, 1));
    // Bars narrower than a label: room on the right for the last label's half.
    if (slot < label_width) {
        double n = static_cast<double>(months);
        right = (n * (kWidth - 4 - label_width / 2) - left / 2) / (n - 0.5);
        slot = (right - left) / n;
    }
    double bar = std::min(slot * 0.7, 60.0);
    auto x_of = [&](std::size_t m) { return left + slot * (static_cast<double>(m) + 0.5); };
    auto height_of = [&](long long cents) {
        return kPlotHeight * dollars(cents) / (ticks.last - ticks.first);
    };

    double legend_top = bottom + 58;
    Legend legend =
        draw_legend(table.stores, LegendKey::kBox, left, legend_top, kWidth - left - 10);
    double height = std::ceil(legend_top + legend.height + 12);

    std::string svg = svg_start(kWidth, height, title);

    // Grid, y labels and the month labels, as many as fit side by side.
    svg += svg_y_grid(ticks, left, right, [&](double v) {
        return bottom - kPlotHeight * (v - ticks.first) / (ticks.last - ticks.first);
    });
    std::vector<double> xs;
    for (std::size_t m = 0; m < months; m++) xs.push_back(x_of(m));
    std::size_t stride = label_stride(xs, label_width, 4);
    for (std::size_t m = 0; m < months; m += stride) {
        svg += svg_line(xs[m], bottom, xs[m], bottom + 5, " stroke=\"black\"");
        svg +=
            svg_text(xs[m], bottom + 20, " class=\"month\" text-anchor=\"middle\" font-size=\"11\"",
                     table.months[m]);
    }
    if (months == 0) {
        svg += svg_text((left + right) / 2, bottom - kPlotHeight / 2,
                        " text-anchor=\"middle\" fill=\"#777777\"", "no purchases");
    }

    // One group per store, its part of each bar stacked on the stores before it.
    std::vector<double> tops(months, bottom);
    for (std::size_t k = 0; k < table.stores.size(); k++) {
        svg += "<g class=\"store\"" + fill_of(series_style(k)) + ">\n<title>" +
               xml_text(table.stores[k]) + "</title>\n";
        for (std::size_t m = 0; m < months; m++) {
            long long cents = table.cents[m][k];
            if (cents <= 0) continue;
            double h = height_of(cents);
            tops[m] -= h;
            svg += "<rect x=\"" + svg_number(xs[m] - bar / 2) + "\" y=\"" + svg_number(tops[m]) +
                   "\" width=\"" + svg_number(bar) + "\" height=\"" + svg_number(h) + "\"><title>" +
                   xml_text(table.stores[k] + ", " + table.months[m] + ": " + money_text(cents)) +
                   "</title></rect>\n";
        }
        svg += "</g>\n";
    }
    for (std::size_t m = 0; m < months; m++) {
        std::string total = money_text(table.month_totals[m]);
        if (text_width(total, kTotalFont) > slot - 2) continue;
        svg += svg_text(xs[m], tops[m] - 4,
                        " class=\"total\" text-anchor=\"middle\" font-size=\"10\"", total);
    }

    svg += "<path d=\"M" + svg_number(left) + "," + svg_number(kTop) + " V" + svg_number(bottom) +
           " H" + svg_number(right) + "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += svg_text((left + right) / 2, bottom + 40, " text-anchor=\"middle\"", "month");
    svg += "<text transform=\"translate(18 " + svg_number(kTop + kPlotHeight / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">spent</text>\n";
    svg += legend.svg;
    svg += "</svg>\n";
    return svg;
}
