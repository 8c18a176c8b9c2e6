// choices.js - the player's choices beside the picture: the colour mode (the game's own
// colours, patterns on the block colours, or colours kept apart for a kind of colour vision)
// and the player's own keys for play. Both are kept in the browser (localStorage) and handed
// to the program when it starts; only what the canvas shows and what keys do in play change.
var choices = (function () {
  var coloursKey = 'tiltblox-colours', keysKey = 'tiltblox-keys';
  var button = document.getElementById('choices');
  var panel = document.getElementById('choicesPanel');
  var select = document.getElementById('colours');
  var rows = document.getElementById('ownKeys');
  var said = document.getElementById('keysSaid');
  var inputs = {};
  var self = {};

  function kept(name) {
    try { return localStorage.getItem(name); } catch (e) { return null; }
  }
  function keep(name, value) {
    try { localStorage.setItem(name, value); } catch (e) { /* the choice lasts as long as the page */ }
  }

  // The keys as the settings file's key lines have them: ACTION = KEYS, one a line.
  function keysText() {
    return facts.playActions.filter(function (action) { return inputs[action].value.trim(); })
      .map(function (action) { return action + ' = ' + inputs[action].value.trim(); }).join('\n');
  }
  function showKeys(text) {
    var values = {};
    (text || '').split('\n').forEach(function (line) {
      var equals = line.indexOf('=');
      if (equals > 0) values[line.slice(0, equals).trim().toLowerCase()] = line.slice(equals + 1).trim();
    });
    facts.playActions.forEach(function (action) { inputs[action].value = values[action] || ''; });
  }

  function readText(pointer) {
    var end = pointer;
    while (Module.HEAPU8[end]) end++;
    return new TextDecoder().decode(Module.HEAPU8.subarray(pointer, end));
  }

  // Hands the program the keys; says what it could not take.
  function applyKeys() {
    if (!life.ready) return;
    var bytes = new TextEncoder().encode(keysText());
    var room = Module._tb_text_room(bytes.length + 1);
    Module.HEAPU8.set(bytes, room);
    Module.HEAPU8[room + bytes.length] = 0;
    var complaints = readText(Module._tb_set_play_keys(room)).trim();
    said.textContent = complaints ? complaints.split('\n').map(function (complaint) {
      var number = /^line (\d+): /.exec(complaint);
      var action = number ? facts.playActions.filter(function (a) { return inputs[a].value.trim(); })[number[1] - 1] : '';
      return (action ? action + ': ' : '') + complaint.replace(/^line \d+: /, '') + ' (not taken)';
    }).join('\n') : '';
  }
  function applyColours() {
    if (life.ready) Module._tb_set_colours(Math.max(0, facts.colourModes.indexOf(select.value)));
  }

  facts.colourModes.forEach(function (mode) {
    var option = document.createElement('option');
    option.value = option.textContent = mode;
    select.appendChild(option);
  });
  facts.playActions.forEach(function (action) {
    var label = document.createElement('label');
    label.textContent = action;
    var input = document.createElement('input');
    input.id = 'key-' + action;
    input.spellcheck = false;
    input.autocomplete = 'off';
    input.placeholder = { left: 'left kp4', right: 'right kp6', drop: 'space', pause: 'p', sound: 's',
      board: 'c', quit: 'q' }[action] || '';
    input.addEventListener('input', function () {
      keep(keysKey, keysText());
      applyKeys();
    });
    label.appendChild(input);
    rows.appendChild(label);
    inputs[action] = input;
  });
  var keptColours = kept(coloursKey);
  select.value = facts.colourModes.indexOf(keptColours) >= 0 ? keptColours : facts.colourModes[0];
  showKeys(kept(keysKey));

  select.addEventListener('change', function () {
    keep(coloursKey, select.value);
    applyColours();
  });
  button.addEventListener('click', function (event) {
    event.preventDefault();
    panel.style.display = panel.style.display === 'flex' ? 'none' : 'flex';
  });
  document.getElementById('choicesDone').addEventListener('click', function (event) {
    event.preventDefault();
    panel.style.display = 'none';
    button.blur();
  });

  // What the canvas shows for a colour index in the mode chosen (the touch buttons of a
  // colour question wear it), as a CSS colour.
  self.colour = function (index) {
    if (!life.ready) return facts.palette[index];
    return '#' + (Module._tb_shown_colour(index) >>> 0).toString(16).padStart(6, '0');
  };

  // Keys typed into the panel are the panel's, never the game's.
  self.owns = function (target) { return !!(target && panel.contains(target)); };

  // The program runs: it gets the choices kept.
  self.started = function () {
    applyColours();
    applyKeys();
  };

  return self;
})();
