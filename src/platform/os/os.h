// os.h - what the operating system does with files and folders, in the few calls the game's
// file layer and the desktop shell need: opening for reading, exclusive temporary files,
// flushing, renaming over, locks, folder listings and the player's folders.
//
// Exactly one of posix.cpp and windows.cpp is built, chosen by the build as the back ends
// are. The rules of the files (what counts as one of the game's files, the order of a safe
// rewrite, the fields) stay in files.cpp above this seam. Names are UTF-8 text; folders are
// separated by '/' (Windows takes '\\' as well).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tiltblox::os {

// An open file, or noFile.
using FileHandle = std::intptr_t;
constexpr FileHandle noFile = -1;

// What a name holds, links followed.
enum class Kind { nothing, regularFile, other, cannotTell };

Kind kindOf(const std::string& name);

// The file a name stands for: the name itself, or where its chain of links ends (which need
// not exist yet). False for a chain that loops or runs too long.
bool followLinks(const std::string& name, std::string& target);

// Opens a regular file for reading without ever waiting; noFile for anything else (a folder, a
// device, a FIFO, a file someone else holds). `gone` tells that nothing is at the name; `why`,
// when given, says in a few words what stood in the way ("it is a FIFO", "Permission denied").
FileHandle openRegularForReading(const std::string& name, bool& gone, std::string* why = nullptr);
// Reads up to `size` bytes: the count, 0 at the end, -1 on a read error.
long readSome(FileHandle file, char* into, std::size_t size);

// Makes `name` as a new file, only if nothing is there yet, for writing, and locks it against
// removeIfUnlocked. `exists` tells that the name was taken.
FileHandle createExclusive(const std::string& name, bool& exists);
// A second handle on the same open file that keeps its lock when the first is closed.
FileHandle keepLock(FileHandle file);
// True when `name` (links followed) belongs to the user running the game.
bool ownedByThisUser(const std::string& name);
// Gives the new file the owner (where allowed) and permissions of `model`; a mode its owner
// could not read the file back with is not copied (the new file keeps the usual one).
bool copyPermissions(FileHandle file, const std::string& model);
bool writeAll(FileHandle file, const char* data, std::size_t size);
// Flushes the file's content to the disk.
bool flushToDisk(FileHandle file);
// Moves `from` over `to` in one step, written through to the disk where the system allows;
// `from` is still held open by its lock here.
bool replaceFile(const std::string& from, const std::string& to);
// Makes a finished rename durable where the system needs a folder flush for that.
void flushFolderOf(const std::string& name);
bool closeFile(FileHandle file);

bool removeFile(const std::string& name);
// A plain stdio stream writing a new file at `name` (the screenshots); nullptr when it cannot.
std::FILE* openForWriting(const std::string& name);
// Removes `name` when it is a regular file and no running write holds its lock.
void removeIfUnlocked(const std::string& name);
// The names in a folder (no "." or "..").
std::vector<std::string> folderEntries(const std::string& folder);

// Holds the rewrite lock for the file `name` against other copies of the game (waits for
// it); noFile when it cannot be had.
FileHandle lockForRewrite(const std::string& name);
void unlockRewrite(FileHandle lock);

// The folder part of a name ("." when there is none) and the name without its folder.
std::string folderOf(const std::string& name);
std::string baseNameOf(const std::string& name);

// A number that tells this process from other running ones, for temporary names.
unsigned long processNumber();

// ---------------------------------------------------------------- the desktop shell's folders

bool isFolder(const std::string& name);
// Makes a folder and those above it when missing; false with `why` when it is not there after.
bool makeFolders(const std::string& folder, std::string& why);
bool changeFolder(const std::string& folder, std::string& why);
// The folder the settings file lives in, the game's own folder when no --data-dir is given
// (empty: the current folder), the folder screenshots go to and the program's own folder.
std::string settingsFolder();
std::string defaultDataFolder();
std::string picturesFolder();
std::string programFolder();
// Where the program's pictures ship when that is not the player's folder (beside the program
// on Windows), to be copied from; empty where the launcher puts them in place (Linux).
std::string shippedPicturesFolder();

// A moment (seconds since 1970) in local time, broken down.
struct LocalTime {
    int year, month, day, hour, minute, second;
};
LocalTime localTimeAt(std::int64_t seconds);

// Ctrl+C and a request to end (kill) call `handler`, which may only set a flag.
void onStopRequest(void (*handler)(int));

// Where the program was started from a console that gave it no standard streams (a Windows
// program with a window, run from a Command Prompt), its output and messages go to that
// console, so that --help and the messages are seen; elsewhere nothing changes.
void connectStandardStreams();

// Quiets the process's standard error while a library prints what a player need not see, and
// brings it back.
int quietStandardError();
void restoreStandardError(int saved);

}  // namespace tiltblox::os
