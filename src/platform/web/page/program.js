// program.js - the program: its files fetched with a progress line, then started with the
// page's answers to its calls (Module.tb, one function for each call in webinternal.h).
var program = (function () {
  // The pictures come with the page, packed in one file that the page fetches itself before
  // it loads the program. Where that file cannot be had, the program gets an empty package
  // in its place and the game's folder no pictures: the game then says what it needs.
  var picturesPacked = false;
  var files = [['tiltblox.data', 'the pictures'], ['tiltblox.wasm', 'the game']];
  var received = {}, sizes = {};

  function progress() {
    var got = 0, total = 0, known = true;
    files.forEach(function (file) {
      got += received[file[0]] || 0;
      if (sizes[file[0]]) total += sizes[file[0]];
      else known = false;
    });
    var kb = Math.round(got / 1024);
    life.say(known && total > 0 ? 'TILTBLOX is loading... ' + Math.floor(100 * got / total) + '% (' + kb + ' of ' +
      Math.round(total / 1024) + ' KB)' : 'TILTBLOX is loading... ' + kb + ' KB');
  }

  // The whole file, with the bytes counted as they arrive; null where it cannot be had.
  function fetchCounted(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(response.status);
      sizes[name] = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var parts = [];
      received[name] = 0;
      return (function next() {
        return reader.read().then(function (step) {
          if (step.done) {
            var whole = new Uint8Array(received[name]), at = 0;
            parts.forEach(function (part) { whole.set(part, at); at += part.length; });
            return whole.buffer;
          }
          parts.push(step.value);
          received[name] += step.value.length;
          progress();
          return next();
        });
      })();
    }).catch(function () { return null; });
  }

  // A copy of the pictures goes into the game's folder unless it holds them already.
  function placePictures() {
    if (picturesPacked) ['TILTBLOX.OV0', 'TILTBLOX.OV1'].forEach(function (name) {
      FS.writeFile(storage.folder + '/' + name, FS.readFile('/pictures/' + name));
    });
    FS.chdir(storage.folder);
  }

  var calls = {
    nowMs: function () { return life.gameMs() * life.clockRate; },
    clockRate: function () { return life.clockRate * Math.max(1, life.viewRate()); },
    localMs: function () {
      var d = new Date(Date.now() - life.stoodStillMs());
      return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
    },
    sleep: life.sleep,
    nextEvent: keys.nextEvent,
    pageHidden: function () { return document.hidden; },
    keepFiles: function (done) {
      storage.keepFiles(function (kept) {
        done(kept);
        recordings.keep();
      });
    },
    keysWanted: touch.keysWanted,
    textClear: life.textClear,
    textPrint: life.textPrint,
    programEnded: function (status) {
      life.programEnded(status);
      recordings.ended();
    },
    canvasSize: canvas.canvasSize,
    present: canvas.present,
    audioRunning: audio.audioRunning,
    audioWanted: audio.audioWanted,
    audioNode: null  // the page's audio node once it plays (for the page's tests)
  };

  var Module = window.Module = {
    canvas: canvas.element,
    preRun: [storage.mount],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onRuntimeInitialized: function () {
      placePictures();
      life.started();
      choices.started();
      canvas.layout();
    },
    tb: calls
  };

  // After one visit the page installs and plays with no network (sw.js keeps its files).
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function () {});
  }

  function start() {
    if (location.protocol === 'file:') {
      life.say('TILTBLOX cannot start from a file opened on this computer: browsers keep such a page from ' +
        'its own files. Serve the folder instead (scripts/web --serve, or any web server) and open its address.');
      return;
    }
    keepForOffline();
    progress();
    Promise.all([fetchCounted('tiltblox.data'), fetchCounted('tiltblox.wasm')]).then(function (got) {
      var data = got[0], wasm = got[1];
      picturesPacked = !!data;
      Module.getPreloadedPackage = function (name, size) { return data || new ArrayBuffer(size); };
      if (wasm) Module.wasmBinary = wasm;
      var script = document.createElement('script');
      script.src = 'tiltblox.js';
      script.onerror = function () { life.say('TILTBLOX could not load its program (tiltblox.js): try reloading the page.'); };
      document.body.appendChild(script);
    });
  }

  return { start: start, calls: calls };
})();
program.start();
