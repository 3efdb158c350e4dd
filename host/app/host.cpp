#include "host/app/host.h"

#include <malloc.h>

#include <array>
#include <cstdlib>

#include "host/lisp/bridge.h"
#include "host/runtime/modules.h"
#include "host/runtime/startup.h"

namespace host {
namespace {

// The host's own Lisp definitions that are plain Lisp: the debug switch and
// the documentation recorders the modules' documentation macros expand to.
constexpr const char* kHostLisp = R"LISP(
(in-package "SYSTEM")
;; Decimal text in scripts, customization files and stored data means what a
;; person reads: "25.4" is a double.
(setq *read-default-float-format* 'double-float)
(defvar *host-debug-build* nil)
(defmacro if-debug (&body body)
  (when *host-debug-build* `(progn ,@body)))
(in-package "OLI")
(defvar *host-documentation* (make-hash-table :test 'equal))
(defun record-documentation (kind name lines)
  (setf (gethash (list kind name) *host-documentation*) lines)
  name)
(defun .~~~fun. (name &rest lines) (record-documentation :fun name lines))
(defun .~~~dialog. (name &rest lines) (record-documentation :dialog name lines))
(defun .~~~feat. (name &rest lines) (record-documentation :feat name lines))
(defun .~~~pkg. (name &rest lines) (record-documentation :pkg name lines))
(defun .~~~struct. (name &rest lines) (record-documentation :struct name lines))
(defun .~~~type. (name &rest lines) (record-documentation :type name lines))
(defun .~~~var. (name &rest lines) (record-documentation :var name lines))
(defun .~~~class. (name &rest lines) (record-documentation :class name lines))
(defun host-invalid-macro-call (form)
  (error "Invalid macro call: ~S" form))
(in-package "CL-USER")
)LISP";

// Touches the first pages of the C++ heap's top and gives them back. The
// start reserves the top (M_TOP_PAD) without touching it, and the kernel's
// objects of the first edits are taken from there: without this, the first
// preview of a session waits on a page fault for each new page it takes,
// and a page fault costs as much as a small build. Given back, the pages
// stay with the process (M_TRIM_THRESHOLD) for those first edits.
void touch_heap_top() {
  constexpr std::size_t kBlock = 16 << 10;  // below the mmap threshold: taken from the heap's top
  constexpr std::size_t kPage = 4096;
  std::array<void*, 4> blocks{};
  for (void*& b : blocks) {
    b = std::malloc(kBlock);
    if (!b) continue;
    auto* bytes = static_cast<volatile unsigned char*>(b);
    for (std::size_t i = 0; i < kBlock; i += kPage) bytes[i] = 0;
  }
  for (void* b : blocks) std::free(b);
}

}  // namespace

const std::vector<std::string>& host_package_names() {
  static const std::vector<std::string> names = {
      "OLI", "FRAME2",     "FRAME2-UI", "PERS", "AGENT",     "ELAN",      "ELAN-UI",  "K2", "GEO", "UI", "UIB",
      "NX",  "QUALIFIERS", "EVENT",     "DSM",  "G-BROWSER", "CUST_FEAT", "LINKS-UI", "BL", "PPG", "MEI"};
  return names;
}

void start() {
  static bool started = false;
  if (started) return;
  // A preview is built and torn down again at every change of the path: the
  // memory it frees stays with the process for the next build instead of
  // going back to the system and being faulted in again.
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  ::mallopt(M_TOP_PAD, 16 << 20);
  lisp::boot();
  // The start's garbage waits for the one collection after the plug-ins are
  // loaded (load_plugins holds the collector too): a collection midway marks
  // the whole booted image once more, and the one after the load runs anyway.
  lisp::hold_collections();
  try {
    // LISP names COMMON-LISP for the modules' use lists.
    lisp::make_package("COMMON-LISP", {"LISP"}, {});
    for (const std::string& name : host_package_names()) lisp::make_package(name, {}, {"LISP"});
    // The dialogs' generated hooks and variables put about a thousand symbols
    // in PERS while the plug-ins load.
    lisp::reserve_symbols(lisp::find_package("PERS"), 2048);
    lisp::checked(lisp::eval_definitions(kHostLisp), "Host start-up failed");
    run_startup_steps();
    // Scripts and the modeler's prompt reach the host's functions bare.
    lisp::make_package("COMMON-LISP-USER", {}, {"OLI"});
  } catch (...) {
    lisp::resume_collections();
    throw;
  }
  lisp::resume_collections();
  started = true;
}

std::vector<LoadReport> load_plugins(const std::vector<std::filesystem::path>& roots) {
  start();
  std::vector<LoadReport> reports;
  // Nothing allocates between the start and here: the collection the start
  // held back waits for the one below.
  lisp::hold_collections();
  try {
    for (const Module& found : find_modules(roots)) {
      LoadReport report;
      report.module = found.name;
      try {
        const Module& m = open_module(found);
        report.answer = init_module(m);
        report.ok = true;
      } catch (const std::exception& e) {
        report.error = e.what();
      }
      reports.push_back(std::move(report));
    }
  } catch (...) {
    lisp::resume_collections();
    throw;
  }
  // The start leaves megabytes of garbage behind (the texts it read and
  // evaluated). Collected once here, the memory it held serves the first
  // edits of the session: otherwise every one of them, until the collector
  // first runs, takes fresh memory and waits for its pages to be faulted in.
  lisp::resume_collections();
  lisp::collect_garbage();
  touch_heap_top();
  return reports;
}

}  // namespace host
