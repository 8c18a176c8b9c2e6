// recordings.js - the runs recorded in the browser: this run's recording kept as it grows, the
// panel that lists the kept ones (watch, download), a recording file dropped on the page, and
// the viewer's keys while one is watched (space pauses, right arrow 4 or 16 times as fast,
// left arrow from the start, Escape ends).
var recordings = (function () {
  var keep = 100;
  var button = document.getElementById('replays');
  var panel = document.getElementById('replaysPanel');
  var list = document.getElementById('replaysList');
  var said = document.getElementById('replaysSaid');
  var indicator = document.getElementById('viewer');
  var self = {};

  function textAt(pointer) {
    var end = pointer;
    while (Module.HEAPU8[end]) end++;
    return new TextDecoder().decode(Module.HEAPU8.subarray(pointer, end));
  }

  function textInto(text) {
    var bytes = new TextEncoder().encode(text);
    var room = Module._tb_text_room(bytes.length + 1);
    Module.HEAPU8.set(bytes, room);
    Module.HEAPU8[room + bytes.length] = 0;
    return room;
  }

  function lines(text) {
    var facts = {};
    text.split('\n').forEach(function (line) {
      var equals = line.indexOf('=');
      if (equals > 0) facts[line.slice(0, equals)] = line.slice(equals + 1);
    });
    return facts;
  }

  // What a recording holds (made, score, level, initials, length, entry), or { error }.
  function summary(bytes) {
    var room = Module._tb_text_room(Math.max(bytes.length, 1));
    Module.HEAPU8.set(bytes, room);
    return lines(textAt(Module._tb_recording_summary(room, bytes.length)));
  }

  self.summary = summary;

  // ---------------------------------------------------------------- this run

  var kept = 0;
  // This run's recording into the storage, as it stands now.
  self.keep = function () {
    if (!self.running()) return;
    var name = textAt(Module._tb_recording_name());
    var size = Module._tb_recording_size();
    if (!name || !size) return;
    var bytes = Module.HEAPU8.slice(Module._tb_recording_data(), Module._tb_recording_data() + size);
    var whole = life.ended;
    storage.keepRecording(name, bytes, function (names) {
      var pruned = textAt(Module._tb_recordings_to_prune(textInto(names.join('\n')), keep));
      return pruned.split('\n').filter(Boolean);
    }).then(function (stored) {
      if (!stored) return;
      document.body.dataset.recordingsKept = String(++kept);
      if (whole) document.body.dataset.recordingKept = 'whole';  // the run has ended: all of it
    });
  };
  self.running = function () { return life.ready && typeof Module._tb_recording_size === 'function'; };
  // A tab may close at any moment, and a write begun as it closes may be lost: what was
  // recorded is kept every two seconds while it grows, and once more when the tab is hidden.
  var keptSize = 0;
  setInterval(function () {
    if (!self.running() || Module._tb_recording_size() === keptSize) return;
    keptSize = Module._tb_recording_size();
    self.keep();
  }, 2000);
  addEventListener('pagehide', self.keep);
  document.addEventListener('visibilitychange', function () { if (document.hidden) self.keep(); });

  // ---------------------------------------------------------------- the panel

  function say(text) {
    said.textContent = text;
    document.body.dataset.replaysSaid = text;
  }

  function row(name, bytes) {
    var facts = summary(bytes);
    var item = document.createElement('tr');
    var cells = facts.error ? [name, facts.error, '', '', '', ''] :
      [facts.made, facts.score, facts.level, facts.initials || '-', facts.length, facts.entry ? 'board: ' + facts.entry : '-'];
    cells.forEach(function (text) {
      var cell = document.createElement('td');
      cell.textContent = text;
      item.appendChild(cell);
    });
    var actions = document.createElement('td');
    if (!facts.error) {
      var watch = document.createElement('button');
      watch.textContent = 'Watch';
      watch.onclick = function () { storage.watch(name); };
      actions.appendChild(watch);
    }
    var save = document.createElement('button');
    save.textContent = 'Download';
    save.onclick = function () { files.download(name, bytes); };
    actions.appendChild(save);
    item.appendChild(actions);
    item.dataset.name = name;
    return item;
  }

  function fill() {
    list.textContent = '';
    say('');
    storage.recordingNames().then(function (names) {
      return Promise.all(names.reverse().map(function (name) {
        return storage.recording(name).then(function (bytes) { return bytes ? row(name, bytes) : null; });
      }));
    }).then(function (rows) {
      rows.forEach(function (item) { if (item) list.appendChild(item); });
      if (!rows.length) say('No recordings are kept in this browser yet.');
      document.body.dataset.replaysListed = String(rows.length);
    }, function () {
      say('This browser keeps no recordings for this page.');
      document.body.dataset.replaysListed = '0';
    });
  }

  button.addEventListener('click', function () {
    var open = panel.style.display !== 'flex';
    panel.style.display = open ? 'flex' : 'none';
    if (open) {
      self.keep();
      fill();
    }
  });
  document.getElementById('replaysDone').addEventListener('click', function () { panel.style.display = 'none'; });

  // ---------------------------------------------------------------- a file dropped on the page

  // A recording from elsewhere is watched; anything else gets its line and nothing more.
  self.take = function (name, bytes) {
    var facts = summary(bytes);
    if (facts.error) {
      panel.style.display = 'flex';
      say(name + ' is not a recording TILTBLOX can play: ' + facts.error + '.');
      return;
    }
    storage.watch(null, bytes);
  };

  addEventListener('dragover', function (dragEvent) { dragEvent.preventDefault(); });
  addEventListener('drop', function (dropEvent) {
    dropEvent.preventDefault();
    var file = dropEvent.dataTransfer && dropEvent.dataTransfer.files[0];
    if (!file || !self.running()) return;
    if (files.gameName(file.name)) {  // the saved game or the board: the player's files panel's
      if (!files.ready()) return;
      if (file.size > 1024 * 1024) return files.take(file.name, new Uint8Array(0));
      return file.arrayBuffer().then(function (buffer) { files.take(file.name, new Uint8Array(buffer)); });
    }
    if (file.size > 8 * 1024 * 1024) {
      panel.style.display = 'flex';
      say(file.name + ' is not a recording TILTBLOX can play: it is larger than any recording.');
      return;
    }
    file.arrayBuffer().then(function (buffer) { self.take(file.name, new Uint8Array(buffer)); });
  });

  // ---------------------------------------------------------------- watching

  var speed = 1, paused = false;

  function showState() {
    var text = paused ? 'PAUSED: SPACE GOES ON' : speed > 1 ? speed + ' TIMES AS FAST' : '';
    indicator.textContent = text;
    indicator.style.display = text ? 'block' : 'none';
    document.body.dataset.viewer = paused ? 'paused' : String(speed);
  }

  // While a recording is watched the keys belong to the viewer; the game's are the recording's.
  if (storage.watching) {
    document.body.dataset.watching = '1';
    addEventListener('keydown', function (keyEvent) {
      keyEvent.stopImmediatePropagation();
      keyEvent.preventDefault();
      if (keyEvent.repeat || !life.ready) return;
      if (keyEvent.code === 'Space') {
        paused = !paused;
        life.viewClock(paused ? 0 : speed);
      } else if (keyEvent.code === 'ArrowRight') {
        speed = speed === 1 ? 4 : speed === 4 ? 16 : 1;
        if (!paused) life.viewClock(speed);
      } else if (keyEvent.code === 'ArrowLeft') {
        storage.watchAgain();
      } else if (keyEvent.code === 'Escape') {
        location.reload();
      }
      showState();
    }, true);
    addEventListener('keyup', function (keyEvent) { keyEvent.stopImmediatePropagation(); }, true);
  }

  // After the program ended: what became of the watched recording.
  self.ended = function () {
    if (!storage.watching) return self.keep();
    var why = textAt(Module._tb_watch_error());
    document.getElementById('endText').textContent = why ? 'This recording cannot be watched: ' + why + '.' :
      'The recording has been watched to its end.';
    document.body.dataset.watched = why ? 'astray' : 'ok';
    indicator.style.display = 'none';
  };

  return self;
})();
