// Chart pieces. Text widths come from a table of advance widths of a common
// sans-serif face (in 1/2048 em) with a margin, since the viewer's font is
// not known; a text is given at least the room it takes in that face.
#include "data/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/text.h"

namespace {

// Advance widths of the printable ASCII characters, space to tilde.
constexpr int kAsciiWidth[95] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};

// The dash stays empty in this table: series_style takes only the colour from here and the dash
// from kDashes, so a dash set here would have no effect.
constexpr SeriesStyle kColours[] = {
    {"#1f77b4", ""}, {"#d62728", ""}, {"#2ca02c", ""}, {"#ff7f0e", ""}, {"#9467bd", ""},
    {"#8c564b", ""}, {"#e377c2", ""}, {"#17becf", ""}, {"#7f7f7f", ""}, {"#bcbd22", ""}};
// The first pattern is empty, so series 0 to 9 are solid; ten colours times four patterns give 40
// looks before they repeat.
constexpr const char* kDashes[] = {"", "8 4", "2 3", "10 3 2 3"};

// An XML character: what the file's encoding may hold.
bool xml_allows(unsigned long code) {
    // XML 1.0 admits only tab, line feed and carriage return from the characters below 0x20; a
    // parser rejects a file that holds another of them.
    if (code < 0x20) return code == '\t' || code == '\n' || code == '\r';
    return code != 0xFFFE && code != 0xFFFF;
}

}  // namespace

// Takes one character a round. One that decodes but that XML forbids is replaced whole, by a
// single U+FFFD: an a, the byte 0x01 and a b come out as a, U+FFFD and b.
std::string xml_text(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        unsigned long code = 0;
        std::size_t len = utf8_char(text, code);
        if (len == 0 || !xml_allows(code)) {
            out += "\xEF\xBF\xBD";  // the replacement character
            // Nothing could be decoded, so one byte is stepped over; with a length of 0 the loop
            // would never end.
            if (len == 0) len = 1;
        } else if (code == '&') {
            out += "&amp;";
        } else if (code == '<') {
            out += "&lt;";
        } else if (code == '>') {
            out += "&gt;";
        } else if (code == '"') {
            out += "&quot;";
        } else {
            out.append(text.substr(0, len));
        }
        text.remove_prefix(len);
    }
    return out;
}

std::string svg_number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// `rest` goes straight after the closing quote of y2, so it has to begin with a space unless it is
// empty.
std::string svg_line(double x1, double y1, double x2, double y2, const std::string& rest) {
    return "<line x1=\"" + svg_number(x1) + "\" y1=\"" + svg_number(y1) + "\" x2=\"" +
           svg_number(x2) + "\" y2=\"" + svg_number(y2) + "\"" + rest + "/>\n";
}

// Only the content is escaped. The attributes go in as they are, so they must be well-formed
// already and begin with a space.
std::string svg_text(double x, double y, const std::string& attributes, std::string_view content) {
    return "<text" + attributes + " x=\"" + svg_number(x) + "\" y=\"" + svg_number(y) + "\">" +
           xml_text(content) + "</text>\n";
}

// Sums the widths in em, then scales by the font size and a margin of 5 percent. For "A" at size
// 12: 1401 / 2048 * 12 * 1.05 is 8.6, rounded up to 9.
double text_width(std::string_view text, double font_size) {
    double em = 0;
    while (!text.empty()) {
        unsigned long code = 0;
        std::size_t len = utf8_char(text, code);
        if (len == 0) {
            em += 1;  // drawn as the replacement character
            len = 1;
        } else if (code >= 0x20 && code < 0x7F) {
            em += kAsciiWidth[code - 0x20] / 2048.0;
        } else {
            int columns = char_columns(code);
            // Outside printable ASCII there is no table: a character two columns wide counts a
            // full em, one of no columns nothing, and the rest 0.8 em.
            em += columns == 2 ? 1.0 : columns == 0 ? 0.0 : 0.8;
        }
        text.remove_prefix(len);
    }
    return std::ceil(em * font_size * 1.05);
}

// Colour moves with each series, dash with each ten. Series 12 gets colour 2 (12 % 10) and dash 1
// (12 / 10), a green line of "8 4"; series 40 looks like series 0 again.
SeriesStyle series_style(std::size_t k) {
    constexpr std::size_t kCount = sizeof kColours / sizeof kColours[0];
    constexpr std::size_t kDashCount = sizeof kDashes / sizeof kDashes[0];
    return {kColours[k % kCount].colour, kDashes[k / kCount % kDashCount]};
}

