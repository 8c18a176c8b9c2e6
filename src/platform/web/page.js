// page.js - the TILTBLOX page: lays out the canvas and the touch buttons, passes keys on, plays
// the audio, keeps the files in the browser's storage and shows the end.
(function () {
  'use strict';

  var params = new URLSearchParams(location.search);
  // For the page's own tests: "clock=N" runs the game's clock N times faster (silently), and
  // "pixels" gives the canvas the page's own 640 x 350 pixels, enlarged by the browser.
  var clockRate = Math.max(1, Math.min(64, parseInt(params.get('clock') || '1', 10) || 1));
  var exactPixels = params.has('pixels');

  var folder = '/tiltblox';
  var canvas = document.getElementById('screen');
  var context2d = canvas.getContext('2d', { alpha: false });
  var padLeft = document.getElementById('padLeft');
  var padRight = document.getElementById('padRight');
  var textBox = document.getElementById('text');

  var ready = false;       // the program runs
  var ended = false;       // and has ended
  var touchMode = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  var storageKept = false; // the browser keeps the files
  var printed = [];        // every line the program printed on the text screen

  // ---------------------------------------------------------------- waits

  var pendingWake = null;
  var sleepTimer = 0;

  function wake() {
    if (!pendingWake) return;
    var wakeUp = pendingWake;
    pendingWake = null;
    clearTimeout(sleepTimer);
    wakeUp(0);
  }

  var restChannel = new MessageChannel();
  var restUntil = 0;
  restChannel.port1.onmessage = function () {
    if (performance.now() >= restUntil) wake();
    else restChannel.port2.postMessage(0);
  };
  function shortRest(until) {
    restUntil = until;
    restChannel.port2.postMessage(0);
  }

  // ---------------------------------------------------------------- keys

  var modShift = 1, modCtrl = 2, modAlt = 4, modGui = 8, modCaps = 16, modNum = 32;
  var keyDown = 1, keyUp = 2, focusLost = 3;
  var f1 = 0x3a, f12 = 0x45;

  // Browser key codes (the key's place) as USB keyboard usages.
  var usages = {
    Enter: 0x28, Escape: 0x29, Backspace: 0x2a, Tab: 0x2b, Space: 0x2c, Minus: 0x2d, Equal: 0x2e,
    BracketLeft: 0x2f, BracketRight: 0x30, Backslash: 0x31, IntlHash: 0x32, Semicolon: 0x33, Quote: 0x34,
    Backquote: 0x35, Comma: 0x36, Period: 0x37, Slash: 0x38, CapsLock: 0x39,
    PrintScreen: 0x46, ScrollLock: 0x47, Pause: 0x48, Insert: 0x49, Home: 0x4a, PageUp: 0x4b, Delete: 0x4c,
    End: 0x4d, PageDown: 0x4e, ArrowRight: 0x4f, ArrowLeft: 0x50, ArrowDown: 0x51, ArrowUp: 0x52,
    NumLock: 0x53, NumpadDivide: 0x54, NumpadMultiply: 0x55, NumpadSubtract: 0x56, NumpadAdd: 0x57,
    NumpadEnter: 0x58, Numpad0: 0x62, NumpadDecimal: 0x63, IntlBackslash: 0x64,
    ControlLeft: 0xe0, ShiftLeft: 0xe1, AltLeft: 0xe2, MetaLeft: 0xe3,
    ControlRight: 0xe4, ShiftRight: 0xe5, AltRight: 0xe6, MetaRight: 0xe7
  };
  (function () {
    var i;
    for (i = 0; i < 26; i++) usages['Key' + String.fromCharCode(65 + i)] = 0x04 + i;
    for (i = 1; i <= 9; i++) usages['Digit' + i] = 0x1e + i - 1;
    usages.Digit0 = 0x27;
    for (i = 1; i <= 12; i++) usages['F' + i] = f1 + i - 1;
    for (i = 1; i <= 9; i++) usages['Numpad' + i] = 0x59 + i - 1;
  })();

  function isKeypad(usage) { return usage >= 0x59 && usage <= 0x63; }

  function modsOf(event, usage) {
    var mods = 0;
    if (event.shiftKey) mods |= modShift;
    if (event.ctrlKey) mods |= modCtrl;
    if (event.altKey) mods |= modAlt;
    if (event.metaKey) mods |= modGui;
    if (event.getModifierState && event.getModifierState('CapsLock')) mods |= modCaps;
    // The keypad types what the browser says it types: digits mean Num Lock on (Shift
    // turns it round), anything else the cursor keys.
    if (isKeypad(usage)) {
      var digits = /^[0-9.,]$/.test(event.key);
      if (digits !== event.shiftKey) mods |= modNum;
    }
    return mods;
  }

  function letterOf(event) {
    var key = event.key;
    if (key && key.length === 1) {
      var lower = key.toLowerCase();
      if (lower >= 'a' && lower <= 'z') return lower.charCodeAt(0);
    }
    return 0;
  }

  function pushEvent(kind, usage, letter, mods) {
    if (!ready || ended) return;
    Module.tb.events.push(kind | usage << 8 | letter << 16 | mods << 24);
    wake();
  }

  addEventListener('keydown', function (event) {
    startAudio();
    var usage = usages[event.code];
    if (!usage || !ready) return;
    var mods = modsOf(event, usage);
    if (Module._tb_is_full_screen_toggle(usage, mods)) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (ended) return;  // the end screen's keys are the browser's own (Enter starts again)
    var letter = letterOf(event);
    // Keys the game reads do nothing else; the browser's own shortcuts stay its own.
    if (Module._tb_gives_key(usage, letter, mods) && !(mods & (modCtrl | modAlt | modGui)) &&
        !(usage >= f1 && usage <= f12))
      event.preventDefault();
    if (event.repeat) return;  // the game's own typematic repeats held keys
    pushEvent(keyDown, usage, letter, mods);
  });
  addEventListener('keyup', function (event) {
    var usage = usages[event.code];
    if (usage) pushEvent(keyUp, usage, 0, 0);
  });
  addEventListener('blur', function () { pushEvent(focusLost, 0, 0, 0); });

  // ---------------------------------------------------------------- a hidden page

  // While the page is hidden the game's clock stands still: the game waits where it is and
  // costs next to nothing, and goes on as it was when the page is shown again.
  var hiddenSince = document.hidden ? performance.now() : -1;
  var hiddenTotal = 0;

  function gameMs() {
    var now = hiddenSince >= 0 ? hiddenSince : performance.now();
    return now - hiddenTotal;
  }

  function stoodStillMs() {
    return hiddenTotal + (hiddenSince >= 0 ? performance.now() - hiddenSince : 0);
  }

  document.addEventListener('visibilitychange', function () {
    if (document.hidden && hiddenSince < 0) {
      hiddenSince = performance.now();
      if (audio) audio.suspend().catch(function () {});
    } else if (!document.hidden && hiddenSince >= 0) {
      hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = -1;
      if (audio && !audioResting) audio.resume().catch(function () {});
    }
    wake();
  });

  // ---------------------------------------------------------------- touch buttons

  var wantPlay = 1, wantAnyKey = 2, wantOneOf = 3, wantTyping = 4;
  var lastWant = 0, lastKeys = '';

  function letterButton(letter) {
    return { label: letter, usage: 0x04 + letter.charCodeAt(0) - 65, letter: letter.toLowerCase().charCodeAt(0) };
  }

  function button(pad, key, wide) {
    var element = document.createElement('button');
    element.textContent = key.label;
    element.dataset.key = key.label;
    if (wide) element.className = 'wide';
    var down = false;
    function press(event) {
      event.preventDefault();
      startAudio();
      if (down) return;
      down = true;
      element.classList.add('down');
      pushEvent(keyDown, key.usage, key.letter || 0, 0);
    }
    function release(event) {
      event.preventDefault();
      if (!down) return;
      down = false;
      element.classList.remove('down');
      pushEvent(keyUp, key.usage, 0, 0);
    }
    element.addEventListener('pointerdown', press);
    element.addEventListener('pointerup', release);
    element.addEventListener('pointercancel', release);
    element.addEventListener('pointerleave', release);
    element.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    pad.appendChild(element);
  }

  // The buttons for exactly the keys that the game reads now; between two reads the last
  // buttons stay.
  var wantNames = ['none', 'play', 'anyKey', 'oneOf', 'typing'];

  function showButtons(want, keys) {
    // What the game reads, for the page's tests as much as for the buttons.
    document.body.dataset.want = wantNames[want] || 'none';
    document.body.dataset.keys = keys;
    document.body.dataset.reads = String(Number(document.body.dataset.reads || 0) + 1);
    if (want === 0 || (want === lastWant && keys === lastKeys)) return;
    lastWant = want;
    lastKeys = keys;
    padLeft.textContent = '';
    padRight.textContent = '';
    var i;
    if (want === wantPlay) {
      button(padLeft, { label: '\u2190', usage: usages.ArrowLeft }, true);
      button(padLeft, { label: '\u2192', usage: usages.ArrowRight }, true);
      button(padRight, { label: 'SPACE', usage: usages.Space }, true);
      'PSCQ'.split('').forEach(function (letter) { button(padRight, letterButton(letter)); });
    } else if (want === wantAnyKey) {
      button(padRight, { label: 'KEY', usage: usages.Space }, true);
    } else if (want === wantOneOf) {
      for (i = 0; i < keys.length; i++)
        if (keys[i] >= 'A' && keys[i] <= 'Z') button(padRight, letterButton(keys[i]));
    } else if (want === wantTyping) {
      for (i = 0; i < 26; i++) button(padRight, letterButton(String.fromCharCode(65 + i)));
      button(padRight, { label: 'ENTER', usage: usages.Enter }, true);
    }
    layout();
  }

  // ---------------------------------------------------------------- layout

  // The picture as large as it can be at 4:3 in the window, black around it; on a touch
  // screen the buttons sit beside it (landscape) or below it (portrait), never over it.
  function layout() {
    if (!ready) return;
    var width = innerWidth, height = innerHeight;
    var ratio = devicePixelRatio || 1;
    var region = { x: 0, y: 0, width: width, height: height };
    var showPads = touchMode && !ended;
    var landscape = width >= height;
    var typing = lastWant === wantTyping;
    if (showPads) {
      if (landscape) {
        // Room at the top for the full-screen button.
        var side = Math.round(Math.min(Math.max(width * (typing ? 0.4 : 0.15), 100), typing ? 420 : 200));
        var leftSide = typing ? 0 : side;
        region = { x: leftSide, y: 0, width: width - side - leftSide, height: height };
        place(padLeft, 0, 40, leftSide, height - 40);
        place(padRight, width - side, 40, side, height - 40);
      } else {
        var below = Math.round(Math.max(height * 0.3, 140));
        region = { x: 0, y: 0, width: width, height: height - below };
        place(padLeft, 0, height - below, width / 2, below);
        place(padRight, width / 2, height - below, width / 2, below);
        if (typing) {
          place(padLeft, 0, 0, 0, 0);
          place(padRight, 0, height - below, width, below);
        }
      }
    }
    padLeft.style.display = padRight.style.display = showPads ? 'flex' : 'none';
    padRight.classList.toggle('keyboard', typing);
    var pointer = Module._tb_picture_area(Math.round(region.width * ratio), Math.round(region.height * ratio));
    var area = Module.HEAP32.subarray(pointer >> 2, (pointer >> 2) + 4);
    var pixelsWide = exactPixels ? 640 : Math.max(1, area[2]);
    var pixelsHigh = exactPixels ? 350 : Math.max(1, area[3]);
    if (canvas.width !== pixelsWide || canvas.height !== pixelsHigh) {
      canvas.width = pixelsWide;
      canvas.height = pixelsHigh;
    }
    canvas.style.left = (region.x + area[0] / ratio) + 'px';
    canvas.style.top = (region.y + area[1] / ratio) + 'px';
    canvas.style.width = (area[2] / ratio) + 'px';
    canvas.style.height = (area[3] / ratio) + 'px';
    canvas.style.display = ended ? 'none' : 'block';
    wake();
  }

  function place(element, x, y, width, height) {
    element.style.left = x + 'px';
    element.style.top = y + 'px';
    element.style.width = width + 'px';
    element.style.height = height + 'px';
  }

  addEventListener('resize', layout);
  addEventListener('pointerdown', function (event) {
    startAudio();
    if (event.pointerType === 'touch' && !touchMode) {
      touchMode = true;
      layout();
    }
  });

  function toggleFullScreen() {
    var element = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (element.requestFullscreen) {
      element.requestFullscreen().catch(function () {});
    }
  }
  document.getElementById('full').addEventListener('click', function (event) {
    event.preventDefault();
    startAudio();
    toggleFullScreen();
  });

  // ---------------------------------------------------------------- audio

  var audio = null;         // the AudioContext, made at the first gesture
  var audioNode = null;
  var audioResting = false; // suspended by us while nothing is queued
  var audioWaking = false;
  var quietBlocks = 0;

  function startAudio() {
    if (audio || !ready) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    var context;
    try {
      context = new Context();
      audioNode = context.createScriptProcessor(1024, 0, 1);
    } catch (e) {
      return;
    }
    audio = context;
    audioNode.onaudioprocess = function (event) {
      var out = event.outputBuffer.getChannelData(0);
      if (ended) {
        out.fill(0);
        return;
      }
      var pointer = Module._tb_audio_render(out.length, context.sampleRate);
      out.set(Module.HEAPF32.subarray(pointer >> 2, (pointer >> 2) + out.length));
      // After a second with nothing queued the audio rests until the next sound.
      quietBlocks = Module._tb_audio_pending() > 0 ? 0 : quietBlocks + 1;
      if (quietBlocks * out.length > context.sampleRate && !audioResting && !audioWaking) {
        audioResting = true;
        context.suspend().catch(function () {});
      }
    };
    audioNode.connect(audio.destination);
    Module.tb.audioNode = audioNode;
    audio.resume().catch(function () {});
    audio.onstatechange = wake;
  }

  // ---------------------------------------------------------------- files

  var syncing = false;
  var syncQueue = [];

  // Writes the folder's state into the browser's storage, one sync after the other: a sync
  // stores every change in one transaction, so a page closed meanwhile keeps the state
  // before it or after it.
  function keepFiles(done) {
    if (!storageKept) {
      done(false);
      return;
    }
    syncQueue.push(done);
    if (syncing) return;
    (function next() {
      if (!syncQueue.length) {
        syncing = false;
        return;
      }
      syncing = true;
      var waiting = syncQueue.splice(0, syncQueue.length);
      try {
        FS.syncfs(false, function (error) {
          waiting.forEach(function (callback) { callback(!error); });
          next();
        });
      } catch (e) {
        waiting.forEach(function (callback) { callback(false); });
        next();
      }
    })();
  }

  // The game's folder lives in the browser's storage; where the browser refuses it, the
  // game plays with files that last as long as the page.
  function mountFolder() {
    FS.mkdir(folder);
    addRunDependency('tiltblox-folder');
    function mounted(kept) {
      storageKept = kept;
      removeRunDependency('tiltblox-folder');
    }
    try {
      FS.mount(IDBFS, {}, folder);
      FS.syncfs(true, function (error) { mounted(!error); });
    } catch (e) {
      mounted(false);
    }
  }

  // The pictures come with the page, packed in one file that the page fetches itself before
  // it loads the program. Where that file cannot be had, the program gets an empty package
  // in its place and the game's folder no pictures: the game then says what it needs.
  var picturesPacked = false;
  var packageName = 'tiltblox.data';

  function loadProgram() {
    var script = document.createElement('script');
    script.src = 'tiltblox.js';
    document.body.appendChild(script);
  }

  fetch(packageName).then(function (response) {
    if (!response.ok) throw new Error(response.status);
    return response.arrayBuffer();
  }).then(function (data) {
    picturesPacked = true;
    return data;
  }, function () {
    return null;
  }).then(function (data) {
    Module.getPreloadedPackage = function (name, size) { return data || new ArrayBuffer(size); };
    loadProgram();
  });

  // A copy of the pictures goes into the game's folder unless it holds them already.
  function placePictures() {
    if (picturesPacked) ['TILTBLOX.OV0', 'TILTBLOX.OV1'].forEach(function (name) {
      var packed = FS.readFile('/pictures/' + name);
      var present = null;
      try { present = FS.readFile(folder + '/' + name); } catch (e) { present = null; }
      var same = present && present.length === packed.length;
      for (var i = 0; same && i < packed.length; i++) same = packed[i] === present[i];
      if (!same) FS.writeFile(folder + '/' + name, packed);
    });
    FS.chdir(folder);
  }

  // ---------------------------------------------------------------- text screen and the end

  function showText() {
    textBox.style.display = ended ? 'none' : 'block';
  }

  document.getElementById('again').addEventListener('click', function () { location.reload(); });

  // ---------------------------------------------------------------- the program

  var Module = window.Module = {
    canvas: canvas,
    preRun: [mountFolder],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onRuntimeInitialized: function () {
      placePictures();
      ready = true;
      document.getElementById('loading').style.display = 'none';
      layout();
    },
    tb: {
      clockRate: clockRate,
      canvas: canvas,
      events: [],
      audioNode: null,
      sleep: function (ms, wakeUp) {
        pendingWake = wakeUp;
        if (clockRate > 1 && ms < 5) {
          // A clock run faster wants short rests that the browser's timers (at least 4 ms
          // once nested) cannot give: a message round trip gives the browser its turn.
          shortRest(performance.now() + ms / clockRate);
          return;
        }
        sleepTimer = setTimeout(wake, ms);
      },
      keepFiles: keepFiles,
      keysWanted: showButtons,
      textClear: function () {
        textBox.textContent = '';
      },
      textPrint: function (row, column, text) {
        printed.push(text);
        textBox.textContent += text + '\n';
        showText();
      },
      ended: function (status) {
        ended = true;
        document.getElementById('endLines').textContent = printed.join('\n');
        document.getElementById('end').style.display = 'flex';
        document.body.dataset.ended = String(status);
        if (audio) {
          audioNode.disconnect();
          audio.close().catch(function () {});
        }
        audio = null;
        layout();
        showText();
        document.getElementById('again').focus();
      },
      present: function (heap, pixels, width, height, firstRow, lastRow) {
        // When the first picture (the title) was shown, in ms since the navigation began.
        if (!document.body.dataset.firstFrame) document.body.dataset.firstFrame = performance.now().toFixed(1);
        var image = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, width * height * 4), width, height);
        context2d.putImageData(image, 0, 0, 0, firstRow, width, lastRow - firstRow + 1);
      },
      audioRunning: function () {
        return !!audio && (audio.state === 'running' || audioResting || hiddenSince >= 0);
      },
      gameMs: gameMs,
      stoodStillMs: stoodStillMs,
      audioWanted: function () {
        if (!audioResting || audioWaking || hiddenSince >= 0) return;
        audioWaking = true;
        audio.resume().then(function () {
          audioResting = false;
          audioWaking = false;
          quietBlocks = 0;
        }, function () { audioWaking = false; });
      }
    }
  };
  if (exactPixels) canvas.className = 'exact';
})();
