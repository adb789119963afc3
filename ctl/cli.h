#pragma once
#include "link.h"
#include "serial/portmap.h"

#include <QString>
#include <QStringList>

// Exit codes of kv7310ctl.
namespace Exit {
constexpr int Done = 0;
constexpr int Module = 1; // no reply, exception, bad reply, port that does not open
constexpr int Usage = 2;  // bad arguments or file
} // namespace Exit

struct Options
{
    QString command;
    QStringList names; // positional arguments after the subcommand
    bool help = false;

    QString port; // COMn or a device path
    PortMap map;
    LineSettings line;
    bool timeoutGiven = false;

    bool json = false;
    bool csv = false;
    double intervalS = 1.0;
    int count = 0; // 0: until interrupted
    QString csvFile;
    bool dryRun = false;
    bool includeComm = false;
    QString scanPorts;
    QString scanRates;
};

// Reads the command line (without the program name); false with `error` set on a usage error.
bool ParseArguments(const QStringList &args, Options &opt, QString &error);
// The help text of one subcommand, or of the program when `command` is empty or unknown.
QString HelpText(const QString &command);
bool IsCommand(const QString &command);
// The device of the chosen port; empty with `error` set when there is none.
QString ResolvePort(const Options &opt, QString &error);
// The rates the module and a PC share.
const QList<int> &SupportedRates();

// Output helpers: UTF-8 lines on stdout and stderr.
void Out(const QString &text);
void Err(const QString &text);
