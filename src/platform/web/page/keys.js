// keys.js - the keyboard: each key as the program knows it (its place, what the player's
// layout typed, the modifiers), queued for the program; keys the game reads stay the game's.
var keys = (function () {
  var key = facts.key, mod = facts.mod, event = facts.event;
  var self = { events: [] };

  // Browser key codes (the key's place) as the program's key places.
  var places = {
    Enter: key.enter, Escape: key.escape, Backspace: key.backspace, Tab: key.tab, Space: key.space,
    Minus: key.minus, Equal: key.equals, BracketLeft: key.leftBracket, BracketRight: key.rightBracket,
    Backslash: key.backslash, IntlHash: key.nonUsHash, Semicolon: key.semicolon, Quote: key.apostrophe,
    Backquote: key.grave, Comma: key.comma, Period: key.period, Slash: key.slash, CapsLock: key.capsLock,
    PrintScreen: key.printScreen, ScrollLock: key.scrollLock, Pause: key.pause, Insert: key.insert,
    Home: key.home, PageUp: key.pageUp, Delete: key.deleteKey, End: key.end, PageDown: key.pageDown,
    ArrowRight: key.right, ArrowLeft: key.left, ArrowDown: key.down, ArrowUp: key.up,
    NumLock: key.numLock, NumpadDivide: key.keypadDivide, NumpadMultiply: key.keypadMultiply,
    NumpadSubtract: key.keypadMinus, NumpadAdd: key.keypadPlus, NumpadEnter: key.keypadEnter,
    Numpad0: key.keypad0, NumpadDecimal: key.keypadPeriod, IntlBackslash: key.nonUsBackslash,
    ControlLeft: key.leftCtrl, ShiftLeft: key.leftShift, AltLeft: key.leftAlt, MetaLeft: key.leftGui,
    ControlRight: key.rightCtrl, ShiftRight: key.rightShift, AltRight: key.rightAlt, MetaRight: key.rightGui
  };
  (function () {
    var i;
    for (i = 0; i <= key.z - key.a; i++) places['Key' + String.fromCharCode(65 + i)] = key.a + i;
    for (i = 1; i <= 9; i++) places['Digit' + i] = key.digit1 + i - 1;
    places.Digit0 = key.digit0;
    for (i = 1; i <= key.f12 - key.f1 + 1; i++) places['F' + i] = key.f1 + i - 1;
    for (i = 1; i <= 9; i++) places['Numpad' + i] = key.keypad1 + i - 1;
  })();
  self.places = places;

  function isKeypad(place) { return place >= key.keypad1 && place <= key.keypadPeriod; }
  function isFunctionKey(place) { return place >= key.f1 && place <= key.f12; }

  function modsOf(keyEvent, place) {
    var mods = 0;
    if (keyEvent.shiftKey) mods |= mod.shift;
    if (keyEvent.ctrlKey) mods |= mod.ctrl;
    if (keyEvent.altKey) mods |= mod.alt;
    if (keyEvent.metaKey) mods |= mod.gui;
    if (keyEvent.getModifierState && keyEvent.getModifierState('CapsLock')) mods |= mod.capsLock;
    // The keypad types what the browser says it types: digits mean Num Lock on (Shift
    // turns it round), anything else the cursor keys.
    if (isKeypad(place)) {
      var digits = /^[0-9.,]$/.test(keyEvent.key);
      if (digits !== keyEvent.shiftKey) mods |= mod.numLock;
    }
    return mods;
  }

  // What the player's layout typed: a printable ASCII character (answers and initials go by
  // it), 0 for a key that types nothing of its own (it goes by its place), and -1 for a
  // character the PC keyboard has no code for (it enters nothing). The keypad and the space
  // bar go by their place.
  function typedOf(keyEvent, place) {
    var typed = keyEvent.key;
    if (isKeypad(place) || place === key.space || typeof typed !== 'string') return 0;
    if (typed === 'Dead') return -1;
    if (typed.length !== 1) return 0;
    var code = typed.charCodeAt(0);
    return code > 0x20 && code < 0x7f ? code : -1;
  }

  // Keys pressed before the game first reads one (while the page loads) wait for that read:
  // the program's start would otherwise take them as typed ahead and flush them.
  var early = [];
  var released = false;

  // Queues one event, packed as the program unpacks it.
  self.push = function (kind, place, typed, mods) {
    if (life.ended || storage.stopped()) return;
    (released ? self.events : early).push(kind | place << 8 | typed << 16 | mods << 24);
    life.wake();
  };

  // The game reads keys (touch.js hears of every read).
  self.gameReads = function (want) {
    if (released || want === facts.want.none) return;
    released = true;
    self.events.push.apply(self.events, early);
    early = [];
    life.wake();
  };

  self.nextEvent = function () {
    return self.events.length ? self.events.shift() : 0;
  };

  addEventListener('keydown', function (keyEvent) {
    if (choices.owns(keyEvent.target)) return;  // typed into the colours and keys panel
    audio.start();
    var place = places[keyEvent.code];
    if (!place) return;
    var mods = modsOf(keyEvent, place);
    if (!life.ready) {
      var typedEarly = typedOf(keyEvent, place);
      if (typedEarly >= 0 && !keyEvent.repeat) self.push(event.keyDown, place, typedEarly, mods);
      return;
    }
    if (Module._tb_is_full_screen_toggle(place, mods)) {
      keyEvent.preventDefault();
      if (!keyEvent.repeat) canvas.toggleFullScreen();
      return;
    }
    if (life.ended) return;  // the end screen's keys are the browser's own (Enter starts again)
    var typed = typedOf(keyEvent, place);
    if (typed < 0) return;
    // Keys the game reads do nothing else; the browser's own shortcuts stay its own.
    if (Module._tb_gives_key(place, typed, mods) && !(mods & (mod.ctrl | mod.alt | mod.gui)) && !isFunctionKey(place))
      keyEvent.preventDefault();
    if (keyEvent.repeat) return;  // the game's own typematic repeats held keys
    self.push(event.keyDown, place, typed, mods);
  });
  addEventListener('keyup', function (keyEvent) {
    if (choices.owns(keyEvent.target)) return;
    var place = places[keyEvent.code];
    if (place) self.push(event.keyUp, place, 0, 0);
  });
  addEventListener('blur', function () { self.push(event.focusLost, 0, 0, 0); });

  return self;
})();
