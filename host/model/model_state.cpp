// The model's state as a whole (see model.h): checkpoints that bring it
// back, the copy a model file keeps and the model made anew from one, and
// the digest two equal models share.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "host/model/model.h"
#include "host/plugin/model_trial.h"

namespace host {
namespace {

[[noreturn]] void fail(const std::string& text) { lisp::error("~A", {lisp::string(text)}); }

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

const char* kind_name(ContentsKind k) {
  switch (k) {
    case ContentsKind::part:
      return "part";
    case ContentsKind::assembly:
      return "assembly";
    case ContentsKind::workplane:
      return "workplane";
  }
  return "?";
}

// 64-bit FNV-1a: the digest only has to tell models apart, not resist attack.
std::string hash_text(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// The description of a model, cut into parts that each name what they
// describe; the digest hashes it whole, so cutting changes no digest.
class Description {
 public:
  explicit Description(std::vector<Model::DigestPart>* parts) : parts_(parts) {}
  std::string out;
  // What the text from here on describes.
  void part(std::string what) {
    if (!parts_) return;
    close();
    what_ = std::move(what);
    begin_ = out.size();
  }
  void close() {
    if (parts_ && out.size() > begin_) parts_->push_back({what_, hash_text(out.substr(begin_))});
    begin_ = out.size();
  }
  void attributes(const Attributes& list, const std::string& item, const std::string& of) {
    for (const Attribute& a : list) {
      part("the attribute " + in_quotes(a.name) + of + " of " + in_quotes(item));
      out += " attr " + in_quotes(a.name) + " " + lisp::prin1(a.values) + " [" + a.options->on_copy + "," +
             a.options->on_merge + "," + a.options->on_split + "," + a.options->on_xform + "," + a.options->filing +
             "]";
    }
  }

 private:
  std::vector<Model::DigestPart>* parts_;
  std::string what_;
  std::size_t begin_ = 0;
};

// The steps of a part's history, each with the item features of its tools.
void describe_history(std::string& out, const SolidHistory& h) {
  out += " history";
  for (const SolidStep& step : h.steps) {
    out += step.kind == SolidStep::Kind::unite ? " unite" : step.kind == SolidStep::Kind::add ? " add" : " remove";
    for (const SolidSnapshot& tool : step.tools)
      for (const auto& [name, faces] : tool.data.features) out += " " + in_quotes(name);
  }
}

}  // namespace

// ------------------------------------------------------------ checkpoints

Model::State Model::clone(const State& state) {
  State copy = state;  // attribute values are never changed in place: sharing them is safe
  for (auto& [id, c] : copy.contents)
    if (c.geometry) c.geometry = std::shared_ptr<Geometry>(c.geometry->clone());
  return copy;
}

std::uint64_t Model::set_checkpoint() {
  std::uint64_t token = next_token_++;
  checkpoints_.emplace(token, clone(state_));
  return token;
}

bool Model::has_checkpoint(std::uint64_t token) const { return checkpoints_.count(token) != 0; }

void Model::return_to_checkpoint(std::uint64_t token) {
  touch_all();
  auto it = checkpoints_.find(token);
  if (it == checkpoints_.end()) fail("the checkpoint is not known (it was dropped or never set)");
  state_ = clone(it->second);
}

void Model::drop_checkpoints_after(std::uint64_t token) {
  checkpoints_.erase(checkpoints_.upper_bound(token), checkpoints_.end());
}

void Model::drop_checkpoint(std::uint64_t token) { checkpoints_.erase(token); }

void Model::trial(const std::function<void()>& body) {
  State kept = clone(state_);
  std::swap(kept, state_);  // kept: the model's own items; state_: the scratch copy
  const auto kept_versions = contents_versions_;
  const std::uint64_t kept_all = all_contents_version_;
  const std::uint64_t last_token = next_token_ - 1;
  // Whatever is worked out from the scratch copy is told apart from the model's.
  touch_all();
  auto put_back = [&] {
    state_ = std::move(kept);
    contents_versions_ = kept_versions;
    all_contents_version_ = kept_all;
    touch();  // a reader of the whole model's version drops a trial's answer
    drop_checkpoints_after(last_token);
  };
  try {
    body();
  } catch (...) {
    put_back();
    throw;
  }
  put_back();
}

// ------------------------------------------------------------ the whole model as data

Model::Data Model::data() const {
  State copy = clone(state_);
  // A workplane removed since it was current leaves no current workplane.
  ItemId wp = current_workplane().empty() ? 0 : copy.current_wp;
  return Data{std::move(copy.instances), std::move(copy.contents), root_, copy.current, wp};
}

void Model::replace(const Data& data) {
  touch_all();
  // Check the tree first: every contents reached once from the root, every
  // instance owned by the contents that lists it.
  std::map<ItemId, ItemId> new_ids;
  ItemId next = next_id_;
  auto renumber = [&](ItemId old) {
    auto [it, added] = new_ids.emplace(old, next);
    if (added) ++next;
    return it->second;
  };
  State fresh;
  std::map<ItemId, int> listed;
  std::vector<ItemId> inside;  // the contents from the root down to the instance walked
  std::function<void(ItemId, ItemId, int)> walk = [&](ItemId instance, ItemId owner, int depth) {
    auto i = data.instances.find(instance);
    if (i == data.instances.end()) fail("the model data names an instance it does not hold");
    if (depth > 1000) fail("the model data nests too deep");
    if (++listed[instance] > 1) fail("the model data lists an instance twice");
    if (i->second.owner != owner) fail("the model data has an instance under an owner it does not name");
    auto c = data.contents.find(i->second.contents);
    if (c == data.contents.end()) fail("the model data names contents it does not hold");
    if (std::find(inside.begin(), inside.end(), c->first) != inside.end())
      fail("the model data holds contents inside themselves");
    Instance copy = i->second;
    copy.id = renumber(instance);
    copy.owner = owner ? renumber(owner) : 0;
    copy.contents = renumber(c->first);
    fresh.instances[copy.id] = std::move(copy);
    if (fresh.contents.count(renumber(c->first))) return;  // shared contents, walked already
    Contents contents = c->second;
    contents.id = renumber(c->first);
    if (contents.geometry) contents.geometry = std::shared_ptr<Geometry>(contents.geometry->clone());
    for (ItemId& child : contents.children) child = renumber(child);
    fresh.contents[contents.id] = contents;
    inside.push_back(c->first);
    for (ItemId child : c->second.children) walk(child, c->first, depth + 1);
    inside.pop_back();
  };
  walk(data.root, 0, 0);
  if (fresh.contents.at(fresh.instances.at(renumber(data.root)).contents).kind != ContentsKind::assembly)
    fail("the model data's root is no assembly");
  auto known = [&](ItemId old) { return old == 0 || (new_ids.count(old) && fresh.instances.count(new_ids[old])); };
  if (!known(data.current) || !known(data.current_wp) || data.current == 0)
    fail("the model data names a current part it does not hold");
  fresh.current = renumber(data.current);
  fresh.current_wp = data.current_wp ? renumber(data.current_wp) : 0;

  // Later system ids go on from the largest of this host's making.
  std::uint64_t next_sysid = next_sysid_;
  auto see = [&](const std::string& sysid) {
    unsigned long long n = 0;
    if (sysid.size() == 16 && std::sscanf(sysid.c_str(), "%16llX", &n) == 1 && (n >> 48) == 0x5E1D)
      next_sysid = std::max<std::uint64_t>(next_sysid, (n & 0xFFFFFFFFFFFFull) + 1);
  };
  for (const auto& [id, i] : fresh.instances) see(i.sysid);
  for (const auto& [id, c] : fresh.contents) see(c.sysid);

  state_ = std::move(fresh);
  root_ = new_ids.at(data.root);
  next_id_ = next;
  next_sysid_ = next_sysid;
  checkpoints_.clear();
}

// ------------------------------------------------------------ digest

std::string Model::digest() const { return digest_of(false, nullptr); }

std::string Model::digest(std::vector<DigestPart>* parts) const { return digest_of(false, parts); }

std::string Model::earlier_digest() const { return digest_of(true, nullptr); }

std::string Model::digest_of(bool earlier, std::vector<DigestPart>* parts) const {
  // Contents are numbered by first appearance, so sharing shows without ids.
  std::map<ItemId, int> seen;
  Description d(parts);
  std::string& out = d.out;
  Path path{root_};
  std::function<void(int)> walk = [&](int depth) {
    const Instance& inst = instance_ref(path.back());
    const Contents& c = contents_ref(inst.contents);
    const std::string item = parts ? pathname(path) : std::string();
    d.part("the item " + in_quotes(item));
    out += std::string(static_cast<std::size_t>(depth), ' ') + in_quotes(inst.name) + " " + inst.sysid +
           (inst.read_only ? " ro" : "");
    if (!is_identity(inst.placement)) {
      const Placement& p = inst.placement;
      char buf[256];
      std::snprintf(buf, sizeof buf, " at %.9g %.9g %.9g x %.9g %.9g %.9g z %.9g %.9g %.9g", p.origin[0], p.origin[1],
                    p.origin[2], p.x[0], p.x[1], p.x[2], p.z[0], p.z[1], p.z[2]);
      out += buf;
    }
    d.attributes(inst.attributes, item, "");
    for (const auto& [e, list] : inst.entity_attributes) {
      if (list.empty()) continue;
      d.part("the entity " + std::to_string(e) + " of " + in_quotes(item));
      out += " entity " + std::to_string(e);
      d.attributes(list, item, " on the entity " + std::to_string(e));
    }
    d.part("the item " + in_quotes(item));
    auto [it, first] = seen.emplace(c.id, static_cast<int>(seen.size()));
    out += " -> #" + std::to_string(it->second);
    if (first) {
      out +=
          std::string(" ") + kind_name(c.kind) + " " + in_quotes(c.name) + " " + c.sysid + (c.read_only ? " ro" : "");
      out += " color " + (c.color ? std::to_string(*c.color) : std::string("-"));
      for (const auto& [e, rgb] : c.face_colors) out += " face " + std::to_string(e) + "=" + std::to_string(rgb);
      for (const auto& [e, n] : c.entity_names) out += " name " + std::to_string(e) + "=" + in_quotes(n);
      d.part("the geometry of " + in_quotes(item));
      out += " geometry " +
             (c.geometry ? c.geometry->kind() + ":" + (earlier ? c.geometry->earlier_digest() : c.geometry->digest())
                         : std::string("-"));
      d.part("the features, resolution or history of " + in_quotes(item));
      for (const auto& [name, faces] : c.features) {
        out += " feature " + in_quotes(name);
        for (EntityId e : faces) out += " " + std::to_string(e);
      }
      if (c.resolution) out += " resolution " + std::to_string(*c.resolution);
      if (c.history) describe_history(out, *c.history);
      d.attributes(c.attributes, item, "");
      for (const auto& [e, list] : c.entity_attributes) {
        if (list.empty()) continue;
        d.part("the entity " + std::to_string(e) + " of " + in_quotes(item));
        out += " entity " + std::to_string(e);
        d.attributes(list, item, " on the entity " + std::to_string(e));
      }
      d.part("the items in " + in_quotes(item));
      out += "\n";
      for (ItemId child : c.children) {
        path.push_back(child);
        walk(depth + 1);
        path.pop_back();
      }
    } else {
      out += "\n";
    }
  };
  walk(0);
  d.part("the current part");
  out += "current " + in_quotes(pathname(current_part()));
  if (Path wp = current_workplane(); !wp.empty()) out += " workplane " + in_quotes(pathname(wp));
  d.close();
  return hash_text(out);
}

void on_scratch_model(const std::function<void()>& body) { model().trial(body); }

}  // namespace host
