// The rules of the source layout, checked on the tree itself:
//  - only host/lisp/ includes the Lisp implementation's headers (<ecl/...>);
//  - the plug-ins and their frame (cables/, tools/, frame/) see of the host
//    only host/plugin/, the frame sees neither plug-in, and neither plug-in
//    sees the other;
//  - host folders are layered and none includes a higher one; host/plugin/
//    holds headers only, which include only each other;
//  - raw Lisp values (LAOBJ*, cl_object) live on the stack only: no class
//    keeps one as a data member unless the tree keeps its objects on the
//    stack too, and nothing keeps one in static storage or a heap container;
//    lisp::Ref is the holder.
// Each rule is a function of source text (one file's for the includes, the
// tree's for raw values), so the samples below show it catching what it
// should; the tree test runs the same functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace layout {

struct Finding {
  std::string file;
  int line = 0;
  std::string what;
};

struct Source {
  std::string file;  // relative to the source root
  std::string text;
};

// One line per finding: "file:line: what".
std::string describe(const std::vector<Finding>& findings);
bool starts_with(std::string_view s, std::string_view prefix);
// The include rules, on one file's text.
std::vector<Finding> check_includes(const std::string& file, std::string_view src);
// The raw-value rule, on the whole tree's texts.
std::vector<Finding> check_raw_values(const std::vector<Source>& sources);
// Every source file of the tree, relative to the source root, and its text.
std::vector<std::string> source_files();
std::string read_text(const std::string& file);

}  // namespace layout
