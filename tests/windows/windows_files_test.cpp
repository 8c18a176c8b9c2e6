// windows_files_test.cpp - the file layer and the desktop's folders on Windows, run under
// Wine: what a read name may hold (folders, device names, files another program holds), the
// safe rewrite in folders with non-ASCII names, leftovers of killed writes, the board's lock,
// the player's folders, the settings file written and read again, and rewrites cut short by
// Windows' own TerminateProcess at random moments.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "desktop/settings.h"
#include "platform/os/os.h"
#include "platform/platform.h"

namespace tiltblox {
namespace {

std::wstring wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

// Written and read with Windows' own wide calls, independently of the layer under test.
void putFile(const std::string& name, const std::string& content) {
    const HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

std::string fileContent(const std::string& name) {
    const HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(cannot open)";
    std::string content;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) content.append(chunk, got);
    CloseHandle(file);
    return content;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(wide(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const int length = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0,
                                               nullptr, nullptr);
        std::string text(static_cast<size_t>(length), '\0');
        WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), text.data(), length, nullptr,
                            nullptr);
        names.push_back(text);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// A folder of the test's own under the temporary folder, with a non-ASCII name, removed
// afterwards with everything in it.
class WindowsFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
        const int length = WideCharToMultiByte(CP_UTF8, 0, temp, -1, nullptr, 0, nullptr, nullptr);
        std::string base(static_cast<size_t>(length - 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, temp, -1, base.data(), length, nullptr, nullptr);
        folder = base + "tiltblox test Zo\xC3\xAB " + std::to_string(GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr)) << folder;
    }
    void TearDown() override { removeTree(folder); }
    static void removeTree(const std::string& path) {
        for (const std::string& name : namesIn(path)) {
            const std::string inner = path + "\\" + name;
            const DWORD attributes = GetFileAttributesW(wide(inner).c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                removeTree(inner);
            } else {
                SetFileAttributesW(wide(inner).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(wide(inner).c_str());
            }
        }
        RemoveDirectoryW(wide(path).c_str());
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }
    std::string folder;
};

const char* stateName(FileState state) {
    return state == FileState::missing ? "missing" : state == FileState::readable ? "readable" : "unusable";
}

// What the layer makes of each thing a read name may hold.
TEST_F(WindowsFilesTest, OnlyARegularFileNobodyHoldsIsRead) {
    putFile(at("TILTBLOX.SAV"), "saved");
    putFile(at("held shut"), "someone else's");
    CreateDirectoryW(wide(at("a folder")).c_str(), nullptr);
    // Another program holding a file shut: opened without sharing.
    const HANDLE shut = CreateFileW(wide(at("held shut")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(shut, INVALID_HANDLE_VALUE);

    // The game reads its files by their bare names in its own folder.
    ASSERT_TRUE(SetCurrentDirectoryW(wide(folder).c_str()));
    struct Case {
        std::string name;
        FileState state;
        const char* content;
    };
    const Case cases[] = {
        {"TILTBLOX.SAV", FileState::readable, "saved"},
        {at("TILTBLOX.SAV"), FileState::readable, "saved"},
        {"nothing here", FileState::missing, ""},
        {"no folder\\TILTBLOX.SAV", FileState::missing, ""},
        {"a folder", FileState::unusable, ""},
        {"NUL", FileState::unusable, ""},
        {"CON", FileState::unusable, ""},
        {"nul.txt", FileState::unusable, ""},
        {"com1", FileState::unusable, ""},
        {"LPT1.SCR", FileState::unusable, ""},
        {"held shut", FileState::unusable, ""},
    };
    for (const Case& c : cases) {
        std::string content = "(untouched)";
        const FileState state = readFileStart(c.name, content, 100);
        EXPECT_STREQ(stateName(state), stateName(c.state)) << c.name;
        if (state == FileState::readable) {
            EXPECT_EQ(content, c.content) << c.name;
        }
        if (c.name.size() < 40) {
            EXPECT_STREQ(stateName(fileState(c.name)), stateName(c.state)) << c.name;
        }
    }
    CloseHandle(shut);
    SetCurrentDirectoryW(L"C:\\");
}

// A rewrite in folders named in other scripts leaves the new content whole and no temporary
// beside it.
TEST_F(WindowsFilesTest, RewritesInNonAsciiFoldersLeaveOnlyTheNewFile) {
    const std::string names[] = {"Zo\xC3\xAB", "\xC5\x81ukasz", "\xE6\x97\xA5\xE6\x9C\xAC", "with space"};
    for (const std::string& name : names) {
        const std::string inner = at(name);
        std::string why;
        ASSERT_TRUE(os::makeFolders(inner + "\\deeper", why)) << inner << ": " << why;
        const std::string file = inner + "\\deeper\\TILTBLOX.SCR";
        ASSERT_TRUE(writeFileSafely(file, "old\r\n")) << file;
        const std::string longer(5000, 'x');
        EXPECT_TRUE(writeFileSafely(file, longer)) << file;
        EXPECT_EQ(fileContent(file), longer) << file;
        std::string seen;
        EXPECT_TRUE(readFileLimited(file, seen, 10000)) << file;
        EXPECT_EQ(seen, longer) << file;
        EXPECT_EQ(namesIn(inner + "\\deeper"), std::vector<std::string>{"TILTBLOX.SCR"}) << file;
    }
}

// Windows replaces no file that is open: while another program holds the file the rewrite
// fails and leaves the old content whole with no temporary; once it lets go the rewrite goes
// through.
TEST_F(WindowsFilesTest, AFileHeldOpenKeepsItsOldContentUntilLetGo) {
    const std::string file = at("TILTBLOX.SCR");
    ASSERT_TRUE(writeFileSafely(file, "old"));
    const HANDLE reader = CreateFileW(wide(file).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const bool whileHeld = writeFileSafely(file, "new");
    CloseHandle(reader);
    if (!whileHeld) {
        EXPECT_EQ(fileContent(file), "old");
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"TILTBLOX.SCR"});
        EXPECT_TRUE(writeFileSafely(file, "new"));
    }
    EXPECT_EQ(fileContent(file), "new");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"TILTBLOX.SCR"});
}

