// What a test changes for its own sake, put back when the keeper goes out of
// scope, however the test ends (a failed ASSERT returns early, a throw
// unwinds): a redefined Lisp function, a special's value, a C++ variable, or
// any clean-up. Undone in reverse order, so nested changes unwind right.
//
//   test::Restore keep;
//   keep.function("OLI", "UNITE_3D");      // then redefine it freely
//   keep.value("LUMO-CABLES", "*KRO-MTBAR-MODE*");
//   keep.variable(some_cpp_setting);
//
// Held by a fixture, it restores at the end of the test; held in a block, at
// the end of the block, so the test's later steps see the real definitions.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/lisp/bridge.h"

namespace test {

class Restore {
 public:
  Restore() = default;
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;
  ~Restore() { undo(); }

  // Keeps package::name's function definition (or that it had none).
  Restore& function(std::string_view package, std::string_view name) {
    lisp::Ref symbol(lisp::symbol(name, package));
    bool defined = !lisp::is_nil(lisp::call(lisp::symbol("FBOUNDP", "COMMON-LISP"), {symbol}).value());
    lisp::Ref definition(defined ? lisp::call(lisp::symbol("FDEFINITION", "COMMON-LISP"), {symbol}).value()
                                 : lisp::nil());
    return then([symbol, defined, definition] {
      lisp::Result r = defined ? lisp::call(setter(), {symbol, definition})
                               : lisp::call(lisp::symbol("FMAKUNBOUND", "COMMON-LISP"), {symbol});
      if (!r.ok) ADD_FAILURE() << "could not put back " << lisp::prin1(symbol) << ": " << r.error;
    });
  }

  // Keeps package::name's global value (or that it had none).
  Restore& value(std::string_view package, std::string_view name) {
    lisp::Ref symbol(lisp::symbol(name, package));
    bool bound = lisp::boundp(symbol);
    lisp::Ref old(bound ? lisp::symbol_value(symbol) : lisp::nil());
    return then([symbol, bound, old] {
      if (bound)
        lisp::set_symbol_value(symbol, old);
      else
        lisp::call(lisp::symbol("MAKUNBOUND", "COMMON-LISP"), {symbol});
    });
  }

  // Keeps a C++ variable's value (copied now, assigned back).
  template <class T>
  Restore& variable(T& place) {
    return then([&place, old = place]() mutable { place = std::move(old); });
  }

  // Any other clean-up.
  Restore& then(std::function<void()> undo) {
    undo_.push_back(std::move(undo));
    return *this;
  }

  // Puts everything back now (the keeper is empty afterwards).
  void undo() {
    while (!undo_.empty()) {
      std::function<void()> last = std::move(undo_.back());
      undo_.pop_back();
      last();
    }
  }

 private:
  // (lambda (symbol function) (setf (fdefinition symbol) function))
  static LAOBJ* setter() {
    static const lisp::Ref* fn = new lisp::Ref(
        lisp::eval_string("(lambda (s f) (setf (fdefinition s) f))", false).value());  // lives for the process
    return fn->get();
  }

  std::vector<std::function<void()>> undo_;
};

}  // namespace test
