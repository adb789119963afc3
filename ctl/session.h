#pragma once
#include "cli.h"
#include "document/csvlog.h"
#include "live.h"

class QSettings;

// What the subcommands share: the window's settings store, the port, the messages of a failed
// line, CSV lines.

// The window's own store (~/.config/kv7310tool/kv7310tool.conf): ports and guard values agree.
QSettings &ToolSettings();
// The line the arguments name, its device resolved; false after telling the user.
bool NamedLine(const Options &opt, LineSettings &line);
// Exit::Done when the port is open; a port the arguments do not name is a usage error.
int OpenLink(const Options &opt, Link &link);
// Tells the user what failed on which line; Exit::Module.
int LinkFailed(const Link &link);
// The live values named on the command line; false after telling the user.
bool SelectLive(const Options &opt, LiveValues &live);
using Document::CsvLine;
