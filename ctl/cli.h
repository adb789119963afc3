#pragma once
#include "link.h"
#include "serial/portmap.h"

#include <QString>
#include <QStringList>
#include <span>

class BusStats;
class BusWatch;

// Exit codes of kv7310ctl.
namespace Exit {
constexpr int Done = 0;
constexpr int Module = 1; // no reply, exception, bad reply, port that does not open, a write that failed
constexpr int Usage = 2;  // bad arguments or input file
constexpr int Interrupted = 130; // Ctrl-C, as a shell reports it
} // namespace Exit

struct Options
{
    QString command;
    QStringList names; // positional arguments after the subcommand
    bool help = false;
    bool version = false;

    QString port; // COMn or a device path
    PortMap map;
    LineSettings line;

    bool json = false;
    bool raw = false;
    bool stats = false;
    QString traceFile;
    // What every link of the command reports to (--stats, --trace); nullptr when nobody asked.
    BusWatch *watch = nullptr;
    bool csv = false;
    double intervalS = 1.0;
    int count = 0; // 0: until interrupted
    QString csvFile;
    bool append = false;
    bool force = false;
    bool dryRun = false;
    bool includeComm = false;
    bool includeStation = false;
    QString scanPorts;
    QString scanRates;
    bool rs485Given = false; // --rs485 on the command line, over the settings' [Ports] COMn_RS485
    QString byIdDir;         // where udev's /dev/serial/by-id links are, when not there (KV7310_BY_ID_DIR)
    QList<int> stations;     // --stations: several stations on the one line, in order; empty: --station
    bool stationGiven = false;
};

// The groups of options; each command names those it takes, and any other is refused.
namespace Opt {
constexpr unsigned Port = 1u << 0; // --port
constexpr unsigned Line = 1u << 1; // --baud --parity --stop --timeout
constexpr unsigned Json = 1u << 2;
constexpr unsigned CsvOut = 1u << 3;  // --csv: the output form
constexpr unsigned CsvFile = 1u << 4; // --csv FILE: the log file
constexpr unsigned Interval = 1u << 5;
constexpr unsigned Count = 1u << 6;
constexpr unsigned Append = 1u << 7;
constexpr unsigned Force = 1u << 8;
constexpr unsigned DryRun = 1u << 9;
constexpr unsigned IncludeComm = 1u << 10;
constexpr unsigned IncludeStation = 1u << 11;
constexpr unsigned ScanPorts = 1u << 12;
constexpr unsigned ScanRates = 1u << 13;
constexpr unsigned Stations = 1u << 14; // scan asks each; the others work on each in turn
constexpr unsigned Rs485 = 1u << 15;
constexpr unsigned Station = 1u << 16; // --station
constexpr unsigned Raw = 1u << 17;
constexpr unsigned Stats = 1u << 18;      // --stats
constexpr unsigned Trace = 1u << 19;      // --trace FILE
constexpr unsigned SerialPort = 1u << 20; // --port of a serial line only: what sniff takes
} // namespace Opt

// One option: its name, the placeholder of its value (nullptr for a flag; "[=...]" for a value
// that may follow after "="), its group, its help
// line, and what it does to the options; `apply` returns false with `error` set on a bad value.
struct OptionRow
{
    const char *name;
    const char *value;
    unsigned group;
    const char *help;
    bool (*apply)(Options &opt, const QString &value, QString &error);
};
std::span<const OptionRow> OptionTable();

// One subcommand: its name, synopsis, help text, the option groups it takes and its handler,
// which returns the exit code.
struct Command
{
    const char *name;
    const char *synopsis;
    const char *help;
    unsigned options;
    int (*handler)(const Options &opt);
};
std::span<const Command> CommandTable();
const Command *FindCommand(const QString &name);

// Reads the command line (without the program name); false with `error` set on a usage error,
// an option the command does not take among them.
bool ParseArguments(const QStringList &args, Options &opt, QString &error);
// The help text of one subcommand, or of the program when `command` is empty.
QString HelpText(const QString &command);
QString VersionText();
// kv7310ctl as a whole: parses, helps or runs the command, and checks that standard output
// took everything. The exit code.
int Run(const QStringList &args, Options &opt);

// "1-8,12": stations 1 to 247, each once, in ascending order; false on a piece it cannot read.
bool ParseStations(const QString &text, QList<int> &out);

// The device of the chosen port; empty with `error` set when there is none.
QString ResolvePort(const Options &opt, QString &error);
// The rates the module and a PC share.
const QList<int> &SupportedRates();

// Output helpers: UTF-8 lines on stdout and stderr. Out() is false once stdout failed.
bool Out(const QString &text);
bool OutBytes(const QByteArray &bytes);
void Err(const QString &text);
// The statistics of the line as a table on stderr.
void PrintStats(const BusStats &stats);
