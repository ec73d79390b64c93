// pantrovo-data's help and command-line errors as a terminal shows them: every
// line of --help within 80 columns, and each error named with the program's
// prefix.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

constexpr std::size_t kHelpWidth = 80;

// `text` with each line longer than `width` broken at blanks into lines that
// fit, each continued line indented as the line it came from; lines that fit
// stay as they are.
std::string wrap_text(std::string_view text, std::size_t width);

// A help formatter whose descriptions and footers are wrapped to kHelpWidth.
std::shared_ptr<CLI::Formatter> wrapping_formatter();

// Says on `err` what is wrong with the command line `argv` that `app` could
// not parse, or gives --help and --version on `out`. Returns the exit status:
// 0 for --help and --version, else 2.
int command_line_error(const CLI::App& app, const CLI::ParseError& e, int argc,
                       const char* const* argv, std::ostream& out, std::ostream& err);
