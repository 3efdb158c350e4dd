#include "frame/template_files.h"

#include "frame/loadmodule.h"

namespace frame {

namespace {

constexpr const char* kDocMacros = R"LISP(
(in-package "HOST-DOC-TOOLS")
(defmacro ~~~fun (&whole form &rest items)
  (if (< (length items) 2)
      (oli::host-invalid-macro-call form)
      `(system::if-debug (oli::.~~~fun. ',(first items) ',(second items) ,@(cddr items)))))
(defmacro ~~~pkg (&whole form &rest items)
  (if (null items)
      (oli::host-invalid-macro-call form)
      (let ((name (if (eq (first items) '*package*) *package* (first items))))
        `(system::if-debug (oli::.~~~pkg. ',name ,@(rest items))))))
(macrolet ((define-doc-macro (macro recorder)
             `(defmacro ,macro (&whole form &rest items)
                (if (null items)
                    (oli::host-invalid-macro-call form)
                    (list 'system::if-debug
                          (list* ',recorder (list 'quote (first items)) (rest items)))))))
  (define-doc-macro ~~~dialog oli::.~~~dialog.)
  (define-doc-macro ~~~feat oli::.~~~feat.)
  (define-doc-macro ~~~struct oli::.~~~struct.)
  (define-doc-macro ~~~type oli::.~~~type.)
  (define-doc-macro ~~~var oli::.~~~var.)
  (define-doc-macro ~~~class oli::.~~~class.))
(export '(~~~fun ~~~dialog ~~~feat ~~~pkg ~~~struct ~~~type ~~~var ~~~class))
)LISP";

constexpr const char* kCoreConfigExports[] = {"+MODULE-ID+", "*USER-INTERFACE-INTEGRATION*", nullptr};
constexpr const char* kCoreExports[] = {"LOAD-MODULE-CUSTOMIZATION", "DISPLAY-MODULE-HELP", "ABOUT-MODULE",
                                        "GET-AVAILABLE-COMMANDS", nullptr};
constexpr const char* kActivationExports[] = {"ACTIVATE-MODULE", "DEACTIVATE-MODULE", "MODULE-ACTIVE-P",
                                              nullptr};

}  // namespace

void eval_file_source(const char* source) {
  lisp::Result r = lisp::eval_string(source, false);
  if (!r.ok) throw lisp::Error(lisp::Error::Kind::formatted, r.error);
}

void open_template_file(const char* const* exports) {
  LAOBJ* package = LOADMODULE::instance()->get_main_package();
  lisp::set_current_package(package);
  lisp::make_package(lisp::package_name(package), {}, {"LISP", "OLI", "HOST-DOC-TOOLS"});
  for (const char* const* name = exports; *name; ++name) lisp::export_symbol(lisp::symbol(*name, lisp::package_name(package)));
}

int doctools_file() {
  eval_file_source(kDocMacros);
  return 1;
}

int core_config_file() {
  open_template_file(kCoreConfigExports);
  return 1;
}

int core_file() {
  open_template_file(kCoreExports);
  return 1;
}

int activation_file() {
  open_template_file(kActivationExports);
  return 1;
}

int empty_file() { return 1; }

}  // namespace frame
