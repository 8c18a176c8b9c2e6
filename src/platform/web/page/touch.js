// touch.js - on a touch screen, buttons for exactly the keys the game reads now, showing what
// they enter, in the order (and the colours) the screen lists them.
var touch = (function () {
  var key = facts.key, want = facts.want, event = facts.event;
  var active = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  var lastWant = -1, lastKeys = '', lastColours = '';
  var wantNames = [];
  Object.keys(want).forEach(function (name) { wantNames[want[name]] = name; });
  var self = {};

  self.active = function () { return active; };
  self.typing = function () { return lastWant === want.typing; };

  // A letter button enters the letter as it is labelled: upper case, as with Shift.
  function letterButton(letter, colour) {
    return { label: letter, place: key.a + letter.charCodeAt(0) - 65, typed: letter.charCodeAt(0), colour: colour };
  }

  function button(pad, pressed, wide) {
    var element = document.createElement('button');
    element.textContent = pressed.label;
    element.dataset.key = pressed.label;
    if (wide) element.className = 'wide';
    if (pressed.colour !== undefined) {
      element.style.borderColor = choices.colour(pressed.colour);
      element.style.color = choices.colour(pressed.colour);
    }
    var down = false;
    function press(pointerEvent) {
      pointerEvent.preventDefault();
      audio.start();
      if (down) return;
      down = true;
      element.classList.add('down');
      keys.push(event.keyDown, pressed.place, pressed.typed || 0, 0);
    }
    function release(pointerEvent) {
      pointerEvent.preventDefault();
      if (!down) return;
      down = false;
      element.classList.remove('down');
      keys.push(event.keyUp, pressed.place, 0, 0);
    }
    element.addEventListener('pointerdown', press);
    element.addEventListener('pointerup', release);
    element.addEventListener('pointercancel', release);
    element.addEventListener('pointerleave', release);
    element.addEventListener('contextmenu', function (contextEvent) { contextEvent.preventDefault(); });
    pad.appendChild(element);
  }

  // What the game reads now (the program says so at every change); between two reads the
  // last buttons stay.
  self.keysWanted = function (wanted, letters, colours) {
    // What the game reads, for the page's tests as much as for the buttons.
    document.body.dataset.want = wantNames[wanted] || 'none';
    document.body.dataset.keys = letters;
    document.body.dataset.reads = String(Number(document.body.dataset.reads || 0) + 1);
    keys.gameReads(wanted);
    if (wanted === want.none || (wanted === lastWant && letters === lastKeys && colours === lastColours)) return;
    lastWant = wanted;
    lastKeys = letters;
    lastColours = colours;
    var padLeft = canvas.padLeft, padRight = canvas.padRight;
    padLeft.textContent = '';
    padRight.textContent = '';
    var i;
    if (wanted === want.play) {
      button(padLeft, { label: '\u2190', place: key.left }, true);
      button(padLeft, { label: '\u2192', place: key.right }, true);
      button(padRight, { label: 'SPACE', place: key.space, typed: 32 }, true);
      facts.playLetters.split('').forEach(function (letter) { button(padRight, letterButton(letter)); });
    } else if (wanted === want.anyKey) {
      button(padRight, { label: 'KEY', place: key.space, typed: 32 }, true);
      for (i = 0; i < letters.length; i++) button(padRight, letterButton(letters[i]));
    } else if (wanted === want.oneOf) {
      for (i = 0; i < letters.length; i++)
        if (letters[i] >= 'A' && letters[i] <= 'Z')
          button(padRight, letterButton(letters[i], colours ? parseInt(colours[i], 16) : undefined));
    } else if (wanted === want.typing) {
      for (i = 0; i < 26; i++) button(padRight, letterButton(String.fromCharCode(65 + i)));
      button(padRight, { label: 'ENTER', place: key.enter }, true);
    }
    canvas.layout();
  };

  addEventListener('pointerdown', function (pointerEvent) {
    audio.start();
    if (pointerEvent.pointerType === 'touch' && !active) {
      active = true;
      canvas.layout();
    }
  });

  return self;
})();
