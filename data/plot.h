// The pieces pantrovo-data's SVG charts are drawn with: escaped text, numbers,
// text widths, a look for each series, round axis ticks, labels that do not
// overlap, and a legend laid out in columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The text as XML character data and attribute value: markup escaped, and
// bytes that XML cannot hold replaced by U+FFFD, so any text gives a
// well-formed file.
std::string xml_text(std::string_view text);

// A coordinate with one decimal, as every position in the charts is written.
std::string svg_number(double v);

// A line from (x1, y1) to (x2, y2) with the attributes `rest` (" stroke=...").
std::string svg_line(double x1, double y1, double x2, double y2, const std::string& rest);

// `content` as a text element at (x, y) with the attributes `attributes`.
std::string svg_text(double x, double y, const std::string& attributes, std::string_view content);

// About how wide `text` is drawn in a sans-serif font of `font_size`: measured
// per character from the widths of a common sans-serif face, rounded up, so a
// text placed in that room is not cut or run into its neighbour.
double text_width(std::string_view text, double font_size);

// The look of series k: ten colours, then the same ten with a dash pattern,
// and so on, so that forty series are all told apart.
struct SeriesStyle {
    const char* colour;
    const char* dash;  // stroke-dasharray, or "" for a solid line
};
SeriesStyle series_style(std::size_t k);

// ` stroke="..." stroke-width="W"` and the dash pattern, for a line of the style.
std::string stroke_of(const SeriesStyle& style, double width);

// ` fill="..."` for an area of the style; past the first ten, with an outline
// in the style's dash pattern, so that areas of the same colour differ.
std::string fill_of(const SeriesStyle& style);

// Ticks for an axis over [low, high]: a step of 1, 2 or 5 times a power of
// ten giving at most `most` steps, and the first and last tick the multiples
// of the step just below `low` and just above `high`. Equal ends get a range
// around them.
struct Ticks {
    double first = 0, last = 1, step = 1;
    int decimals = 0;  // the decimals the step needs
    std::vector<double> values;
};
Ticks round_ticks(double low, double high, int most = 6);

// The left edge of a plot whose y axis is labelled with `ticks` in
// `font_size`: room for the widest label, kept within 70 to 300.
double plot_left(const Ticks& ticks, double font_size);

// The label of a tick value with the ticks' decimals ("0.030", never "-0.0").
std::string tick_label(const Ticks& ticks, double value);

// The smallest stride s such that labels of width `label_width`, centred at
// every s-th of the ascending positions `xs` (starting with the first), leave
// at least `gap` between neighbours.
std::size_t label_stride(const std::vector<double>& xs, double label_width, double gap);

// The start of a chart: the XML declaration, the svg element of `width` by
// `height`, a white background and `title` centred at the top.
std::string svg_start(double width, double height, std::string_view title);

// The horizontal grid lines of `ticks` from `left` to `right`, each labelled
// at its left; `y_of` gives a value's height on the page.
template <typename YOf>
std::string svg_y_grid(const Ticks& ticks, double left, double right, YOf y_of) {
    std::string svg;
    for (double v : ticks.values) {
        double y = y_of(v);
        svg += svg_line(left, y, right, y, " stroke=\"#dddddd\"");
        svg += svg_text(left - 6, y, " dy=\"4\" text-anchor=\"end\"", tick_label(ticks, v));
    }
    return svg;
}

// The axes of a plot from `left` to `right` and `top` to `bottom`, as one
// corner at the bottom left; `x_title` centred below the x axis labels and
// `y_title` turned up beside the y axis labels.
std::string svg_axes(double left, double right, double top, double bottom, std::string_view x_title,
                     std::string_view y_title);

// A legend: each name whole beside its key, in as many columns as fit `width`,
// filled top to bottom, then left to right.
enum class LegendKey { kLine, kBox };
struct Legend {
    std::string svg;
    double height = 0;
    std::size_t columns = 0;
};
Legend draw_legend(const std::vector<std::string>& names, LegendKey key, double x, double y,
                   double width);
