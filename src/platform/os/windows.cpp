// windows.cpp - files and folders on Windows: wide-character calls throughout (names are
// UTF-8 in the game and UTF-16 for Windows), LockFileEx, MoveFileExW and the known folders.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "platform/os/os.h"

namespace tiltblox::os {

namespace {

HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle fileOf(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE || handle == nullptr ? noFile : reinterpret_cast<FileHandle>(handle);
}

std::wstring widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string narrow(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                            nullptr);
    return text;
}

std::string errorText(DWORD code) {
    wchar_t* message = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length > 0 && message != nullptr ? std::wstring(message, length) : L"";
    if (message != nullptr) LocalFree(message);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return text.empty() ? "Windows error " + std::to_string(code) : narrow(text);
}

bool nothingThere(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
           code == ERROR_BAD_NETPATH;
}

size_t lastSeparator(const std::string& name) { return name.find_last_of("/\\"); }

// CON, NUL, COM1 and the like name a device in every folder, whatever follows the point.
bool deviceName(const std::string& name) {
    std::string base = baseNameOf(name);
    const size_t point = base.find('.');
    if (point != std::string::npos) base.resize(point);
    while (!base.empty() && (base.back() == ' ' || base.back() == ':')) base.pop_back();
    for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
        return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

// The lock that tells a live write's temporary from a leftover: one byte far past any end of
// file, so that it never stands in a reader's way.
constexpr DWORD liveMarkLow = 0;
constexpr DWORD liveMarkHigh = 0x7FFFFFFF;

bool lockLiveMark(HANDLE file, bool wait) {
    OVERLAPPED where{};
    where.Offset = liveMarkLow;
    where.OffsetHigh = liveMarkHigh;
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(file, flags, 0, 1, 0, &where) != 0;
}

std::string knownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path) == S_OK && path != nullptr) folder = narrow(path);
    if (path != nullptr) CoTaskMemFree(path);
    return folder;
}

}  // namespace

Kind kindOf(const std::string& name) {
    if (deviceName(name)) return Kind::other;
    const DWORD attributes = GetFileAttributesW(widen(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return nothingThere(GetLastError()) ? Kind::nothing : Kind::cannotTell;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::other : Kind::regularFile;
}

// Windows opens through its links by itself, and a rename replaces the link: the name is the
// file.
bool followLinks(const std::string& name, std::string& target) {
    target = name;
    return true;
}

FileHandle openRegularForReading(const std::string& name, bool& gone, std::string* why) {
    gone = false;
    const auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return noFile;
    };
    if (deviceName(name)) return refuse("it is a device");
    const std::wstring wide = widen(name);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        gone = nothingThere(code);
        return refuse(errorText(code));
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return refuse("it is a folder");
    // Shared every way, so that a rewrite may replace the file while it is read; a file that
    // another program holds shut is not read.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        gone = nothingThere(code);
        return refuse(errorText(code));
    }
    // The name may have changed hands between the two looks: the handle decides.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(file);
        return refuse("it is not a plain file");
    }
    return fileOf(file);
}

long readSome(FileHandle file, char* into, std::size_t size) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(size > 0x10000000 ? 0x10000000 : size);
    if (!ReadFile(handleOf(file), into, want, &got, nullptr)) return -1;
    return static_cast<long>(got);
}

FileHandle createExclusive(const std::string& name, bool& exists) {
    exists = false;
    const HANDLE file =
        CreateFileW(widen(name).c_str(), GENERIC_WRITE | GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        return noFile;
    }
    lockLiveMark(file, true);
    return fileOf(file);
}

FileHandle keepLock(FileHandle file) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handleOf(file), GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return noFile;
    return fileOf(copy);
}

// Windows names are never followed to another place (followLinks), so a write never leads out
// of the game's folder: what is there is the player's to replace.
bool ownedByThisUser(const std::string& name) { return GetFileAttributesW(widen(name).c_str()) != INVALID_FILE_ATTRIBUTES; }

// A new file takes the permissions its folder gives; there is no owner to carry over.
bool copyPermissions(FileHandle, const std::string&) { return true; }

