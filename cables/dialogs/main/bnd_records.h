// The record grammar of bend-data files, and the text helpers that reading
// and writing share: decimal numbers as a person writes them, the shortest
// text that reads back as a number, and the keyword names of shape
// parameters. Nothing here touches Lisp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cables::bnd {

constexpr std::size_t kHeaderWidth = 52;
constexpr double kInch = 25.4;

bool blank(char c);
std::string trim(std::string_view s);
std::string rtrim(std::string_view s);
// A decimal number as a person writes one: optional sign, digits with an
// optional point, an optional exponent; nothing else, nothing infinite.
std::optional<double> decimal(std::string_view text);
// The shortest fixed-point text that reads back as v.
std::string shortest(double v);
// v in at most width characters: the shortest exact text when it fits, else
// as many decimals as fit; none when not even the whole part fits.
std::optional<std::string> fitted(double v, std::size_t width);
// The shortest fixed-point text of at most width characters whose number
// times factor is v, as a reader computes it (decimal(text) * factor); none
// when no text that fits reads back as v.
std::optional<std::string> read_back_text(double v, double factor, std::size_t width);
// Characters of a keyword name the S record takes.
bool keyword_char(char c);
// (:key number ...) parsed without the Lisp reader; the reason when it is not one.
std::string parse_params(std::string_view s, std::vector<std::pair<std::string, double>>& out);

}  // namespace cables::bnd
