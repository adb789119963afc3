#pragma once
#include "app/mainoptions.h"

#include <QString>
#include <QStringList>

class QSettings;

// What the command line asks of the tool, read before any window exists, so that --help and
// --version work without a display.
struct CommandLine
{
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    bool autoDetect = false; // --autodetect
    QStringList portArgs;    // every --port mapping as written, for PortMap::takeArguments
    int firstBaud = 0;       // --first-baud; 0: not given
    QStringList openLogs;    // --open-log FILE...: recorded logs to show in a window of their own
    QString error;           // the message of Action::Error, without the program name

    // The exit code of an action that ends the program before any window: 0, or 2 for a usage error.
    int exitCode() const { return action == Action::Error ? 2 : 0; }
};

// Reads `args` (the program's name first). Options of the windowing toolkit (-platform, -style,
// ...) pass through to it.
CommandLine ParseCommandLine(const QStringList &args);

QString UsageText();
QString VersionText();

// The main window's options of a command line that runs the tool: the COM map from the settings'
// [Ports] section, where the command line's --port mappings win.
MainOptions MainOptionsFrom(const CommandLine &cl, QSettings &settings);
