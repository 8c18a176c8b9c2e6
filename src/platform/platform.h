// platform.h - the services the game stands on: raster and pages, pictures, text,
// speaker, clock and keyboard, random numbers, number texts and files.
//
// Written once over a small back-end seam (backend.h); the real SDL2 back end or the
// deterministic headless one is chosen at link time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tiltblox {

constexpr int screenWidth = 640;
constexpr int screenHeight = 350;
constexpr int pagePixelCount = screenWidth * screenHeight;

// ---------------------------------------------------------------- raster (page 0)

// One captured rectangle. The capacity in 16-bit words decides whether a capture fits:
// a w x h capture needs 4 + 4 * ceil(w / 8) * h bytes.
struct SpriteBuffer {
    int capacityWords = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height colour indexes, row by row
};

SpriteBuffer newSpriteBuffer(int words);
bool spriteFits(int words, int width, int height);

void captureSprite(int x1, int y1, int x2, int y2, SpriteBuffer& buffer);
void drawSprite(int x, int y, const SpriteBuffer& buffer);
void fillBox(int x1, int y1, int x2, int y2, int colour);
void drawBox(int x1, int y1, int x2, int y2, int colour);
void floodFill(int x, int y, int fillColour, int borderColour);
int readPixel(int x, int y);  // page 0; -1 outside the surface

struct DisplayInfo {
    int kind;  // 0 none, 1 colour, 2 monochrome
};
DisplayInfo queryDisplay();

// ---------------------------------------------------------------- pages and pictures

constexpr int32_t page0Start = 0;
constexpr int32_t page1Start = 30000;

void selectTextPage(int32_t start);
void showPage(int32_t start);

// PCX pictures, decoded into the text page with their top-left pixel at (x, y).
int decodePicture(const uint8_t* bytes, size_t size, int x, int y);  // 0, -2 (not PCX)
int loadPicture(const std::string& fileName, int x, int y);  // 0, -1 (cannot read), -2 (not PCX)
// True when the file is a four-plane picture with 80 bytes per plane line, as the game's are.
bool pictureUsable(const std::string& fileName);

// Read access for presentation, screenshots and tests (page 0 or 1).
const uint8_t* pagePixels(int page);
uint8_t* pagePixelsForWriting(int page);  // marks the page changed
int shownPage();
int textPage();
uint64_t pageGeneration(int page);  // grows whenever the page's pixels change

// The fixed 16-colour palette as 0xRRGGBB.
extern const uint32_t egaPalette[16];

// ---------------------------------------------------------------- text on the text page

void selectFont8x14();
void drawTextAt(const std::string& text, int x, int y, int foreground, int background);
void drawTextCell(const std::string& text, int row, int column, int foreground, int background);
void drawFrameBox(int x1, int y1, int x2, int y2, int frameColour, int fillColour, int frameHeight,
                  int frameWidth);
extern const uint8_t font8x14[256][14];

// ---------------------------------------------------------------- speaker

bool playTune(const std::string& tune);  // false: text outside the tune subset, nothing played
void playTone(double frequency, double ticks);
void beep();
void resetSound();  // silence the queue, discard it, settings back to program start

// ---------------------------------------------------------------- timing

void waitTicks(int n);
void waitSeconds(int n);
uint32_t tickCount();  // ticks of 1193182 / 65536 Hz since the platform started

// ---------------------------------------------------------------- keyboard

struct KeyPress {
    int character;  // 0..255
    int scan;       // 0..255
};

constexpr int scanLeft = 0x4B;
constexpr int scanRight = 0x4D;

void flushKeyboard();
KeyPress pollKey();
KeyPress waitKey();
std::string waitKeyFromSet(const std::string& set);
// The same, with the EGA colour each answer is shown in on the screen (one per distinct
// answer, in the order of the set), for the buttons a back end offers.
std::string waitKeyFromSet(const std::string& set, const std::vector<int>& colours);
std::string waitAnyKey();
// Any key, where the letters named mean something of their own (S saves at the next level's
// prompt): a back end offers them beside the any-key button.
std::string waitAnyKey(const std::string& letters);
void upperCase(std::string& text);

