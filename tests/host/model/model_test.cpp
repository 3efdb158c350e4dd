// The model through its C++ seam: pathnames, ownership and child order,
// shared contents, generated names, the current part, and checkpoints that
// bring back exactly the model that was (digest and geometry included).
#include "host/model/model.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "host/geometry/geometry.h"

namespace {

using host::Model;
using host::Path;

// A geometry whose state is one text; a clone must not follow the original.
class TextGeometry : public host::Geometry {
 public:
  explicit TextGeometry(std::string text) : text(std::move(text)) {}
  std::unique_ptr<host::Geometry> clone() const override { return std::make_unique<TextGeometry>(*this); }
  std::string digest() const override { return text; }
  std::string kind() const override { return "wire"; }
  std::string text;
};

std::string message_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const lisp::Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ModelPathnames, ParsedAndMadeBack) {
  struct Case {
    const char* text;
    std::optional<std::vector<std::string>> names;
  };
  const Case cases[] = {
      {"/", std::vector<std::string>{}},
      {"/a", std::vector<std::string>{"a"}},
      {"/a/b c/d-1", std::vector<std::string>{"a", "b c", "d-1"}},
      {"a/b", std::vector<std::string>{"a", "b"}},  // taken from the root
      {"", std::nullopt},
      {"//", std::nullopt},
      {"/a//b", std::nullopt},
      {"/a/", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Model::parse_pathname(c.text), c.names) << c.text;
    if (c.names && c.text[0] == '/') {
      EXPECT_EQ(Model::make_pathname(*c.names), c.text);
    }
  }
}

TEST(ModelTree, OwnershipChildOrderAndLookup) {
  Model m;
  Path a = m.create_assembly(m.root_path(), "a");
  Path p2 = m.create_part(a, "p2");
  Path p1 = m.create_part(a, "p1");
  Path w = m.create_workplane(p1, "wp");
  ASSERT_EQ(m.children(a).size(), 2u);
  EXPECT_EQ(m.children(a)[0], p2);  // creation order, not name order
  EXPECT_EQ(m.children(a)[1], p1);
  EXPECT_EQ(m.pathname(w), "/a/p1/wp");
  EXPECT_EQ(m.find("/a/p1/wp"), w);
  EXPECT_EQ(m.find("/a/p3"), std::nullopt);
  EXPECT_EQ(m.find("/a//p1"), std::nullopt);
  EXPECT_EQ(m.current_part(), p1);  // the newest part; assemblies and workplanes leave it

  EXPECT_EQ(message_of([&] { m.create_part(a, "p1"); }), "the name \"p1\" is already used in \"/a\"");
  EXPECT_EQ(message_of([&] { m.create_part(w, "x"); }), "a workplane cannot own other items");
  EXPECT_EQ(message_of([&] { m.create_part(a, "x/y"); }), "the name \"x/y\" is not a valid name (it contains a \"/\")");

  Path moved = m.move(p2, p1);
  EXPECT_EQ(m.pathname(moved), "/a/p1/p2");
  EXPECT_EQ(m.children(p1).back(), moved);  // moved in last
  EXPECT_EQ(message_of([&] { m.move(a, moved); }), "the item \"/a\" cannot be moved into itself");

  m.rename(p1, "cable");
  EXPECT_EQ(m.pathname(w), "/a/cable/wp");
  EXPECT_EQ(m.contents_of(p1).name, "p1");  // the part number stays

  // Deleting the current part's owner moves the current part up to what stays.
  m.remove(p1);
  EXPECT_EQ(m.find("/a/cable/wp"), std::nullopt);
  EXPECT_EQ(m.current_part(), a);
  EXPECT_EQ(message_of([&] { m.remove(m.root_path()); }), "the root \"/\" cannot be deleted");
}

TEST(ModelTree, GeneratedNamesSkipUsedOnesPerOwner) {
  Model m;
  Path root = m.root_path();
  EXPECT_EQ(m.generate_name(root, "cable-fdbk"), "cable-fdbk1");
  m.create_part(root, "cable-fdbk1");
  m.create_part(root, "cable-fdbk3");
  EXPECT_EQ(m.generate_name(root, "cable-fdbk"), "cable-fdbk2");
  Path a = m.create_assembly(root, "");
  EXPECT_EQ(m.pathname(a), "/a1");  // an empty name is generated
  EXPECT_EQ(m.generate_name(a, "cable-fdbk"), "cable-fdbk1");
  EXPECT_EQ(m.generate_name(a, "Conn."), "Conn.1");
}

