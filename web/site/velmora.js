// The page around the emulated PC (velmora-page.js): the clock, the keys, the
// canvas and the sound. The PC asks for time (allowedMicros) and keys
// (takeKey) and hands over images and samples. The audio device's clock is
// the master once sound runs: emulated time runs a little ahead of what is
// heard (the sound queued for the device), and each image is drawn when the
// sound of its moment is heard. Before the first key press there is no sound
// (a page may not start it without one) and the host's clock stands in.
'use strict';

(() => {
  const LEAD_MICROS = 150000;  // sound queued ahead of the device
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const line = document.getElementById('line');
  const context2d = canvas.getContext('2d');
  const stats = {
    nonZeroSamples: 0,    // samples not zero that the audio graph played
    framesPlayed: 0,      // sample frames the audio graph played
    samplesQueued: 0,     // sample frames handed to the audio graph
    imagesShown: 0,
    console: '',          // what DOS printed, the questions among it
    audio: 'none',        // 'none', 'worklet' or 'script-processor'
    state: 'loading',     // 'loading', 'show', 'module', 'ended'
    status: null,         // the last run's exit status
    line: '',             // the last one-line message
    lastImage: null,      // {width, height, mode} of the image last drawn
  };
  window.velmoraStats = stats;

  // ---- the clock ----
  let audio = null;  // {context, post(Int16Array), clear()}
  const clock = { audio: false, emuAnchor: 0, sourceAnchor: performance.now() * 1000,
                  paused: false, frozen: 0 };
  const sourceMicros = () => (clock.audio ? audio.context.currentTime * 1e6 : performance.now() * 1000);
  function heardMicros() {
    if (clock.paused) return clock.frozen;
    return clock.emuAnchor + Math.max(0, sourceMicros() - clock.sourceAnchor);
  }
  function reanchor(toAudio, at) {
    clock.audio = toAudio;
    clock.sourceAnchor = sourceMicros();
    clock.emuAnchor = at;
  }
  function restartClock() {
    clock.paused = false;
    reanchor(clock.audio, 0);
  }

  // ---- sound ----
  let soundRate = 34300;       // the rate of the samples the PC gives
  let soundMicros = 0;         // emulated time the samples given so far reach
  let beforeAudio = [];        // [{at, samples}] while there is no device yet
  let muted = false;

  function resampled(samples) {
    if (!audio || audio.context.sampleRate === soundRate) return samples;
    const ratio = soundRate / audio.context.sampleRate;
    const frames = Math.floor(samples.length / 2 / ratio);
    const out = new Int16Array(frames * 2);
    for (let i = 0; i < frames; ++i) {
      const j = Math.min(Math.floor(i * ratio), samples.length / 2 - 1);
      out[2 * i] = samples[2 * j];
      out[2 * i + 1] = samples[2 * j + 1];
    }
    return out;
  }
  function post(samples) {
    stats.samplesQueued += samples.length / 2;
    audio.post(muted ? new Int16Array(samples.length) : resampled(samples));
  }

  async function startAudio() {
    if (audio) {
      if (audio.context.state === 'suspended' && !clock.paused) await audio.context.resume();
      return;
    }
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) return;
    let context;
    try {
      context = new AudioContextType({ sampleRate: 34300 });
    } catch (e) {
      context = new AudioContextType();
    }
    const counted = (data) => {
      stats.framesPlayed = data.played;
      stats.nonZeroSamples = data.nonZero;
    };
    let output = null;
    if (context.audioWorklet) {
      try {
        await context.audioWorklet.addModule('audio-worklet.js');
        const node = new AudioWorkletNode(context, 'velmora-sound', { outputChannelCount: [2] });
        node.port.onmessage = (event) => counted(event.data);
        node.connect(context.destination);
        output = { post: (s) => node.port.postMessage(s), clear: () => node.port.postMessage('clear') };
        stats.audio = 'worklet';
      } catch (e) {
        output = null;
      }
    }
    if (!output) output = scriptProcessorOutput(context, counted);
    await context.resume();
    audio = { context, ...output };
    // From here the device's clock leads; the sound of the moment now heard on.
    const at = heardMicros();
    reanchor(true, at);
    for (const chunk of beforeAudio) {
      const end = chunk.at + (chunk.samples.length / 2) * 1e6 / soundRate;
      if (end <= at) continue;
      const skip = Math.max(0, Math.floor((at - chunk.at) * soundRate / 1e6)) * 2;
      post(chunk.samples.subarray(skip));
    }
    beforeAudio = [];
  }

  // Where there is no AudioWorklet (an insecure page, an old browser).
  function scriptProcessorOutput(context, counted) {
    const node = context.createScriptProcessor(2048, 0, 2);
    const queue = [];
    let offset = 0;
    const tally = { played: 0, nonZero: 0 };
    node.onaudioprocess = (event) => {
      const left = event.outputBuffer.getChannelData(0);
      const right = event.outputBuffer.getChannelData(1);
      for (let i = 0; i < left.length; ++i) {
        const chunk = queue[0];
        if (!chunk) { left[i] = 0; right[i] = 0; continue; }
        left[i] = chunk[offset] / 32768;
        right[i] = chunk[offset + 1] / 32768;
        tally.nonZero += (chunk[offset] !== 0) + (chunk[offset + 1] !== 0);
        offset += 2;
        ++tally.played;
        if (offset >= chunk.length) { queue.shift(); offset = 0; }
      }
      counted(tally);
    };
    node.connect(context.destination);
    stats.audio = 'script-processor';
    return { post: (s) => queue.push(s), clear: () => { queue.length = 0; offset = 0; } };
  }

  function setPaused(paused) {
    if (paused === clock.paused) return;
    if (paused) {
      clock.frozen = heardMicros();
      clock.paused = true;
      if (audio) audio.context.suspend();
    } else if (audio) {
      audio.context.resume().then(() => {
        reanchor(true, clock.frozen);
        clock.paused = false;
      });
    } else {
      reanchor(false, clock.frozen);
      clock.paused = false;
    }
    say(paused ? 'paused (P goes on)' : '');
  }

  // ---- pictures ----
  const frames = [];  // {at, image: ImageData, mode} not yet drawn, oldest first
  let source = null;  // an off-screen canvas at the image's own size
  const palette32 = new Uint32Array(256);

  function image(at, width, height, pixels, palette) {
    for (let i = 0; i < 256; ++i) {
      const c = (v) => Math.floor(((HEAPU8[palette + 3 * i + v] % 64) * 255 + 31) / 63);
      palette32[i] = 0xff000000 | (c(2) << 16) | (c(1) << 8) | c(0);
    }
    const data = new ImageData(width, height);
    const out = new Uint32Array(data.data.buffer);
    const from = HEAPU8.subarray(pixels, pixels + width * height);
    for (let i = 0; i < from.length; ++i) out[i] = palette32[from[i]];
    frames.push({ at, image: data });
    if (frames.length > 32) frames.shift();
  }

  // The image's own pixels to a whole multiple of its size (nearest
  // neighbour), which the page then scales smoothly into a 4:3 box with black
  // bars: sharp without the shimmer of uneven pixels.
  function draw(frame) {
    const { width, height } = frame.image;
    if (!source || source.width !== width || source.height !== height) {
      source = document.createElement('canvas');
      source.width = width;
      source.height = height;
    }
    source.getContext('2d').putImageData(frame.image, 0, 0);
    const box = stage.getBoundingClientRect();
    const boxWidth = Math.min(box.width, box.height * 4 / 3);
    const boxHeight = boxWidth * 3 / 4;
    const scale = window.devicePixelRatio || 1;
    const kx = Math.max(1, Math.round(boxWidth * scale / width));
    const ky = Math.max(1, Math.round(boxHeight * scale / height));
    if (canvas.width !== width * kx || canvas.height !== height * ky) {
      canvas.width = width * kx;
      canvas.height = height * ky;
    }
    canvas.style.width = `${Math.floor(boxWidth)}px`;
    canvas.style.height = `${Math.floor(boxHeight)}px`;
    context2d.imageSmoothingEnabled = false;
    context2d.drawImage(source, 0, 0, canvas.width, canvas.height);
    ++stats.imagesShown;
    stats.lastImage = { width, height };
  }

  function onFrame() {
    const heard = heardMicros();
    let due = null;
    while (frames.length > 0 && frames[0].at <= heard) due = frames.shift();
    if (due) draw(due);
    requestAnimationFrame(onFrame);
  }
  requestAnimationFrame(onFrame);
  window.addEventListener('resize', () => { if (source) draw({ image: source.getContext('2d').getImageData(0, 0, source.width, source.height) }); });

  // ---- keys ----
  const keys = [];       // character | 256 for a press, for the PC
  let stopAsked = false;

  // The keys the questions take go by their place (as on the PC's keyboard),
  // the rest by what they type.
  function characterOf(event) {
    if (/^Key[A-Z]$/.test(event.code)) return event.code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(event.code)) return event.code.charCodeAt(5);
    if (event.key === 'Enter') return 13;
    if (event.key.length === 1) return event.key.toUpperCase().charCodeAt(0);
    return -1;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  function onKey(event, down) {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const running = stats.state === 'show' || stats.state === 'module';
    if (down && !event.repeat) {
      if (event.key === 'Escape') { stopAsked = true; event.preventDefault(); return; }
      if (event.key === 'f' || event.key === 'F') { toggleFullscreen(); return; }
      if ((event.key === 'p' || event.key === 'P') && running) { setPaused(!clock.paused); return; }
      if ((event.key === 'm' || event.key === 'M') && running) {
        muted = !muted;
        say(muted ? 'music off (M turns it on)' : '');
        return;
      }
    }
    if (['f', 'F', 'p', 'P', 'm', 'M', 'Escape'].includes(event.key)) return;
    if (down) startAudio();  // the gesture that lets the page play sound
    if (stats.state === 'ended' && down) { runShow('/velmora.exe', 'velmora.exe'); return; }
    const c = characterOf(event);
    if (c < 0 || stats.state !== 'show') return;
    keys.push(c | (down ? 256 : 0));
    event.preventDefault();
  }
  window.addEventListener('keydown', (e) => onKey(e, true));
  window.addEventListener('keyup', (e) => onKey(e, false));
  document.getElementById('fullscreen').addEventListener('click', (e) => { e.target.blur(); toggleFullscreen(); });

  function say(text) {
    line.textContent = text;
    if (text) stats.line = text;
  }

  // ---- runs ----
  let running = Promise.resolve();

  function run(kind, entry, path, name) {
    stopAsked = true;
    running = running.then(async () => {
      stopAsked = false;
      keys.length = 0;
      frames.length = 0;
      beforeAudio = [];
      soundMicros = 0;
      if (audio) audio.clear();
      soundRate = kind === 'module' ? Module.ccall('velmora_module_rate', 'number', ['string'], [path])
                                    : Module.ccall('velmora_show_rate', 'number', [], []);
      restartClock();
      stats.state = kind;
      stats.console = '';
      const status = await Module.ccall(entry, 'number', ['string', 'string'], [path, name], { async: true });
      stats.status = status;
      stats.state = 'ended';
      if (kind === 'show') {
        if (status === 0 && !line.textContent) say('The show has ended: type a key to see it again, or drop a file.');
      } else if (status === 0 && stopAsked) {
        say(`${name}: stopped`);
      }
    });
    return running;
  }
  const runShow = (path, name) => run('show', 'velmora_run_show', path, name);

  async function openFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const path = `/dropped/${file.name.replace(/[^A-Za-z0-9._-]/g, '_')}`;
    FS.mkdirTree('/dropped');
    FS.writeFile(path, bytes);
    say('');
    startAudio();
    if (/\.exe$/i.test(file.name)) runShow(path, file.name);
    else run('module', 'velmora_play_module', path, file.name);
  }

  stage.addEventListener('dragover', (e) => { e.preventDefault(); stage.classList.add('dropping'); });
  stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
  stage.addEventListener('drop', (e) => {
    e.preventDefault();
    stage.classList.remove('dropping');
    if (e.dataTransfer.files.length > 0) openFile(e.dataTransfer.files[0]);
  });
  document.getElementById('file').addEventListener('change', (e) => {
    if (e.target.files.length > 0) openFile(e.target.files[0]);
    e.target.value = '';
  });

  // ---- what the PC calls (web/page_main.cpp) ----
  window.Module = {
    noInitialRun: true,
    velmora: {
      allowedMicros: () => heardMicros() + LEAD_MICROS,
      takeKey: () => (keys.length > 0 ? keys.shift() : -1),
      stopAsked: () => stopAsked,
      image,
      sound(stereo, count) {
        const samples = HEAP16.slice(stereo >> 1, (stereo >> 1) + 2 * count);
        const at = soundMicros;
        soundMicros += count * 1e6 / soundRate;
        if (audio) post(samples);
        else beforeAudio.push({ at, samples });
        if (beforeAudio.length > 400) beforeAudio.shift();
      },
      console(text) { stats.console += text; },
      say,
      position(order, songLength, row, ms) {
        const clockText = `${Math.floor(ms / 60000)}:${String(Math.floor(ms / 1000) % 60).padStart(2, '0')}`;
        say(`position ${order + 1} of ${songLength}, row ${row}, ${clockText}`);
      },
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    async onRuntimeInitialized() {
      const response = await fetch('velmora.exe');
      if (!response.ok) { say(`velmora.exe: cannot be loaded (${response.status})`); return; }
      FS.writeFile('/velmora.exe', new Uint8Array(await response.arrayBuffer()));
      runShow('/velmora.exe', 'velmora.exe');
    },
  };
})();
