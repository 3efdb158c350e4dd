// Registration of C++ functions as Lisp functions, and the guarded dispatcher
// every call to them goes through: the arguments are parsed against the
// registered lambda list, the body runs under try/catch, and its failure is
// signalled as a Lisp error only after every C++ object of the body is gone.
#include <Standard_Failure.hxx>

#include <cctype>
#include <cstdlib>
#include <deque>

#include "host/lisp/bridge_internal.h"
#include "host/lisp/quit.h"
#include "host/plugin/text.h"

namespace lisp {

// The parsed lambda list of one registered function. Lives for the process.
struct Signature {
  enum class Kind { required, optional, key, rest };
  struct Param {
    std::string name;  // upper case
    Kind kind;
    Ref keyword;  // for &key parameters
  };
  std::string function_name;
  std::vector<Param> params;
  int required = 0, optional = 0;
  bool has_rest = false, has_keys = false, allow_other_keys = false;
  Body body;
};

namespace {

std::deque<Signature>& signatures() {
  static std::deque<Signature>* s = new std::deque<Signature>();  // lives for the process
  return *s;
}

// "(a &optional (b 1) &key c (d nil d-p) &rest r)" -> parameters. Defaults and
// supplied-p names are accepted and ignored.
void parse_lambda_list(std::string_view text, Signature& sig) {
  std::vector<std::string> tokens;
  int depth = 0;
  std::string current;
  bool first_in_group = false;
  for (char c : text) {
    if (c == '(') {
      ++depth;
      first_in_group = depth == 2;
      continue;
    }
    if (c == ')' || std::isspace(static_cast<unsigned char>(c))) {
      if (!current.empty()) {
        if (depth == 1 || first_in_group) tokens.push_back(text::upper(current));
        first_in_group = false;
        current.clear();
      }
      if (c == ')') --depth;
      continue;
    }
    current.push_back(c);
  }
  Signature::Kind kind = Signature::Kind::required;
  for (const std::string& tok : tokens) {
    if (tok == "&OPTIONAL") {
      kind = Signature::Kind::optional;
      continue;
    }
    if (tok == "&KEY") {
      kind = Signature::Kind::key;
      sig.has_keys = true;
      continue;
    }
    if (tok == "&REST" || tok == "&BODY") {
      kind = Signature::Kind::rest;
      sig.has_rest = true;
      continue;
    }
    if (tok == "&ALLOW-OTHER-KEYS") {
      sig.allow_other_keys = true;
      continue;
    }
    Signature::Param p{tok, kind, {}};
    if (kind == Signature::Kind::key) p.keyword = keyword(tok);
    if (kind == Signature::Kind::required) ++sig.required;
    if (kind == Signature::Kind::optional) ++sig.optional;
    sig.params.push_back(std::move(p));
  }
  if (sig.params.size() > static_cast<std::size_t>(Args::kMaxParams))
    throw Error(Error::Kind::formatted, "Too many parameters in lambda list of " + sig.function_name);
}

// Bodies read their arguments by name on every call: compared in place,
// without making an upper-case copy.
int index_of(const Signature& sig, std::string_view name) {
  for (std::size_t i = 0; i < sig.params.size(); ++i)
    if (text::equal_ignoring_case(sig.params[i].name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace

namespace {
// Looked for in every call with keyword arguments.
cl_object allow_other_keys_keyword() {
  static const Ref* k = new Ref(keyword("ALLOW-OTHER-KEYS"));  // lives for the process
  return *k;
}
}  // namespace

// A pending error, all Lisp objects, living on the dispatcher's stack.
struct Pending {
  int kind = -1;  // as HOST-BRIDGE::SIGNAL-NATIVE-ERROR takes it
  cl_object a = ECL_NIL, b = ECL_NIL, c = ECL_NIL;
};

struct Dispatch {
  // Parses all_args into args; on failure fills pending. Signals nothing.
  static void parse(const Signature& sig, cl_object all_args, Args& args, Pending& pending) {
    args.signature_ = &sig;
    int count = 0;
    cl_object l = all_args;
    for (; ECL_CONSP(l); l = ECL_CONS_CDR(l)) ++count;
    args.count_ = count;
    int positional = sig.required + sig.optional;
    if (count < sig.required || (!sig.has_rest && !sig.has_keys && count > positional)) {
      pending = {0, ecl_make_simple_base_string(
                        ("Wrong number of arguments passed to function " + sig.function_name + ".").c_str(), -1)};
      return;
    }
    l = all_args;
    for (int i = 0; i < positional && ECL_CONSP(l); ++i, l = ECL_CONS_CDR(l)) {
      args.slot_[i] = ECL_CONS_CAR(l);
      args.supplied_[i] = true;
    }
    args.rest_ = l;
    for (std::size_t i = 0; i < sig.params.size(); ++i) {
      if (sig.params[i].kind == Signature::Kind::rest) {
        args.slot_[i] = l;
        args.supplied_[i] = !Null(l);
      }
    }
    if (!sig.has_keys) return;
    int remaining = 0;
    for (cl_object r = l; ECL_CONSP(r); r = ECL_CONS_CDR(r)) ++remaining;
    if (remaining % 2 != 0) {
      pending = {0, ecl_make_simple_base_string(
                        ("Odd number of keyword arguments passed to function " + sig.function_name + ".").c_str(), -1)};
      return;
    }
    bool allow_other = sig.allow_other_keys;
    cl_object allow_other_keys = allow_other_keys_keyword();
    for (cl_object r = l; ECL_CONSP(r); r = ECL_CONS_CDR(ECL_CONS_CDR(r)))
      if (ECL_CONS_CAR(r) == allow_other_keys && !Null(ECL_CONS_CAR(ECL_CONS_CDR(r)))) allow_other = true;
    for (cl_object r = l; ECL_CONSP(r); r = ECL_CONS_CDR(ECL_CONS_CDR(r))) {
      cl_object key = ECL_CONS_CAR(r);
      bool known = false;
      for (std::size_t i = 0; i < sig.params.size(); ++i) {
        const auto& p = sig.params[i];
        if (p.kind == Signature::Kind::key && p.keyword.get() == key) {
          known = true;
          if (!args.supplied_[i]) {  // the first occurrence of a key wins
            args.slot_[i] = ECL_CONS_CAR(ECL_CONS_CDR(r));
            args.supplied_[i] = true;
          }
        }
      }
      if (!known && !allow_other && key != allow_other_keys) {
        pending = {0, ecl_make_simple_base_string(
                          // Only a symbol is printed: any other key may be circular.
                          ("Unknown keyword " + (ECL_SYMBOLP(key) ? shown(key) : std::string("(not a symbol)")) +
                           " passed to function " + sig.function_name + ".")
                              .c_str(),
                          -1)};
        return;
      }
    }
  }

  // Runs the body under the guard. Every C++ object of the body, and of this
  // function, is gone when it returns.
  static void invoke(const Signature& sig, const Args& args, Values& out, Pending& pending) {
    try {
      out = sig.body(args);
      return;
    } catch (const Error& e) {
      switch (e.kind()) {
        case Error::Kind::argument_count:
          pending = {0, string(e.text())};
          return;
        case Error::Kind::type:
          pending = {1, e.datum(), e.expected_type()};
          return;
        case Error::Kind::formatted:
          if (Null(e.format_args()))
            pending = {3, string(e.text())};
          else
            pending = {2, string(e.text()), e.format_args()};
          return;
      }
    } catch (const Standard_Failure& f) {
      const char* msg = f.GetMessageString();
      pending = {3, string(std::string("Geometry kernel error in ") + sig.function_name + ": " +
                           (msg && *msg ? msg : f.DynamicType()->Name()))};
      return;
    } catch (const std::exception& e) {
      pending = {3, string(std::string("Internal error in ") + sig.function_name + ": " + e.what())};
      return;
    } catch (...) {
      pending = {3, string("Unknown internal error in " + sig.function_name)};
      return;
    }
  }
};

namespace {

// The entry of every registered function. No destructible locals: the Lisp
// error is signalled from here, after the C++ frames of the body are gone.
cl_object dispatch(cl_narg narg, ...) {
  cl_env_ptr env = ecl_process_env();
  cl_object self = env->function;
  cl_index index = ecl_fixnum(ECL_CONS_CAR(self->cclosure.env));
  ecl_va_list va;
  ecl_va_start(va, narg, narg, 0);
  cl_object all = cl_grab_rest_args(va);
  ecl_va_end(va);
  const Signature& sig = signatures()[index];
  Args args;
  Pending pending;
  Dispatch::parse(sig, all, args, pending);
  Values out;
  if (pending.kind < 0) Dispatch::invoke(sig, args, out, pending);
  // A QUIT below the body was stopped at its protected call: it goes on
  // towards the program's outermost call, whatever the body made of it.
  if (quit_requested()) cl_funcall(2, ecl_make_symbol("QUIT", "EXT"), ecl_make_fixnum(*quit_requested()));
  if (pending.kind >= 0)
    cl_funcall(5, bridge_symbol("SIGNAL-NATIVE-ERROR"), ecl_make_fixnum(pending.kind), pending.a, pending.b, pending.c);
  env->nvalues = static_cast<cl_index>(out.n);
  for (int i = 0; i < out.n; ++i) env->values[i] = out.v[i] ? out.v[i] : ECL_NIL;
  return out.n > 0 ? env->values[0] : ECL_NIL;
}

cl_object finalize_entry(cl_object f) {
  finalize_foreign(f);
  ecl_process_env()->nvalues = 0;
  return ECL_NIL;
}

}  // namespace

void register_dispatch() {
  ecl_def_c_function(bridge_symbol("%FINALIZE-FOREIGN"),
                     reinterpret_cast<cl_objectfn_fixed>(reinterpret_cast<void (*)()>(finalize_entry)), 1);
}

namespace {

// Records the signature of a new registered function and answers its closure.
cl_object make_entry(std::string function_name, std::string_view lambda_list, Body body) {
  auto& all = signatures();
  all.emplace_back();
  Signature& sig = all.back();
  sig.function_name = std::move(function_name);
  sig.body = std::move(body);
  try {
    parse_lambda_list(lambda_list, sig);
  } catch (...) {
    all.pop_back();
    throw;
  }
  return ecl_make_cclosure_va(dispatch, ecl_list1(ecl_make_fixnum(all.size() - 1)), ECL_NIL, 0);
}

// The lambda list as the reader would give it, in package: parameter names
// are the package's symbols, &-words those of COMMON-LISP, defaults numbers,
// strings, keywords, quoted forms or symbols. Kept on the function's name
// for a person who asks what it takes (the load stores it so).
class ParameterReader {
 public:
  ParameterReader(std::string_view text, cl_object package) : text_(text), package_(package) {}
  cl_object read() {
    skip_blanks();
    if (at_ >= text_.size()) return ECL_NIL;
    char c = text_[at_];
    if (c == '(') {
      ++at_;
      cl_object items = ECL_NIL;
      for (;;) {
        skip_blanks();
        if (at_ >= text_.size()) break;
        if (text_[at_] == ')') {
          ++at_;
          break;
        }
        items = ecl_cons(read(), items);
      }
      return cl_nreverse(items);
    }
    if (c == ')') {  // unbalanced: nothing more to read
      at_ = text_.size();
      return ECL_NIL;
    }
    if (c == '\'') {
      ++at_;
      return cl_list(2, common_lisp("QUOTE"), read());
    }
    if (c == '"') return string_atom();
    std::size_t start = at_;
    while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) && text_[at_] != '(' &&
           text_[at_] != ')')
      ++at_;
    return atom(text::upper(text_.substr(start, at_ - start)));
  }

 private:
  void skip_blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  static cl_object common_lisp(const char* name) { return kept_symbol(name, "COMMON-LISP"); }
  cl_object string_atom() {
    std::string out;
    for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
      out.push_back(text_[at_]);
    }
    ++at_;
    return string(out);
  }
  cl_object atom(const std::string& word) {
    if (word == "NIL") return ECL_NIL;
    if (word == "T") return ECL_T;
    if (word[0] == ':') return ecl_make_keyword(word.c_str() + 1);
    char* end = nullptr;
    long long n = std::strtoll(word.c_str(), &end, 10);
    if (end && *end == '\0' && end != word.c_str()) return ecl_make_int64_t(n);
    double d = std::strtod(word.c_str(), &end);
    if (end && *end == '\0' && end != word.c_str() &&
        (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '+' || word[0] == '.'))
      return ecl_make_double_float(d);
    // Lambda-list keywords are the same few words in nearly every list.
    if (word[0] == '&') {
      for (const char* k : {"&OPTIONAL", "&KEY", "&REST", "&BODY", "&ALLOW-OTHER-KEYS", "&AUX"})
        if (word == k) return kept_symbol(k, "COMMON-LISP");
    }
    cl_object pkg = word[0] == '&' ? find_package("COMMON-LISP") : package_;
    // The same parameter names come back in list after list: symbol_in keeps
    // the ones the package holds. A new name in a locked package stays a string.
    if (!pkg->pack.locked) return symbol_in(pkg, word);
    cl_object name = string(word);
    int flag = 0;
    cl_object s = ecl_find_symbol(name, pkg, &flag);
    return flag ? s : name;
  }
  std::string_view text_;
  cl_object package_;
  std::size_t at_ = 0;
};

}  // namespace

LAOBJ* defun(LAOBJ* package, std::string_view name, std::string_view lambda_list, Body body) {
  if (Null(package) || !is_package(package))
    throw Error(Error::Kind::formatted, "No package to define " + std::string(name) + " in");
  std::string symbol_name = text::upper(name);
  std::string package_text = package_name(package);
  cl_object sym = symbol_in(package, symbol_name);
  std::string function_name = package_text + "::" + symbol_name;
  cl_object fn = make_entry(function_name, lambda_list, std::move(body));
  static const cl_object fset = ecl_make_symbol("FSET", "SI");  // interned: kept by its package
  cl_object out;
  int status = protected_apply(fset, cl_list(2, sym, fn), &out);
  if (status != 0) throw Error(Error::Kind::formatted, "Cannot define " + function_name);
  static const cl_object debug = ecl_make_symbol("DEBUG", "COMMON-LISP");  // interned: kept by its package
  si_putprop(sym, ParameterReader(lambda_list, package).read(), debug);
  // The host's functions are reached bare by every package that uses OLI.
  if (package_text == "OLI") export_symbol(sym);
  return sym;
}

LAOBJ* function(std::string_view name, std::string_view lambda_list, Body body) {
  return make_entry(std::string(name), lambda_list, std::move(body));
}

LAOBJ* defun(std::string_view package, std::string_view name, std::string_view lambda_list, Body body) {
  return defun(find_package(package), name, lambda_list, std::move(body));
}

LAOBJ* Args::operator[](std::string_view name) const {
  int i = index_of(*signature_, name);
  return i < 0 ? ECL_NIL : (slot_[i] ? slot_[i] : ECL_NIL);
}

LAOBJ* Args::at(int index) const {
  if (index < 0 || index >= signature_->required + signature_->optional) return ECL_NIL;
  return slot_[index] ? slot_[index] : ECL_NIL;
}

bool Args::supplied(std::string_view name) const {
  int i = index_of(*signature_, name);
  return i >= 0 && supplied_[i];
}

const std::string& Args::function_name() const { return signature_->function_name; }

}  // namespace lisp
