// Part files (see part_file.h): the reading and writing live in the exchange
// library (part_file_step.cpp), opened the first time a part file is met.
#include "host/geometry/part_file.h"

#include "host/geometry/exchange.h"

namespace host {

void write_part_file(const std::filesystem::path& file, const std::vector<PartFileItem>& items) {
  using Entry = void (*)(const std::filesystem::path*, const std::vector<PartFileItem>*);
  reinterpret_cast<Entry>(exchange_entry("host_exchange_write_part_file"))(&file, &items);
}

std::vector<PartFileItem> read_part_file(const std::filesystem::path& file) {
  using Entry = void (*)(const std::filesystem::path*, std::vector<PartFileItem>*);
  std::vector<PartFileItem> items;
  reinterpret_cast<Entry>(exchange_entry("host_exchange_read_part_file"))(&file, &items);
  return items;
}

}  // namespace host
