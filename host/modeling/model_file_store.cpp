// Model files on disk (see model_file.h): the save that proves its file
// before the file replaces the one there, and the open that reads a file
// whole. Built into the exchange library with the documents themselves
// (model_file_xcaf.cpp).
#include <Standard_Failure.hxx>
#include <TDocStd_Application.hxx>
#include <TDocStd_Document.hxx>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "host/geometry/kernel_guard.h"
#include "host/modeling/model_document.h"
#include "host/modeling/model_file.h"
#include "host/modeling/modeling.h"

namespace host {
namespace {

[[noreturn]] void raise(const std::string& text) { lisp::error("~A", {lisp::string(text)}); }

std::string quoted(const std::filesystem::path& file) { return "\"" + file.string() + "\""; }

// The kernel's document reader may crash or loop on a damaged file (one cut
// short, say), so a file from outside is first read by a child process of
// its own: whether the kernel reads it there, a crash or a minute without
// an answer meaning no. This process stays as it was.
bool kernel_reads(const std::string& text) {
  model_application();  // made once, here: the child starts with it
  pid_t child = ::fork();
  if (child < 0) return true;  // no child: the reading here is the test
  if (child == 0) {
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) set_signal_handler(sig, SIG_DFL);
    bool read = false;
    try {
      std::stringstream bytes(text);
      Handle(TDocStd_Document) doc;
      read = model_application()->Open(bytes, doc) == PCDM_RS_OK && !doc.IsNull();
    } catch (...) {
    }
    ::_exit(read ? 0 : 1);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads the model file whole and builds its model apart: empty when it
// opens, else why not, in words. A file from outside (not one this save
// just wrote) is tried by the kernel in a child process first.
std::string read_model_file(const std::filesystem::path& file, Model::Data& data, EntityId& largest,
                            bool from_outside) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "there is no such file";
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (from_outside && !kernel_reads(bytes.str())) return "it is damaged or no model file: the kernel cannot read it";
  Handle(TDocStd_Document) doc;
  std::string why;
  try {
    PCDM_ReaderStatus status = model_application()->Open(bytes, doc);
    if (status != PCDM_RS_OK || doc.IsNull()) {
      why = "it is no model file the kernel can read (status " + std::to_string(static_cast<int>(status)) + ")";
    } else {
      data = read_model_document(doc, largest);
    }
  } catch (const Standard_Failure& e) {
    why = std::string("the kernel cannot read it: ") + e.GetMessageString();
  } catch (const std::exception& e) {  // a Refused, a lisp::Error or the library's own
    why = e.what();
  }
  if (!doc.IsNull() && doc->IsOpened()) model_application()->Close(doc);
  return why;
}

}  // namespace

// A save proves its file before the file replaces the one there: the new
// file is written beside it, read back and weighed against the model, and
// only then renamed over it, in one step. A refusal leaves the file there
// (and the model) as it was.
void save_model_xcaf(const std::filesystem::path& file) {
  std::error_code ec;
  const bool existed = std::filesystem::exists(file, ec);
  auto refuse = [&](const std::string& why) {
    raise("cannot save the model as " + quoted(file) + ": " + why +
          (existed ? "; the file there is kept as it was" : "; nothing was saved"));
  };
  Handle(TDocStd_Document) doc;
  std::ostringstream bytes;
  try {
    doc = make_model_document(model());
    PCDM_StoreStatus status = model_application()->SaveAs(doc, bytes);
    model_application()->Close(doc);
    if (status != PCDM_SS_OK)
      raise("the kernel could not store the model (status " + std::to_string(static_cast<int>(status)) + ")");
  } catch (const Standard_Failure& e) {
    if (!doc.IsNull() && doc->IsOpened()) model_application()->Close(doc);
    refuse(e.GetMessageString());
  } catch (const lisp::Error& e) {
    if (!doc.IsNull() && doc->IsOpened()) model_application()->Close(doc);
    refuse(e.what());
  }
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    std::string text = bytes.str();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      refuse("the file cannot be written");
    }
  }
  Model::Data data;
  EntityId largest = 0;
  if (std::string why = read_model_file(temporary, data, largest, false); !why.empty()) {
    std::filesystem::remove(temporary, ec);
    refuse("the file written would not open again: " + why);
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::string why = ec.message();
    std::filesystem::remove(temporary, ec);
    refuse(why);
  }
}

void open_model_xcaf(const std::filesystem::path& file) {
  Model::Data data;
  EntityId largest = 0;
  if (std::string why = read_model_file(file, data, largest, true); !why.empty())
    raise("cannot open " + quoted(file) + ": " + why);
  reserve_entity_ids(largest);
  model().replace(data);
}

}  // namespace host

// The exchange library's entries (host/geometry/exchange.h).
extern "C" void host_exchange_save_model(const std::filesystem::path* file) { host::save_model_xcaf(*file); }
extern "C" void host_exchange_open_model(const std::filesystem::path* file) { host::open_model_xcaf(*file); }
