// Where a bare file name the game asks for is found on the host. The game opens its files by name,
// as a DOS program did; this one mapping decides the real path behind each name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc {

// What the game wants with a file: read one of its data files, or read and write its own files
// (the score table and its companions).
enum class FileUse { Data, Saved };

// How names become paths for the program that runs the game.
enum class FileLayout {
    // Every name as it is given, from the current folder: the emulated PC on its own.
    Here,
    // The scripted driver: the game's own files in the current folder; data files from there too,
    // and any data file missing there from the program's own folder when that holds the data,
    // else from the installed data folder.
    Replay,
    // The game on a player's desktop: data from $PIPEWELL_DATA_DIR, else the program's own folder
    // when it holds the data, else the installed data folder; the game's own files (and
    // screenshots) in the player's data folder, or beside the program when a `portable` file is there.
    Player,
};

// What the mapping looks at, gathered once so that a test can make up its own.
struct FileEnv {
    std::string data_dir;       // $PIPEWELL_DATA_DIR
    std::string xdg_data_home;  // $XDG_DATA_HOME
    std::string home;           // $HOME, else the account's home folder
    std::string program_dir;    // the folder of the running program, empty when it cannot be known

    // The values of this process, read now (so a variable set at start-up counts).
    static FileEnv of_process();
};

// A bare name is one entry of one folder: not empty, not "." or "..", no '/' or '\'.
bool is_bare_name(std::string_view name);

// The game's own files: score.dat, score.tmp, score.bad and the numbered score.bad.N kept beside
// it. Every other name is one of its data files (score.vor is a picture), whatever it is opened for.
bool is_saved_name(std::string_view name);

// The folder the installed data files are in, as seen from the program's folder.
std::string installed_data_folder(const FileEnv& env);

// The folder the game's own files go to under `layout`, or nothing when there is none (no home).
// The folder is not made here.
std::optional<std::string> saved_folder(FileLayout layout, const FileEnv& env);

// The real path for a bare name under `layout`, or nothing when the name may not be opened at all.
// Looks at the disk (which folder holds the data) but changes nothing there.
std::optional<std::string> map_name(FileLayout layout, const FileEnv& env, const char* name, FileUse use);

// Under the Player layout, the game's own files (and screenshots) of this run go to `dir` instead
// of the player's data folder: watching a recording plays with the recording's own table.
void set_saved_folder(const std::string& dir);

// The layout of this process; Here until a program chooses another.
void set_file_layout(FileLayout layout);
FileLayout file_layout();

// The real path for a bare name under this process's layout, or nothing when the name may not be
// opened at all. For the game's own files the folder is made on first use.
std::optional<std::string> host_path(const char* name, FileUse use);

// Where a host puts what it saves for the player (screenshots): the game's own folder, made if
// need be; "." under the Here and Replay layouts. Nothing when it cannot be made.
std::optional<std::string> save_folder();

// Whether the player's folder can take what the game and the host save there (the table,
// screenshots, recordings), for a host to say once at the start, on its picture too, and again
// when the player asks for a screenshot. Looks without making anything.
enum class SaveTrouble {
    none,
    no_home,      // no home folder at all: neither $HOME nor the account says one
    cannot_make,  // the folder is missing and cannot be made (a file in the way, no permission)
    read_only,    // the folder is there but takes no new file
};
struct SaveFolderState {
    SaveTrouble trouble = SaveTrouble::none;
    std::string folder;  // the folder concerned (empty for no_home)
    std::string said;    // a sentence for the player, empty when there is no trouble
};
SaveFolderState save_folder_state();

}  // namespace pc
