// Part files (see part_file.h): the reading and writing live in the exchange
// library (part_file_step.cpp), opened the first time a part file is met.
//
// A catalog part is read again for every cable that uses it, and each read
// runs the translator in a child process. What a file gave is kept, by the
// file's identity, size and modification time, so an unchanged file is
// translated once; every read still answers shapes of its own (copies), so
// no two parts of the model share kernel topology. Writing a file, or any
// change of it, makes the next read translate it again.
#include "host/geometry/part_file.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <TopoDS.hxx>

#include <sys/stat.h>

#include <map>
#include <tuple>

#include "host/geometry/exchange.h"

namespace host {
namespace {

using Stamp = std::tuple<dev_t, ino_t, off_t, long long, long long>;

struct Kept {
  Stamp stamp;
  std::vector<PartFileItem> items;
};

std::map<std::string, Kept>& kept_files() {
  static auto* files = new std::map<std::string, Kept>();  // lives for the process
  return *files;
}

constexpr std::size_t kKeptFiles = 64;

std::optional<Stamp> stamp_of(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// The items with shapes of their own, the coloured faces mapped onto them.
std::vector<PartFileItem> copies(const std::vector<PartFileItem>& items) {
  std::vector<PartFileItem> out;
  for (const PartFileItem& item : items) {
    PartFileItem c{item.name, item.shape, item.color, {}};
    if (!item.shape.IsNull()) {
      BRepBuilderAPI_Copy copy(item.shape);
      c.shape = copy.Shape();
      for (const auto& [face, color] : item.face_colors) {
        const TopTools_ListOfShape& moved = copy.Modified(face);
        c.face_colors.emplace_back(moved.IsEmpty() ? face : TopoDS::Face(moved.First()), color);
      }
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

void write_part_file(const std::filesystem::path& file, const std::vector<PartFileItem>& items) {
  kept_files().erase(file.string());
  using Entry = void (*)(const std::filesystem::path*, const std::vector<PartFileItem>*);
  reinterpret_cast<Entry>(exchange_entry("host_exchange_write_part_file"))(&file, &items);
}

std::vector<PartFileItem> read_part_file(const std::filesystem::path& file) {
  std::optional<Stamp> stamp = stamp_of(file);
  auto& files = kept_files();
  if (auto it = files.find(file.string()); it != files.end()) {
    if (stamp && it->second.stamp == *stamp) return copies(it->second.items);
    files.erase(it);
  }
  using Entry = void (*)(const std::filesystem::path*, std::vector<PartFileItem>*);
  std::vector<PartFileItem> items;
  reinterpret_cast<Entry>(exchange_entry("host_exchange_read_part_file"))(&file, &items);
  // Kept only when the file did not change while it was read.
  if (stamp && stamp == stamp_of(file)) {
    if (files.size() >= kKeptFiles) files.clear();
    files[file.string()] = Kept{*stamp, items};
    return copies(items);
  }
  return items;
}

}  // namespace host
