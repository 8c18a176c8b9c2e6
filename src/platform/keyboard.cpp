// keyboard.cpp - the key buffer, key reads and the translation of the PC key codes.
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {

namespace {

// A ring of waiting key presses, like the BIOS buffer.
KeyPress keyBuffer[keyBufferSize];
int keyHead = 0;
int keyCount = 0;

KeyPress popKey() {
    KeyPress key = keyBuffer[keyHead];
    keyHead = (keyHead + 1) % keyBufferSize;
    keyCount--;
    return key;
}

// Grey cursor keys of an enhanced keyboard come with the prefix 0xE0: they read like the
// keypad's cursor keys. The keypad's centre key typing "5" reads as a key without a character.
KeyRequest request;

void setRequest(KeyWant want, const std::string& keys, const std::vector<int>& colours = {}) {
    if (request.want == want && request.keys == keys && request.colours == colours) return;
    request.want = want;
    request.keys = keys;
    request.colours = colours;
    request.serial++;
}

// The distinct upper-case characters of a key set, in order of first appearance.
std::string answerKeys(const std::string& set) {
    std::string keys;
    for (char c : set) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
        if (keys.find(c) == std::string::npos) keys += c;
    }
    return keys;
}

KeyPress translateKey(KeyPress key) {
    if (key.character == 0xE0 && key.scan != 0) key.character = 0;
    if (key.scan == 0x4C && key.character == '5') {
        key.scan = 0xFF;
        key.character = 0;
    }
    return key;
}

}  // namespace

bool keyboardPush(int character, int scan) {
    if (keyCount >= keyBufferSize) return false;
    keyBuffer[(keyHead + keyCount) % keyBufferSize] = KeyPress{character & 0xFF, scan & 0xFF};
    keyCount++;
    return true;
}

int keyboardWaiting() { return keyCount; }

void keyboardReset() {
    keyHead = 0;
    keyCount = 0;
    setRequest(KeyWant::none, "");
}

const KeyRequest& keysWanted() { return request; }

void flushKeyboard() {
    backend::pumpEvents();
    keyboardReset();
}

KeyPress pollKey() {
    setRequest(KeyWant::play, "");
    backend::pumpEvents();
    if (capture::replayingNow()) return capture::keyRead(KeyPress{0, 0}, false);
    if (keyCount == 0) return capture::keyRead(KeyPress{0, 0}, false);
    return capture::keyRead(translateKey(popKey()), false);
}

namespace {

KeyPress waitKeyFor(KeyWant want, const std::string& keys, const std::vector<int>& colours = {}) {
    setRequest(want, keys, colours);
    KeyPress key{0, 0};
    if (capture::replayingNow()) {
        backend::pumpEvents();
        key = capture::keyRead(key, true);
    } else {
        for (;;) {
            backend::pumpEvents();
            if (keyCount > 0) break;
            backend::waitForKeyEvent();
        }
        key = capture::keyRead(translateKey(popKey()), true);
    }
    if (want != KeyWant::oneOf) setRequest(KeyWant::none, "");
    return key;
}

}  // namespace

KeyPress waitKey() { return waitKeyFor(KeyWant::typing, ""); }

std::string waitKeyFromSet(const std::string& set) { return waitKeyFromSet(set, {}); }

std::string waitKeyFromSet(const std::string& set, const std::vector<int>& colours) {
    for (;;) {
        KeyPress key = waitKeyFor(KeyWant::oneOf, answerKeys(set), colours);
        if (key.character == 0) continue;
        int character = key.character;
        if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
        if (set.empty() || set.find(static_cast<char>(character)) != std::string::npos) {
            setRequest(KeyWant::none, "");
            return std::string(1, static_cast<char>(character));
        }
    }
}

std::string waitAnyKey() { return waitAnyKey(""); }

std::string waitAnyKey(const std::string& letters) {
    KeyPress key = waitKeyFor(KeyWant::anyKey, answerKeys(letters));
    return std::string(1, static_cast<char>(key.character));
}

}  // namespace tiltblox
