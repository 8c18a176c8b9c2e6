// typematic.cpp - a key held down repeats into the keyboard buffer like the PC keyboard's.
#include "platform/platform_internal.h"
#include "platform/shared/pckeys.h"
#include "platform/shared/playkeys.h"

namespace tiltblox {

namespace {

constexpr int scanUp = 0x48;
constexpr int scanDown = 0x50;

bool moves(const KeyPress& press) { return press.character == 0 && (press.scan == scanLeft || press.scan == scanRight); }
bool upOrDown(const KeyPress& press) { return press.character == 0 && (press.scan == scanUp || press.scan == scanDown); }

}  // namespace

bool typematicPress(Typematic& held, PhysicalKey key, int letter, unsigned mods, uint64_t now) {
    KeyPress press{0, 0};
    // While the game plays a key may do what the player gave it; elsewhere it is itself.
    bool remapped = false;
    const bool gives = keysWanted().want == KeyWant::play
                           ? playKeyPress(activePlayKeys(), key, letter, mods, press, remapped)
                           : translatePcKey(key, letter, mods, press);
    if (!gives) {
        held.active = false;
        return false;
    }
    typematicHold(held, key, press, now);
    held.remapped = remapped;
    return true;
}

void typematicHold(Typematic& held, PhysicalKey holder, KeyPress press, uint64_t now) {
    keyboardPush(press.character, press.scan);
    // Up and down move nothing in play: pressed while left or right is held (a thumb slipping
    // on the d-pad, a finger resting on the next key) they go in once and the move repeats on.
    if (held.active && moves(held.press) && upOrDown(press)) return;
    held.active = true;
    held.key = holder;
    held.press = press;
    held.remapped = false;
    held.nextRepeat = now + typematicDelay;
}

void typematicRelease(Typematic& held, PhysicalKey key) {
    if (held.active && held.key == key) held.active = false;
}

void typematicStop(Typematic& held) { held.active = false; }

void typematicRepeat(Typematic& held, uint64_t now) {
    // A key that played as another stops repeating once the game asks for something else.
    if (held.active && held.remapped && keysWanted().want != KeyWant::play) held.active = false;
    if (!held.active || now < held.nextRepeat) return;
    for (int i = 0; i < keyBufferSize + 1 && now >= held.nextRepeat; ++i) {
        keyboardPush(held.press.character, held.press.scan);
        held.nextRepeat += typematicPeriod;
    }
    if (now >= held.nextRepeat) held.nextRepeat = now + typematicPeriod;
}

}  // namespace tiltblox
