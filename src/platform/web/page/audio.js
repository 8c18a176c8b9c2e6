// audio.js - the game's sound through the page's audio: the program's speaker voice renders
// the samples; an AudioWorklet plays them (a ScriptProcessor where there is no worklet).
var audio = (function () {
  var self = { node: null };
  var context = null;        // the AudioContext, made at the first gesture
  var resting = false;       // suspended by us while nothing is queued
  var waking = false;
  var quietSamples = 0;
  var starting = false;
  var blockSize = 1024;      // samples rendered at a time
  var ahead = 2048;          // samples the worklet keeps queued

  // The next `count` samples of the queue, rendered by the program.
  function render(count) {
    var out = new Float32Array(count);
    if (life.ended) return out;
    var pointer = Module._tb_audio_render(count, context.sampleRate);
    out.set(Module.HEAPF32.subarray(pointer >> 2, (pointer >> 2) + count));
    // After a second with nothing queued the audio rests until the next sound.
    quietSamples = Module._tb_audio_pending() > 0 ? 0 : quietSamples + count;
    if (quietSamples > context.sampleRate && !resting && !waking) {
      resting = true;
      context.suspend().catch(function () {});
    }
    return out;
  }

  // The worklet plays the blocks it is sent and asks for more when it runs low.
  var workletSource = [
    'class TiltbloxVoice extends AudioWorkletProcessor {',
    '  constructor() {',
    '    super();',
    '    this.blocks = []; this.offset = 0; this.queued = 0; this.asked = false;',
    '    this.port.onmessage = (m) => { this.blocks.push(m.data); this.queued += m.data.length; this.asked = false; };',
    '  }',
    '  process(inputs, outputs) {',
    '    const out = outputs[0][0];',
    '    let i = 0;',
    '    while (i < out.length && this.blocks.length) {',
    '      const block = this.blocks[0];',
    '      const n = Math.min(out.length - i, block.length - this.offset);',
    '      out.set(block.subarray(this.offset, this.offset + n), i);',
    '      i += n; this.offset += n; this.queued -= n;',
    '      if (this.offset === block.length) { this.blocks.shift(); this.offset = 0; }',
    '    }',
    '    out.fill(0, i);',
    '    if (!this.asked && this.queued < ' + ahead + ') { this.asked = true; this.port.postMessage(this.queued); }',
    '    return true;',
    '  }',
    '}',
    "registerProcessor('tiltblox-voice', TiltbloxVoice);"
  ].join('\n');

  function connect(node) {
    self.node = node;
    Module.tb.audioNode = node;
    node.connect(context.destination);
    context.resume().catch(function () {});
    context.onstatechange = life.wake;
  }

  function startWorklet() {
    var url = URL.createObjectURL(new Blob([workletSource], { type: 'text/javascript' }));
    return context.audioWorklet.addModule(url).then(function () {
      URL.revokeObjectURL(url);
      if (!context) return;
      var node = new AudioWorkletNode(context, 'tiltblox-voice', { numberOfInputs: 0, outputChannelCount: [1] });
      node.port.onmessage = function (message) {
        if (!context) return;
        var block = render(Math.max(blockSize, Math.ceil((ahead - message.data) / 128) * 128));
        node.port.postMessage(block, [block.buffer]);
      };
      connect(node);
    });
  }

  function startScriptProcessor() {
    var node = context.createScriptProcessor(blockSize, 0, 1);
    node.onaudioprocess = function (processEvent) {
      var out = processEvent.outputBuffer.getChannelData(0);
      out.set(render(out.length));
    };
    connect(node);
  }

  self.start = function () {
    if (context || starting || !life.ready) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      context = new Context();
    } catch (e) {
      return;
    }
    if (context.audioWorklet && window.AudioWorkletNode) {
      starting = true;
      startWorklet().catch(function () {
        if (context && !self.node) startScriptProcessor();
      }).then(function () { starting = false; });
    } else {
      startScriptProcessor();
    }
  };

  // The program asks whether the audio plays its queue.
  self.audioRunning = function () {
    return !!context && !!self.node && (context.state === 'running' || resting || life.hidden());
  };

  // The queue holds sound: a resting audio wakes.
  self.audioWanted = function () {
    if (!resting || waking || life.hidden()) return;
    waking = true;
    context.resume().then(function () {
      resting = false;
      waking = false;
      quietSamples = 0;
    }, function () { waking = false; });
  };

  self.pageHidden = function (hidden) {
    if (!context) return;
    if (hidden) context.suspend().catch(function () {});
    else if (!resting) context.resume().catch(function () {});
  };

  self.close = function () {
    if (!context) return;
    if (self.node) self.node.disconnect();
    context.close().catch(function () {});
    context = null;
    self.node = null;
  };

  return self;
})();