std::string stroke_of(const SeriesStyle& style, double width) {
    std::string s =
        std::string(" stroke=\"") + style.colour + "\" stroke-width=\"" + svg_number(width) + "\"";
    if (*style.dash != 0) s += std::string(" stroke-dasharray=\"") + style.dash + "\"";
    return s;
}

std::string fill_of(const SeriesStyle& style) {
    std::string s = std::string(" fill=\"") + style.colour + "\"";
    // An area shows no dash by itself, so the pattern goes on a black outline; the first ten
    // series have none.
    if (*style.dash != 0) {
        s += std::string(" stroke=\"black\" stroke-width=\"1.5\" stroke-dasharray=\"") +
             style.dash + "\"";
    }
    return s;
}

Ticks round_ticks(double low, double high, int most) {
    if (!(high > low)) {
        // Equal ends get a tenth of their size on each side, so 5 becomes 4.5 to 5.5. A tenth of 0
        // would add nothing, hence the fixed 1, which gives -1 to 1.
        double pad = low == 0 ? 1 : std::fabs(low) / 10;
        low -= pad;
        high += pad;
    }
    most = std::max(most, 1);
    Ticks t;
    // The power of ten at or just below the smallest step that could do. From here the loop tries
    // 1, 2, 5, 10, 20 and so on. For 0 to 47 with at most 6 steps, 47 / 6 is 7.8 and the magnitude
    // 1; steps 1, 2 and 5 need 47, 24 and 10 intervals, and step 10 needs 5, giving ticks 0 to 50.
    double magnitude = std::pow(10, std::floor(std::log10((high - low) / most)));
    static const double kMantissas[] = {1, 2, 5};
    for (int attempt = 0; attempt < 40; attempt++) {
        t.step = kMantissas[attempt % 3] * magnitude * std::pow(10, attempt / 3);
        // A hair past a tick, as a float read as a double can be, counts as on it.
        double first = std::floor(low / t.step + 1e-4), last = std::ceil(high / t.step - 1e-4);
        if (last - first <= most) {
            t.first = first * t.step;
            t.last = last * t.step;
            // Each tick is a whole multiple of the step, not the last tick plus a step, so
            // rounding errors do not add up along the axis.
            for (double k = first; k <= last; k++) t.values.push_back(k * t.step);
            break;
        }
    }
    if (t.values.empty()) {  // ends too far apart for a step of doubles
        t.first = low;
        t.last = high;
        t.step = high - low;
        t.values = {low, high};
    }
    // A step of 0.02 has a logarithm of -1.7, floored to -2, so two decimals; a step of 50 gives
    // -1, raised to 0. The 1e-9 keeps a power of ten whose logarithm comes out a hair low from
    // gaining a decimal.
    double places =
        std::isfinite(t.step) && t.step > 0 ? -std::floor(std::log10(t.step) + 1e-9) : 0;
    t.decimals = static_cast<int>(std::clamp(places, 0.0, 40.0));
    return t;
}

std::string tick_label(const Ticks& ticks, double value) {
    // Room for the longest label: a sign, the 309 digits of the largest double, the point and the
    // 40 decimals round_ticks allows.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", ticks.decimals, value);
    std::string label = buf;
    // A small negative value can round to "-0.00"; when nothing but zeros and the point follow the
    // sign, the sign is dropped.
    if (label[0] == '-' && label.find_first_not_of("-0.") == std::string::npos) label.erase(0, 1);
    return label;
}

double plot_left(const Ticks& ticks, double font_size) {
    double widest = 0;
    for (double v : ticks.values) {
        widest = std::max(widest, text_width(tick_label(ticks, v), font_size));
    }
    // The 40 covers the turned title svg_axes puts at x = 18 and the gap of 6 that svg_y_grid
    // leaves between labels and axis.
    return std::clamp(40 + widest, 70.0, 300.0);
}

