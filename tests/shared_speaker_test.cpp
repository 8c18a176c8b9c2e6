// shared_speaker_test.cpp - the speaker voice: pitch, level, fades, band limit and the bell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "platform/shared/speaker.h"

namespace tiltblox {
namespace {

constexpr int rate = 48000;
constexpr double pi = 3.14159265358979323846;

double unitsFor(int samples) { return samples * soundUnitsPerSecond / rate; }

std::vector<float> render(SpeakerVoice& voice, const std::vector<SoundSpan>& spans, int samples) {
    std::vector<float> out(samples, 99.0f);
    speakerRender(voice, spans.data(), static_cast<int>(spans.size()), out.data(), samples);
    return out;
}

std::vector<float> tone(int frequency, int samples) {
    SpeakerVoice voice;
    voice.sampleRate = rate;
    return render(voice, {{SoundKind::tone, frequency, unitsFor(samples)}}, samples);
}

// Frequency from the rising zero crossings, interpolated between samples.
double measuredFrequency(const std::vector<float>& s, size_t from, size_t to) {
    double first = -1, last = -1;
    int rises = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double at = static_cast<double>(i - 1) + (-s[i - 1]) / (s[i] - s[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++rises;
        }
    }
    return rises > 1 ? (rises - 1) / ((last - first) / rate) : 0;
}

float peak(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to; ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * pi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// The share of the power that lies away from the tone's own harmonics: what folded back
// from above the Nyquist frequency.
double aliasShare(int frequency) {
    constexpr size_t n = 32768;
    const std::vector<float> s = tone(frequency, static_cast<int>(n + 4800));
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) a[i] = s[i + 4800] * (0.5 - 0.5 * std::cos(2 * pi * i / n));
    fft(a);
    double total = 0, harmonic = 0;
    const double binHz = static_cast<double>(rate) / n;
    for (size_t bin = 1; bin < n / 2; ++bin) {
        const double power = std::norm(a[bin]);
        total += power;
        const double hz = bin * binHz;
        const double nearest = std::round(hz / frequency) * frequency;
        if (std::fabs(hz - nearest) <= 4 * binHz) harmonic += power;
    }
    return (total - harmonic) / total;
}

TEST(SpeakerVoiceTest, TonesSoundAtTheirPitchAndAComfortableLevel) {
    for (int frequency : {37, 65, 131, 440, 1000, 2500, 4000, 7902}) {
        const std::vector<float> s = tone(frequency, rate);
        EXPECT_NEAR(measuredFrequency(s, 1000, s.size()), frequency, frequency * 0.002) << frequency;
        const float level = peak(s, 1000, s.size());
        EXPECT_GT(level, speakerVolume * 0.9f) << frequency;
        // A band-limited square overshoots its plain height a little (at most 4 / pi, when
        // only the fundamental is left below the Nyquist frequency).
        EXPECT_LT(level, speakerVolume * 1.3f) << frequency;
    }
}

TEST(SpeakerVoiceTest, HighTonesDoNotAlias) {
    // A plain square wave of these pitches puts 0.7 to 10 per cent of its power onto
    // frequencies that are not its harmonics.
    for (int frequency : {440, 999, 1397, 3137, 7902}) EXPECT_LT(aliasShare(frequency), 0.001) << frequency;
}

TEST(SpeakerVoiceTest, TonesFadeInAndOutWithoutClicksAndSilenceIsQuiet) {
    SpeakerVoice voice;
    voice.sampleRate = rate;
    // 21 units of tone and 3 of silence, the shape of a short note, then 40 units of silence.
    const std::vector<SoundSpan> spans = {{SoundKind::tone, 220, 21}, {SoundKind::silence, 0, 43}};
    const int samples = static_cast<int>(64 * rate / soundUnitsPerSecond);
    const std::vector<float> s = render(voice, spans, samples);
    const int toneEnd = static_cast<int>(21 * rate / soundUnitsPerSecond);
    const int fade = static_cast<int>(fadeSeconds * rate) + 1;
    EXPECT_LT(std::fabs(s[0]), speakerVolume * 0.05f);
    for (int i = 1; i < fade; ++i) EXPECT_LE(std::fabs(s[i]), std::fabs(s[i - 1]) + 0.01f) << i;
    EXPECT_GT(peak(s, fade, toneEnd), speakerVolume * 0.9f);
    EXPECT_GT(peak(s, toneEnd, toneEnd + fade / 2), 0.0f);  // fades rather than stops dead
    for (int i = toneEnd + fade; i < samples; ++i) ASSERT_EQ(s[i], 0.0f) << i;
    // No spans at all is silence too.
    SpeakerVoice quiet;
    const std::vector<float> none = render(quiet, {}, 512);
    EXPECT_EQ(peak(none, 0, none.size()), 0.0f);
}

TEST(SpeakerVoiceTest, BufferBoundariesLeaveNoTrace) {
    const std::vector<SoundSpan> spans = {{SoundKind::tone, 330, 50}, {SoundKind::silence, 0, 6},
                                          {SoundKind::tone, 262, 50}, {SoundKind::silence, 0, 14}};
    const int samples = static_cast<int>(120 * rate / soundUnitsPerSecond);
    SpeakerVoice whole;
    whole.sampleRate = rate;
    const std::vector<float> once = render(whole, spans, samples);

    // The same sound in buffers of 480 samples (4 units each), the spans cut at their edges.
    SpeakerVoice pieces;
    pieces.sampleRate = rate;
    std::vector<float> joined;
    size_t next = 0;
    double left = spans[0].units;
    for (int done = 0; done < samples; done += 480) {
        std::vector<SoundSpan> part;
        double want = 4;
        while (want > 1e-9) {
            const double take = std::min(want, left);
            part.push_back({spans[next].kind, spans[next].frequency, take});
            want -= take;
            left -= take;
            if (left <= 1e-9 && next + 1 < spans.size()) left = spans[++next].units;
        }
        const std::vector<float> chunk = render(pieces, part, 480);
        joined.insert(joined.end(), chunk.begin(), chunk.end());
    }
    ASSERT_EQ(joined.size(), once.size());
    for (size_t i = 0; i < once.size(); ++i) ASSERT_NEAR(joined[i], once[i], 1e-5f) << i;
}

TEST(SpeakerVoiceTest, TheBellIsASofterToneNear800Hz) {
    SpeakerVoice voice;
    voice.sampleRate = rate;
    const int samples = static_cast<int>(100 * rate / soundUnitsPerSecond);
    const std::vector<float> s = render(voice, {{SoundKind::bell, 800, 100}}, samples);
    EXPECT_NEAR(measuredFrequency(s, 500, s.size() - 500), 800, 2);
    const float level = peak(s, 0, s.size());
    EXPECT_GT(level, 0.05f);
    EXPECT_LE(level, bellVolume);
}

}  // namespace
}  // namespace tiltblox
