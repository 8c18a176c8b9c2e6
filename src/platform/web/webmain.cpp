// webmain.cpp - the program entry of the web page: no arguments, the run recorded (or a
// recording watched), the whole game in programEntry(), and the page told when it returns (as
// after the start-up failure message).
#include "game.h"
#include "platform/backend.h"
#include "platform/web/webinternal.h"

int main() {
    if (!tiltblox::web::startWebRun()) tiltblox::backend::exitProcess(1);
    tiltblox::backend::exitProcess(tiltblox::programEntry());
}
