// The kernel's general entities as native plug-in code changes their system
// identifiers: an entity is a model item (an instance, or the contents shared
// behind instances); its identifier is the model's system id of it.
#pragma once

#include <string>

#include "host/plugin/laobj.h"

// An entity identifier: two numeric components and, for a system id made
// from a text, that text.
class ENTITYID {
 public:
  ENTITYID(unsigned long high, unsigned long low) : high_(high), low_(low) {}
  // The identifier made from a text, on the components of base.
  static ENTITYID create_sysid(const ENTITYID& base, const std::wstring& text);
  unsigned long high() const { return high_; }
  unsigned long low() const { return low_; }
  const std::wstring& text() const { return text_; }

 private:
  unsigned long high_, low_;
  std::wstring text_;
};

// The identifier as an entity stores it.
class ENTITYID_PUB : public ENTITYID {
 public:
  explicit ENTITYID_PUB(const ENTITYID& id) : ENTITYID(id) {}
};

class SIMPLE_ENTITY {
 public:
  enum class level { instance, contents };
  SIMPLE_ENTITY(unsigned long long item, level at) : item_(item), level_(at) {}
  // Notes that the entity is about to change. The model's checkpoints copy
  // the whole model, so no entry needs keeping; it stays for callers that
  // announce a change first.
  void log_change(int) const {}
  // The entity's identifier, and its replacement (the system id becomes the
  // identifier's text). The item must still exist.
  ENTITYID_PUB id() const;
  void set_id(const ENTITYID_PUB& id) const;

 private:
  unsigned long long item_;
  level level_;
};

// A model item handle of an instance or a contents (elan::sel_item-item,
// elan::inq_shared_data); anything else is the host's type error.
SIMPLE_ENTITY object_to_entity(LAOBJ* object);
