// The chart is drawn in a frame of fixed width, as the history chart is: the
// bars on top, the month labels and the legend below, the height growing with
// the legend. Bars share the width evenly, so many months give thin bars.
#include "data/spending_chart.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/plot.h"

namespace {

constexpr double kWidth = 720, kTop = 50, kPlotHeight = 300, kFont = 12, kMonthFont = 11,
                 kTotalFont = 10;

double dollars(long long cents) {
    return static_cast<double>(cents) / 100;
}

// Where the months go: a slot each, side by side from `left` to `right`, a bar
// centred in each; heights in proportion to the ticks' range.
struct Layout {
    Ticks ticks;
    double left = 0, right = 0, bottom = kTop + kPlotHeight;
    double slot = 0, bar = 0;
    std::vector<double> xs;  // the centre of each month's slot

    double y(double value) const {
        return bottom - kPlotHeight * (value - ticks.first) / (ticks.last - ticks.first);
    }
    double height_of(long long cents) const {
        return kPlotHeight * dollars(cents) / (ticks.last - ticks.first);
    }
};

Layout layout_of(const MonthTable& table, double label_width) {
    Layout l;
    long long highest = 0;
    for (long long total : table.month_totals) highest = std::max(highest, total);
    l.ticks = round_ticks(0, highest > 0 ? dollars(highest) : 1);
    l.left = plot_left(l.ticks, kFont);
    l.right = kWidth - 10;
    std::size_t months = table.months.size();
    l.slot = (l.right - l.left) / static_cast<double>(std::max<std::size_t>(months, 1));
    // Bars narrower than a label: room on the right for the last label's half.
    if (l.slot < label_width) {
        double n = static_cast<double>(months);
        l.right = (n * (kWidth - 4 - label_width / 2) - l.left / 2) / (n - 0.5);
        l.slot = (l.right - l.left) / n;
    }
    l.bar = std::min(l.slot * 0.7, 60.0);
    for (std::size_t m = 0; m < months; m++) {
        l.xs.push_back(l.left + l.slot * (static_cast<double>(m) + 0.5));
    }
    return l;
}

// The month labels, as many as fit side by side, or a note that there is none.
std::string month_labels(const MonthTable& table, const Layout& l, double label_width) {
    std::string svg;
    std::size_t stride = label_stride(l.xs, label_width, 4);
    for (std::size_t m = 0; m < l.xs.size(); m += stride) {
        svg += svg_line(l.xs[m], l.bottom, l.xs[m], l.bottom + 5, " stroke=\"black\"");
        svg +=
            svg_text(l.xs[m], l.bottom + 20,
                     " class=\"month\" text-anchor=\"middle\" font-size=\"11\"", table.months[m]);
    }
    if (l.xs.empty()) {
        svg += svg_text((l.left + l.right) / 2, l.bottom - kPlotHeight / 2,
                        " text-anchor=\"middle\" fill=\"#777777\"", "no purchases");
    }
    return svg;
}

// One group per store, its part of each bar stacked on the stores before it;
// `tops` ends as the top of each month's bar.
std::string stacked_bars(const MonthTable& table, const Layout& l, std::vector<double>& tops) {
    std::string svg;
    tops.assign(l.xs.size(), l.bottom);
    for (std::size_t k = 0; k < table.stores.size(); k++) {
        svg += "<g class=\"store\"" + fill_of(series_style(k)) + ">\n<title>" +
               xml_text(table.stores[k]) + "</title>\n";
        for (std::size_t m = 0; m < l.xs.size(); m++) {
            long long cents = table.cents[m][k];
            if (cents <= 0) continue;
            double h = l.height_of(cents);
            tops[m] -= h;
            svg += "<rect x=\"" + svg_number(l.xs[m] - l.bar / 2) + "\" y=\"" +
                   svg_number(tops[m]) + "\" width=\"" + svg_number(l.bar) + "\" height=\"" +
                   svg_number(h) + "\"><title>" +
                   xml_text(table.stores[k] + ", " + table.months[m] + ": " + money_text(cents)) +
                   "</title></rect>\n";
        }
        svg += "</g>\n";
    }
    return svg;
}

// Each month's total above its bar, where it fits the slot.
std::string month_totals(const MonthTable& table, const Layout& l,
                         const std::vector<double>& tops) {
    std::string svg;
    for (std::size_t m = 0; m < l.xs.size(); m++) {
        std::string total = money_text(table.month_totals[m]);
        if (text_width(total, kTotalFont) > l.slot - 2) continue;
        svg += svg_text(l.xs[m], tops[m] - 4,
                        " class=\"total\" text-anchor=\"middle\" font-size=\"10\"", total);
    }
    return svg;
}

}  // namespace

std::string spending_svg(const MonthTable& table, std::string_view title) {
    double label_width = text_width("0000-00", kMonthFont);
    Layout l = layout_of(table, label_width);
    double legend_top = l.bottom + 58;
    Legend legend =
        draw_legend(table.stores, LegendKey::kBox, l.left, legend_top, kWidth - l.left - 10);
    double height = std::ceil(legend_top + legend.height + 12);

    std::string svg = svg_start(kWidth, height, title);
    svg += svg_y_grid(l.ticks, l.left, l.right, [&](double v) { return l.y(v); });
    svg += month_labels(table, l, label_width);
    std::vector<double> tops;
    svg += stacked_bars(table, l, tops);
    svg += month_totals(table, l, tops);
    svg += svg_axes(l.left, l.right, kTop, l.bottom, "month", "spent");
    svg += legend.svg;
    svg += "</svg>\n";
    return svg;
}