// Names that hold something other than one of the game's files are left alone.
TEST_F(WindowsFilesTest, ARewriteLeavesFoldersAndDevicesAlone) {
    CreateDirectoryW(wide(at("TILTBLOX.SAV")).c_str(), nullptr);
    struct Case {
        std::string name;
    };
    for (const Case& c : {Case{at("TILTBLOX.SAV")}, Case{"NUL"}, Case{at("CON")}}) {
        EXPECT_FALSE(writeFileSafely(c.name, "new")) << c.name;
    }
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"TILTBLOX.SAV"}) << "a temporary was left beside them";
}

// A write killed halfway leaves its temporary; the next start clears those nobody holds and
// keeps the one a live write in another copy of the game is still filling.
TEST_F(WindowsFilesTest, LeftoversAreClearedUnlessAWriteHoldsThem) {
    putFile(at("TILTBLOX.SCR"), "board");
    putFile(at("TILTBLOX.SCR.tmp41.1"), "killed");
    putFile(at("TILTBLOX.SCR.tmp41.2"), "killed too");
    putFile(at("TILTBLOX.SCR.tmpX.1"), "not ours");
    bool exists = false;
    const os::FileHandle live = os::createExclusive(at("TILTBLOX.SCR.tmp42.1"), exists);
    ASSERT_NE(live, os::noFile);
    removeLeftoverTemporaries(at("TILTBLOX.SCR"));
    std::vector<std::string> left = namesIn(folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"TILTBLOX.SCR", "TILTBLOX.SCR.tmp42.1", "TILTBLOX.SCR.tmpX.1"}));
    os::closeFile(live);
    removeLeftoverTemporaries(at("TILTBLOX.SCR"));
    left = namesIn(folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"TILTBLOX.SCR", "TILTBLOX.SCR.tmpX.1"}));
}