// Tries strides from 1 up and checks each pair of neighbours that would be labelled. With
// positions 0, 10, 20, 30, width 15 and gap 4, stride 1 leaves 10 of the 19 needed and stride 2
// leaves 20, so the answer is 2.
std::size_t label_stride(const std::vector<double>& xs, double label_width, double gap) {
    for (std::size_t s = 1; s < xs.size(); s++) {
        bool fits = true;
        for (std::size_t k = 0; k + s < xs.size() && fits; k += s) {
            fits = xs[k + s] - xs[k] >= label_width + gap;
        }
        if (fits) return s;
    }
    // No two labels fit, so the stride passes the end and only the first is drawn. For no
    // positions it is 1, so a loop stepping by it still moves on.
    return std::max<std::size_t>(xs.size(), 1);
}

Legend draw_legend(const std::vector<std::string>& names, LegendKey key, double x, double y,
                   double width) {
    // kFont has to equal the font size svg_start sets on the root element: the legend's texts name
    // no size of their own, and the columns are measured with this one.
    constexpr double kFont = 12, kKey = 24, kKeyGap = 6, kColumnGap = 20, kRow = 18;
    Legend legend;
    if (names.empty()) return legend;
    // The fewest rows whose columns, each as wide as its widest name, fit.
    std::vector<double> widths;
    for (const std::string& n : names) widths.push_back(text_width(n, kFont));
    std::size_t rows = 1;
    std::vector<double> lefts;
    for (;; rows++) {
        // Holds the left edge of each column and, as its last entry, where a further column would
        // start; hence one entry more than there are columns.
        lefts = {x};
        for (std::size_t first = 0; first < names.size(); first += rows) {
            std::size_t end = std::min(first + rows, names.size());
            double widest = *std::max_element(widths.begin() + first, widths.begin() + end);
            lefts.push_back(lefts.back() + kKey + kKeyGap + widest + kColumnGap);
        }
        // The gap after the last column needs no room. A single column is accepted even when it is
        // too wide, so the search ends.
        if (lefts.back() - kColumnGap <= x + width || rows == names.size()) break;
    }
    legend.columns = lefts.size() - 1;
    legend.height = static_cast<double>(rows) * kRow;
    for (std::size_t k = 0; k < names.size(); k++) {
        // Names run down a column first: with 2 rows, name 3 is in column 1 (3 / 2), row 1 (3 %
        // 2), its middle 27 below y.
        double left = lefts[k / rows];
        double mid = y + kRow * (static_cast<double>(k % rows) + 0.5);
        SeriesStyle style = series_style(k);
        if (key == LegendKey::kLine) {
            legend.svg += "<line x1=\"" + svg_number(left) + "\" y1=\"" + svg_number(mid) +
                          "\" x2=\"" + svg_number(left + kKey) + "\" y2=\"" + svg_number(mid) +
                          "\"" + stroke_of(style, 2) + "/>\n";
        } else {
            legend.svg += "<rect x=\"" + svg_number(left + kKey / 2 - 6) + "\" y=\"" +
                          svg_number(mid - 6) + "\" width=\"12\" height=\"12\"" + fill_of(style) +
                          "/>\n";
        }
        legend.svg += "<text class=\"legend\" x=\"" + svg_number(left + kKey + kKeyGap) +
                      "\" y=\"" + svg_number(mid) + "\" dy=\"4\">" + xml_text(names[k]) +
                      "</text>\n";
    }
    return legend;
}

// The svg element is left open: the caller appends the rest of the chart and has to close it.
std::string svg_start(double width, double height, std::string_view title) {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + svg_number(width) +
           "\" height=\"" + svg_number(height) + "\" viewBox=\"0 0 " + svg_number(width) + " " +
           svg_number(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    // Elements paint in the order they are written, so the background has to come before
    // everything else.
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += svg_text(width / 2, 28, " text-anchor=\"middle\" font-size=\"16\"", title);
    return svg;
}

std::string svg_axes(double left, double right, double top, double bottom, std::string_view x_title,
                     std::string_view y_title) {
    std::string svg = "<path d=\"M" + svg_number(left) + "," + svg_number(top) + " V" +
                      svg_number(bottom) + " H" + svg_number(right) +
                      "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += svg_text((left + right) / 2, bottom + 40, " text-anchor=\"middle\"", x_title);
    // The text has no x or y of its own: it is moved to its place and then turned about that
    // point, so it reads upwards, centred on the height of the plot.
    svg += "<text transform=\"translate(18 " + svg_number(top + (bottom - top) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">" + xml_text(y_title) + "</text>\n";
    return svg;
}
