// gamepad.js - game controllers: each one looked at every frame, its buttons and left stick
// handed to the program as the keys they give for what the game reads at that moment.
var gamepad = (function () {
  var event = facts.event;
  // The standard layout's button numbers, in the program's order of the controller's buttons
  // (A B X Y, the shoulders, Back, Start, the d-pad up down left right).
  var buttons = [0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 15];
  var up = 8, down = 9, left = 10, right = 11;
  var stickPress = 0.5, stickRelease = 0.25;
  var pads = {};  // by index: the key each input holds down (0 for none), and the stick's direction
  var polling = false;
  var self = {};

  // The input (a button, or the stick's direction after them) presses what its button gives.
  function press(pad, input, button) {
    if (pad.held[input]) return;
    var given = Module._tb_pad_key(button);
    var place = given & 0xff, letter = given >> 8 & 0xff;
    if (!place) return;
    pad.held[input] = place;
    keys.push(event.keyDown, place, letter, 0);
  }

  function release(pad, input) {
    if (!pad.held[input]) return;
    keys.push(event.keyUp, pad.held[input], 0, 0);
    pad.held[input] = 0;
  }

  // The left stick is one direction at a time: the side it is pushed furthest to, until it
  // comes back near the middle.
  function stickOf(pad, device) {
    var x = device.axes[0] || 0, y = device.axes[1] || 0;
    var reach = {};
    reach[left] = -x; reach[right] = x; reach[up] = -y; reach[down] = y;
    if (pad.stick >= 0 && reach[pad.stick] >= stickRelease) return pad.stick;
    var best = -1, furthest = stickPress;
    [left, right, up, down].forEach(function (direction) {
      if (reach[direction] >= furthest) { furthest = reach[direction]; best = direction; }
    });
    return best;
  }

  function look() {
    var devices = navigator.getGamepads ? navigator.getGamepads() : [];
    var seen = {};
    for (var i = 0; i < devices.length; i++) {
      var device = devices[i];
      if (!device || !device.connected) continue;
      seen[device.index] = true;
      var pad = pads[device.index] || (pads[device.index] = { held: [], stick: -1 });
      var stick = stickOf(pad, device);
      if (stick !== pad.stick) {
        if (pad.stick >= 0) release(pad, buttons.length + pad.stick);
        pad.stick = stick;
        if (stick >= 0) press(pad, buttons.length + stick, stick);
      }
      buttons.forEach(function (number, input) {
        var button = device.buttons[number];
        if (button && (button.pressed || button.value > 0.5)) press(pad, input, input);
        else release(pad, input);
      });
    }
    Object.keys(pads).forEach(function (index) {
      if (seen[index]) return;
      pads[index].held.forEach(function (held, input) { release(pads[index], input); });
      delete pads[index];
    });
  }

  function frame() {
    if (life.ready && !life.ended) look();
    requestAnimationFrame(frame);
  }

  addEventListener('gamepadconnected', function () {
    if (polling) return;
    polling = true;
    requestAnimationFrame(frame);
  });

  return self;
})();
