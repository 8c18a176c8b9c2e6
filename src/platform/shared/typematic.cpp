// typematic.cpp - a key held down repeats into the keyboard buffer like the PC keyboard's.
#include "platform/platform_internal.h"
#include "platform/shared/pckeys.h"

namespace tiltblox {

namespace {

constexpr int scanUp = 0x48;
constexpr int scanDown = 0x50;

bool moves(const KeyPress& press) { return press.character == 0 && (press.scan == scanLeft || press.scan == scanRight); }
bool upOrDown(const KeyPress& press) { return press.character == 0 && (press.scan == scanUp || press.scan == scanDown); }

}  // namespace

bool typematicPress(Typematic& held, PhysicalKey key, int letter, unsigned mods, uint64_t now) {
    KeyPress press{0, 0};
    if (!translatePcKey(key, letter, mods, press)) {
        held.active = false;
        return false;
    }
    typematicHold(held, key, press, now);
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
    held.nextRepeat = now + typematicDelay;
}

void typematicRelease(Typematic& held, PhysicalKey key) {
    if (held.active && held.key == key) held.active = false;
}

void typematicStop(Typematic& held) { held.active = false; }

void typematicRepeat(Typematic& held, uint64_t now) {
    if (!held.active || now < held.nextRepeat) return;
    for (int i = 0; i < keyBufferSize + 1 && now >= held.nextRepeat; ++i) {
        keyboardPush(held.press.character, held.press.scan);
        held.nextRepeat += typematicPeriod;
    }
    if (now >= held.nextRepeat) held.nextRepeat = now + typematicPeriod;
}

}  // namespace tiltblox
