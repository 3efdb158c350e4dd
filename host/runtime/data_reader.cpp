// The safe reader of plain data (host/plugin/data_reader.h): a small
// recursive-descent parser over the bridge's makers. It never calls the Lisp
// reader; the only Lisp it calls is arithmetic on integers it has already
// checked (to make an integer beyond 64 bits or a ratio) and INTERN.
#include "host/plugin/data_reader.h"

#include <charconv>
#include <cmath>
#include <string>

#include "host/plugin/text.h"

namespace plain_data {
namespace {

// Turns text into lists, strings, numbers and symbols, and in the other direction tells why a Lisp
// value does not qualify as such text. read() runs a Parser: whole() checks size and encoding
// first, then datum() picks a branch by one character and list() calls it back for its elements. A
// Fault thrown at any depth ends in read() as a message with line and column. problem() walks a
// value with a Checker and answers an empty string when it has no objection. Both sides share
// plain_symbol_name() and the nesting rule, so a change to either must suit reading and checking
// alike.
LAOBJ* cl(const char* name) { return lisp::kept_symbol(name, "COMMON-LISP"); }

bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool ends_token(unsigned char c) {
  return is_blank(c) || c == '(' || c == ')' || c == '"' || c == '\'' || c == ';' || c == '`' || c == ',';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t utf8_length(std::string_view text, std::size_t i) {
  // The cast matters where char is signed: a byte such as 0xE2 would otherwise be negative and
  // fail the range tests below.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t n;
  char32_t cp;
  // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of ASCII
  // characters.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are touched.
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The lead byte alone does not rule out overlong forms: E0 80 AF decodes to 0x2F, which is below
  // 0x800, so it is refused here.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Thrown inside the parser only; read() turns it into a ReadResult. No Lisp
// frame lies between the throw and the catch.
struct Fault {
  // A byte offset into the text; where() turns it into a line and column.
  std::size_t at;
  std::string what;
};

enum class TokenKind { integer, ratio, decimal, other };

// Classifies a token by the standard syntax of numbers in base 10.
TokenKind number_kind(std::string_view t) {
  std::size_t i = 0, n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t int_start = i;
  while (i < n && is_digit(t[i])) ++i;
  std::size_t int_digits = i - int_start;
  // "42" and "-7" end here as integers; a lone "+" or "-" has no digits and goes on to be tried as
  // a name.
  if (i == n) return int_digits ? TokenKind::integer : TokenKind::other;
  if (t[i] == '/') {
    if (!int_digits) return TokenKind::other;
    std::size_t j = i + 1;
    while (j < n && is_digit(t[j])) ++j;
    // Digits are needed on both sides of the slash and a sign only in front: "-3/4" is a ratio,
    // "3/" and "3/-4" are not.
    return j == n && j > i + 1 ? TokenKind::ratio : TokenKind::other;
  }
  std::size_t frac_digits = 0;
  bool dot = false;
  if (t[i] == '.') {
    dot = true;
    ++i;
    std::size_t f = i;
    while (i < n && is_digit(t[i])) ++i;
    frac_digits = i - f;
    if (i == n) {
      if (frac_digits) return TokenKind::decimal;
      return int_digits ? TokenKind::integer : TokenKind::other;  // "12." is an integer
    }
  }
  if (!int_digits && !frac_digits) return TokenKind::other;
  if (!dot && !int_digits) return TokenKind::other;
  // Both earlier exits at the end of the token have been passed, so t[i] exists here and has to be
  // an exponent marker.
  if (std::string_view("esfdlESFDL").find(t[i]) == std::string_view::npos) return TokenKind::other;
  ++i;
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t e = i;
  while (i < n && is_digit(t[i])) ++i;
  // The exponent needs at least one digit and nothing after it: "1e5" is a decimal, "1e" and
  // "1e5x" are not.
  return i == n && i > e ? TokenKind::decimal : TokenKind::other;
}

// A symbol's name as the standard printer writes it unescaped and this
// reader takes back: no characters that end or escape a token, no letters in
// lower case, no package marker, not all dots, not a number.
bool plain_symbol_name(std::string_view name) {
  if (name.empty()) return false;
  bool all_dots = true;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (ends_token(c) || c == '|' || c == '\\' || c == '#' || c == ':' || c < 0x20 || c == 0x7F) return false;
    if ((c >= 'a' && c <= 'z') || c >= 0x80) return false;  // the printer escapes them
    all_dots = all_dots && c == '.';
  }
  // The printer escapes potential numbers (1E, 1+, -2X) too: any name that
  // starts as a number might and has a digit is no plain name.
  char first = name[0];
  // Deliberately wider than number_kind(): "1+" and "-X1" are refused although they are not
  // numbers, while "A1", "-X" and "+" pass.
  bool number_start = is_digit(first) || first == '+' || first == '-' || first == '.' || first == '^' || first == '_';
  if (number_start && name.find_first_of("0123456789") != std::string_view::npos) return false;
  return !all_dots;
}

class Parser {
 public:
  Parser(std::string_view text, LAOBJ* package, const Limits& limits)
      : text_(text), package_(package), limits_(limits) {}

  std::size_t position() const { return pos_; }

  LAOBJ* whole() {
    // The size is tested first, so the encoding pass and the parse run over a bounded text.
    if (text_.size() > limits_.max_bytes)
      throw Fault{limits_.max_bytes, "the text is longer than " + std::to_string(limits_.max_bytes) + " bytes"};
    // The whole text is validated before parsing, comments and strings included; string() relies
    // on this to step by whole characters.
    for (std::size_t i = 0; i < text_.size();) {
      std::size_t n = utf8_length(text_, i);
      if (!n) throw Fault{i, "invalid UTF-8"};
      i += n;
    }
    skip_blanks();
    if (pos_ >= text_.size()) throw Fault{pos_, "there is no data"};
    LAOBJ* value = datum(0);
    skip_blanks();
    // Exactly one datum is taken: "1 2" is refused at offset 2, while trailing blanks and comments
    // are fine.
    if (pos_ < text_.size()) throw Fault{pos_, "there is more text after the data"};
    return value;
  }

 private:
  void skip_blanks() {
    while (pos_ < text_.size()) {
      auto c = static_cast<unsigned char>(text_[pos_]);
      if (is_blank(c)) {
        ++pos_;
      } else if (c == ';') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // The caller must have skipped blanks and made sure that a character is left, since text_[pos_]
  // is read unchecked. depth is the number of lists already open around this datum.
  LAOBJ* datum(std::size_t depth) {
    char c = text_[pos_];
    switch (c) {
      case '(':
        return list(depth + 1);
      case ')':
        throw Fault{pos_, "unexpected )"};
      case '"':
        return string();
      case '#':
        throw Fault{pos_, "# syntax is not read here"};
      case '\'':
      case '`':
      case ',':
        throw Fault{pos_, std::string("unexpected ") + c + " (plain data is never quoted)"};
      default:
        return token();
    }
  }

  LAOBJ* list(std::size_t depth) {
    std::size_t open = pos_++;
    // Refusing before any element is read also bounds the C++ recursion between list() and
    // datum(). With max_depth 2, "(((a)))" stops at its third parenthesis.
    if (depth > limits_.max_depth) throw Fault{open, "lists nested deeper than " + std::to_string(limits_.max_depth)};
    // Built in reverse on a held value, then turned around.
    lisp::Ref items;
    for (;;) {
      skip_blanks();
      // The fault points at the opening parenthesis, not at the end of the text: for "(a (b)" that
      // is offset 0, as the inner list was closed.
      if (pos_ >= text_.size()) throw Fault{open, "this ( is never closed"};
      if (text_[pos_] == ')') {
        ++pos_;
        return lisp::reverse(items);
      }
      items = lisp::cons(datum(depth), items);
    }
  }

  LAOBJ* string() {
    std::size_t open = pos_++;
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) throw Fault{open, "this string is never closed"};
      char c = text_[pos_];
      if (c == '"') break;
      if (c == '\\') {
        if (++pos_ >= text_.size()) throw Fault{open, "this string is never closed"};
      }
      // Never 0 here: the text was validated and pos_ stands on the start of a character. A zero
      // would make this loop run forever.
      std::size_t n = utf8_length(text_, pos_);
      out.append(text_.substr(pos_, n));
      pos_ += n;
    }
    ++pos_;
    return lisp::string(out);
  }

  LAOBJ* token() {
    std::size_t start = pos_;
    while (pos_ < text_.size()) {
      auto c = static_cast<unsigned char>(text_[pos_]);
      if (ends_token(c)) break;
      if (c == '|' || c == '\\') throw Fault{pos_, std::string("unexpected ") + static_cast<char>(c) + " in a name"};
      if (c == '#') throw Fault{pos_, "# syntax is not read here"};
      if (c < 0x20 || c == 0x7F) throw Fault{pos_, "a control character"};
      ++pos_;
    }
    // Not empty: datum() and skip_blanks() have dealt with every character that ends a token, so
    // the first one was consumed or raised a fault. t[0] and t.back() below depend on that.
    std::string_view t = text_.substr(start, pos_ - start);
    switch (number_kind(t)) {
      case TokenKind::integer:
        // "12." is an integer too, but integer() takes digits only, so the dot is cut off.
        return integer(t.back() == '.' ? t.substr(0, t.size() - 1) : t, start);
      case TokenKind::ratio: {
        std::size_t slash = t.find('/');
        LAOBJ* num = integer(t.substr(0, slash), start);
        std::string_view den_text = t.substr(slash + 1);
        // Zeros are recognised from the text, so "5/0" and "5/000" get this message and the
        // division never sees a zero divisor.
        if (den_text.find_first_not_of('0') == std::string_view::npos) throw Fault{start, "a ratio over zero"};
        lisp::Ref den = integer(den_text, start + slash + 1);
        // Lisp's division reduces the result: "6/4" reads as 3/2, and "4/2" as the integer 2.
        return arithmetic("/", num, den, start);
      }
      case TokenKind::decimal:
        return decimal(t, start);
      case TokenKind::other:
        break;
    }
    if (t.find_first_not_of('.') == std::string_view::npos)
      throw Fault{start, t.size() == 1 ? "a dot (dotted pairs are not read here)" : "a name of dots only"};
    bool keyword = t[0] == ':';
    if (keyword) {
      t.remove_prefix(1);
      if (t.empty()) throw Fault{start, "a keyword without a name"};
      if (t.find(':') != std::string_view::npos) throw Fault{start, "a keyword with a second :"};
    } else if (t.find(':') != std::string_view::npos) {
      throw Fault{start, "package prefixes are not read here"};
    }
    // Only names the printer writes back plainly: what is read can be stored.
    std::string name = text::upper(t);
    if (!plain_symbol_name(name))
      throw Fault{start, "\"" + std::string(t.substr(0, 40)) + "\" is neither a number nor a plain name"};
    // Keywords return before the NIL test below, so ":nil" is the keyword and not the empty list.
    if (keyword) return lisp::symbol(name, "KEYWORD");
    // Handled by name, so NIL means the empty list even in a package that does not inherit it from
    // COMMON-LISP.
    if (name == "NIL") return lisp::nil();
    return intern(name, start);
  }

  LAOBJ* intern(const std::string& name, std::size_t at) {
    bool found = false;
    LAOBJ* s = lisp::find_symbol(name, package_, &found);
    if (found) return s;
    // Symbols are made as the parse goes along, so a later fault does not undo them: "(foo" fails,
    // yet FOO may now exist in the package.
    lisp::Result r = lisp::call(cl("INTERN"), {lisp::string(name), package_});
    if (!r.ok) throw Fault{at, "cannot make the symbol " + name + ": " + r.error};
    return r.value();
  }

  LAOBJ* arithmetic(const char* op, LAOBJ* a, LAOBJ* b, std::size_t at) {
    lisp::Result r = lisp::call(cl(op), {a, b});
    if (!r.ok) throw Fault{at, r.error};
    return r.value();
  }

  // Decimal digits with an optional sign, already checked.
  LAOBJ* integer(std::string_view t, std::size_t at) {
    bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    std::size_t first = t.find_first_not_of('0');
    // Leading zeros go before the digit limit is applied, so "0007" counts as one digit; a text of
    // zeros only keeps a single one.
    t = first == std::string_view::npos ? std::string_view("0") : t.substr(first);
    if (t.size() > limits_.max_digits)
      throw Fault{at, "an integer of more than " + std::to_string(limits_.max_digits) + " digits"};
    // Eighteen digits fit a 64-bit integer (at most 10^18 - 1); longer numbers are put together in
    // Lisp arithmetic.
    constexpr std::size_t kChunk = 18;
    auto chunk = [](std::string_view digits) {
      long long v = 0;
      for (char c : digits) v = v * 10 + (c - '0');
      return v;
    };
    if (t.size() <= kChunk) return lisp::integer(negative ? -chunk(t) : chunk(t));
    // The odd-sized piece comes first so that the others have exactly 18 digits and one scale
    // factor serves them all. For 12345678901234567890 the head is 12, then 12 * 10^18 +
    // 345678901234567890.
    std::size_t head = t.size() % kChunk ? t.size() % kChunk : kChunk;
    lisp::Ref value = lisp::integer(chunk(t.substr(0, head)));
    for (std::size_t i = head; i < t.size(); i += kChunk) {
      lisp::Ref scaled = arithmetic("*", value, lisp::integer(1000000000000000000LL), at);
      value = arithmetic("+", scaled, lisp::integer(chunk(t.substr(i, kChunk))), at);
    }
    // The sign is applied last because the pieces above are added as positive numbers.
    if (negative) value = arithmetic("-", lisp::integer(0), value, at);
    return value;
  }

  LAOBJ* decimal(std::string_view t, std::size_t at) {
    std::size_t marker = t.find_first_of("esfdlESFDL");
    std::string_view mantissa = t.substr(0, marker);
    std::string_view exponent = marker == std::string_view::npos ? std::string_view() : t.substr(marker + 1);
    // Leading zeros count here, so "1e0005" has four exponent digits; the sign does not count.
    std::size_t exponent_digits = exponent.size() - (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'));
    if (exponent_digits > limits_.max_exponent_digits) throw Fault{at, "a decimal whose exponent is out of range"};
    std::size_t limit = 4 * limits_.max_digits;
    if (mantissa.size() > limit) throw Fault{at, "a decimal of more than " + std::to_string(limit) + " digits"};
    // std::from_chars takes no leading plus and knows no exponent markers but e and E, so "+1.5d3"
    // is rewritten as "1.5e3". Whatever the marker, the result is a double float.
    std::string plain(mantissa[0] == '+' ? mantissa.substr(1) : mantissa);
    if (!exponent.empty()) {
      plain += 'e';
      plain.append(exponent[0] == '+' ? exponent.substr(1) : exponent);
    }
    double d = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), d);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(d))
      throw Fault{at, "a decimal out of the range of a double float"};
    if (d == 0 && !limits_.keep_negative_zero) d = 0.0;  // -0.0 is 0: no negative zero is kept
    return lisp::real(d);
  }