// The board's rewrite lock: a second holder waits until the first lets go.
TEST_F(WindowsFilesTest, TheBoardLockKeepsASecondHolderOut) {
    const std::string board = at("TILTBLOX.SCR");
    const int first = lockForRewrite(board);
    ASSERT_GE(first, 0);
    std::atomic<bool> secondHas{false};
    std::thread second([&] {
        const int lock = lockForRewrite(board);
        secondHas = lock >= 0;
        unlockRewrite(lock);
    });
    // For a fifth of a second the second must not get in.
    for (int look = 0; look < 20 && !secondHas; ++look) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(secondHas) << "the second holder got the lock while the first held it";
    unlockRewrite(first);
    second.join();
    EXPECT_TRUE(secondHas) << "the second holder never got the lock";
}

// The folder parts of Windows names, as the leftovers and the settings folder need them.
TEST(WindowsNames, FolderAndBaseName) {
    struct Case {
        const char* name;
        const char* folder;
        const char* base;
    };
    const Case cases[] = {
        {"TILTBLOX.SAV", ".", "TILTBLOX.SAV"},
        {"C:\\Users\\Zo\xC3\xAB\\TILTBLOX.SAV", "C:\\Users\\Zo\xC3\xAB", "TILTBLOX.SAV"},
        {"C:/games/TILTBLOX.SCR", "C:/games", "TILTBLOX.SCR"},
        {"C:\\TILTBLOX.SCR", "C:\\", "TILTBLOX.SCR"},
        {"D:TILTBLOX.SCR", "D:", "TILTBLOX.SCR"},
        {"\\\\server\\share\\x", "\\\\server\\share", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::folderOf(c.name), c.folder) << c.name;
        EXPECT_EQ(os::baseNameOf(c.name), c.base) << c.name;
    }
}

// The player's folders are Windows' own: the roaming application data, the Pictures folder
// and the program's folder.
TEST(WindowsFolders, ThePlayersFoldersAreWindowsOwn) {
    char appData[MAX_PATH * 4] = {};
    ASSERT_GT(GetEnvironmentVariableA("APPDATA", appData, sizeof appData), 0u);
    EXPECT_EQ(os::settingsFolder(), std::string(appData) + "\\tiltblox");
    EXPECT_EQ(os::defaultDataFolder(), os::settingsFolder());
    EXPECT_TRUE(os::isFolder(os::picturesFolder())) << os::picturesFolder();
    char self[MAX_PATH * 4] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    const std::string program = self;
    EXPECT_EQ(os::programFolder(), program.substr(0, program.find_last_of('\\')));
}

// The settings file in %APPDATA%\tiltblox\: written when the player changes something and
// read again at the next start.
TEST(WindowsSettings, WrittenAndReadAgain) {
    const std::string file = os::settingsFolder() + "\\settings";
    DeleteFileW(wide(file).c_str());
    desktop::loadSettings({});
    EXPECT_EQ(desktop::activeVolume(), 100) << "the default";
    desktop::changeVolume(35);
    EXPECT_NE(fileContent(file).find("volume = 35"), std::string::npos) << fileContent(file);
    desktop::loadSettings({});
    EXPECT_EQ(desktop::activeVolume(), 35);
    desktop::changeVolume(100);
    DeleteFileW(wide(file).c_str());
}

// ---------------------------------------------------------------- killed while it writes
// The content of the n-th write: a header naming n and the length, then bytes that follow
// from n, so that a file cut short or mixed from two writes shows. Lengths run to 60 KB, more
// than one write call and more than one disk block.
std::string checkedContent(uint64_t n) {
    const size_t length = 1000 + static_cast<size_t>((n * 7919) % 60000);
    std::string content = "n=" + std::to_string(n) + " length=" + std::to_string(length) + "\r\n";
    uint64_t state = n * 6364136223846793005ull + 1442695040888963407ull;
    while (content.size() < length) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        content += static_cast<char>('A' + (state >> 59));
    }
    return content;
}

// What is wrong with a file that should hold one whole write, or "" when nothing is.
std::string checkedFault(const std::string& content) {
    unsigned long long n = 0;
    size_t length = 0;
    if (std::sscanf(content.c_str(), "n=%llu length=%zu", &n, &length) != 2) return "no header line";
    if (content != checkedContent(n)) return "torn or mixed at length " + std::to_string(content.size());
    return "";
}

