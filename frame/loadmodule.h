// The plug-in's native start-up frame: the module singleton registered with
// the host's module manager, the entry init_load_init with its load order,
// the module manifest and the customization entry.
#pragma once

#include <string>

#include "frame/module_resources.h"
#include "host/plugin/lisp.h"
#include "host/plugin/native.h"

class LOADMODULE {
 public:
  static LOADMODULE* instance();
  LAOBJ* get_main_package() const { return main_package_.get(); }
  void set_main_package(LAOBJ* package) { main_package_ = lisp::Ref(package); }

  static void throw_error(MOD_INFO* info);
  static const wchar_t* inq_msg();
  static const wchar_t* inq_id();

  RESOURCE_ID resource_id() const { return resource_id_; }

 private:
  LOADMODULE();
  RESOURCE_ID resource_id_;
  MOD_INFO* registration_status_;
  lisp::Ref main_package_;
  MODULE_RESOURCES* resources_;
};

// The flag object the library exports for the host.
struct ENFORCE_CORRECT_MAIN_EXECUTABLE {
  int is_modeling;
};

extern "C" {
extern LOADMODULE& sModule;
extern ENFORCE_CORRECT_MAIN_EXECUTABLE EnforceFlavour;
int init_load_init();
void load_customization();
void core_initialize(LAOBJ* package);
void config_initialize();
void host_doc_initialize();
LAOBJ* make_cons(LAOBJ* car, LAOBJ* cdr);
}

namespace frame {
// The load counter (0 until the first init_load_init has finished).
int load_counter();
}  // namespace frame
