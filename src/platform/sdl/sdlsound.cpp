// sdlsound.cpp - the audio device that plays the sound queue through the speaker voice.
#include <SDL.h>

#include <atomic>
#include <cstdio>

#include "platform/backend.h"
#include "platform/os/os.h"
#include "platform/platform_internal.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/shared/silentsound.h"
#include "platform/shared/speaker.h"

namespace tiltblox::sdl {

namespace {

constexpr int sampleRate = 48000;
constexpr int bufferSamples = 512;  // about 11 ms: tones start and stop on time
constexpr int maxSpans = 64;

struct Sound {
    SDL_AudioDeviceID device = 0;
    SpeakerVoice voice;         // touched only by the audio thread once the device runs
    SilentSound silent;         // without a device
    std::atomic<bool> held{false};
    std::atomic<int> volume{100};  // 0 silent .. 100 full
    std::atomic<bool> racing{false};  // the game's clock runs faster than the machine's: unheard
};
Sound sound;

void SDLCALL fillAudio(void*, Uint8* stream, int length) {
    float* out = reinterpret_cast<float*>(stream);
    const int count = length / static_cast<int>(sizeof(float));
    SoundSpan spans[maxSpans];
    const double units = count * soundUnitsPerSecond / sound.voice.sampleRate;
    int spanCount = 1;
    if (sound.held || sound.racing)  // the queue stands still or runs unheard: the voice fades out
        spans[0] = SoundSpan{SoundKind::silence, 0, units};
    else
        spanCount = soundPull(units, spans, maxSpans);
    speakerRender(sound.voice, spans, spanCount, out, count);
    // The volume as the ear hears it: the amplitude goes with the square of the setting.
    const float level = static_cast<float>(sound.volume.load(std::memory_order_relaxed)) / 100.0f;
    const float gain = level * level;
    if (gain < 1.0f)
        for (int i = 0; i < count; ++i) out[i] *= gain;
}

// Whatever the audio libraries say on stderr while a device is looked for (the sound
// servers and ALSA name every card they miss) goes nowhere: the game says it in one line.
struct QuietStderr {
    QuietStderr() : saved(os::quietStandardError()) {}
    ~QuietStderr() { os::restoreStandardError(saved); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    int saved = -1;
};

bool openDevice() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = bufferSamples;
    want.callback = fillAudio;
    SDL_AudioSpec have{};
    sound.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (sound.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    sound.voice = SpeakerVoice{};
    sound.voice.sampleRate = have.freq;
    SDL_PauseAudioDevice(sound.device, 0);
    return true;
}

}  // namespace

// Without a device the tunes run on the clock, unheard, so that the game keeps its pace.
void soundOpen() {
    silentSoundFrom(sound.silent, backend::nowPit());
    if (!openDevice()) std::fputs("no sound device: playing without sound\n", stderr);
}

void soundClose() {
    if (sound.device == 0) return;
    SDL_CloseAudioDevice(sound.device);
    sound.device = 0;
    silentSoundFrom(sound.silent, backend::nowPit());
}

void soundFollowClock(uint64_t now) {
    if (sound.device == 0 || sound.racing) silentSoundFollow(sound.silent, now);
}

void soundHold(bool held) { sound.held = held; }

void soundRace(bool racing) {
    if (racing && !sound.racing) silentSoundFrom(sound.silent, backend::nowPit());
    sound.racing = racing;
}

void soundRestart() { silentSoundFrom(sound.silent, 0); }

void soundSetVolume(int volume) { sound.volume = volume; }

}  // namespace tiltblox::sdl
