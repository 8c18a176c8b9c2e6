// padbuttons.cpp - the controller's buttons as keys, by what the game listens for.
#include "platform/shared/padbuttons.h"

#include <algorithm>

namespace tiltblox {

namespace {

// What the face buttons answer at each of the game's questions, found by the letters the
// question takes. Y is yellow and nothing else: pressed by habit at "QUIT TILTBLOX ? (Y/N)" it
// must not end the game unasked. A is yes, and B, the safe answer, no.
struct Question {
    const char* letters;  // in any order
    char a, b, x, y, rightShoulder;
};
constexpr Question questions[] = {
    {"YN", 'Y', 'N', 0, 0, 0},           // quit? another game?
    {"LDE", 'L', 'D', 'E', 0, 0},        // the saved game: load, don't load, erase
    {"PYGBR", 'G', 'R', 'B', 'Y', 'P'},  // the colour guess
};

std::string sortedLetters(std::string letters) {
    std::sort(letters.begin(), letters.end());
    return letters;
}

char answerLetter(PadButton button, const std::string& answers) {
    for (const Question& question : questions) {
        if (sortedLetters(question.letters) != sortedLetters(answers)) continue;
        switch (button) {
        case PadButton::a: return question.a;
        case PadButton::b: return question.b;
        case PadButton::x: return question.x;
        case PadButton::y: return question.y;
        case PadButton::rightShoulder: return question.rightShoulder;
        default: return '\0';
        }
    }
    return '\0';
}

PadKey letter(char upperCase) {
    if (upperCase < 'A' || upperCase > 'Z') return {};
    return {static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::a) + (upperCase - 'A')), upperCase};
}

}  // namespace

PadKey padKey(PadButton button, KeyWant want, const std::string& letters) {
    const bool direction = button == PadButton::up || button == PadButton::down || button == PadButton::left ||
                           button == PadButton::right;
    switch (want) {
    case KeyWant::none:
    case KeyWant::play:
        switch (button) {
        case PadButton::up: return {PhysicalKey::up};
        case PadButton::down: return {PhysicalKey::down};
        case PadButton::left: return {PhysicalKey::left};
        case PadButton::right: return {PhysicalKey::right};
        case PadButton::a: return {PhysicalKey::space};
        case PadButton::start: return letter('P');
        case PadButton::back: return letter('Q');
        default: return {};
        }
    case KeyWant::anyKey:
        return button == PadButton::back ? letter('S') : PadKey{PhysicalKey::enter};
    case KeyWant::oneOf:
        return direction ? PadKey{} : letter(answerLetter(button, letters));
    default:
        return {};
    }
}

}  // namespace tiltblox
