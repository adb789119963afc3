#pragma once
#include "cli.h"
#include "live.h"

#include <QDateTime>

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
int Sniff(const Options &opt);
} // namespace Commands

// One CSV row of the live values last read: their numbers, empty for a fault, and the status.
QByteArray LogRow(const LiveValues &live, const QDateTime &at);
// A CSV line with `station` as its second field, after the time.
QByteArray WithStation(const QByteArray &line, const QString &station);