TEST(ModelTree, SharedContentsSeenFromEveryInstance) {
  Model m;
  Path a = m.create_part(m.root_path(), "a");
  Path b = m.add_instance(m.contents_of(a).id, m.root_path(), "b");
  host::ItemTarget on_a{a, m.contents_of(a).id, std::nullopt};
  host::ItemTarget on_b{b, m.contents_of(b).id, std::nullopt};
  m.attach_attribute(on_a, host::Attachment::contents, "shared", lisp::list({lisp::keyword("K"), lisp::integer(1)}),
                     {});
  m.attach_attribute(on_a, host::Attachment::instance, "own", lisp::nil(), {});
  EXPECT_NE(m.find_attribute(on_b, host::Attachment::contents, "shared"), nullptr);
  EXPECT_EQ(m.find_attribute(on_b, host::Attachment::instance, "own"), nullptr);
  EXPECT_EQ(m.shared_instances(m.contents_of(a).id).size(), 2u);
  EXPECT_NE(m.sysid(on_a, host::Attachment::instance), m.sysid(on_b, host::Attachment::instance));
  EXPECT_EQ(m.sysid(on_a, host::Attachment::contents), m.sysid(on_b, host::Attachment::contents));
  // The contents stay while one instance still shows them.
  m.remove(a);
  ASSERT_NE(m.contents(on_b.contents), nullptr);
  EXPECT_NE(m.find_attribute(on_b, host::Attachment::contents, "shared"), nullptr);
  m.remove(b);
  EXPECT_EQ(m.contents(on_b.contents), nullptr);
}

TEST(ModelCheckpoints, UndoneChangesLeaveTheCheckpointsDigest) {
  Model m;
  Path a = m.create_assembly(m.root_path(), "cable");
  Path part = m.create_part(a, "Cable");
  m.contents(m.contents_of(part).id)->geometry = std::make_shared<TextGeometry>("edge 1");
  host::ItemTarget target{part, m.contents_of(part).id, std::nullopt};
  m.attach_attribute(target, host::Attachment::instance, "KRO-CABLE",
                     lisp::list({lisp::keyword("KRO-COMP-TYPE"), lisp::keyword("CABLE")}), {});
  const std::string before = m.digest();
  std::uint64_t outer = m.set_checkpoint();

  // A sequence of changes of every kind.
  static_cast<TextGeometry&>(*m.contents(target.contents)->geometry).text = "edge 1 trimmed";
  m.attach_attribute(target, host::Attachment::contents, "cable-path", lisp::nil(), {});
  m.rename(part, "renamed");
  m.rename_contents(target.contents, "4711");
  m.set_sysid(target, host::Attachment::instance, "kept-id");
  m.set_part_color(target.contents, 0xFF0000);
  Path other = m.create_part(m.root_path(), "other");
  const std::string middle = m.digest();
  std::uint64_t inner = m.set_checkpoint();
  m.remove(a);
  m.set_current_part(other);
  EXPECT_NE(m.digest(), middle);

  m.return_to_checkpoint(inner);
  EXPECT_EQ(m.digest(), middle);
  m.return_to_checkpoint(outer);
  EXPECT_EQ(m.digest(), before);
  EXPECT_EQ(m.current_part(), part);
  EXPECT_EQ(m.contents(target.contents)->geometry->digest(), "edge 1");
  // The checkpoint stays usable: change again, go back again.
  static_cast<TextGeometry&>(*m.contents(target.contents)->geometry).text = "changed after the return";
  m.return_to_checkpoint(outer);
  EXPECT_EQ(m.digest(), before);

  m.drop_checkpoints_after(outer);
  EXPECT_FALSE(m.has_checkpoint(inner));
  EXPECT_EQ(message_of([&] { m.return_to_checkpoint(inner); }),
            "the checkpoint is not known (it was dropped or never set)");
}

TEST(ModelCheckpoints, DetachingLeavesNoTraceInTheDigest) {
  Model m;
  Path p = m.create_part(m.root_path(), "p");
  const std::string before = m.digest();
  for (std::optional<host::EntityId> entity : {std::optional<host::EntityId>{}, std::optional<host::EntityId>{12}}) {
    for (host::Attachment level : {host::Attachment::instance, host::Attachment::contents}) {
      host::ItemTarget t{p, m.contents_of(p).id, entity};
      m.attach_attribute(t, level, "cable-path", lisp::list({lisp::keyword("SEGMENT"), lisp::integer(0)}), {});
      EXPECT_NE(m.digest(), before);
      EXPECT_TRUE(m.detach_attribute(t, level, "cable-path"));
      EXPECT_EQ(m.digest(), before);
    }
  }
}

TEST(ModelCheckpoints, ItemsCreatedAfterACheckpointNeverReuseIds) {
  Model m;
  std::uint64_t cp = m.set_checkpoint();
  Path p = m.create_part(m.root_path(), "p");
  m.return_to_checkpoint(cp);
  Path q = m.create_part(m.root_path(), "p");
  EXPECT_NE(p.back(), q.back());  // an old handle of p must not name q
  EXPECT_FALSE(m.is_valid(p));
}

