// The module files every plug-in of this template has: the documentation
// macros, the module constants, the template functions and the activation
// file. Each plug-in's file initialisers call these.
#pragma once

namespace frame {

int doctools_file();     // the documentation macros in HOST-DOC-TOOLS
int core_config_file();  // module constants
int core_file();         // template functions
int activation_file();   // command groups and activation
int empty_file();        // a module file that defines nothing (yet)

// Makes the main package current with the uses LISP, OLI and HOST-DOC-TOOLS
// and exports the given names from it (null-terminated list).
void open_template_file(const char* const* exports);

// Evaluates Lisp source that is part of a module file, in the current
// package; a failure is thrown as lisp::Error.
void eval_file_source(const char* source);

}  // namespace frame