  std::string_view text_;
  LAOBJ* package_;
  // A reference, so the caller's limits must outlive the parser; read() keeps the parser on its
  // own stack.
  const Limits& limits_;
  std::size_t pos_ = 0;
};

// Both numbers start at 1. Continuation bytes are not counted, so columns are characters: in a
// line " é)" the parenthesis is at column 3 though it is the fourth byte.
std::string where(std::string_view text, std::size_t at) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// ---------------------------------------------------------------- problem()

class Checker {
 public:
  Checker(LAOBJ* package, const Limits& limits) : package_(package), limits_(limits) {}

  std::string check(LAOBJ* x, std::size_t depth) {
    if (lisp::is_nil(x)) return {};
    if (lisp::is_cons(x)) {
      // Counts as the parser does: a list at depth 0 is the first level.
      if (depth + 1 > limits_.max_depth) return "lists nested deeper than " + std::to_string(limits_.max_depth);
      for (LAOBJ* l = x; !lisp::is_nil(l); l = lisp::cdr(l)) {
        if (!lisp::is_cons(l)) return "a dotted list";
        // Each cons counts, and so does each atom other than NIL: (1 2) makes 4. A list circular
        // through its cdr ends at this limit, one circular through its car at the depth limit.
        if (++items_ > limits_.max_items) return too_many();
        if (std::string p = check(lisp::car(l), depth + 1); !p.empty()) return p;
      }
      return {};
    }
    if (++items_ > limits_.max_items) return too_many();
    if (lisp::is_string(x)) return {};
    // Tested before other symbols: a keyword lives in KEYWORD and would normally fail the package
    // test below.
    if (lisp::is_keyword(x)) {
      std::string name = lisp::symbol_name(x);
      return plain_symbol_name(name) ? std::string() : "the keyword :" + name + " cannot be written plainly";
    }
    if (lisp::is_symbol(x)) {
      std::string name = lisp::symbol_name(x);
      bool found = false;
      // Identity is compared, not just the name: a symbol of the same name from another package
      // would read back as a different one.
      if (plain_symbol_name(name) && lisp::eq(lisp::find_symbol(name, package_, &found), x) && found) return {};
      return "the symbol " + lisp::shown(x) + " is not a plain symbol of " + lisp::package_name(package_);
    }
    if (lisp::is_integer(x)) return integer(x);
    if (lisp::is_real(x)) {
      // The parser makes double floats only, so a single float would come back as another type.
      if (is("DOUBLE-FLOAT", x)) {
        if (!std::isfinite(lisp::to_double(x))) return "a number that is not finite";
        return {};
      }
      if (is("RATIO", x)) {
        for (const char* part : {"NUMERATOR", "DENOMINATOR"}) {
          lisp::Result r = lisp::call(cl(part), {x});
          if (!r.ok) return r.error;
          if (std::string p = integer(r.value()); !p.empty()) return p;
        }
        return {};
      }
      return "the number " + lisp::shown(x) + " is no double float (it would not read back the same)";
    }
    lisp::Result type = lisp::call(cl("TYPE-OF"), {x});
    return "a value of type " + (type.ok ? lisp::shown(type.value()) : std::string("unknown")) + " is not plain data";
  }

