// files.js - the player's files panel: the saved game and the board downloaded as stored (the
// same bytes as the desktop game's TILTBLOX.SAV and TILTBLOX.SCR), and a file chosen or dropped
// on the page put in, once the game's own checks take it. A file put in is stored and the page
// starts again with it, so the running game never writes over it.
var files = (function () {
  var names = ['TILTBLOX.SAV', 'TILTBLOX.SCR'];
  var button = document.getElementById('files');
  var panel = document.getElementById('filesPanel');
  var said = document.getElementById('filesSaid');
  var self = {};

  function say(text) {
    said.textContent = text;
    document.body.dataset.filesSaid = text;
  }

  function textAt(pointer) {
    var end = pointer;
    while (Module.HEAPU8[end]) end++;
    return new TextDecoder().decode(Module.HEAPU8.subarray(pointer, end));
  }

  // The game's name for a file a player has (any case: TILTBLOX.sav from elsewhere is one).
  self.gameName = function (name) {
    var upper = String(name).toUpperCase();
    return names.indexOf(upper) >= 0 ? upper : null;
  };

  // Why the game would not read these bytes as `name`, empty when it would (the program says).
  function refused(name, bytes) {
    var room = Module._tb_text_room(Math.max(bytes.length, 1));
    Module.HEAPU8.set(bytes, room);
    return textAt(Module._tb_file_refused(names.indexOf(name), room, bytes.length));
  }

  // Bytes handed to the player as a file of this name (the browser's downloads).
  self.download = function (name, bytes) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  };

  function downloadStored(name) {
    storage.storedFile(name).then(function (bytes) {
      if (!bytes) return say('This browser keeps no ' + name + ' yet.');
      self.download(name, bytes);
    }, function () { say('This browser keeps no files for this page.'); });
  }

  // A file the player has: stored when the game would read it, else its line and nothing more.
  self.take = function (fileName, bytes) {
    panel.style.display = 'flex';
    var name = self.gameName(fileName);
    var why = name ? refused(name, bytes) : 'TILTBLOX keeps only TILTBLOX.SAV and TILTBLOX.SCR';
    if (why) {
      say(fileName + ' was not put in: ' + why + '.');
      document.body.dataset.filesRefused = String(Number(document.body.dataset.filesRefused || 0) + 1);
      return;
    }
    storage.putFile(name, bytes).then(function (stored) {
      if (!stored) return say(fileName + ' was not put in: this browser did not store it.');
      say(name + ' is put in: TILTBLOX starts again with it.');
      location.reload();
    });
  };

  self.ready = function () { return life.ready && typeof Module._tb_file_refused === 'function'; };

  button.addEventListener('click', function () {
    var open = panel.style.display !== 'flex';
    panel.style.display = open ? 'flex' : 'none';
    if (open) say('');
  });
  document.getElementById('filesDone').addEventListener('click', function () { panel.style.display = 'none'; });
  document.getElementById('downloadSaved').addEventListener('click', function () { downloadStored('TILTBLOX.SAV'); });
  document.getElementById('downloadBoard').addEventListener('click', function () { downloadStored('TILTBLOX.SCR'); });
  var chooser = document.getElementById('putFile');
  chooser.addEventListener('change', function () {
    var file = chooser.files[0];
    chooser.value = '';
    if (!file || !self.ready()) return;
    if (file.size > 1024 * 1024) return say(file.name + ' was not put in: it is larger than any file of the game.');
    file.arrayBuffer().then(function (buffer) { self.take(file.name, new Uint8Array(buffer)); });
  });

  return self;
})();
