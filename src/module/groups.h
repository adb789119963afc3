#pragma once
#include "host.h"

#include <span>

// Every group of module operations of the main window, in the order their frames are built.
std::span<const ModuleGroup *const> AllGroups();
