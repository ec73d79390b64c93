// The history chart and its pieces: a well-formed SVG with one line per
// store, every legend name whole, a fitted y axis and date labels apart.
#include "data/chart.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "data/plot.h"
#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

// The search resumes one byte after each match, so overlapping matches count too. The callers pass
// patterns that cannot overlap themselves, such as an opening tag or a label between its angle
// brackets.
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

// xmllint's verdict on the file.
RunResult xmllint(const std::string& path) {
    // The path is relative to the directory the tests run in, the TempDir, where write_file and
    // the tool put their files. Without `--noout` xmllint would print the whole document; here the
    // exit status tells whether it parsed.
    return run_command({"/usr/bin/xmllint", "--noout", path}, ".", "");
}

// The position is the one in the x and y attributes. For date labels, which have a middle anchor,
// x is the centre of the text; for legend names the tests take it as the left edge.
struct Label {
    double x, y;
    std::string text;
};

// The <text> elements of a class, with their positions.
std::vector<Label> labels(const std::string& svg, const std::string& cls) {
    // The pattern depends on the order in which the attributes are written: class first, x
    // somewhere after it, y right after x. Reordering them in the SVG leaves the result empty
    // without an error, so callers check the number of labels. `cls` goes into the expression
    // unescaped, and the text is returned as it stands in the XML, with entities such as &amp; not
    // decoded.
    std::regex pattern("<text class=\"" + cls +
                       "\"[^>]*? x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*>([^<]*)<");
    std::vector<Label> found;
    // The iterator refers to both `svg` and `pattern`, so the expression has to be a named object
    // that outlives the loop.
    for (std::sregex_iterator m(svg.begin(), svg.end(), pattern), end; m != end; ++m) {
        found.push_back({std::stod((*m)[1]), std::stod((*m)[2]), (*m)[3]});
    }
    return found;
}

// Reads the height from the opening svg tag. With no match m[1] is empty and std::stod throws,
// which fails the calling test.
double svg_height(const std::string& svg) {
    std::smatch m;
    std::regex_search(svg, m, std::regex("<svg [^>]*height=\"([0-9.]+)\""));
    return std::stod(m[1]);
}

// Runs the whole path from record file to SVG through the tool. The five purchases are out of date
// order and shared by three stores, with StoreA and StoreB having two each.
TEST(HistoryChart, WellFormedWithOneLineAndLegendEntryPerStore) {
    TempDir dir;
    write_file("grocdat3",
               file_bytes({
                   {"milk", "StoreB", "20250115", "East", 7, 0.12f, 3.84f, "per-oz", "Acme", 4},
                   {"milk", "StoreA", "20250101", "East", 7, 0.1f, 3.2f, "per-oz", "Acme", 4},
                   {"milk", "StoreC", "20250201", "East", 7, 0.09f, 2.88f, "per-oz", "Farm", 5},
                   {"milk", "StoreA", "20250301", "West", 7, 0.11f, 3.52f, "per-oz", "Acme", 4},
                   {"milk", "StoreB", "20250310", "East", 7, 0.094f, 3.01f, "per-oz", "Acme", 4},
               }));
    ToolRun run = tool({"history", "milk", "--svg", "milk.svg"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The exact listing also fails if writing the chart leaves an extra file in the directory.
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"grocdat3", "milk.svg"}));
    std::string svg = read_file("milk.svg");
    RunResult lint = xmllint("milk.svg");
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_EQ(count_of(svg, "<polyline"), 3u);
    EXPECT_EQ(count_of(svg, "<circle"), 5u);  // a dot per purchase
    // The angle brackets make each pattern match the complete text of an element, so a cut or
    // lengthened label is not counted.
    for (const char* label : {">StoreA<", ">StoreB<", ">StoreC<", ">Unit cost of milk, all areas<",
                              ">purchase date<", ">unit cost<"}) {
        EXPECT_EQ(count_of(svg, label), 1u) << label;
    }
    // Fitted to 0.09 to 0.12 with round ticks, not from 0.
    EXPECT_NE(svg.find(">0.090<"), std::string::npos);
    EXPECT_NE(svg.find(">0.120<"), std::string::npos);
    EXPECT_EQ(svg.find(">0.000<"), std::string::npos);

    // The city filter drops the one West purchase, StoreA's of 20250301, so four of the five dots
    // remain and the title names the city.
    ASSERT_EQ(tool({"history", "milk", "--city", "East", "--svg", "east.svg"}).status, 0);
    svg = read_file("east.svg");
    EXPECT_EQ(count_of(svg, ">Unit cost of milk in East<"), 1u);
    EXPECT_EQ(count_of(svg, "<circle"), 4u);
}

