#pragma once
#include "serial/portmap.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QComboBox;

// The port list (ComboPort): one entry "COM" and the number per port, in ascending order, each
// naming its device as a tooltip.
namespace PortList {

// The entries of `ports`, in their order, replacing what the list held.
void Fill(QComboBox *list, std::span<const int> ports, const PortMap &map);
// Puts `port` in at its place in the order unless it is there; returns its position.
int Insert(QComboBox *list, int port, const PortMap &map);
// Brings the list to the ports found now without changing its choice: a new port goes in under
// its number, a port no longer found leaves, except the chosen one.
void Update(QComboBox *list, std::span<const int> ports, const PortMap &map);

// The ports that open now, or nothing when no probe may run (a scan holds the line).
using Probe = std::function<std::optional<std::vector<int>>()>;
// Probes again each time the user opens the list (mouse, F4, Alt+Down, Space), so an adapter
// plugged in after the start is offered.
void ReprobeOnOpen(QComboBox *list, Probe probe, PortMap map);

} // namespace PortList
