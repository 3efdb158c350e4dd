// The checks of the layout rules (see layout_rules.h).
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/layout/layout_rules.h"

namespace layout {

namespace fs = std::filesystem;

std::string describe(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) out += f.file + ":" + std::to_string(f.line) + ": " + f.what + "\n";
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool is_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// ------------------------------------------------------------------ source text

// The text with comments blanked (and, when asked, the contents of string and
// character literals, raw strings included); line breaks stay, so positions
// keep their line numbers.
std::string blank_comments(std::string_view src, bool blank_literals) {
  std::string out(src);
  std::size_t i = 0, n = src.size();
  auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  while (i < n) {
    char c = src[i];
    if (c == '/' && i + 1 < n && src[i + 1] == '/') {
      std::size_t end = src.find('\n', i);
      if (end == std::string_view::npos) end = n;
      blank(i, end);
      i = end;
    } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
      std::size_t end = src.find("*/", i + 2);
      end = end == std::string_view::npos ? n : end + 2;
      blank(i, end);
      i = end;
    } else if (c == '"' && i > 0 && src[i - 1] == 'R' &&
               (i < 2 || !is_ident_char(src[i - 2]) || src[i - 2] == '8' || src[i - 2] == 'u' || src[i - 2] == 'U' ||
                src[i - 2] == 'L')) {
      std::size_t open = src.find('(', i);
      if (open == std::string_view::npos) return out;
      std::string close = ")" + std::string(src.substr(i + 1, open - i - 1)) + "\"";
      std::size_t end = src.find(close, open);
      end = end == std::string_view::npos ? n : end + close.size();
      if (blank_literals) blank(i + 1, end - 1);
      i = end;
    } else if (c == '"' || (c == '\'' && (i == 0 || !is_ident_char(src[i - 1])))) {
      std::size_t k = i + 1;
      while (k < n && src[k] != c && src[k] != '\n') k += src[k] == '\\' ? 2 : 1;
      if (blank_literals) blank(i + 1, k);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

namespace {

struct Include {
  int line = 0;
  std::string target;  // as written
  bool angled = false;
};

std::vector<Include> includes_of(std::string_view src) {
  std::vector<Include> out;
  // Directives are found in the text without literals (a raw string may
  // quote one), and read where only comments are blanked.
  std::istringstream bare(blank_comments(src, true)), kept(blank_comments(src, false));
  std::string b, l;
  for (int number = 1; std::getline(bare, b) && std::getline(kept, l); ++number) {
    std::size_t p = b.find_first_not_of(" \t");
    if (p == std::string::npos || b[p] != '#') continue;
    p = l.find_first_not_of(" \t");
    if (p == std::string::npos || l[p] != '#') continue;
    p = l.find_first_not_of(" \t", p + 1);
    if (p == std::string::npos || l.compare(p, 7, "include") != 0) continue;
    p = l.find_first_of("<\"", p + 7);
    if (p == std::string::npos) continue;
    std::size_t end = l.find(l[p] == '<' ? '>' : '"', p + 1);
    if (end == std::string::npos) continue;
    out.push_back(Include{number, l.substr(p + 1, end - p - 1), l[p] == '<'});
  }
  return out;
}

// ------------------------------------------------------------------ include rules

constexpr std::array<const char*, 4> kProjectRoots = {"host", "frame", "cables", "tools"};
// Bottom to top; host/plugin/ stands apart: every folder may include it.
constexpr std::array<const char*, 11> kHostLayers = {"lisp", "runtime", "geometry", "tables", "model", "modeling",
                                                     "ui",   "dialogs", "files",    "native", "app"};

std::string first_component(std::string_view path) { return std::string(path.substr(0, path.find('/'))); }

// The second component of a path under host/ ("model" for host/model/x.h),
// empty for anything else.
std::string host_folder(std::string_view path) {
  if (!starts_with(path, "host/")) return {};
  std::string_view rest = path.substr(5);
  std::size_t slash = rest.find('/');
  return slash == std::string_view::npos ? std::string() : std::string(rest.substr(0, slash));
}

int host_rank(const std::string& folder) {
  auto it = std::find(kHostLayers.begin(), kHostLayers.end(), folder);
  return it == kHostLayers.end() ? -1 : static_cast<int>(it - kHostLayers.begin());
}

bool is_project_root(const std::string& root) {
  return std::find(kProjectRoots.begin(), kProjectRoots.end(), root) != kProjectRoots.end();
}

// What an include names, relative to the source root: written from the root
// ("host/model/model.h"), or for a quoted include, relative to the including
// file's folder. Empty for a header of the system or of a library.
std::string resolve(const std::string& file, const Include& inc) {
  if (is_project_root(first_component(inc.target))) return inc.target;
  if (inc.angled) return {};
  fs::path p = (fs::path(file).parent_path() / inc.target).lexically_normal();
  std::string s = p.generic_string();
  return starts_with(s, "../") ? std::string() : s;
}

bool is_plugin_file(std::string_view file) {
  return starts_with(file, "cables/") || starts_with(file, "tools/") || starts_with(file, "frame/");
}

// file is relative to the source root ("host/model/items.cpp").
}  // namespace

std::vector<Finding> check_includes(const std::string& file, std::string_view src) {
  std::vector<Finding> out;
  const std::string from_folder = host_folder(file);
  auto report = [&](int line, const std::string& what) { out.push_back(Finding{file, line, what}); };
  if (from_folder == "plugin" && !(file.ends_with(".h") || file.ends_with(".hpp")))
    report(1, "host/plugin/ holds headers only");
  if (starts_with(file, "host/") && !from_folder.empty() && from_folder != "plugin" && host_rank(from_folder) < 0)
    report(1, "host/" + from_folder + "/ is not one of the host's layers");
  for (const Include& inc : includes_of(src)) {
    if (starts_with(inc.target, "ecl/") && !starts_with(file, "host/lisp/")) {
      report(inc.line, "includes the Lisp implementation's header " + inc.target + " outside host/lisp/");
      continue;
    }
    const std::string target = resolve(file, inc);
    if (target.empty()) continue;
    const std::string to_root = first_component(target);
    const std::string to_folder = host_folder(target);
    if (is_plugin_file(file)) {
      const std::string from_root = first_component(file);
      if (to_root == "host" && to_folder != "plugin")
        report(inc.line, "a plug-in file includes " + target + "; plug-ins see only host/plugin/");
      else if (from_root == "frame" && (to_root == "cables" || to_root == "tools"))
        report(inc.line, "the frame includes " + target + "; it is shared by the plug-ins and sees neither");
      else if ((from_root == "cables" && to_root == "tools") || (from_root == "tools" && to_root == "cables"))
        report(inc.line, from_root + "/ includes " + target + "; a plug-in calls the other only by Lisp name");
    } else if (from_folder == "plugin") {
      if (to_folder != "plugin") report(inc.line, "host/plugin/ includes " + target + "; it may include only itself");
    } else if (starts_with(file, "host/")) {
      if (to_root != "host")
        report(inc.line, "the host includes " + target + " of a plug-in");
      else if (to_folder != "plugin" && host_rank(to_folder) > host_rank(from_folder))
        report(inc.line,
               "host/" + from_folder + "/ includes " + target + " of the higher layer host/" + to_folder + "/");
    }
  }
  return out;
}

namespace {

// ------------------------------------------------------------------ raw Lisp values kept in objects

struct Token {
  std::string text;
  int line = 0;
};

// Identifiers, numbers, "::" and single punctuation characters of the text
// with comments, literals and preprocessor lines blanked.
std::vector<Token> tokens_of(std::string_view src) {
  std::string text = blank_comments(src, true);
  // Preprocessor directives, continuation lines included.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = text.find('\n', i);
    if (end == std::string::npos) end = text.size();
    std::size_t p = text.find_first_not_of(" \t", i);
    if (p < end && text[p] == '#') {
      for (;;) {
        bool continued = end > i && text[end - 1] == '\\';
        for (std::size_t k = i; k < end; ++k) text[k] = ' ';
        if (!continued || end >= text.size()) break;
        i = end + 1;
        end = text.find('\n', i);
        if (end == std::string::npos) end = text.size();
      }
    }
    i = end + 1;
  }
  std::vector<Token> out;
  int line = 1;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (is_ident_char(c)) {
      std::size_t k = i;
      while (k < text.size() && is_ident_char(text[k])) ++k;
      out.push_back(Token{text.substr(i, k - i), line});
      i = k;
    } else if (c == ':' && i + 1 < text.size() && text[i + 1] == ':') {
      out.push_back(Token{"::", line});
      i += 2;
    } else {
      out.push_back(Token{std::string(1, c), line});
      ++i;
    }
  }
  return out;
}

// Where the class key ("class", "struct", "union") stands in the tokens
// before a "{" that open the body of a class (not an enum, a template's
// parameters or a function returning a class); npos when they open none.
std::size_t class_key_of(const std::vector<Token>& stmt) {
  std::size_t key = std::string::npos;
  for (std::size_t i = 0; i < stmt.size(); ++i) {
    const std::string& t = stmt[i].text;
    if (t == "template" && i + 1 < stmt.size() && stmt[i + 1].text == "<") {
      int depth = 0;
      for (++i; i < stmt.size(); ++i) {
        if (stmt[i].text == "<") ++depth;
        if (stmt[i].text == ">" && --depth == 0) break;
      }
    } else if ((t == "class" || t == "struct" || t == "union") && !(i > 0 && stmt[i - 1].text == "enum")) {
      if (key == std::string::npos) key = i;
    } else if (key != std::string::npos && (t == "(" || t == "=")) {
      return std::string::npos;
    }
  }
  return key;
}

// The name of the class whose body the tokens open ("Row" in "struct Row :
// Base {"), empty for an unnamed one.
std::string class_name_of(const std::vector<Token>& stmt, std::size_t key) {
  std::size_t k = key + 1;
  while (k < stmt.size() && (stmt[k].text == "[" || stmt[k].text == "]" || stmt[k].text == "alignas")) ++k;
  if (k < stmt.size() && is_ident_char(stmt[k].text[0]) && stmt[k].text != "final") return stmt[k].text;
  return {};
}

bool is_raw_lisp_type(const std::string& t) { return t == "LAOBJ" || t == "cl_object"; }

// The holder: it pins what it keeps.
constexpr const char* kHolder = "lisp::Ref";

// Templates whose arguments live on the heap.
constexpr std::array<const char*, 17> kHeapTemplates = {"vector",    "deque",    "list",           "forward_list",
                                                        "map",       "multimap", "unordered_map",  "unordered_multimap",
                                                        "set",       "multiset", "unordered_set",  "unordered_multiset",
                                                        "stack",     "queue",    "priority_queue", "unique_ptr",
                                                        "shared_ptr"};

template <std::size_t N>
bool one_of(const std::string& t, const std::array<const char*, N>& names) {
  return std::find(names.begin(), names.end(), t) != names.end();
}

// What one file tells about raw Lisp values kept in objects.
struct ClassMember {
  std::string class_name;          // as written ("Candidate")
  std::string qualified;           // with its namespaces and classes ("cables::Candidate")
  std::vector<std::string> names;  // the identifiers of the member's type
  std::string text;
  std::string file;
  int line = 0;
};
struct OffStack {
  std::vector<std::string> names;  // the identifiers of what is kept
  std::string how;
  std::string file;
  int line = 0;
};

std::string joined(const std::vector<Token>& tokens) {
  std::string text;
  for (const Token& t : tokens) {
    bool word = is_ident_char(t.text[0]);
    if (!text.empty() && word &&
        (is_ident_char(text.back()) || text.back() == '*' || text.back() == '>' || text.back() == ','))
      text += ' ';
    text += t.text;
  }
  return text;
}

// The identifiers of the types tokens hold by value, leaving out those of
// function types (std::function<LAOBJ*(LAOBJ*)> holds no Lisp value) and
// classes pointed to (their objects live where they were made). A raw Lisp
// value is itself a pointer.
std::vector<std::string> held_names(std::vector<Token>::const_iterator from, std::vector<Token>::const_iterator to) {
  std::vector<std::string> out;
  std::size_t argument = 0;  // where the current template argument's names start
  int parens = 0;
  for (auto it = from; it != to; ++it) {
    if (parens == 0 && (it->text == "<" || it->text == ",")) argument = out.size();
    if (it->text == "(" && parens++ == 0) out.resize(argument);  // a function type's result
    if (it->text == ")") --parens;
    bool pointed = it + 1 != to && ((it + 1)->text == "*" || (it + 1)->text == "&");
    if (parens == 0 && is_ident_char(it->text[0]) && !std::isdigit(static_cast<unsigned char>(it->text[0])) &&
        (!pointed || is_raw_lisp_type(it->text)))
      out.push_back(it->text);
  }
  return out;
}

// The declarator part of a declaration: up to a default initializer or a
// bit-field width, after any access specifiers.
std::vector<Token> declarator(std::vector<Token> decl) {
  while (decl.size() >= 2 && decl[1].text == ":" &&
         (decl[0].text == "public" || decl[0].text == "private" || decl[0].text == "protected"))
    decl.erase(decl.begin(), decl.begin() + 2);
  auto end = std::find_if(decl.begin(), decl.end(), [](const Token& t) { return t.text == "=" || t.text == ":"; });
  decl.erase(end, decl.end());
  return decl;
}

// A declaration of variables or data members, not of functions, types,
// aliases, friends or templates.
bool declares_data(const std::vector<Token>& decl) {
  static const std::array<const char*, 11> kNotData = {"using",    "typedef",   "friend", "static_assert",
                                                       "template", "enum",      "class",  "struct",
                                                       "union",    "namespace", "extern"};
  if (decl.empty() || one_of(decl[0].text, kNotData)) return false;
  return std::none_of(decl.begin(), decl.end(), [](const Token& t) { return t.text == "(" || t.text == "operator"; });
}

enum class Scope { file, name_space, class_body, block };

struct Open {
  Scope scope;
  std::string name;  // of a namespace or class
};

struct FileFacts {
  std::vector<ClassMember> members;
  std::vector<OffStack> off_stack;
};

FileFacts facts_of(const Source& source) {
  FileFacts facts;
  const std::vector<Token> tokens = tokens_of(source.text);
  std::vector<Open> open{{Scope::file, ""}};
  std::vector<Token> stmt;
  auto qualified = [&]() {
    std::string q;
    for (const Open& o : open)
      if (!o.name.empty()) q += (q.empty() ? "" : "::") + o.name;
    return q;
  };
  // A declaration ends: a data member of a class, or a variable with static
  // storage (at namespace scope, or declared static or thread_local).
  auto end_declaration = [&]() {
    std::vector<Token> decl = declarator(stmt);
    const Scope scope = open.back().scope;
    bool is_static = !decl.empty() && (decl[0].text == "static" || decl[0].text == "thread_local" ||
                                       (decl.size() > 1 && decl[1].text == "static"));
    if (scope == Scope::class_body && declares_data(decl)) {
      if (is_static) {
        facts.off_stack.push_back(
            OffStack{held_names(decl.begin(), decl.end()), "kept in a static data member", source.file, decl[0].line});
      } else {
        facts.members.push_back(ClassMember{open.back().name, qualified(), held_names(decl.begin(), decl.end()),
                                            joined(decl), source.file, decl[0].line});
      }
    } else if ((scope == Scope::file || scope == Scope::name_space) && declares_data(decl)) {
      facts.off_stack.push_back(OffStack{held_names(decl.begin(), decl.end()), "kept in a variable with static storage",
                                         source.file, decl[0].line});
    } else if (scope == Scope::block && is_static && !decl.empty()) {
      // A static local: its type is what comes before its name and any "(".
      auto paren = std::find_if(decl.begin(), decl.end(), [](const Token& t) { return t.text == "("; });
      facts.off_stack.push_back(
          OffStack{held_names(decl.begin(), paren), "kept in a static local variable", source.file, decl[0].line});
    }
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    // Objects made on the heap and templates that keep their arguments there.
    if (t.text == "new" && i + 1 < tokens.size()) {
      std::size_t k = i + 1;
      std::vector<std::string> names;
      while (k < tokens.size() && (is_ident_char(tokens[k].text[0]) || tokens[k].text == "::")) {
        if (tokens[k].text != "::") names.push_back(tokens[k].text);
        ++k;
      }
      facts.off_stack.push_back(OffStack{names, "kept on the heap by new", source.file, t.line});
    } else if (((one_of(t.text, kHeapTemplates) && open.back().scope != Scope::block) || t.text == "make_unique" ||
                t.text == "make_shared") &&
               i + 1 < tokens.size() && tokens[i + 1].text == "<") {
      std::size_t k = i + 2;
      for (int depth = 1; k < tokens.size() && depth > 0; ++k) {
        if (tokens[k].text == "<") ++depth;
        if (tokens[k].text == ">") --depth;
        if (tokens[k].text == ";" || tokens[k].text == "{") break;
      }
      auto from = tokens.begin() + static_cast<long>(i) + 2, to = tokens.begin() + static_cast<long>(k);
      facts.off_stack.push_back(OffStack{held_names(from, to), "kept on the heap by " + t.text, source.file, t.line});
    }
    if (t.text == "{") {
      if (open.back().scope == Scope::class_body) end_declaration();
      if (!stmt.empty() && stmt[0].text == "namespace")
        open.push_back({Scope::name_space, stmt.size() > 1 ? stmt[1].text : ""});
      else if (stmt.size() == 3 && stmt[0].text == "extern" && stmt[1].text == "\"")  // extern "C" {
        open.push_back({Scope::name_space, ""});
      else if (std::size_t key = class_key_of(stmt); key != std::string::npos)
        open.push_back({Scope::class_body, class_name_of(stmt, key)});
      else {
        if (open.back().scope != Scope::class_body) end_declaration();
        open.push_back({Scope::block, ""});
      }
      stmt.clear();
    } else if (t.text == "}") {
      if (open.size() > 1) open.pop_back();
      stmt.clear();
    } else if (t.text == ";") {
      end_declaration();
      stmt.clear();
    } else {
      stmt.push_back(t);
    }
  }
  return facts;
}

// Raw Lisp values (LAOBJ*, cl_object) live on the stack only; lisp::Ref
// keeps one anywhere else. A class may keep a raw value as a data member only
// while the tree keeps that class's objects on the stack too: never made with
// new or make_unique/make_shared, never an argument of a heap container or
// smart pointer outside a function body, never a static or namespace-scope
// variable, never a by-value member of a class kept off the stack. A raw value
// in a heap container member or in static storage is kept off the stack
// whatever holds it. The bridge itself (host/lisp/) keeps values by its own
// means (the pin table behind lisp::Ref, roots registered with the collector,
// interned symbols) and is not checked. A finding names the raw member's file
// and line, and where its class is kept off the stack.
}  // namespace

std::vector<Finding> check_raw_values(const std::vector<Source>& sources) {
  std::vector<ClassMember> members;
  std::vector<OffStack> off_stack;
  for (const Source& s : sources) {
    if (starts_with(s.file, "host/lisp/")) continue;
    FileFacts f = facts_of(s);
    members.insert(members.end(), f.members.begin(), f.members.end());
    off_stack.insert(off_stack.end(), f.off_stack.begin(), f.off_stack.end());
  }
  // The classes keeping raw values, directly or through a member, each with
  // the file that defines it and the raw member it comes down to. A name
  // used in a file means a class of that file or of a header.
  struct Holder {
    std::string name, file;
    const ClassMember* raw;
  };
  std::vector<Holder> holders;
  auto holder_of = [&](const std::string& name, const std::string& used_in) -> const ClassMember* {
    for (const Holder& h : holders)
      if (h.name == name && (h.file == used_in || h.file.ends_with(".h") || h.file.ends_with(".hpp"))) return h.raw;
    return nullptr;
  };
  for (bool grew = true; grew;) {
    grew = false;
    for (const ClassMember& m : members) {
      if (m.class_name.empty() || m.qualified == kHolder || holder_of(m.class_name, m.file)) continue;
      for (const std::string& n : m.names) {
        const ClassMember* raw = is_raw_lisp_type(n) ? &m : holder_of(n, m.file);
        if (!raw) continue;
        holders.push_back(Holder{m.class_name, m.file, raw});
        grew = true;
        break;
      }
    }
  }
  std::vector<Finding> out;
  for (const OffStack& o : off_stack) {
    for (const std::string& n : o.names) {
      std::string where = o.file + ":" + std::to_string(o.line);
      if (is_raw_lisp_type(n)) {
        out.push_back(Finding{o.file, o.line, "a raw Lisp value " + o.how + "; lisp::Ref holds one"});
        break;
      }
      if (const ClassMember* raw = holder_of(n, o.file)) {
        out.push_back(Finding{raw->file, raw->line,
                              "a raw Lisp value kept as a data member (" + raw->text +
                                  ") of a class kept off the stack (" + n + ", " + o.how + " at " + where +
                                  "); lisp::Ref holds one"});
        break;
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.file, a.line, a.what) < std::tie(b.file, b.line, b.what);
  });
  out.erase(std::unique(out.begin(), out.end(),
                        [](const Finding& a, const Finding& b) { return a.file == b.file && a.line == b.line; }),
            out.end());
  return out;
}

namespace {

// ------------------------------------------------------------------ the tree

bool is_source(const fs::path& p) {
  static const std::array<const char*, 6> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl"};
  std::string ext = p.extension().string();
  return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end();
}

// Every source file of the tree, relative to the source root.
}  // namespace

std::vector<std::string> source_files() {
  std::vector<std::string> files;
  const fs::path root = SOURCE_ROOT;
  for (const char* top : {"host", "frame", "cables", "tools", "tests", "bench", "examples"}) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top))
      if (entry.is_regular_file() && is_source(entry.path()))
        files.push_back(entry.path().lexically_relative(root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_text(const std::string& file) {
  std::ifstream in(fs::path(SOURCE_ROOT) / file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace layout