// `stores` stores with names of 29 bytes, sharing 300 purchases over two
// years at unit costs between 0.028 and 0.034.
std::vector<groceryItem> many_purchases(std::size_t stores) {
    std::vector<groceryItem> items;
    for (std::size_t k = 0; k < 300; k++) {
        // Purchases go to the stores in turn, so the 1, 6 or 20 stores get 300, 50 or 15 each.
        std::size_t s = k % stores;
        // The two Chinese characters take three bytes each, so these names have 29 bytes but fewer
        // characters, and a width that cannot be judged from the byte count. The store number
        // keeps the names distinct.
        std::string store = s % 3 == 1 ? "\xe8\xb6\x85\xe5\xb8\x82" : "Store";  // 超市
        store += "-" + std::to_string(s) + "-";
        // The first all capital W, the widest letter; the rest as names go.
        for (char c = 'a'; store.size() < 29; c++) store += s == 0 ? 'W' : c;
        // The integer division spreads the purchases 2 or 3 days apart, so no two share a day: k =
        // 299 gives 209300 / 300 = 697, which is 2025-11-28.
        long day = days_from_civil(2024, 1, 1) + static_cast<long>(k * 700 / 300);
        std::string date = civil_from_days(day);
        // The later dash goes first, so that the position of the earlier one still holds:
        // 2024-01-01 becomes 2024-0101 and then 20240101.
        date.erase(7, 1).erase(4, 1);
        // 101 is prime, so 101 successive values of k give every remainder from 0 to 100 once.
        // Both ends of the cost range are therefore reached: k = 0 gives 0.028, and k = 30 gives
        // 1110 % 101 = 100 and so 0.034. The y axis checks need both.
        float cost = 0.028f + 0.006f * static_cast<float>((k * 37) % 101) / 100;
        items.push_back(make_item({"milk", store, date, "East", 7, cost}));
    }
    return items;
}

TEST(HistoryChart, EveryLegendNameWholeAndApartForOneSixAndTwentyStores) {
    TempDir dir;
    for (std::size_t stores : {1, 6, 20}) {
        std::vector<groceryItem> items = many_purchases(stores);
        Purchases purchases;
        // Purchases holds pointers into `items`, so `items` must stay alive and unchanged in size
        // while the chart is drawn.
        for (const groceryItem& i : items) purchases.push_back(&i);
        std::string svg = history_svg(purchases, "Unit cost of milk in East");
        write_file("chart.svg", svg);
        RunResult lint = xmllint("chart.svg");
        EXPECT_EQ(lint.status, 0) << stores << ": " << lint.err;
        EXPECT_EQ(count_of(svg, "<circle"), 300u) << stores;

        // Every name whole, inside the picture, and no two entries overlapping.
        std::vector<Label> legend = labels(svg, "legend");
        // An assertion rather than an expectation, because the checks below index the legend up to
        // entry 19.
        ASSERT_EQ(legend.size(), stores);
        std::set<std::string> names;
        for (const groceryItem& i : items) names.insert(i.item_storeName);
        double height = svg_height(svg);
        for (std::size_t a = 0; a < legend.size(); a++) {
            const Label& l = legend[a];
            EXPECT_EQ(l.text.size(), 29u);
            EXPECT_EQ(names.count(l.text), 1u) << l.text;
            // The 12 here and the 720 below repeat kFont and kWidth of chart.cpp, which are
            // private to it; a change there has to be made here too.
            double width = text_width(l.text, 12);
            EXPECT_LE(l.x + width, 720) << stores << ": " << l.text;
            // In SVG the y of a text is its baseline, so 6 more are allowed for the parts of
            // letters that hang below it.
            EXPECT_LE(l.y + 6, height) << stores << ": " << l.text;
            for (std::size_t b = 0; b < a; b++) {
                const Label& o = legend[b];
                // Two entries are apart when their baselines differ by at least 14, or when one
                // name ends more than 24 before the other begins. The 24 keeps room free to the
                // left of the second name as well.
                bool apart = std::abs(o.y - l.y) >= 14 || o.x + text_width(o.text, 12) < l.x - 24 ||
                             l.x + width < o.x - 24;
                EXPECT_TRUE(apart) << stores << ": " << o.text << " and " << l.text;
            }
        }
        if (stores == 20) {
            // The set has two elements only if the first and the last entry start at different x
            // positions.
            EXPECT_GT(std::set<double>({legend[0].x, legend[19].x}).size(), 1u) << "in columns";
        }

        // Each store's line has a look of its own.
        std::regex stroke(
            "<polyline class=\"store\"[^>]* stroke=\"([^\"]*)\"[^>]*?"
            "(?: stroke-dasharray=\"([^\"]*)\")?/>");
        // A look is the colour and the dash pattern together, since colours alone may repeat. The
        // dash is an optional group, and a line without one gives an empty second half. It is
        // captured only when it is the last attribute, as store_line ends the element with the
        // stroke.
        std::set<std::string> looks;
        for (std::sregex_iterator m(svg.begin(), svg.end(), stroke), end; m != end; ++m) {
            looks.insert((*m)[1].str() + "/" + (*m)[2].str());
        }
        // A polyline that the pattern fails to match also makes this count fall short.
        EXPECT_EQ(looks.size(), stores);

        // The y axis spans the data, 0.028 to 0.034, not 0 to 0.04.
        EXPECT_NE(svg.find(">0.028<"), std::string::npos) << stores;
        EXPECT_NE(svg.find(">0.034<"), std::string::npos) << stores;
        EXPECT_EQ(svg.find(">0.000<"), std::string::npos) << stores;
        EXPECT_EQ(svg.find(">0.036<"), std::string::npos) << stores;

        std::vector<Label> dates = labels(svg, "date");
        // With fewer than two labels the loop below would compare nothing and pass.
        EXPECT_GE(dates.size(), 3u);
        double date_width = text_width("2024-01-01", 12);
        for (std::size_t k = 1; k < dates.size(); k++) {
            // Date labels are centred on x and equally wide, so centres further apart than one
            // width mean that the texts do not overlap.
            EXPECT_GT(dates[k].x - dates[k - 1].x, date_width) << dates[k].text;
        }
    }
}