// A trial runs on a scratch copy and gives back the very model it had: the
// same geometry objects (a handle held across it still names its body), the
// same digest, current part and contents' versions, also when the trial
// throws; ids made in it are never made again and its checkpoints are gone.
TEST(ModelTrials, ATrialGivesBackTheVeryModelItHad) {
  Model m;
  Path part = m.create_part(m.root_path(), "cable");
  const host::ItemId pc = m.contents_of(part).id;
  m.contents(pc)->geometry = std::make_shared<TextGeometry>("edge 1");
  const host::Geometry* held = m.contents_of(part).geometry.get();
  const std::string before = m.digest();
  const std::uint64_t version = m.contents_version(pc);
  const std::size_t checkpoints = m.checkpoint_count();
  const Path current = m.current_part();
  Path made;
  std::vector<host::ItemId> made_ids;
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "a trial that throws" : "a trial that ends");
    auto trial = [&] {
      // The scratch copy holds what the model holds, and changes alone.
      EXPECT_EQ(m.digest(), before);
      EXPECT_NE(m.contents_of(part).geometry.get(), held);
      static_cast<TextGeometry&>(*m.contents(pc)->geometry).text = "edge 1 trimmed";
      made = m.create_part(m.root_path(), "trial");
      m.set_current_part(made);
      m.set_checkpoint();
      m.remove(part);
      if (throws) throw std::runtime_error("the trial failed");
    };
    if (throws) {
      EXPECT_THROW(m.trial(trial), std::runtime_error);
    } else {
      m.trial(trial);
    }
    EXPECT_EQ(m.digest(), before);
    EXPECT_EQ(m.contents_of(part).geometry.get(), held);
    EXPECT_EQ(held->digest(), "edge 1");
    EXPECT_EQ(m.current_part(), current);
    EXPECT_EQ(m.contents_version(pc), version);
    EXPECT_EQ(m.checkpoint_count(), checkpoints);
    EXPECT_FALSE(m.is_valid(made));
    made_ids.push_back(made.back());
  }
  const host::ItemId after = m.create_part(m.root_path(), "after").back();
  for (host::ItemId id : made_ids) EXPECT_NE(after, id);  // an old handle of the trial's part names nothing
}

}  // namespace

// A contents' version moves with every change of its own data (and its
// writable hand-out), never with a change of another contents or of an
// instance's own data; a return to a checkpoint changes every contents.
// The model's version moves with each of them.
TEST(ModelVersions, AContentsVersionMovesOnlyWithItsOwnData) {
  Model m;
  Path a = m.create_assembly(m.root_path(), "a");
  Path p = m.create_part(a, "p");
  Path q = m.create_part(m.root_path(), "q");
  const host::ItemId pc = m.contents_of(p).id, qc = m.contents_of(q).id, ac = m.contents_of(a).id;
  const host::ItemTarget p_edge{p, pc, host::EntityId{7}};
  host::Placement moved;
  moved.origin = {1, 2, 3};
  struct Case {
    const char* what;
    std::function<void()> change;
    bool p_changes;
  } cases[] = {
      {"p handed out writable", [&] { m.contents(pc); }, true},
      {"a mark on p's entity", [&] { m.attach_attribute(p_edge, host::Attachment::contents, "m", lisp::t(), {}); },
       true},
      {"a mark on p's instance", [&] { m.attach_attribute(p_edge, host::Attachment::instance, "m", lisp::t(), {}); },
       false},
      {"p's entity names",
       [&] {
         m.set_entity_name({pc, 7}, "e");
       },
       true},
      {"p's entities retired", [&] { m.retire_entities(pc, [](host::EntityId) { return true; }); }, true},
      {"p's part number", [&] { m.rename_contents(pc, "P-1"); }, true},
      {"p's colour", [&] { m.set_part_color(pc, 0x102030); }, true},
      {"p placed", [&] { m.set_placement(p, moved); }, false},
      {"p renamed", [&] { m.rename(p, "p2"); }, false},
      {"q handed out writable", [&] { m.contents(qc); }, false},
      {"q's colour", [&] { m.set_part_color(qc, 0x102030); }, false},
      {"a part made beside p", [&] { m.create_part(a, "r"); }, false},
      {"the current part", [&] { m.set_current_part(q); }, false},
      {"the default colour", [&] { m.set_default_part_color(0x405060); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t version = m.version(), p_version = m.contents_version(pc), q_version = m.contents_version(qc);
    c.change();
    EXPECT_GT(m.version(), version);
    EXPECT_EQ(m.contents_version(pc) != p_version, c.p_changes);
    EXPECT_LE(m.contents_version(pc), m.version());
    if (c.p_changes) {
      EXPECT_EQ(m.contents_version(qc), q_version);
    }
  }
  // A part made under a contents changes that contents (its children).
  std::uint64_t a_version = m.contents_version(ac);
  m.create_part(a, "s");
  EXPECT_GT(m.contents_version(ac), a_version);
  // A return to a checkpoint changes every contents, the untouched ones too.
  std::uint64_t token = m.set_checkpoint();
  m.contents(pc);
  std::uint64_t q_version = m.contents_version(qc), p_version = m.contents_version(pc);
  m.return_to_checkpoint(token);
  EXPECT_GT(m.contents_version(qc), q_version);
  EXPECT_GT(m.contents_version(pc), p_version);
}