 private:
  std::string too_many() const {
    return "more than " + std::to_string(limits_.max_items) + " items (or a circular list)";
  }

  static bool is(const char* type, LAOBJ* x) {
    lisp::Result r = lisp::call(cl("TYPEP"), {x, cl(type)});
    // A failed TYPEP counts as no, which leads the caller to refuse the number.
    return r.ok && !lisp::is_nil(r.value());
  }

  std::string integer(LAOBJ* x) {
    lisp::Result r = lisp::call(cl("INTEGER-LENGTH"), {x});
    // Bits of the largest integer of max_digits digits, rounded up.
    double bits = static_cast<double>(limits_.max_digits) * 3.3219280948873623;
    if (!r.ok || static_cast<double>(lisp::to_integer(r.value())) > bits)
      return "an integer of more than " + std::to_string(limits_.max_digits) + " digits";
    return {};
  }

  LAOBJ* package_;
  const Limits& limits_;
  // Runs over the whole walk, nested lists included, so a Checker serves one value only.
  std::size_t items_ = 0;
};

LAOBJ* package_or_current(LAOBJ* package) {
  return package && !lisp::is_nil(package) ? package : lisp::current_package();
}

}  // namespace

ReadResult read(std::string_view text, LAOBJ* package, const Limits& limits) {
  ReadResult r;
  Parser parser(text, package_or_current(package), limits);
  try {
    r.datum = parser.whole();
    r.ok = true;
  } catch (const Fault& f) {
    r.position = f.at;
    r.error = where(text, f.at) + ": " + f.what;
  } catch (const std::exception& e) {
    // This exception carries no position, so the place the parser had reached is reported.
    r.position = parser.position();
    r.error = where(text, r.position) + ": " + e.what();
  }
  return r;
}

ReadResult read(std::string_view text, std::string_view package_name, const Limits& limits) {
  LAOBJ* package = lisp::find_package(package_name);
  // Refused here because the other read() takes NIL to mean the current package and would read
  // into the wrong one.
  if (lisp::is_nil(package)) {
    ReadResult r;
    r.error = "there is no package named " + std::string(package_name);
    return r;
  }
  return read(text, package, limits);
}

std::string problem(LAOBJ* value, LAOBJ* package, const Limits& limits) {
  Checker checker(package_or_current(package), limits);
  return checker.check(value, 0);
}

}  // namespace plain_data
