#pragma once
#include <QString>

// A small file system of the test's own, to fill up: the test process moves into a private
// user and mount namespace and mounts a tmpfs there, seen only by it and the programs it starts.
namespace PrivateTmpfs {

// Call first thing in main(), while the process has one thread. False (and nothing changed)
// where the system refuses namespaces; why() then says so.
bool Enter(int kilobytes);
bool Entered();
QString Why();
// The mount point.
QString Path();
// Empties it.
void Clear();
// Fills it with a file of its own until the system refuses more, then frees `freeBytes` again
// (rounded up to whole pages, as the tmpfs counts). False if the system never refused.
bool Fill(qint64 freeBytes);
// Unmounts and removes the mount point; main() calls it after the tests.
void Leave();

} // namespace PrivateTmpfs
