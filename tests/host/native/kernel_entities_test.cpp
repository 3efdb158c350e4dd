// System identifiers of model items through the kernel's general entities:
// an instance and the contents it shares with another instance get new
// identifiers as a native function sets them (log the change, create the
// identifier from the text, store it), and wrong values are type errors.
#include <gtest/gtest.h>

#include "host/model/items.h"
#include "host/model/model.h"
#include "host/plugin/kernel_conversions.h"
#include "host/plugin/kernel_entities.h"
#include "tests/host/native/kernel_native.h"

namespace {

using test::value_of;

void set_sysid(LAOBJ* object, const std::wstring& text) {
  SIMPLE_ENTITY entity = object_to_entity(object);
  entity.log_change(1);
  ENTITYID temporary(0, 0);
  entity.set_id(ENTITYID_PUB(ENTITYID::create_sysid(temporary, text)));
}

TEST(KernelEntities, InstanceAndSharedContentsTakeTheirOwnIdentifiers) {
  host::Model& m = host::model();
  host::Path a = m.create_part(m.root_path(), "a");
  host::Path b = m.add_instance(m.contents_of(a).id, m.root_path(), "b");
  host::ItemTarget ta{a, m.contents_of(a).id, {}}, tb{b, m.contents_of(b).id, {}};
  const std::string b_before = m.sysid(tb, host::Attachment::instance);

  set_sysid(value_of(R"((sel_item-item (host-pathname-to-obj "/a")))"), L"inst-\u00e4");
  set_sysid(value_of(R"((elan::inq_shared_data (sel_item-item (host-pathname-to-obj "/a"))))"), L"shared");
  EXPECT_EQ(m.sysid(ta, host::Attachment::instance), "inst-\xc3\xa4");
  EXPECT_EQ(m.sysid(tb, host::Attachment::instance), b_before);
  EXPECT_EQ(m.sysid(ta, host::Attachment::contents), "shared");
  EXPECT_EQ(m.sysid(tb, host::Attachment::contents), "shared");
  EXPECT_EQ(object_to_entity(value_of(R"((sel_item-item (host-pathname-to-obj "/a")))")).id().text(), L"inst-\u00e4");
  // An empty text is an identifier like any other.
  set_sysid(value_of(R"((sel_item-item (host-pathname-to-obj "/b")))"), L"");
  EXPECT_EQ(m.sysid(tb, host::Attachment::instance), "");
}

TEST(KernelEntities, WrongValuesAreTypeErrors) {
  host::Model& m = host::model();
  host::Path a = m.create_part(m.root_path(), "a");
  for (const char* form : {"nil", "\"a\"", "(host-pathname-to-obj \"/a\")"}) {
    SCOPED_TRACE(form);
    lisp::Ref x = value_of(form);
    try {
      object_to_entity(x);
      ADD_FAILURE() << "no error";
    } catch (const lisp::Error& e) {
      EXPECT_EQ(e.kind(), lisp::Error::Kind::type);
      EXPECT_TRUE(lisp::eq(e.datum(), x));
    }
  }
  // An entity whose item was removed can no longer take an identifier.
  SIMPLE_ENTITY gone = object_to_entity(value_of(R"((sel_item-item (host-pathname-to-obj "/a")))"));
  m.remove(a);
  EXPECT_THROW(gone.set_id(ENTITYID_PUB(ENTITYID::create_sysid(ENTITYID(0, 0), L"x"))), lisp::Error);
}

}  // namespace
