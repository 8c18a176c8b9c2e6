// replays.h - the desktop game's recordings: every run recorded into replays/ beside the saved
// game and the board, each new board entry tied to the recording of the game that earned it
// (in an index file beside the board), the list of recordings, and watching one.
#pragma once

#include <string>
#include <vector>

namespace tiltblox::desktop {

constexpr const char* replaysFolder = "replays";
constexpr const char* boardIndexFile = "TILTBLOX.RPL";  // beside the board: entry -> recording

// Records this run into a new file in replays/ (in the current folder, the game's), and at
// its end notes what it earned, ties its new board entries to it and prunes the folder to the
// `keep` newest recordings, never one that a board entry is tied to. A recording that cannot
// be made is reported once on stderr; the game goes on.
void recordThisRun(int keep);

// One line of the index: a board entry (its line in the board file, as written) and the
// recording of the game that earned it; "saved" lines tie the saved game to its recording.
struct IndexLine {
    std::string what;       // "entry" or "saved"
    std::string boardLine;  // entry: the board file's line, hex
    std::string recording;  // the file's name in replays/
};
std::vector<IndexLine> parseIndex(const std::string& text);
std::string indexText(const std::vector<IndexLine>& lines);

// The entries of a board file: its lines after the header, as written; and a line as hex.
std::vector<std::string> boardLines(const std::string& content);
std::string hexOf(const std::string& bytes);

// A board line's fields read back: initials, level, score.
struct Entry {
    std::string initials, level, score;
};
Entry entryOf(const std::string& line);

// Ties what a run earned to its recording in the index: each line of the board after the run
// that was not there before (counted, so an entry equal to an old one counts too), and the
// saved game when the run wrote one; entries gone from the board leave the index. Returns
// the board lines the run earned.
std::vector<std::string> tieRun(std::vector<IndexLine>& index, std::vector<std::string> boardBefore,
                                const std::vector<std::string>& boardAfter, bool wroteSavedGame,
                                const std::string& recording);

// Which recordings go when `keep` stay: the oldest first (names sort by time), never one in `tied`.
std::vector<std::string> recordingsToPrune(std::vector<std::string> names, const std::vector<std::string>& tied,
                                           int keep);

// Prints the numbered list of the recordings in replays/ on stdout; the exit status.
int listReplays();

// Prepares watching a recording (a file, or its number in the list): the game that follows
// replays it in a folder of its own. Prints why and exits 1 when it cannot be watched.
void watchReplay(const std::string& which);
bool watchingReplay();

// The watched recording from its start again, after the viewer's WatchAgain (viewer.h).
void watchAgain();

}  // namespace tiltblox::desktop
