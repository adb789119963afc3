#pragma once
#include "module/host.h"

// The line settings of the module's second port, in the window COMM2. Its requests always go to
// station 00.
namespace SecondPort {

const ModuleGroup &Group();

} // namespace SecondPort
