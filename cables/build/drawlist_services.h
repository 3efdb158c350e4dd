// The cable part off the viewports while its path is edited, and the
// copilot's default directions (see the .cpp).
#pragma once

namespace cables {

void register_drawlist_service_functions();

}  // namespace cables
