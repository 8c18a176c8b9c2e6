// speaker.h - the PC speaker's voice for every back end: a band-limited square wave (and the bell) as samples.
#pragma once

#include "platform/platform_internal.h"

namespace tiltblox {

constexpr float speakerVolume = 0.2f;    // peak of the square wave, well below full scale
constexpr float bellVolume = 0.25f;      // peak of the bell's softer sine
constexpr int bellFrequency = 800;       // Hz
constexpr double fadeSeconds = 0.0015;   // the ramp at every start and stop, against clicks

// What the voice carries from one buffer to the next. Zero-initialised it is silent.
struct SpeakerVoice {
    int sampleRate = 48000;
    double phase = 0;        // place in the current period, 0 up to 1
    double frequency = 0;    // of the tone sounding, or fading out
    double level = 0;        // the fade envelope, 0..1
    bool bell = false;       // sounding the bell rather than the square
    double bellAge = 0;      // seconds since the bell began
    SoundKind lastKind = SoundKind::silence;
};

// Fills `count` samples with what the spans describe, one after the other; the spans share
// the buffer in proportion to their lengths in units (they cover count samples together).
void speakerRender(SpeakerVoice& voice, const SoundSpan* spans, int spanCount, float* out, int count);

}  // namespace tiltblox
