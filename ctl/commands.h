#pragma once
#include "cli.h"

// The subcommands; each returns its exit code.
namespace Commands {
int Ports(const Options &opt);
int Read(const Options &opt);
int Watch(const Options &opt);
int Dump(const Options &opt);
int Load(const Options &opt);
int Set(const Options &opt);
int Get(const Options &opt);
int Restart(const Options &opt);
int Scan(const Options &opt);
} // namespace Commands
