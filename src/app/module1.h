#pragma once

// The start-up routine and its flag.
namespace Module1 {

// True from start until the splash window's 15th tick.
inline bool IsStartup = false;

int Main(int argc, char **argv);

} // namespace Module1
