// life.js - the page's life: its settings for the tests, the program's waits, the game's
// clock standing still while the page is hidden, the loading line, the text screen and the end.
var life = (function () {
  var params = new URLSearchParams(location.search);
  var self = {
    // For the page's own tests: "clock=N" runs the game's clock N times faster (silently),
    // and "pixels" gives the canvas the page's own 640 x 350 pixels, enlarged by the browser.
    clockRate: Math.max(1, Math.min(64, parseInt(params.get('clock') || '1', 10) || 1)),
    exactPixels: params.has('pixels'),
    ready: false,   // the program runs
    ended: false,   // and has ended
    printed: [],    // every line the program printed on the text screen
  };

  // ---------------------------------------------------------------- waits

  var pendingWake = null;
  var sleepTimer = 0;

  self.wake = function () {
    if (!pendingWake) return;
    var wakeUp = pendingWake;
    pendingWake = null;
    clearTimeout(sleepTimer);
    wakeUp(0);
  };

  var restChannel = new MessageChannel();
  var restUntil = 0;
  restChannel.port1.onmessage = function () {
    if (performance.now() >= restUntil) self.wake();
    else restChannel.port2.postMessage(0);
  };

  self.sleep = function (ms, wakeUp) {
    pendingWake = wakeUp;
    if (self.clockRate > 1 && ms < 5) {
      // A clock run faster wants short rests that the browser's timers (at least 4 ms once
      // nested) cannot give: a message round trip gives the browser its turn.
      restUntil = performance.now() + ms / self.clockRate;
      restChannel.port2.postMessage(0);
      return;
    }
    sleepTimer = setTimeout(self.wake, ms);
  };

  // ---------------------------------------------------------------- a hidden page

  // While the page is hidden the game's clock stands still: the game waits where it is and
  // costs next to nothing, and goes on as it was when the page is shown again.
  var hiddenSince = document.hidden ? performance.now() : -1;
  var hiddenTotal = 0;

  self.hidden = function () { return hiddenSince >= 0; };

  function shownMs() {
    var now = hiddenSince >= 0 ? hiddenSince : performance.now();
    return now - hiddenTotal;
  }

  // A watched recording's clock: standing still (rate 0) or running faster, from now on.
  var viewRate = 1, viewFrom = 0, viewBase = 0;
  self.gameMs = function () { return viewBase + (shownMs() - viewFrom) * viewRate; };
  self.viewClock = function (rate) {
    viewBase = self.gameMs();
    viewFrom = shownMs();
    viewRate = rate;
    self.wake();
  };
  self.viewRate = function () { return viewRate; };

  self.stoodStillMs = function () {
    return hiddenTotal + (hiddenSince >= 0 ? performance.now() - hiddenSince : 0);
  };

  document.addEventListener('visibilitychange', function () {
    if (document.hidden && hiddenSince < 0) {
      hiddenSince = performance.now();
      audio.pageHidden(true);
    } else if (!document.hidden && hiddenSince >= 0) {
      hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = -1;
      audio.pageHidden(false);
    }
    self.wake();
  });

  // ---------------------------------------------------------------- loading

  var loading = document.getElementById('loading');

  // The line that stands while the page loads, and stays where it cannot go on.
  self.say = function (text) {
    loading.textContent = text;
    loading.style.display = 'flex';
  };

  self.started = function () {
    self.ready = true;
    loading.style.display = 'none';
  };

  // ---------------------------------------------------------------- text screen and the end

  var textBox = document.getElementById('text');

  function showText() {
    textBox.style.display = self.ended ? 'none' : 'block';
  }

  self.textClear = function () {
    textBox.textContent = '';
  };

  self.textPrint = function (row, column, text) {
    self.printed.push(text);
    textBox.textContent += text + '\n';
    showText();
  };

  self.programEnded = function (status) {
    self.ended = true;
    document.getElementById('endLines').textContent = self.printed.join('\n');
    document.getElementById('end').style.display = 'flex';
    document.body.dataset.ended = String(status);
    audio.close();
    canvas.layout();
    showText();
    document.getElementById('again').focus();
  };

  document.getElementById('again').addEventListener('click', function () { location.reload(); });

  return self;
})();