const wchar_t writerFlag[] = L"--write-until-killed";

std::string utf8(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

// The writing child: rewrites FILE through the game's own safe rewrite, the writes numbered
// from FIRST, and says one byte on its standard output after each write is done.
[[noreturn]] void writeUntilKilled(const std::string& file, uint64_t first) {
    const HANDLE said = GetStdHandle(STD_OUTPUT_HANDLE);
    for (uint64_t n = first;; ++n) {
        writeFileSafely(file, checkedContent(n));
        DWORD written = 0;
        WriteFile(said, "w", 1, &written, nullptr);
    }
}

// A child rewrites the file over and over; once its first write is done it is terminated
// after a random few milliseconds, among the writes that follow. Each time the file must be
// whole, old or new, and at most the temporary of the write that was cut short may lie
// beside it.
TEST_F(WindowsFilesTest, TerminatedWhileWritingTheFileIsOldOrNew) {
    const std::string file = at("TILTBLOX.SAV");
    putFile(file, checkedContent(0));
    wchar_t self[MAX_PATH * 4] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH * 4), 0u);
    std::mt19937 random(20261218u);
    int torn = 0, midWrite = 0, changed = 0, retried = 0;
    const int kills = 80;
    std::string last = fileContent(file);
    for (int kill = 0; kill < kills && torn == 0; ++kill) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE hear = nullptr, say = nullptr;
        ASSERT_TRUE(CreatePipe(&hear, &say, &inherit, 0));
        SetHandleInformation(hear, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = say;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring command = L"\"" + std::wstring(self) + L"\" " + writerFlag + L" \"" + wide(file) + L"\" " +
                               std::to_wstring(1000000ull * static_cast<uint64_t>(kill + 1));
        // Under Wine a start may be refused for a moment while the last child is still being
        // taken down: a few tries, then the reason.
        PROCESS_INFORMATION child{};
        DWORD refused = 0;
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
                refused = 0;
                break;
            }
            refused = GetLastError();
            ++retried;
            Sleep(100);
        }
        ASSERT_EQ(refused, 0u) << "kill " << kill << ": the writing child was not started (error " << refused << ")";
        CloseHandle(say);
        char byte = 0;
        DWORD got = 0;
        ASSERT_TRUE(ReadFile(hear, &byte, 1, &got, nullptr) && got == 1) << "the child ended before its first write";
        Sleep(static_cast<DWORD>(random() % 25));
        ASSERT_TRUE(TerminateProcess(child.hProcess, 9));
        WaitForSingleObject(child.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(child.hProcess, &status);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        CloseHandle(hear);
        ASSERT_EQ(status, 9u) << "the writing child ended by itself";

        const std::string content = fileContent(file);
        const std::string fault = checkedFault(content);
        if (!fault.empty()) {
            ADD_FAILURE() << "kill " << kill << ": " << fault;
            ++torn;
        }
        changed += content != last;
        last = content;
        std::vector<std::string> beside = namesIn(folder);
        beside.erase(std::remove(beside.begin(), beside.end(), "TILTBLOX.SAV"), beside.end());
        EXPECT_LE(beside.size(), 1u) << "kill " << kill << ": more than the one cut-short temporary";
        if (!beside.empty()) ++midWrite;
        for (const std::string& name : beside) DeleteFileW(wide(at(name)).c_str());
    }
    std::printf("%d kills, %d torn files, %d kills with a write under way, %d new contents, %d starts tried again\n",
                kills, torn, midWrite, changed, retried);
    EXPECT_EQ(torn, 0);
    EXPECT_GT(changed, 0) << "the child never finished a write: the kills prove nothing";
}

}  // namespace
}  // namespace tiltblox

// The tests, or with --write-until-killed FILE FIRST the writing child of the kill test.
// Windows' wide command line keeps the non-ASCII letters of the test's folder.
int main(int argc, char** argv) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words != nullptr && count == 4 && std::wstring(words[1]) == tiltblox::writerFlag) {
        tiltblox::writeUntilKilled(tiltblox::utf8(words[2]), std::stoull(words[3]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
