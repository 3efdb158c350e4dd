#include "fuzz/host_refusals.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unordered_map>

namespace fuzz {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The end of the string or character literal that opens at i (the index
// past its closing quote).
std::size_t literal_end(const std::string& s, std::size_t i) {
  const char quote = s[i];
  for (++i; i < s.size() && s[i] != quote; ++i)
    if (s[i] == '\\') ++i;
  return std::min(i + 1, s.size());
}

// The arguments of the call whose parenthesis opens at open, split at its
// top-level commas; empty where the call does not close.
std::vector<std::string> call_arguments(const std::string& s, std::size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  for (std::size_t i = open + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = literal_end(s, i);
      args.back() += s.substr(i, end - i);
      i = end - 1;
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      if (depth == 0) return c == ')' ? args : std::vector<std::string>{};
      --depth;
    }
    if (c == ',' && depth == 0) {
      args.emplace_back();
      continue;
    }
    args.back() += c;
  }
  return {};
}

std::string unescaped(const std::string& literal) {
  std::string out;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    if (literal[i] == '\\' && i + 2 < literal.size()) {
      const char e = literal[++i];
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      continue;
    }
    out += literal[i];
  }
  return out;
}

// A refusal's texts as written: its literals joined, each expression joined
// to them, and each directive of a literal, as "~A"; one text for each
// literal a condition chooses ("c ? \"a\" : \"b\"").
std::vector<std::string> refusal_texts(const std::string& arg) {
  std::vector<std::string> texts(1);
  std::string between;
  bool any = false;
  auto expression = [&] {
    std::string e = between;
    between.clear();
    for (const char* word : {"std::string(", "std::string_view("})
      for (std::size_t at; (at = e.find(word)) != std::string::npos;) e.erase(at, std::string(word).size());
    std::string bare;
    for (char c : e)
      if (!std::isspace(static_cast<unsigned char>(c)) && c != '+' && c != ')') bare += c;
    if (bare.empty()) return;
    if (bare == ":") {
      texts.emplace_back();
    } else if (bare.back() != '?') {
      texts.back() += "~A";
    }
  };
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] != '"') {
      between += arg[i];
      continue;
    }
    const std::size_t end = literal_end(arg, i);
    expression();
    std::string lit = unescaped(arg.substr(i, end - i));
    for (std::size_t d = 0; d + 1 < lit.size(); ++d)
      if (lit[d] == '~' && std::isalpha(static_cast<unsigned char>(lit[d + 1]))) lit[d + 1] = 'A';
    texts.back() += lit;
    any = true;
    i = end - 1;
  }
  expression();
  if (!any) return {};
  for (std::string& text : texts)
    // A value put in beside another is one value to a reader.
    for (std::size_t at; (at = text.find("~A~A")) != std::string::npos;) text.erase(at, 2);
  return texts;
}

std::vector<std::string> literal_parts(const std::string& text) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "~A") == 0) {
      parts.emplace_back();
      ++i;
      continue;
    }
    parts.back() += text[i];
  }
  return parts;
}

int words_of(const std::string& text) {
  int words = 0;
  bool in = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool letter = std::isalpha(static_cast<unsigned char>(text[i])) != 0;
    if (text.compare(i, 2, "~A") == 0) {
      in = false;
      ++i;
      continue;
    }
    if (letter && !in) ++words;
    in = letter;
  }
  return words;
}

std::regex pattern_of(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}";
  std::string re = "^(?:[^: ]+(?: [^: ]+){0,3}: )*";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "~A") == 0) {
      // A value the text begins with is one value as the host prints it
      // (a word, a quoted text, a list, an object), not a sentence's subject.
      re += i == 0 ? "(\"[^\"]*\"|\\([^:]*?\\)|#<[^>]*>|[-+.:0-9][^ ]*|[A-Z][-A-Z0-9_*]*(?=[ ,.]|$))" : "(.+?)";
      ++i;
      continue;
    }
    if (special.find(text[i]) != std::string::npos) re += '\\';
    re += text[i];
  }
  re += "\\.?$";
  return std::regex(re, std::regex::icase);
}

}  // namespace

std::vector<HostRefusal> host_refusals(const std::string& host_dir) {
  std::vector<HostRefusal> out;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(host_dir))
    if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h"))
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& path : files) {
    std::ifstream in(path);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string s = whole.str();
    for (std::size_t at = s.find("fail("); at != std::string::npos; at = s.find("fail(", at + 5)) {
      // fail( itself, not the end of another name (a failure's "do_fail(").
      if (at > 0 && (std::isalnum(static_cast<unsigned char>(s[at - 1])) || s[at - 1] == '_')) continue;
      const std::size_t open = at + 4;
      const std::vector<std::string> args = call_arguments(s, open);
      if (args.empty()) continue;
      for (const std::string& text : refusal_texts(args.size() == 1 ? args[0] : args[1])) {
        std::string longest;
        for (const std::string& part : literal_parts(text))
          if (part.size() > longest.size()) longest = part;
        if (words_of(text) < 2 || longest.size() < 12) continue;
        if (std::none_of(out.begin(), out.end(), [&](const HostRefusal& r) { return r.text == text; }))
          out.push_back({text, std::filesystem::relative(path, host_dir).string(), lower(longest)});
      }
    }
  }
  return out;
}

const std::vector<HostRefusal>& built_host_refusals() {
  static const auto* refusals = new std::vector<HostRefusal>(host_refusals(SOURCE_ROOT "/host"));
  return *refusals;
}

std::string host_refusal_in(const std::string& text, const std::string& typed,
                            const std::vector<HostRefusal>& refusals) {
  static std::unordered_map<std::string, std::regex> patterns;
  const std::string low = lower(text);
  for (const HostRefusal& r : refusals) {
    if (low.find(r.literal) == std::string::npos) continue;
    auto found = patterns.find(r.text);
    if (found == patterns.end()) found = patterns.emplace(r.text, pattern_of(r.text)).first;
    std::smatch m;
    if (!std::regex_match(text, m, found->second)) continue;
    // A typed value quoted back at the start is the dialog's refusal of it.
    if (r.text.rfind("~A", 0) == 0 && m.size() > 1) {
      std::string value = m[1].str();
      value.erase(0, value.find_first_not_of("\"'"));
      value.erase(value.find_last_not_of("\"'") + 1);
      if (!value.empty() && typed.find(value) != std::string::npos) continue;
    }
    return r.text;
  }
  return {};
}

}  // namespace fuzz
