// websound.cpp - the sound queue through the page's audio, in the speaker's voice shared with the desktop.
#include <emscripten.h>

#include <vector>

#include "platform/backend.h"
#include "platform/platform_internal.h"
#include "platform/shared/silentsound.h"
#include "platform/shared/speaker.h"
#include "platform/web/webinternal.h"

namespace tiltblox::web {

namespace {

constexpr int maxSpans = 64;

struct Sound {
    SpeakerVoice voice;
    std::vector<float> samples;
    bool followsAudio = false;  // the page's audio pulls the queue (else the clock does)
    SilentSound silent;         // the queue moved on by the clock without the audio
};
Sound sound;

}  // namespace

void soundStart(uint64_t now) { silentSoundFrom(sound.silent, now); }

// Browsers start audio only after a gesture: until then (and whenever the page's clock runs
// faster than real time) the queue plays on the clock, silently, so that nothing waits for it.
void soundService(uint64_t now) {
    const bool audio = tb_audio_running() && tb_clock_rate() == 1;
    if (audio != sound.followsAudio) {
        sound.followsAudio = audio;
        silentSoundFrom(sound.silent, now);
        if (audio) sound.voice = SpeakerVoice{};
    }
    if (audio) {
        if (soundUnitsPending() > 0) tb_audio_wanted();
        return;
    }
    silentSoundFollow(sound.silent, now);
}

}  // namespace tiltblox::web

extern "C" {

// The next `count` samples at `rate` Hz of what the queue sounds; the page's audio calls it.
EMSCRIPTEN_KEEPALIVE const float* tb_audio_render(int count, int rate) {
    using namespace tiltblox;
    using namespace tiltblox::web;
    if (count <= 0) return nullptr;
    sound.samples.assign(static_cast<size_t>(count), 0.0f);
    if (!sound.followsAudio) return sound.samples.data();  // the clock still moves the queue
    sound.voice.sampleRate = rate;
    SoundSpan spans[maxSpans];
    const int spanCount = soundPull(count * soundUnitsPerSecond / rate, spans, maxSpans);
    speakerRender(sound.voice, spans, spanCount, sound.samples.data(), count);
    return sound.samples.data();
}

// Units of sound still queued: the page lets its audio rest while there are none.
EMSCRIPTEN_KEEPALIVE double tb_audio_pending() { return tiltblox::soundUnitsPending(); }

}  // extern "C"
