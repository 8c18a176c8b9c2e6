// library.js - the page's side of the web back end: the functions the game's program calls.
// The page (page.js) keeps its state in Module.tb: key events, the canvas, audio, storage.
mergeInto(LibraryManager.library, {
  tb_now_ms: function () {
    return Module['tb'].gameMs() * Module['tb'].clockRate;
  },
  tb_clock_rate: function () {
    return Module['tb'].clockRate;
  },
  tb_local_ms: function () {
    var d = new Date(Date.now() - Module['tb'].stoodStillMs());
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
  },
  tb_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['tb'].sleep(ms, wakeUp);
    });
  },
  tb_next_event: function () {
    var events = Module['tb'].events;
    return events.length ? events.shift() : 0;
  },
  tb_page_hidden: function () {
    return document.hidden ? 1 : 0;
  },
  tb_keep_files: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['tb'].keepFiles(function (ok) { wakeUp(ok ? 1 : 0); });
    });
  },
  tb_keys_wanted: function (want, keys) {
    Module['tb'].keysWanted(want, UTF8ToString(keys));
  },
  tb_text_clear: function () {
    Module['tb'].textClear();
  },
  tb_text_print: function (row, column, text) {
    Module['tb'].textPrint(row, column, UTF8ToString(text));
  },
  tb_program_ended: function (status) {
    Module['tb'].ended(status);
  },
  tb_canvas_size: function () {
    var canvas = Module['tb'].canvas;
    return (canvas.width << 16) | canvas.height;
  },
  tb_present: function (pixels, width, height, firstRow, lastRow) {
    Module['tb'].present(HEAPU8, pixels, width, height, firstRow, lastRow);
  },
  tb_audio_running: function () {
    return Module['tb'].audioRunning() ? 1 : 0;
  },
  tb_audio_wanted: function () {
    Module['tb'].audioWanted();
  },
});
