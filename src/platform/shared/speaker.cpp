// speaker.cpp - square-wave synthesis with band-limited edges, fades and the bell tone.
#include "platform/shared/speaker.h"

#include <algorithm>
#include <cmath>

namespace tiltblox {

namespace {

constexpr double pi = 3.14159265358979323846;

// The correction that rounds off one jump of a square wave over the two samples around it
// (polynomial band-limited step); t is the phase since the jump, dt the phase per sample.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One sample of a square wave of amplitude 1 at the given phase, without energy above the
// Nyquist frequency worth speaking of. Low tones round off their edges; tones from about
// 1 kHz up, which keep only a few harmonics below the Nyquist frequency, are summed from them.
double squareSample(double phase, double frequency, int sampleRate) {
    const double dt = frequency / sampleRate;
    if (dt < 1.0 / 48) {
        double value = phase < 0.5 ? 1.0 : -1.0;
        value += polyBlep(phase, dt);
        double half = phase + 0.5;
        if (half >= 1.0) half -= 1.0;
        value -= polyBlep(half, dt);
        return value;
    }
    // sin((k + 2) x) = 2 cos(2 x) sin(k x) - sin((k - 2) x) gives the odd harmonics in turn.
    const double limit = 0.45 * sampleRate;
    const double x = 2 * pi * phase;
    const double twiceCos2x = 2 * std::cos(2 * x);
    double below = -std::sin(x);
    double current = -below;
    double value = 0;
    for (int k = 1; k * frequency < limit; k += 2) {
        value += current / k;
        const double next = twiceCos2x * current - below;
        below = current;
        current = next;
    }
    return value * 4 / pi;
}

// A tone or the bell takes over the voice; a silence leaves it to fade out.
void startSpan(SpeakerVoice& voice, const SoundSpan& span) {
    if (span.kind == SoundKind::bell) {
        if (voice.lastKind != SoundKind::bell) voice.bellAge = 0;
        if (voice.level == 0) voice.phase = 0;
        voice.bell = true;
        voice.frequency = span.frequency > 0 ? span.frequency : bellFrequency;
    } else if (span.kind == SoundKind::tone && span.frequency > 0) {
        if (voice.level == 0) voice.phase = 0;
        voice.bell = false;
        voice.frequency = span.frequency;
    }
}

}  // namespace

void speakerRender(SpeakerVoice& voice, const SoundSpan* spans, int spanCount, float* out, int count) {
    const int rate = voice.sampleRate > 0 ? voice.sampleRate : 48000;
    const double fadeStep = 1.0 / (fadeSeconds * rate);
    const double nyquist = rate / 2.0;
    const SoundSpan quiet{SoundKind::silence, 0, 0};
    double unitsSoFar = 0;
    int position = 0;
    for (int i = 0; i < std::max(spanCount, 1); ++i) {
        const SoundSpan& span = spanCount > 0 ? spans[i] : quiet;
        unitsSoFar += span.units;
        int end = count;
        if (i + 1 < spanCount)
            end = std::clamp(static_cast<int>(std::lround(unitsSoFar * rate / soundUnitsPerSecond)),
                             position, count);
        startSpan(voice, span);
        const bool sounding = span.kind == SoundKind::bell ||
                              (span.kind == SoundKind::tone && span.frequency > 0);
        const double target = sounding && voice.frequency < nyquist ? 1.0 : 0.0;
        const double dt = voice.frequency / rate;
        for (; position < end; ++position) {
            if (voice.level < target) voice.level = std::min(target, voice.level + fadeStep);
            else if (voice.level > target) voice.level = std::max(target, voice.level - fadeStep);
            double sample = 0;
            if (voice.level > 0) {
                if (voice.bell) {
                    const double decay = 0.55 + 0.45 * std::exp(-voice.bellAge * 6.0);
                    sample = std::sin(2 * pi * voice.phase) * decay * bellVolume;
                } else {
                    sample = squareSample(voice.phase, voice.frequency, rate) * speakerVolume;
                }
                sample *= voice.level;
            }
            out[position] = static_cast<float>(sample);
            voice.phase += dt;
            if (voice.phase >= 1.0) voice.phase -= std::floor(voice.phase);
            if (voice.bell) voice.bellAge += 1.0 / rate;
        }
        voice.lastKind = span.kind;
    }
}

}  // namespace tiltblox
