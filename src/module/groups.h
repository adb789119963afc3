#pragma once
#include "module/host.h"

#include <span>

// Every group of module operations of the main window, in the order their frames are built.
std::span<const ModuleGroup *const> AllGroups();
// The groups of the second-port window COMM2, which shares the main window's reply codes.
std::span<const ModuleGroup *const> SecondPortGroups();