TEST(HistoryChart, AnyStoreNameGivesWellFormedXml) {
    TempDir dir;
    groceryItem odd[] = {
        make_item({"x", "A&B<C>\"D\"", "20250101"}),
        make_item({"x", "bad\xff\xc0\x80utf8\x01", "20250102"}),
        make_item({"x", "caf\xc3\xa9", "2025-bad"}),  // no dot: the date has no day
    };
    Purchases purchases = {&odd[0], &odd[1], &odd[2]};
    std::string svg = history_svg(purchases, "T&<");
    write_file("odd.svg", svg);
    RunResult lint = xmllint("odd.svg");
    // A bare ampersand, bytes that are not UTF-8 and the control byte 0x01 are each errors in XML,
    // so status 0 shows that none of them reached the file as it was.
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_NE(svg.find(">A&amp;B&lt;C&gt;&quot;D&quot;<"), std::string::npos);
    EXPECT_NE(svg.find(">caf\xc3\xa9<"), std::string::npos);
    // The third store has no usable date, yet points_of keeps an empty list for it, so store_line
    // still writes a polyline, without coordinates or dots. "2025-bad" has eight characters and is
    // refused for its letters, not its length.
    EXPECT_EQ(count_of(svg, "<polyline"), 3u);
    EXPECT_EQ(count_of(svg, "<circle"), 2u);
}

TEST(HistoryChart, AChartThatCannotBeWrittenIsAnError) {
    TempDir dir;
    write_file("grocdat3", file_bytes({{"milk"}}));
    ToolRun run = tool({"history", "milk", "--svg", "no/such/dir/milk.svg"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot create a file beside no/such/dir/milk.svg"), std::string::npos)
        << run.err;
    // The failed run must leave the directory as it was, with no partial chart.
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"grocdat3"});
}

