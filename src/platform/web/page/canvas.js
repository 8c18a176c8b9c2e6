// canvas.js - the picture: as large as it can be at 4:3 in the window, with the touch pads
// beside or below it, drawn from the program's pixels; and full screen.
var canvas = (function () {
  var element = document.getElementById('screen');
  var context2d = element.getContext('2d', { alpha: false });
  var padLeft = document.getElementById('padLeft');
  var padRight = document.getElementById('padRight');
  var fullButton = document.getElementById('full');
  var self = { element: element, padLeft: padLeft, padRight: padRight };

  // The space the buttons keep free at the top right for the full-screen button.
  var fullRoom = 56;

  function place(box, x, y, width, height) {
    box.style.left = x + 'px';
    box.style.top = y + 'px';
    box.style.width = width + 'px';
    box.style.height = height + 'px';
  }

  // Where the picture lies in a region of the page, in device pixels: x, y, width, height.
  function pictureArea(region, ratio) {
    var pointer = Module._tb_picture_area(Math.max(1, Math.round(region.width * ratio)),
      Math.max(1, Math.round(region.height * ratio)));
    return Array.from(Module.HEAP32.subarray(pointer >> 2, (pointer >> 2) + 4));
  }

  // Black around the picture; on a touch screen the buttons sit beside it (landscape) or
  // below it (portrait), never over it, and the full-screen button is never over it either.
  self.layout = function () {
    if (!life.ready) return;
    var width = innerWidth, height = innerHeight;
    var ratio = devicePixelRatio || 1;
    var region = { x: 0, y: 0, width: width, height: height };
    var showPads = touch.active() && !life.ended;
    var landscape = width >= height;
    var typing = touch.typing();
    if (showPads) {
      if (landscape) {
        var side = Math.round(Math.min(Math.max(width * (typing ? 0.4 : 0.15), 100), typing ? 420 : 200));
        var leftSide = typing ? 0 : side;
        region = { x: leftSide, y: 0, width: width - side - leftSide, height: height };
        place(padLeft, 0, fullRoom, leftSide, height - fullRoom);
        place(padRight, width - side, fullRoom, side, height - fullRoom);
      } else {
        var below = Math.round(Math.max(height * 0.3, 140));
        region = { x: 0, y: fullRoom, width: width, height: height - below - fullRoom };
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
    var area = pictureArea(region, ratio);
    if (!showPads && region.x + (area[0] + area[2]) / ratio > width - fullRoom && region.y + area[1] / ratio < fullRoom) {
      // The full-screen button's corner stays free of the picture: a band above and below
      // (or beside) it, whichever leaves the picture larger.
      var bands = pictureArea({ x: 0, y: fullRoom, width: width, height: height - 2 * fullRoom }, ratio);
      var sides = pictureArea({ x: fullRoom, y: 0, width: width - 2 * fullRoom, height: height }, ratio);
      var wider = bands[2] >= sides[2];
      region = wider ? { x: 0, y: fullRoom, width: width, height: height - 2 * fullRoom }
        : { x: fullRoom, y: 0, width: width - 2 * fullRoom, height: height };
      area = wider ? bands : sides;
    }
    var pixelsWide = life.exactPixels ? 640 : Math.max(1, area[2]);
    var pixelsHigh = life.exactPixels ? 350 : Math.max(1, area[3]);
    if (element.width !== pixelsWide || element.height !== pixelsHigh) {
      element.width = pixelsWide;
      element.height = pixelsHigh;
    }
    element.style.left = (region.x + area[0] / ratio) + 'px';
    element.style.top = (region.y + area[1] / ratio) + 'px';
    element.style.width = (area[2] / ratio) + 'px';
    element.style.height = (area[3] / ratio) + 'px';
    element.style.display = life.ended ? 'none' : 'block';
    life.wake();
  };

  self.canvasSize = function () {
    return (element.width << 16) | element.height;
  };

  self.present = function (pixels, width, height, firstRow, lastRow) {
    // When the first picture (the title) was shown, in ms since the navigation began.
    if (!document.body.dataset.firstFrame) document.body.dataset.firstFrame = performance.now().toFixed(1);
    var image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, width * height * 4), width, height);
    context2d.putImageData(image, 0, 0, 0, firstRow, width, lastRow - firstRow + 1);
  };

  self.toggleFullScreen = function () {
    var root = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen().catch(function () {});
    }
  };

  addEventListener('resize', self.layout);
  fullButton.addEventListener('click', function (event) {
    event.preventDefault();
    audio.start();
    self.toggleFullScreen();
  });
  if (life.exactPixels) element.className = 'exact';

  return self;
})();
