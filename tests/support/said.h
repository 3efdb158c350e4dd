// What a person reads of a session: errors, warnings (with the answer
// given), messages and the status line's "Modified", in the order shown and
// as shown.
#pragma once

#include <string>
#include <vector>

#include "host/runtime/message_log.h"

namespace test {

inline std::vector<std::string> said() {
  std::vector<std::string> all;
  for (const host::Message& m : host::message_log().entries())
    if (m.kind == host::MessageKind::error || m.kind == host::MessageKind::warning ||
        m.kind == host::MessageKind::message ||
        (m.kind == host::MessageKind::status && m.text.find("Modified") != std::string::npos))
      all.push_back(host::format_message(m));
  return all;
}

}  // namespace test
