// General entities over the model's items: an identifier is the model's
// system id of an instance or a contents.
#include "host/plugin/kernel_entities.h"

#include <utility>

#include "host/lisp/bridge.h"
#include "host/model/items.h"

namespace {

// Resolves an item id afresh on each call, so id() and set_id() throw a Lisp error for an item
// that has since been deleted.
host::ItemTarget target_of(unsigned long long item, SIMPLE_ENTITY::level at) {
  host::ItemTarget t;
  if (at == SIMPLE_ENTITY::level::instance) {
    // An empty path means the instance is gone; this test must stay ahead of the instance(item)
    // dereference below.
    t.path = host::model().path_of(item);
    if (t.path.empty()) throw lisp::Error(lisp::Error::Kind::formatted, "The entity no longer exists in the model");
    t.contents = host::model().instance(item)->contents;
  } else {
    if (!std::as_const(host::model()).contents(item))
      throw lisp::Error(lisp::Error::Kind::formatted, "The entity no longer exists in the model");
    // At contents level the path stays empty, as no single instance is meant.
    t.contents = item;
  }
  return t;
}

host::Attachment attachment(SIMPLE_ENTITY::level at) {
  return at == SIMPLE_ENTITY::level::instance ? host::Attachment::instance : host::Attachment::contents;
}

}  // namespace

// Copies base whole and replaces only the text, so id() gets 0, 0 plus the sysid.
ENTITYID ENTITYID::create_sysid(const ENTITYID& base, const std::wstring& text) {
  ENTITYID id = base;
  id.text_ = text;
  return id;
}

ENTITYID_PUB SIMPLE_ENTITY::id() const {
  const std::string& sysid = host::model().sysid(target_of(item_, level_), attachment(level_));
  return ENTITYID_PUB(ENTITYID::create_sysid(ENTITYID(0, 0), lisp::to_wide(lisp::string(sysid))));
}

void SIMPLE_ENTITY::set_id(const ENTITYID_PUB& id) const {
  // The reverse of id(): wide text becomes a Lisp string, then UTF-8 for the model.
  host::model().set_sysid(target_of(item_, level_), attachment(level_), lisp::to_utf8(lisp::wstring(id.text())));
}

// Tries the instance level first; a handle without an id, or whose id matches neither level, ends
// in the type error.
SIMPLE_ENTITY object_to_entity(LAOBJ* object) {
  if (std::optional<host::ItemId> id = host::id_of_handle(object)) {
    if (host::model().instance(*id)) return SIMPLE_ENTITY(*id, SIMPLE_ENTITY::level::instance);
    if (std::as_const(host::model()).contents(*id)) return SIMPLE_ENTITY(*id, SIMPLE_ENTITY::level::contents);
  }
  lisp::type_error(object, "ENTITY");
}
