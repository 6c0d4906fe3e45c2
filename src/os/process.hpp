// The running program and the others: its id, whether another has ended, its own folder and the
// account's home folder.
#pragma once

#include <string>

namespace os {

long process_id();

// True only when the process `pid` has certainly ended (a process of another user that still
// runs is not gone, nor is this one).
bool process_gone(long pid);

// The folder of the running program, empty when it cannot be known.
std::string program_folder();

// The home folder: $HOME when set and not empty, else the account's own (the password
// database's), else empty. Settings and the player's data folder both start from this one.
std::string home_folder();

}  // namespace os
