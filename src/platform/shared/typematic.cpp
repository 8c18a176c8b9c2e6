// typematic.cpp - a key held down repeats into the keyboard buffer like the PC keyboard's.
#include "platform/platform_internal.h"
#include "platform/shared/pckeys.h"

namespace tiltblox {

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