// Each expected list follows from the label width plus 12 that date_ticks requires. A week over
// 600 pixels has 100 per day, enough for daily labels; over 400 it has 66.7, so the step becomes 2
// days. The thirty years have about 0.055 per day: one year spans 20 pixels, two 40, five 100, and
// multiples of five years begin at 2005.
TEST(DateTicks, LabelsNeverCloserThanTheirWidth) {
    struct Case {
        const char* what;
        long first, last;
        double width;  // of the axis, in pixels
        std::vector<std::string> want;
    } cases[] = {
        {"a day", days_from_civil(2025, 3, 3), days_from_civil(2025, 3, 3), 500, {"2025-03-03"}},
        {"a week, every day",
         days_from_civil(2025, 3, 3),
         days_from_civil(2025, 3, 9),
         600,
         {"2025-03-03", "2025-03-04", "2025-03-05", "2025-03-06", "2025-03-07", "2025-03-08",
          "2025-03-09"}},
        {"a week, narrow: every second day",
         days_from_civil(2025, 3, 3),
         days_from_civil(2025, 3, 9),
         400,
         {"2025-03-03", "2025-03-05", "2025-03-07", "2025-03-09"}},
        {"six weeks: Mondays",
         days_from_civil(2025, 3, 1),
         days_from_civil(2025, 4, 12),
         600,
         {"2025-03-03", "2025-03-10", "2025-03-17", "2025-03-24", "2025-03-31", "2025-04-07"}},
        {"a year: every second or third month",
         days_from_civil(2025, 1, 4),
         days_from_civil(2025, 12, 20),
         600,
         {"2025-03-01", "2025-05-01", "2025-07-01", "2025-09-01", "2025-11-01"}},
        {"thirty years",
         days_from_civil(2001, 5, 1),
         days_from_civil(2031, 5, 1),
         600,
         {"2005-01-01", "2010-01-01", "2015-01-01", "2020-01-01", "2025-01-01", "2030-01-01"}},
    };
    double label = text_width("2025-01-01", 12);
    for (const Case& c : cases) {
        // A single day has no span to divide by. date_ticks returns that day before it uses the
        // scale, so 0 will do.
        double per_day = c.last == c.first ? 0 : c.width / static_cast<double>(c.last - c.first);
        std::vector<std::string> got;
        for (long day : date_ticks(c.first, c.last, per_day, label)) {
            got.push_back(civil_from_days(day));
        }
        EXPECT_EQ(got, c.want) << c.what;
    }
}

// Comparing labels as text checks the tick values and the number of decimals together. The cases
// with equal ends matter because Scale::y divides by the distance between the first and last tick,
// which must not be 0.
TEST(ChartPieces, RoundTicksCoverTheDataWithRoundSteps) {
    struct Case {
        double low, high;
        std::vector<std::string> want;
    } cases[] = {
        {0.028, 0.034, {"0.028", "0.029", "0.030", "0.031", "0.032", "0.033", "0.034"}},
        {0.0275, 0.0341, {"0.026", "0.028", "0.030", "0.032", "0.034", "0.036"}},
        {0, 1, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {-3, 7, {"-4", "-2", "0", "2", "4", "6", "8"}},
        {5, 5, {"4.4", "4.6", "4.8", "5.0", "5.2", "5.4", "5.6"}},
        {0, 0, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        {120, 1500, {"0", "500", "1000", "1500"}},
    };
    for (const Case& c : cases) {
        Ticks t = round_ticks(c.low, c.high);
        std::vector<std::string> got;
        for (double v : t.values) got.push_back(tick_label(t, v));
        EXPECT_EQ(got, c.want) << c.low << " to " << c.high;
        // Scale::y puts the first tick at the bottom of the plot and the last at its top, so data
        // beyond either would be drawn outside.
        EXPECT_LE(t.first, c.low);
        EXPECT_GE(t.last, c.high);
    }
}

TEST(ChartPieces, SeriesLooksDifferForFortySeries) {
    std::set<std::string> looks;
    for (std::size_t k = 0; k < 40; k++) {
        SeriesStyle s = series_style(k);
        // The slash keeps colour and dash apart, so two different pairs cannot run together into
        // the same string.
        looks.insert(std::string(s.colour) + "/" + s.dash);
    }
    EXPECT_EQ(looks.size(), 40u);
    EXPECT_STREQ(series_style(0).dash, "");
}

TEST(ChartPieces, LabelStrideKeepsLabelsApart) {
    std::vector<double> xs;
    for (int k = 0; k < 24; k++) xs.push_back(25.0 * k);
    // The labels are 25 apart. A width of 22 with a gap of 4 needs 26, so every second one is
    // kept; 10 needs 14 and all fit; 60 needs 64, which three steps, 75, provide.
    EXPECT_EQ(label_stride(xs, 22, 4), 2u);
    EXPECT_EQ(label_stride(xs, 10, 4), 1u);
    EXPECT_EQ(label_stride(xs, 60, 4), 3u);
    // Even without labels the stride is 1, so a loop that advances by it still moves on.
    EXPECT_EQ(label_stride({}, 60, 4), 1u);
}

}  // namespace
