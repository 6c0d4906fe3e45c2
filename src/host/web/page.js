// The page around the game: the canvas and its sharp 4:3 picture, the keyboard and the touch
// buttons, the pause when the page is away, the table kept in IndexedDB, the farewell banner and
// replays in the page. It runs inside pipewell.js, beside the program's runtime.
(function () {
  'use strict';
  var params = new URLSearchParams(window.location.search);
  var replayScript = params.get('replay');
  var startTime = params.get('time');
  // Files laid beside the replay before it runs (a score table, say), fetched from beside the page.
  var replayFiles = (params.get('files') || '').split(',').filter(function (n) { return /^[A-Za-z0-9_.-]+$/.test(n); });
  if (startTime !== null && !/^[0-9]{1,12}$/.test(startTime)) startTime = null;

  // What tests and curious players can look at from the console.
  var pw = (window['pipewell'] = {
    ready: false, started: 0, ended: false, endedText: '', endedStatus: -1,
    replay: replayScript !== null, replayDone: false, replayStatus: -1, replayText: '', captures: {},
    syncs: 0, syncErrors: 0, frames: 0, lastFrameAt: 0, lagCount: 0, lagTotal: 0, lagMax: 0, lastKeyAt: 0, onFrame: null,
  });

  var args = [];
  if (replayScript !== null) args.push('--replay', '/replay-script.txt');
  if (startTime !== null) args.push('--time', startTime);
  Module['arguments'] = args;

  Module['print'] = function (text) { console.log(text); };
  Module['printErr'] = function (text) { console.warn(text); };

  // ---- the table in IndexedDB ------------------------------------------------------------------
  var SAVE = '/save';
  var syncing = false, syncAgain = false;
  function syncSaves() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) { pw.syncErrors++; console.warn('pipewell: the table could not be kept', err); }
      else pw.syncs++;
      if (syncAgain) { syncAgain = false; syncSaves(); }
    });
  }
  function inSave(path) {
    var p = String(path);
    if (p.charAt(0) !== '/') p = FS.cwd() + '/' + p;
    return p.indexOf(SAVE + '/') === 0;
  }
  // Every write that reaches the save folder is kept at once: a closed file, a rename (the table
  // is written beside and renamed over the old one), a removal.
  function watchSaves() {
    var close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function (stream) {
      var wrote = stream && (stream.flags & 3) !== 0 && inSave(stream.path || '');
      var r = close.apply(FS, arguments);
      if (wrote) syncSaves();
      return r;
    };
    FS.rename = function (from, to) {
      var r = rename.apply(FS, arguments);
      if (inSave(from) || inSave(to)) syncSaves();
      return r;
    };
    FS.unlink = function (path) {
      var r = unlink.apply(FS, arguments);
      if (inSave(path)) syncSaves();
      return r;
    };
    // Only the table's own files go to IndexedDB; the pictures come with the page every time.
    var localSet = IDBFS.getLocalSet;
    IDBFS.getLocalSet = function (mount, callback) {
      localSet(mount, function (err, set) {
        if (!err) Object.keys(set.entries).forEach(function (p) {
          if (!/\/score\.[^\/]*$/.test(p)) delete set.entries[p];
        });
        callback(err, set);
      });
    };
  }

  // After the packed data files' own step, which is already in the list.
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    if (replayScript !== null) {
      FS.mkdir('/replay');
      var fetchTo = function (url, path) {
        addRunDependency(path);
        fetch(url).then(function (r) {
          if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
          return r.arrayBuffer();
        }).then(function (bytes) {
          FS.writeFile(path, new Uint8Array(bytes));
        }).catch(function (e) {
          console.warn('pipewell: cannot read ' + url + ': ' + e);
        }).then(function () { removeRunDependency(path); });
      };
      fetchTo(replayScript, '/replay-script.txt');
      replayFiles.forEach(function (n) { fetchTo(n, '/replay/' + n); });
      return;
    }
    FS.mkdir(SAVE);
    FS.mount(IDBFS, {}, SAVE);
    watchSaves();
    addRunDependency('saves');
    FS.syncfs(true, function (err) {
      if (err) console.warn('pipewell: no table from IndexedDB', err);
      removeRunDependency('saves');
    });
  });

  // ---- the picture ------------------------------------------------------------------------------
  var canvas, ctx, work, wctx, image, stage, place = new Int32Array(5);
  function layout() {
    var dpr = window.devicePixelRatio || 1;
    var box = stage.getBoundingClientRect();
    var w = Math.round(box.width * dpr), h = Math.round(box.height * dpr);
    var out = _malloc(20);
    _pw_web_place(w, h, out);
    place.set(HEAP32.subarray(out >> 2, (out >> 2) + 5));
    _free(out);
    // Whole-number blow-up with hard edges on the canvas, then smoothed by the page to the 4:3
    // rectangle.
    canvas.width = 320 * place[0];
    canvas.height = 200 * place[0];
    canvas.style.left = (place[1] / dpr) + 'px';
    canvas.style.top = (place[2] / dpr) + 'px';
    canvas.style.width = (place[3] / dpr) + 'px';
    canvas.style.height = (place[4] / dpr) + 'px';
    draw();
  }
  function draw() {
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(work, 0, 0, canvas.width, canvas.height);
  }
  // The program says when its screen has changed; the page draws it at the next animation frame
  // and asks for none while the picture stands still.
  var frameAsked = false, askedAt = 0;
  function frame() {
    frameAsked = false;
    var p = _pw_web_frame();
    if (!p) return;
    // From the program's noticing a new screen to the canvas showing it.
    var lag = performance.now() - askedAt;
    pw.lagCount++;
    pw.lagTotal += lag;
    if (lag > pw.lagMax) pw.lagMax = lag;
    image.data.set(HEAPU8.subarray(p, p + 320 * 200 * 4));
    wctx.putImageData(image, 0, 0);
    draw();
    pw.frames++;
    pw.lastFrameAt = performance.now();
    if (pw.onFrame) pw.onFrame(pw.lastFrameAt);
  }
  Module['pwFrameDue'] = function () {
    if (frameAsked || !image) return;
    frameAsked = true;
    askedAt = performance.now();
    requestAnimationFrame(frame);
  };

  // ---- keys ------------------------------------------------------------------------------------
  function charOf(e) {
    if (e.ctrlKey || e.altKey || e.metaKey || !e.key || e.key.length !== 1) return 0;
    var c = e.key.charCodeAt(0);
    return c >= 0x20 && c <= 0x7e ? c : 0;
  }
  // Straight calls into the program, never through ccall: while the machine rests, ccall would
  // hand back a promise for the end of the rest instead of the answer.
  function withString(s, fn) {
    var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
    stringToUTF8(s, p, n);
    try { return fn(p); } finally { _free(p); }
  }
  // Something for the machine: a sleeping machine wakes for it once this event is handled.
  function wake() {
    Promise.resolve().then(function () { if (Module['pwWake']) Module['pwWake'](); });
  }
  function key(code, down, ch) {
    var taken = withString(code, function (p) { return _pw_web_key(p, down ? 1 : 0, ch); }) !== 0;
    wake();
    return taken;
  }
  function onKey(e, down) {
    // The browser keeps its own keys: developer tools and screenshots.
    if (e.code === 'F12' || e.code === 'PrintScreen') return;
    if (pw.ended || pw.replay) return;
    if (down) pw.lastKeyAt = performance.now();
    var taken = key(e.code, down, down ? charOf(e) : 0);
    if (taken && !e.ctrlKey && !e.metaKey) e.preventDefault();
  }

  // ---- away and back ---------------------------------------------------------------------------
  var focused = true;
  function updateActive() {
    var active = document.visibilityState === 'visible' && focused;
    _pw_web_active(active ? 1 : 0);
    wake();
    document.getElementById('paused').hidden = active || pw.ended || pw.replay;
  }

  // ---- the end of the program ------------------------------------------------------------------
  function showBanner(text, replay) {
    document.getElementById('banner-text').textContent = text;
    document.getElementById('again').hidden = replay;
    document.getElementById('banner').hidden = false;
    document.getElementById('paused').hidden = true;
    // A terminal of 25 rows shows the end of what was printed.
    var box = document.getElementById('banner-text');
    box.scrollTop = box.scrollHeight;
  }
  Module['pwStarted'] = function () {
    pw.started++;
    pw.ended = false;
    document.getElementById('banner').hidden = true;
    updateActive();
  };
  Module['pwEnded'] = function (text, status) {
    pw.ended = true;
    pw.endedText = text;
    pw.endedStatus = status;
    showBanner(text, false);
  };
  Module['pwReplayDone'] = function (text, status) {
    var list = document.getElementById('captures');
    FS.readdir('/replay').filter(function (n) { return /\.png$/.test(n); }).sort().forEach(function (n) {
      var bytes = FS.readFile('/replay/' + n);
      pw.captures[n] = bytes;
      var a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
      a.download = n;
      a.textContent = n;
      var li = document.createElement('li');
      li.appendChild(a);
      list.appendChild(li);
    });
    list.hidden = list.children.length === 0;
    pw.replayText = text;
    pw.replayStatus = status;
    pw.replayDone = true;
    showBanner(text + '\n(replay ended with status ' + status + ')', true);
  };

  // ---- touch -----------------------------------------------------------------------------------
  var TAP_MS = 80;  // a little over one tick of the game's clock (55 ms)
  function tap(code) {
    key(code, true, 0);
    setTimeout(function () { key(code, false, 0); }, TAP_MS);
  }
  function touchButtons() {
    document.querySelectorAll('#touch button[data-code]').forEach(function (b) {
      var code = b.getAttribute('data-code'), held = false, downAt = 0;
      function up(e) {
        if (e) e.preventDefault();
        if (!held) return;
        held = false;
        // A quick tap still holds the key for a tick of the game's clock, or the game would
        // never see it down.
        setTimeout(function () { key(code, false, 0); }, Math.max(0, TAP_MS - (performance.now() - downAt)));
      }
      b.addEventListener('pointerdown', function (e) {
        e.preventDefault();
        if (pw.ended) return;
        held = true;
        downAt = pw.lastKeyAt = performance.now();
        key(code, true, 0);
      });
      b.addEventListener('pointerup', up);
      b.addEventListener('pointercancel', up);
      b.addEventListener('pointerleave', up);
    });
    // The name on the high-score screen: what the phone's keyboard types becomes key presses.
    var input = document.getElementById('name');
    document.getElementById('type').addEventListener('click', function () { input.hidden = false; input.focus(); });
    input.addEventListener('beforeinput', function (e) {
      if (e.inputType === 'deleteContentBackward') tap('Backspace');
      else if (e.inputType === 'insertLineBreak') tap('Enter');
      else if (e.data) { for (var i = 0; i < e.data.length; ++i) _pw_web_type(e.data.charCodeAt(i)); wake(); }
      e.preventDefault();
    });
    input.addEventListener('keydown', function (e) { e.stopPropagation(); if (e.key === 'Enter') { tap('Enter'); input.blur(); input.hidden = true; e.preventDefault(); }
      else if (e.key === 'Backspace') { tap('Backspace'); e.preventDefault(); } });
    input.addEventListener('keyup', function (e) { e.stopPropagation(); });
  }

  function fullscreen() {
    var el = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (el.requestFullscreen) el.requestFullscreen();
  }

  Module['onRuntimeInitialized'] = function () {
    canvas = document.getElementById('screen');
    stage = document.getElementById('stage');
    // An opaque canvas spares the page's compositor the blending of every pixel.
    ctx = canvas.getContext('2d', { alpha: false });
    work = document.createElement('canvas');
    work.width = 320;
    work.height = 200;
    wctx = work.getContext('2d');
    image = wctx.createImageData(320, 200);
    pw.work = work;
    var touch = ('ontouchstart' in window) || (navigator.maxTouchPoints > 0) || params.has('touch');
    document.body.classList.toggle('touch', touch);
    window.addEventListener('resize', layout);
    layout();
    window.addEventListener('keydown', function (e) { onKey(e, true); });
    window.addEventListener('keyup', function (e) { onKey(e, false); });
    window.addEventListener('blur', function () { focused = false; updateActive(); });
    window.addEventListener('focus', function () { focused = true; updateActive(); });
    document.addEventListener('visibilitychange', updateActive);
    document.getElementById('fullscreen').addEventListener('click', fullscreen);
    stage.addEventListener('dblclick', fullscreen);
    document.getElementById('again').addEventListener('click', function () {
      document.getElementById('banner').hidden = true;
      _pw_web_restart();
    });
    touchButtons();
    pw.ticks = function () { return _pw_web_ticks(); };
    pw.play = function (text) { var n = withString(text, _pw_web_play); wake(); return n; };
    pw.FS = FS;
    pw.syncSaves = syncSaves;
    pw.ready = true;
    Module['pwFrameDue']();
  };
})();
