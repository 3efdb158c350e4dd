// The start's garbage is collected once, after the plug-ins are loaded, and
// the collector runs on its own again from then on. A program without the
// tests' main, which starts the host before any test: this one sees the start
// from the boot on.
#include <gtest/gtest.h>

#include <string>

#include "host/app/host.h"
#include "host/lisp/bridge.h"
#include "tests/support/lisp_eval.h"

namespace {

TEST(StartupCollections, OneCollectionAfterThePluginsThenTheCollectorRunsAgain) {
  lisp::boot();
  const std::size_t booted = lisp::collection_count();
  for (const host::LoadReport& r : host::load_plugins({MODULE_ROOT})) ASSERT_TRUE(r.ok) << r.module << ": " << r.error;
  EXPECT_EQ(lisp::collection_count(), booted + 1) << "the start collected midway";

  // Some tens of megabytes of garbage later, the collector has run by itself.
  const std::size_t loaded = lisp::collection_count();
  EXPECT_EQ(test::printed("(let ((n 0)) (dotimes (i 200000 n) (incf n (length (make-list 16)))))"), "3200000");
  EXPECT_GT(lisp::collection_count(), loaded) << "collections stay held after the start";
}

// Held collections give way once the heap passes 64 MB, however much garbage
// the held work makes, and are held no longer after the resume.
TEST(StartupCollections, HeldCollectionsGiveWayToALargeHeap) {
  lisp::boot();
  lisp::hold_collections();
  const std::size_t held = lisp::collection_count();
  // Some 160 MB of lists, none kept, while held and again after.
  const std::string garbage = "(let ((n 0)) (dotimes (i 40000 n) (incf n (length (make-list 256)))))";
  EXPECT_EQ(test::printed(garbage), "10240000");
  EXPECT_GT(lisp::collection_count(), held) << "the heap grew without bound while collections were held";
  lisp::resume_collections();
  const std::size_t resumed = lisp::collection_count();
  EXPECT_EQ(test::printed(garbage), "10240000");
  EXPECT_GT(lisp::collection_count(), resumed);
}

}  // namespace
