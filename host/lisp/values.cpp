// Makers and readers of Lisp values: numbers, strings (UTF-8 and wide text),
// conses and lists, property lists, and printing. Readers check what they are
// given and raise the host's type error (lisp::type_error) for anything else:
// none of them lets the Lisp implementation signal from inside a C++ frame.
#include <algorithm>
#include <string>
#include <vector>

#include "host/lisp/bridge_internal.h"

namespace lisp {

// ------------------------------------------------------------------ strings

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  // Each pass reads one sequence: the lead byte gives its own low bits and the number of bytes to
  // follow, and each of those adds six bits. For C3 A9, C3 gives cp = 3 and extra = 1, then (3 <<
  // 6) | 0x29 = 0xE9, and i moves on by 2.
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07;
      extra = 3;
    } else {
      // A byte that can start no sequence, such as a stray continuation byte, becomes one U+FFFD,
      // and decoding goes on with the next byte.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The last byte needed is at i + extra, so this test keeps the reads of s[i + k] below inside
    // the text.
    if (extra > 0 && i + extra >= s.size()) {  // cut short by the end of the text
      out.push_back(0xFFFD);
      break;
    }
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (bad) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3
      // 41 gives U+FFFD and then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

namespace {

// Writes one code point in the shortest form that holds it, the reverse of a step of decode_utf8.
// U+20AC is below 0x10000 and takes three bytes: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that is E2 82
// AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80)
    out.push_back(static_cast<char>(cp));
  else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// The whole text is scanned before anything is allocated, because one character above 0x7F makes
// the entire string an extended one.
cl_object make_lisp_string(const char32_t* chars, std::size_t n) {
  bool base = true;
  for (std::size_t i = 0; i < n; ++i)
    if (chars[i] > 0x7F) {
      base = false;
      break;
    }
  if (base) {
    cl_object s = ecl_alloc_simple_base_string(n);
    for (std::size_t i = 0; i < n; ++i) s->base_string.self[i] = static_cast<ecl_base_char>(chars[i]);
    return s;
  }
  cl_object s = ecl_alloc_simple_extended_string(n);
  for (std::size_t i = 0; i < n; ++i) s->string.self[i] = static_cast<ecl_character>(chars[i]);
  return s;
}

// The bytes are taken as characters without decoding, so the text should be ASCII; string() makes
// sure of that before it calls this.
cl_object base_string(std::string_view s) {
  return ecl_make_simple_base_string(s.data(), static_cast<cl_fixnum>(s.size()));
}

namespace {

// The characters of a string, or of a symbol's name.
// The string itself, or a symbol's name; a type error for anything else.
cl_object string_of(cl_object x) {
  // NIL counts as a symbol here, so it reads as the text "NIL" instead of raising a type error.
  if (ECL_SYMBOLP(x)) x = ecl_symbol_name(x);
  if (!ECL_STRINGP(x)) type_error(x, "(OR STRING SYMBOL)");
  return x;
}

std::u32string chars_of(cl_object x) {
  x = string_of(x);
  std::u32string out;
  cl_index n = ecl_length(x);
  out.reserve(n);
  for (cl_index i = 0; i < n; ++i) out.push_back(static_cast<char32_t>(ecl_char(x, i)));
  return out;
}

}  // namespace

LAOBJ* string(std::string_view utf8) {
  // Plain ASCII, nearly every text the host makes, is a base string byte for byte.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x7F; }))
    return base_string(utf8);
  std::u32string chars = decode_utf8(utf8);
  return make_lisp_string(chars.data(), chars.size());
}

LAOBJ* wstring(std::wstring_view text) {
  std::u32string chars(text.begin(), text.end());
  return make_lisp_string(chars.data(), chars.size());
}

std::string to_utf8(LAOBJ* x) {
  x = string_of(x);
  // The characters are read in place (as ecl_char reads them), up to the
  // fill pointer: names and texts are converted on nearly every call.
  cl_index n = ecl_length(x);
  std::string out;
  out.reserve(n);
  if (ecl_t_of(x) == t_base_string) {
    const ecl_base_char* chars = x->base_string.self;
    // Base characters are character codes, not UTF-8 bytes, so they are encoded too: one above
    // 0x7F comes out as two bytes.
    for (cl_index i = 0; i < n; ++i) append_utf8(out, static_cast<char32_t>(chars[i]));
  } else {
    for (cl_index i = 0; i < n; ++i) append_utf8(out, static_cast<char32_t>(ecl_char(x, i)));
  }
  return out;
}

std::wstring to_wide(LAOBJ* x) {
  std::u32string c = chars_of(x);
  return std::wstring(c.begin(), c.end());
}

// ------------------------------------------------------------------ atoms

LAOBJ* nil() noexcept { return ECL_NIL; }
LAOBJ* t() noexcept { return ECL_T; }
// A C++ null pointer counts as nil too, in line with list and ConsBatch::cons, which store a null
// item as NIL.
bool is_nil(LAOBJ* x) noexcept { return x == nullptr || Null(x); }
bool eq(LAOBJ* a, LAOBJ* b) noexcept { return a == b; }
bool equal(LAOBJ* a, LAOBJ* b) { return ecl_equal(a, b); }

LAOBJ* integer(long long value) { return ecl_make_int64_t(value); }
LAOBJ* real(double value) { return ecl_make_double_float(value); }

long long to_integer(LAOBJ* x) {
  if (ECL_FIXNUMP(x)) return ecl_fixnum(x);
  if (!is_integer(x)) type_error(x, "INTEGER");
  // The integer length leaves out the sign, so 63 is the most that fits: 2^63 - 1 and -2^63 both
  // have length 63 and pass, while 2^63 has 64 and is refused before the conversion sees it.
  if (cl_integer_length(x) > ecl_make_fixnum(63)) type_error(x, "(SIGNED-BYTE 64)");
  return ecl_to_int64_t(x);
}

double to_double(LAOBJ* x) {
  if (!is_real(x)) type_error(x, "REAL");
  return ecl_to_double(x);
}

bool is_symbol(LAOBJ* x) noexcept { return ECL_SYMBOLP(x); }
// NIL passes ECL_SYMBOLP without being a symbol object, so it is ruled out first.
bool is_keyword(LAOBJ* x) noexcept { return !Null(x) && ECL_SYMBOLP(x) && ecl_keywordp(x); }
bool is_string(LAOBJ* x) noexcept { return ECL_STRINGP(x); }
// The immediate test has to come before x->d.t: a tagged value such as a character or a cons has
// no header to read.
bool is_integer(LAOBJ* x) noexcept { return ECL_FIXNUMP(x) || (!ECL_IMMEDIATE(x) && x->d.t == t_bignum); }
bool is_real(LAOBJ* x) noexcept { return ECL_REAL_TYPE_P(ecl_t_of(x)); }
bool is_double_float(LAOBJ* x) noexcept { return ecl_t_of(x) == t_doublefloat; }
bool is_cons(LAOBJ* x) noexcept { return ECL_CONSP(x); }
bool is_list(LAOBJ* x) noexcept { return ECL_LISTP(x); }
bool is_function(LAOBJ* x) noexcept {
  cl_type t = ecl_t_of(x);
  // Generic functions are instances in ECL, hence t_instance. The test goes by the object's type
  // alone, so a symbol that names a function answers false.
  return t == t_bytecodes || t == t_bclosure || t == t_cfun || t == t_cfunfixed || t == t_cclosure || t == t_instance;
}
bool is_package(LAOBJ* x) noexcept { return ecl_t_of(x) == t_package; }

// ------------------------------------------------------------------ lists

namespace {

// The list's length; a type error unless it is a proper list.
std::size_t proper_length(cl_object list) {
  // The walk ends at the first non-cons, so the list must not be circular. For a dotted list the
  // error carries the whole list, not just its tail.
  std::size_t n = 0;
  cl_object l = list;
  for (; ECL_CONSP(l); l = ECL_CONS_CDR(l)) ++n;
  if (!Null(l)) type_error(list, "LIST");
  return n;
}

// Looks at the first object only. Callers that walk on from here stop at the first non-cons, so a
// dotted tail is ignored, not reported.
void require_list(cl_object x) {
  if (!ECL_LISTP(x)) type_error(x, "LIST");
}

}  // namespace

LAOBJ* cons(LAOBJ* a, LAOBJ* d) { return ecl_cons(a, d); }
// A cons is two words the collector scans, as ecl_cons makes it; a block of
// them comes linked through their first words.
LAOBJ* ConsBatch::cons(LAOBJ* a, LAOBJ* d) {
  if (!free_) free_ = GC_malloc_many(sizeof(struct ecl_cons));
  if (!free_) return ecl_cons(a, d);  // out of memory: as every cons fails
  auto* cell = static_cast<struct ecl_cons*>(free_);
  // The link lies in the cell's own memory, so it must be read before the car and cdr are written
  // over it.
  free_ = GC_NEXT(free_);
  cell->car = a ? a : ECL_NIL;
  cell->cdr = d ? d : ECL_NIL;
  return ECL_PTR_CONS(cell);
}

// Unlike set_car and set_cdr, these two raise nothing: whatever is not a cons, NIL included,
// answers NIL.
LAOBJ* car(LAOBJ* x) { return ECL_CONSP(x) ? ECL_CONS_CAR(x) : ECL_NIL; }
LAOBJ* cdr(LAOBJ* x) { return ECL_CONSP(x) ? ECL_CONS_CDR(x) : ECL_NIL; }

LAOBJ* list(std::initializer_list<LAOBJ*> items) {
  cl_object l = ECL_NIL;
  // Going from the last item to the first puts each new cons in front, which gives the right order
  // without a tail pointer.
  for (auto it = std::rbegin(items); it != std::rend(items); ++it) l = ecl_cons(*it ? *it : ECL_NIL, l);
  return l;
}

LAOBJ* list(const std::vector<Ref>& items) {
  // A long list takes its cells a block at a time.
  const bool batched = items.size() >= 64;
  ConsBatch conses;
  cl_object l = ECL_NIL;
  // The Refs in items keep the values pinned while new cells are allocated, which may run the
  // collector.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    l = batched ? conses.cons(it->get(), l) : ecl_cons(it->get(), l);
  return l;
}

std::vector<Ref> to_vector(LAOBJ* l) {
  std::vector<Ref> out;
  // The length check comes first, so an improper list raises before any element is pinned.
  out.reserve(proper_length(l));
  for (; ECL_CONSP(l); l = ECL_CONS_CDR(l)) out.emplace_back(ECL_CONS_CAR(l));
  return out;
}

std::size_t length(LAOBJ* l) { return proper_length(l); }

LAOBJ* nth(LAOBJ* l, std::size_t n) {
  require_list(l);
  for (; ECL_CONSP(l); l = ECL_CONS_CDR(l), --n)
    if (n == 0) return ECL_CONS_CAR(l);
  return ECL_NIL;
}

LAOBJ* reverse(LAOBJ* l) {
  require_list(l);
  cl_object r = ECL_NIL;
  for (; ECL_CONSP(l); l = ECL_CONS_CDR(l)) r = ecl_cons(ECL_CONS_CAR(l), r);
  return r;
}

void set_car(LAOBJ* c, LAOBJ* value) {
  if (!ECL_CONSP(c)) type_error(c, "CONS");
  // The value is stored as given; a null is not turned into NIL here as it is in list.
  ECL_RPLACA(c, value);
}

void set_cdr(LAOBJ* c, LAOBJ* value) {
  if (!ECL_CONSP(c)) type_error(c, "CONS");
  ECL_RPLACD(c, value);
}

void hash_set(LAOBJ* table, LAOBJ* key, LAOBJ* value) {
  if (ecl_t_of(table) != t_hashtable) type_error(table, "HASH-TABLE");
  ecl_sethash(key, table, value);
}

// ------------------------------------------------------------------ property lists

LAOBJ* plist_get(LAOBJ* plist, LAOBJ* key, LAOBJ* fallback) {
  require_list(plist);
  // Keys are compared by identity and the first match wins. A last key with no value is never
  // looked at: in (:a 1 :b), asking for :b gives the fallback.
  for (cl_object l = plist; ECL_CONSP(l) && ECL_CONSP(ECL_CONS_CDR(l)); l = ECL_CONS_CDR(ECL_CONS_CDR(l)))
    if (ECL_CONS_CAR(l) == key) return ECL_CONS_CAR(ECL_CONS_CDR(l));
  return fallback ? fallback : ECL_NIL;
}

// Tells a key stored with the value NIL from a missing one, which plist_get without a fallback
// cannot.
bool plist_has(LAOBJ* plist, LAOBJ* key) {
  require_list(plist);
  for (cl_object l = plist; ECL_CONSP(l) && ECL_CONSP(ECL_CONS_CDR(l)); l = ECL_CONS_CDR(ECL_CONS_CDR(l)))
    if (ECL_CONS_CAR(l) == key) return true;
  return false;
}

// The caller's list is left untouched and the result has new conses throughout. Only the first
// entry of key changes: putting 9 under :a in (:a 1 :b 2 :a 3) gives (:a 9 :b 2 :a 3).
LAOBJ* plist_put(LAOBJ* plist, LAOBJ* key, LAOBJ* value) {
  require_list(plist);
  // Copy the list, replacing the first entry of key, or append the pair.
  cl_object head = ECL_NIL, tail = ECL_NIL;
  bool done = false;
  auto push = [&](cl_object x) {
    cl_object c = ecl_cons(x, ECL_NIL);
    if (Null(head))
      head = c;
    else
      ECL_RPLACD(tail, c);
    tail = c;
  };
  cl_object l = plist;
  for (; ECL_CONSP(l) && ECL_CONSP(ECL_CONS_CDR(l)); l = ECL_CONS_CDR(ECL_CONS_CDR(l))) {
    push(ECL_CONS_CAR(l));
    if (!done && ECL_CONS_CAR(l) == key) {
      push(value);
      done = true;
    } else {
      push(ECL_CONS_CAR(ECL_CONS_CDR(l)));
    }
  }
  if (!done) {
    push(key);
    push(value);
  }
  return head;
}

// Changes the list in place, unlike plist_put. The caller must still keep the result: an empty
// list has no cons to extend, so the new pair comes back as a list of its own.
LAOBJ* plist_set(LAOBJ* plist, LAOBJ* key, LAOBJ* value) {
  require_list(plist);
  cl_object last = ECL_NIL;
  for (cl_object l = plist; ECL_CONSP(l) && ECL_CONSP(ECL_CONS_CDR(l)); l = ECL_CONS_CDR(ECL_CONS_CDR(l))) {
    if (ECL_CONS_CAR(l) == key) {
      ECL_RPLACA(ECL_CONS_CDR(l), value);
      return plist;
    }
    // This is the cell holding the pair's value, so a new pair can be linked on behind it once the
    // loop finds no match.
    last = ECL_CONS_CDR(l);
  }
  cl_object pair = ecl_cons(key, ecl_cons(value, ECL_NIL));
  if (Null(last)) return pair;
  ECL_RPLACD(last, pair);
  return plist;
}

// ------------------------------------------------------------------ printing

std::string prin1(LAOBJ* x) {
  // Printing can run Lisp code that fails, so it goes through protected_apply, and a failure gives
  // the placeholder text. On success out is a list of the values returned, and the text is its
  // first.
  cl_object out;
  if (protected_apply(bridge_symbol("PRINT-VALUE"), cl_list(2, x, ECL_T), &out) != 0) return "#<unprintable>";
  return to_utf8(ECL_CONS_CAR(out));
}

std::string princ(LAOBJ* x) {
  cl_object out;
  if (protected_apply(bridge_symbol("PRINT-VALUE"), cl_list(2, x, ECL_NIL), &out) != 0) return "#<unprintable>";
  return to_utf8(ECL_CONS_CAR(out));
}

// Error messages are built with this, so a value that fails to print must not replace the error
// being reported with another.
std::string shown(LAOBJ* x, bool escape) {
  cl_object out;
  if (protected_apply(bridge_symbol("SHOW-VALUE"), cl_list(2, x, escape ? ECL_T : ECL_NIL), &out) != 0)
    return "#<unprintable>";
  return to_utf8(ECL_CONS_CAR(out));
}

std::string shown_result(LAOBJ* x) {
  cl_object out;
  if (protected_apply(bridge_symbol("SHOW-RESULT"), cl_list(1, x), &out) != 0) return "#<unprintable>";
  return to_utf8(ECL_CONS_CAR(out));
}

Values::Values(std::initializer_list<LAOBJ*> many) : v{}, n(0) {
  // Values beyond kMax are dropped without an error, so n never exceeds the size of the array.
  for (LAOBJ* x : many)
    if (n < kMax) v[n++] = x ? x : ECL_NIL;
}

}  // namespace lisp