// ---------------------------------------------------------------- clock and random numbers

std::string timeOfDayText();
float secondsSinceMidnight();

void reseed(double seed);
float random();
void reseedFromClock();      // reseed(secondsSinceMidnight())
int randomUpTo(int n);       // whole part of (random() * n) + 1, a number 1..n
uint32_t randomState();      // for tests
void setRandomState(uint32_t state);

// ---------------------------------------------------------------- number texts

std::string numberToText(int number);
std::string numberToText(double number);
double textToNumber(const std::string& text);
void STRIP(std::string& text);

// ---------------------------------------------------------------- files (current directory)

// What a name holds for the game, links followed. Every read of the game's files opens them
// one way: only a regular file counts, and the opening never waits. Missing: nothing is there
// (or a link that leads nowhere). Unusable: something is there that cannot be read as a file
// (a FIFO, a device, a socket, a folder, a file without read permission, a link loop).
enum class FileState { missing, readable, unusable };
FileState fileState(const std::string& name);
bool fileExists(const std::string& name);  // fileState(name) == readable
void deleteFile(const std::string& name);

// Text files are built in memory and written whole. Lines end with CR LF.
constexpr const char* lineEnd = "\r\n";
std::string fileNumber(double number);  // a number item as written: number text + one blank

// Writes to a temporary file in the same folder, flushes it and renames it over the old
// one: afterwards the file holds either its old or its new content. The file keeps its
// permissions (unless they would not let its owner read it back: then the new file gets the
// usual ones). Through a link the file it points to is replaced, in its own folder, but only
// a file the game could have written: one that belongs to the running user and that the
// caller has read as a file of its kind (`readsAsOurs`: a board as a board), or one not there
// yet in a folder of that user's. A name that holds anything but a regular file is left
// alone. False when the new content did not reach the name, in which case the old file is
// untouched and no temporary file is left; false as well when the back end could not keep
// the new file for good (the browser refused its storage).
bool writeFileSafely(const std::string& name, const std::string& content, bool readsAsOurs = false);

// Removes the temporary files that a write of `name` interrupted by a crash or a kill left
// behind (only names of the form the safe write makes, and only those no running write holds).
void removeLeftoverTemporaries(const std::string& name);

// An advisory lock over the rewrite of `name`, held by one copy of the program at a time
// (the folder of the file is locked); read the file again once it is held. -1 when it
// cannot be had, which unlockRewrite takes as well.
int lockForRewrite(const std::string& name);
void unlockRewrite(int lock);

// Reads the first maxBytes bytes (or all, if fewer) through the safe opening. A read that
// fails part way says unusable and leaves in content what was read before the failure.
FileState readFileStart(const std::string& name, std::string& content, size_t maxBytes);
// Reads at most maxBytes; false when the file cannot be read or is larger.
bool readFileLimited(const std::string& name, std::string& content, size_t maxBytes);
// The same whole read, saying what the name holds: readable (content is the file), missing,
// or unusable with `why` in a few words ("it is a FIFO", "Permission denied", "it is larger
// than 64 KiB"). Never throws, whatever the name (a link loop, a name too long).
FileState readSmallFile(const std::string& name, std::string& content, size_t maxBytes, std::string& why);

// Field reading from a text held in memory, one field per read, in the order written.
struct FieldReader {
    std::string data;
    size_t pos = 0;
};
double readNumberField(FieldReader& reader);
std::string readTextField(FieldReader& reader);
bool fieldsLeft(const FieldReader& reader);

// ---------------------------------------------------------------- the machine

void enterGraphicsMode();  // the 640 x 350 window; both pages black, page 0 shown and text page
void leaveGraphicsMode();
void textScreenClear();
void textScreenPrint(int row, int column, const std::string& text);  // 80 x 25, grey on black
[[noreturn]] void platformExit(int status);

}  // namespace tiltblox