bool writeAll(FileHandle file, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(size > 0x10000000 ? 0x10000000 : size);
        DWORD written = 0;
        if (!WriteFile(handleOf(file), data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

bool flushToDisk(FileHandle file) { return FlushFileBuffers(handleOf(file)) != 0; }

// A file that is open elsewhere cannot be replaced on Windows, even by a reader that shares
// it: another copy of the game reading the board, or a virus scanner looking at it, holds it
// for a moment, so the move is tried again for about a second before the write gives up.
bool replaceFile(const std::string& from, const std::string& to) {
    const std::wstring source = widen(from);
    const std::wstring target = widen(to);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD code = GetLastError();
        if (attempt >= 50 || (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION)) return false;
        Sleep(20);
    }
}

// MOVEFILE_WRITE_THROUGH has made the rename durable already.
void flushFolderOf(const std::string&) {}

bool closeFile(FileHandle file) { return CloseHandle(handleOf(file)) != 0; }

bool removeFile(const std::string& name) { return DeleteFileW(widen(name).c_str()) != 0; }

std::FILE* openForWriting(const std::string& name) { return _wfopen(widen(name).c_str(), L"wb"); }

void removeIfUnlocked(const std::string& name) {
    const HANDLE file = CreateFileW(widen(name).c_str(), GENERIC_READ | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        lockLiveMark(file, false)) {
        // Removed through the handle: exactly the file that was found unlocked.
        FILE_DISPOSITION_INFO dispose{};
        dispose.DeleteFile = TRUE;
        SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
    }
    CloseHandle(file);
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(widen(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string entryName = narrow(found.cFileName);
        if (entryName != "." && entryName != "..") names.push_back(entryName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// A folder cannot be locked on Windows: a small hidden lock file beside the file stands for
// it, made once and never removed (removing it would let two copies each hold one).
FileHandle lockForRewrite(const std::string& name) {
    const HANDLE file = CreateFileW(widen(name + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return noFile;
    OVERLAPPED where{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where)) {
        CloseHandle(file);
        return noFile;
    }
    return fileOf(file);
}

void unlockRewrite(FileHandle lock) {
    if (lock != noFile) CloseHandle(handleOf(lock));
}

std::string folderOf(const std::string& name) {
    const size_t slash = lastSeparator(name);
    if (slash == std::string::npos) return name.size() >= 2 && name[1] == ':' ? name.substr(0, 2) : ".";
    if (slash == 0 || (slash == 2 && name[1] == ':')) return name.substr(0, slash + 1);
    return name.substr(0, slash);
}

std::string baseNameOf(const std::string& name) {
    const size_t slash = lastSeparator(name);
    if (slash != std::string::npos) return name.substr(slash + 1);
    return name.size() >= 2 && name[1] == ':' ? name.substr(2) : name;
}

unsigned long processNumber() { return GetCurrentProcessId(); }

bool isFolder(const std::string& name) {
    if (name.empty()) return false;
    const DWORD attributes = GetFileAttributesW(widen(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool makeFolders(const std::string& folder, std::string& why) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(widen(folder)), error);
    if (isFolder(folder)) return true;
    why = error ? errorText(static_cast<DWORD>(error.value())) : "not a folder";
    return false;
}

bool changeFolder(const std::string& folder, std::string& why) {
    if (SetCurrentDirectoryW(widen(folder).c_str())) return true;
    why = errorText(GetLastError());
    return false;
}

// %APPDATA%\tiltblox, beside the saved game and the score board.
std::string settingsFolder() {
    const std::string roaming = knownFolder(FOLDERID_RoamingAppData);
    return roaming.empty() ? roaming : roaming + "\\tiltblox";
}

std::string defaultDataFolder() { return settingsFolder(); }

std::string picturesFolder() {
    const std::string pictures = knownFolder(FOLDERID_Pictures);
    if (isFolder(pictures)) return pictures;
    const std::string profile = knownFolder(FOLDERID_Profile);
    return isFolder(profile) ? profile : ".";
}

std::string programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return "";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return folderOf(narrow(path));
}

// The zip holds the pictures beside tiltblox.exe.
std::string shippedPicturesFolder() { return programFolder(); }

LocalTime localTimeAt(std::int64_t seconds) {
    const __time64_t moment = seconds;
    std::tm local{};
    _localtime64_s(&local, &moment);
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Ctrl+C in a console; closing the window comes through SDL as on every system.
void onStopRequest(void (*handler)(int)) {
    std::signal(SIGINT, handler);
    std::signal(SIGTERM, handler);
}

void connectStandardStreams() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) return;  // a file, a pipe or a console given already
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;          // double-clicked: there is no console
    if (std::freopen("CONOUT$", "w", stdout) == nullptr) return;
    std::freopen("CONOUT$", "w", stderr);
}

// Windows' audio drivers say nothing on standard error: nothing to quiet.
int quietStandardError() { return -1; }
void restoreStandardError(int) {}

}  // namespace tiltblox::os
