// The page around the game: the canvas and its sharp 4:3 picture, the keyboard, the touch
// buttons and the pads, the pause when the page is away, the table kept in the browser's storage
// and shared by the page's tabs, the farewell banner, replays in the page, offline play. It runs
// inside pipewell.js, beside the program's runtime.
(function () {
  'use strict';
  var params = new URLSearchParams(window.location.search);
  var $ = function (id) { return document.getElementById(id); };

  // What tests and curious players can look at from the console.
  var pw = (window['pipewell'] = {
    ready: false, started: 0, ended: false, endedText: '', endedStatus: -1,
    replay: false, replayDone: false, replayStatus: -1, replayText: '', captures: {},
    saves: 0, saveErrors: 0, merges: 0, storage: 'none', notices: [], playing: false, wakeLocks: 0,
    frames: 0, lastFrameAt: 0, lagCount: 0, lagTotal: 0, lagMax: 0, lastKeyAt: 0, onFrame: null,
  });

  // ---- lines for the player: what went wrong, or what the page cannot do here ----------------
  function notice(text, kind) {
    if (pw.notices.indexOf(text) >= 0) return;
    pw.notices.push(text);
    var li = document.createElement('li');
    li.textContent = text;
    if (kind) li.className = kind;
    var list = $('notice');
    if (list) list.appendChild(li);
    else document.addEventListener('DOMContentLoaded', function () { $('notice').appendChild(li); });
  }

  // ---- what the address asks for -------------------------------------------------------------
  // Only files beside the page are fetched: a relative name that stays on this server, never an
  // address of its own or a way up out of the page's folder.
  function localName(name) {
    if (typeof name !== 'string' || !/^[A-Za-z0-9_][A-Za-z0-9_.\-\/]*$/.test(name)) return null;
    var parts = name.split('/');
    for (var i = 0; i < parts.length; ++i) if (parts[i] === '' || parts[i].charAt(0) === '.') return null;
    try {
      var url = new URL(name, window.location.href);
      if (url.origin !== window.location.origin) return null;
    } catch (e) {
      return null;
    }
    return name;
  }
  var problems = [];
  function fileParam(key) {
    var v = params.get(key);
    if (v === null) return null;
    var name = localName(v);
    if (name === null) problems.push('pipewell: ' + key + '=' + v + ' is not a file beside this page; only names like "game.txt" or "recordings/game.txt" are fetched');
    return name;
  }
  var replayScript = fileParam('replay');
  var watchScript = replayScript === null ? fileParam('watch') : null;
  // Files laid beside the replay before it runs (a score table, say): plain names only.
  var replayFiles = [], badFiles = false;
  (params.get('files') || '').split(',').forEach(function (n) {
    if (n === '') return;
    if (/^[A-Za-z0-9_][A-Za-z0-9_.\-]*$/.test(n)) replayFiles.push(n);
    else {
      badFiles = true;
      problems.push('pipewell: files=' + n + ' is not a plain file name beside this page');
    }
  });
  var startTime = params.get('time');
  // A replay or a recording the page refuses to fetch is not played at all: the page says why.
  var refused = (params.has('replay') && (replayScript === null || badFiles)) || (params.has('watch') && watchScript === null);
  if (refused) Module['noInitialRun'] = true;
  pw.replay = params.has('replay');
  pw.watch = watchScript !== null;

  var args = [];
  if (replayScript !== null) args.push('--replay', replayScript);
  if (watchScript !== null) args.push('--watch', watchScript);
  if (startTime !== null) args.push('--time', startTime);
  Module['arguments'] = args;

  // The program's own messages go to the page as well as to the console: a replay's reasons for
  // stopping, a table that cannot be saved.
  var printed = [];
  Module['print'] = function (text) { console.log(text); };
  Module['printErr'] = function (text) {
    console.warn(text);
    printed.push(text);
    if (!pw.replay) notice(text);
  };

  // ---- the browser's storage: the game's own files, kept and shared by the page's tabs --------
  // The records are those of the runtime's IndexedDB file system (database "/save", store
  // FILE_DATA, keyed by path), so a table kept by an earlier page is found again. Only the
  // game's own files are kept, never its pictures, which come with the page.
  var SAVE = '/save/pipewell';  // $XDG_DATA_HOME/pipewell, with $XDG_DATA_HOME at /save
  var KEPT = /^(score\.dat|score\.bad(\.[0-9]+)?|last-recording\.txt)$/;
  var TABLE = 'score.dat';
  var store = {
    db: null,
    chain: Promise.resolve(),  // one transaction at a time, in the order they were asked for
    channel: null,
  };
  function storageLost(why) {
    if (pw.storage === 'lost') return;
    pw.storage = 'lost';
    notice('This browser keeps no files for this page' + (why ? ' (' + why + ')' : '') +
           ': the high-score table lasts only until the page is closed.');
  }
  function request(r) {
    return new Promise(function (ok, fail) {
      r.onsuccess = function () { ok(r.result); };
      r.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); fail(r.error || new Error('IndexedDB failed')); };
    });
  }
  function openStore() {
    var idb;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) return Promise.reject(new Error('no IndexedDB'));
    return new Promise(function (ok, fail) {
      var r = idb.open('/save', 21);
      r.onupgradeneeded = function () {
        var db = r.result, s;
        s = db.objectStoreNames.contains('FILE_DATA') ? r.transaction.objectStore('FILE_DATA') : db.createObjectStore('FILE_DATA');
        if (!s.indexNames.contains('timestamp')) s.createIndex('timestamp', 'timestamp', { unique: false });
      };
      r.onsuccess = function () { ok(r.result); };
      r.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); fail(r.error || new Error('cannot open')); };
      r.onblocked = function () { fail(new Error('blocked by another tab')); };
    });
  }
  function keyOf(name) { return '/save/' + name; }
  function queued(fn) {
    var next = store.chain.then(fn);
    store.chain = next.catch(function () {});
    return next;
  }
  function storeGet(name) {
    var t = store.db.transaction(['FILE_DATA'], 'readonly');
    return request(t.objectStore('FILE_DATA').get(keyOf(name))).then(function (e) {
      return e && e.contents ? new Uint8Array(e.contents) : null;
    });
  }
  function storePut(name, bytes) {
    var t = store.db.transaction(['FILE_DATA'], 'readwrite');
    var entry = { timestamp: new Date(), mode: 33206, contents: bytes };
    return request(t.objectStore('FILE_DATA').put(entry, keyOf(name)));
  }
  function storeDelete(name) {
    var t = store.db.transaction(['FILE_DATA'], 'readwrite');
    return request(t.objectStore('FILE_DATA').delete(keyOf(name)));
  }
  function storeAll() {
    var t = store.db.transaction(['FILE_DATA'], 'readonly');
    var out = {};
    return new Promise(function (ok, fail) {
      var r = t.objectStore('FILE_DATA').openCursor();
      r.onsuccess = function () {
        var c = r.result;
        if (!c) return ok(out);
        var m = /^\/save\/([^\/]+)$/.exec(String(c.key));
        if (m && KEPT.test(m[1]) && c.value && c.value.contents) out[m[1]] = new Uint8Array(c.value.contents);
        c.continue();
      };
      r.onerror = function () { fail(r.error); };
    });
  }
  function same(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  function readLocal(name) {
    try { return FS.readFile(SAVE + '/' + name); } catch (e) { return null; }
  }
  // The page's own writes of what is kept already (loaded, merged, from another tab) are not
  // kept again.
  var layingOut = false;
  function writeLocal(name, bytes) {
    layingOut = true;
    try { FS.writeFile(SAVE + '/' + name, bytes); } catch (e) { console.warn('pipewell: cannot lay out ' + name, e); }
    layingOut = false;
  }

  // The table's merge, by the game's own ranking: the entries this tab's game added to the
  // tables it may have read are ranked into the table kept now (another tab may have saved
  // since); an entry goes below every entry of an equal or higher score, the tenth falls out.
  var SIGNATURE = [1, 0, 1, 9, 2, 0, 3, 0, 6, 0, 0, 1];
  function isTable(b) {
    if (!b || b.length !== 336) return false;
    for (var i = 0; i < 12; ++i) if (b[i] !== SIGNATURE[i]) return false;
    return true;
  }
  function int32(b, at) { return (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)); }
  function records(b) {
    var out = [];
    for (var i = 0; i < 10; ++i) out.push(b.subarray(16 + 32 * i, 48 + 32 * i));
    return out;
  }
  function recordKey(r) { return Array.prototype.join.call(r, ','); }
  // Every table this tab has known (loaded, received from another tab, kept itself): what its
  // game can have read. An entry is new when the game's table holds it more often than any of them.
  var knownTables = [];
  function know(b) { if (isTable(b)) knownTables.push(b); }
  function mergeTable(mine, kept) {
    if (!isTable(mine) || !isTable(kept) || same(kept, mine)) return mine;
    var most = {};
    knownTables.forEach(function (t) {
      var n = {};
      records(t).forEach(function (r) { var k = recordKey(r); n[k] = (n[k] || 0) + 1; });
      Object.keys(n).forEach(function (k) { most[k] = Math.max(most[k] || 0, n[k]); });
    });
    var table = records(kept).slice(), added = false;
    records(mine).forEach(function (r) {
      var k = recordKey(r);
      if (most[k] > 0) { most[k]--; return; }
      var score = int32(r, 10);
      if (score <= int32(table[9], 10)) return;
      var at = 10;
      while (at > 0 && int32(table[at - 1], 10) < score) --at;
      table.splice(at, 0, r);
      table.length = 10;
      added = true;
    });
    var out = new Uint8Array(kept.length);
    out.set(kept);
    var hi = Math.max(int32(mine, 12), int32(kept, 12));
    out[12] = hi & 255; out[13] = (hi >> 8) & 255; out[14] = (hi >> 16) & 255; out[15] = (hi >>> 24) & 255;
    table.forEach(function (r, i) { out.set(r, 16 + 32 * i); });
    return added || int32(mine, 12) > int32(kept, 12) ? out : kept;
  }
  // Web Locks keep two tabs from reading and writing the kept table at once; where a browser has
  // none, the table is still read again just before it is written.
  function withLock(fn) {
    if (navigator.locks && navigator.locks.request) return navigator.locks.request('pipewell-saves', fn);
    return fn();
  }
  // Keeps `mine`, the bytes the game has just written as `name` (taken at once: another tab's
  // table may be laid over them before the lock is ours).
  var keeping = 0;
  function keep(name, mine) {
    if (!store.db) return Promise.resolve();
    keeping++;
    return queued(function () {
      return withLock(function () {
        if (mine === null) return storeDelete(name);
        if (name !== TABLE) return storePut(name, mine);
        return storeGet(name).then(function (kept) {
          var merged = mergeTable(mine, kept);
          if (!same(merged, mine)) pw.merges++;
          know(merged);
          return storePut(name, merged).then(function () {
            if (!same(readLocal(name), merged)) writeLocal(name, merged);
            if (store.channel) store.channel.postMessage({ name: name, bytes: merged });
          });
        });
      });
    }).then(function () { pw.saves++; }, function (e) {
      pw.saveErrors++;
      notice('The high-score table could not be kept in this browser (' + (e && e.message || e) + ').');
    }).then(function () { keeping--; });
  }
  function keepSoon(name) {
    if (layingOut || !KEPT.test(name)) return;
    keep(name, readLocal(name));
  }
  function keptName(path) {
    var p = String(path);
    if (p.charAt(0) !== '/') p = FS.cwd() + '/' + p;
    return p.indexOf(SAVE + '/') === 0 ? p.slice(SAVE.length + 1) : null;
  }
  // Every write that reaches the game's own folder is kept at once: a closed file, a rename (the
  // table is written beside and renamed over the old one), a removal.
  function watchSaves() {
    var close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function (stream) {
      var name = stream && (stream.flags & 3) !== 0 ? keptName(stream.path || '') : null;
      var r = close.apply(FS, arguments);
      if (name) keepSoon(name);
      return r;
    };
    FS.rename = function (from, to) {
      var r = rename.apply(FS, arguments);
      var a = keptName(from), b = keptName(to);
      if (a) keepSoon(a);
      if (b) keepSoon(b);
      return r;
    };
    FS.unlink = function (path) {
      var r = unlink.apply(FS, arguments);
      var name = keptName(path);
      if (name) keepSoon(name);
      return r;
    };
  }
  // Another tab kept a table: this one plays on with it, as a second game sharing the file would.
  function listen() {
    if (typeof BroadcastChannel === 'undefined') return;
    store.channel = new BroadcastChannel('pipewell-saves');
    store.channel.onmessage = function (e) {
      var m = e.data;
      if (!m || typeof m.name !== 'string' || !KEPT.test(m.name) || !(m.bytes instanceof Uint8Array)) return;
      if (m.name === TABLE) know(m.bytes);
      // A table of this tab's own on its way to the storage is merged with this one there.
      if (keeping === 0) writeLocal(m.name, m.bytes);
    };
  }
  function loadSaves() {
    FS.mkdirTree(SAVE);
    ENV['XDG_DATA_HOME'] = '/save';
    ENV['PIPEWELL_DATA_DIR'] = '/data';
    watchSaves();
    addRunDependency('saves');
    var done = function () { removeRunDependency('saves'); };
    openStore().then(function (db) {
      store.db = db;
      pw.storage = 'kept';
      return storeAll().then(function (files) {
        Object.keys(files).forEach(function (n) { writeLocal(n, files[n]); if (n === TABLE) know(files[n]); });
        listen();
      });
    }).catch(function (e) {
      store.db = null;
      storageLost(e && e.name === 'SecurityError' ? 'storage is blocked' : e && e.message);
    }).then(done);
  }

  // ---- files fetched from beside the page ----------------------------------------------------
  function fetchTo(url, path) {
    addRunDependency(path);
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then(function (bytes) {
      FS.mkdirTree(path.replace(/\/[^\/]*$/, '') || '/');
      FS.writeFile(path, new Uint8Array(bytes));
    }).catch(function (e) {
      printed.push('pipewell: cannot fetch ' + url + ': ' + e.message);
      console.warn('pipewell: cannot fetch ' + url + ': ' + e.message);
    }).then(function () { removeRunDependency(path); });
  }

  // After the packed data files' own step, which is already in the list.
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    problems.forEach(function (p) { printed.push(p); console.warn(p); if (!pw.replay) notice(p); });
    if (replayScript !== null) {
      // The script is read where it was fetched to, under the name it has on the server, so the
      // program's messages name it as the player knows it.
      FS.mkdirTree('/fetched');
      FS.chdir('/fetched');
      FS.mkdir('/replay');
      fetchTo(replayScript, '/fetched/' + replayScript);
      replayFiles.forEach(function (n) { fetchTo(n, '/replay/' + n); });
      return;
    }
    if (watchScript !== null) {
      FS.mkdirTree('/fetched');
      FS.chdir('/fetched');
      fetchTo(watchScript, '/fetched/' + watchScript);
    }
    loadSaves();
  });

  // ---- the picture ------------------------------------------------------------------------------
  var canvas, ctx, work, wctx, image = null, imageAt = 0, stage, place = new Int32Array(5);
  // A touch screen gets the thumbs' buttons (and tap assist); looked at again at every change of
  // size, as a tablet's keyboard may come and go.
  var wasTouch = null;
  function touchScreen() {
    if (params.has('touch')) return true;
    if (params.has('keyboard')) return false;
    return navigator.maxTouchPoints > 0 || (window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  }
  function layout() {
    var w = window.innerWidth, h = window.innerHeight;
    var touch = touchScreen();
    if (touch !== wasTouch) {
      wasTouch = touch;
      document.body.classList.toggle('touch', touch);
      $('type').hidden = !touch;
      _pw_web_tap_assist(touch ? 1 : 0);
    }
    document.body.classList.toggle('portrait', touch && h > w);
    document.body.classList.toggle('landscape', touch && h <= w);
    document.body.classList.toggle('desk', !touch);
    var dpr = window.devicePixelRatio || 1;
    var box = stage.getBoundingClientRect();
    var out = _malloc(20);
    _pw_web_place(Math.round(box.width * dpr), Math.round(box.height * dpr), out);
    place.set(HEAP32.subarray(out >> 2, (out >> 2) + 5));
    _free(out);
    // Whole-number blow-up with hard edges on the canvas, then smoothed by the compositor to the
    // 4:3 rectangle.
    if (canvas.width !== 320 * place[0]) canvas.width = 320 * place[0];
    if (canvas.height !== 200 * place[0]) canvas.height = 200 * place[0];
    canvas.style.left = (place[1] / dpr) + 'px';
    canvas.style.top = (place[2] / dpr) + 'px';
    canvas.style.width = (place[3] / dpr) + 'px';
    canvas.style.height = (place[4] / dpr) + 'px';
    draw();
  }
  function draw() {
    ctx.imageSmoothingEnabled = false;
    // The options screen or the letter picker: the program draws the picture with them over it,
    // at the canvas's own size.
    var p = _pw_web_options_picture(canvas.width, canvas.height);
    if (p) {
      ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, p, canvas.width * canvas.height * 4), canvas.width, canvas.height), 0, 0);
      return;
    }
    ctx.drawImage(work, 0, 0, canvas.width, canvas.height);
  }

  // ---- the options screen ----------------------------------------------------------------------
  // The same screen as the window's, kept in the browser's storage as a settings file's text.
  var OPTIONS_KEY = 'pipewell.ini';
  function storedOptions() {
    try { return window.localStorage.getItem(OPTIONS_KEY) || ''; } catch (e) { return ''; }
  }
  function optionsChanged() {
    pw.optionsShown = _pw_web_options_shown();
    draw();
    wake();
  }
  Module['pwOptionsKept'] = function (text, full, pauseBlur, nearest) {
    pw.optionsText = text;
    readPadCodes();
    try { if (text !== storedOptions()) window.localStorage.setItem(OPTIONS_KEY, text); }
    catch (e) { console.warn('pipewell: the options could not be kept', e); }
    pauseOnBlur = pauseBlur && params.get('pause') !== 'off';
    if (canvas) canvas.style.imageRendering = nearest ? 'pixelated' : 'auto';
    if (!!document.fullscreenElement !== full && pw.ready) fullscreen();
    if (canvas) layout();
  };
  function optionsTap(e) {
    if (!_pw_web_options_shown()) return;
    var r = canvas.getBoundingClientRect();
    var x = Math.floor((e.clientX - r.left) * canvas.width / r.width), y = Math.floor((e.clientY - r.top) * canvas.height / r.height);
    if (_pw_web_options_tap(x, y, canvas.width, canvas.height)) e.preventDefault();
    optionsChanged();
  }
  // The standard mapping's buttons by the settings file's names, for the screen and the picker.
  var PAD_NAMES = ['a', 'b', 'x', 'y', 'leftshoulder', 'rightshoulder', 'lefttrigger+', 'righttrigger+', 'back', 'start',
    'leftstick', 'rightstick', 'dpup', 'dpdown', 'dpleft', 'dpright', 'guide'];
  var padWas = {}, padTaken = {};
  // A pad's press or release for the options first; true while what it pressed is theirs.
  function padEdge(what, name, on) {
    if (!!padWas[what] === on) return !!padTaken[what];
    padWas[what] = on;
    var taken = withString(name, function (p) { return _pw_web_options_pad(p, on ? 1 : 0); }) !== 0;
    if (on) padTaken[what] = taken;
    else delete padTaken[what];
    optionsChanged();
    return on && taken;
  }
  // The program says when its screen has changed; the page draws it at the next animation frame
  // and asks for none while the picture stands still. The frame's bytes are read where the
  // program wrote them, without a copy.
  var frameAsked = false, askedAt = 0;
  function frame() {
    frameAsked = false;
    var p = _pw_web_frame();
    if (!p) return;
    var lag = performance.now() - askedAt;
    pw.lagCount++;
    pw.lagTotal += lag;
    if (lag > pw.lagMax) pw.lagMax = lag;
    if (!image || imageAt !== p || image.data.buffer !== HEAPU8.buffer) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, p, 320 * 200 * 4), 320, 200);
      imageAt = p;
    }
    wctx.putImageData(image, 0, 0);
    draw();
    pw.frames++;
    pw.lastFrameAt = performance.now();
    if (pw.onFrame) pw.onFrame(pw.lastFrameAt);
  }
  Module['pwFrameDue'] = function () {
    if (frameAsked || !wctx) return;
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
    if (pw.watch) { if (down) watchKey(e); return; }
    if (down) pw.lastKeyAt = performance.now();
    // The options screen hears a key first: F1, and every key while it is open.
    if (withString(e.code, function (p) { return _pw_web_options_key(p, down ? (e.repeat ? 2 : 1) : 0); }) !== 0) {
      e.preventDefault();
      optionsChanged();
      return;
    }
    var taken = key(e.code, down, down ? charOf(e) : 0);
    if (taken && !e.ctrlKey && !e.metaKey) e.preventDefault();
  }

  // ---- away and back ---------------------------------------------------------------------------
  // As the window's setting: a page that loses the focus pauses, unless ?pause=off.
  var pauseOnBlur = params.get('pause') !== 'off';
  var focused = true, userPaused = false;
  function updateActive() {
    var active = document.visibilityState === 'visible' && focused && !userPaused;
    _pw_web_active(active ? 1 : 0);
    wake();
    $('paused').hidden = active || pw.ended || pw.replay;
    $('pause').textContent = userPaused ? 'Resume' : 'Pause';
    wakeLock();
  }
  function togglePause() {
    userPaused = !userPaused;
    updateActive();
  }

  // ---- the screen kept awake while a level is played -------------------------------------------
  var lock = null, locking = false;
  function wakeLock() {
    var want = pw.playing && !pw.ended && !userPaused && focused && document.visibilityState === 'visible';
    if (want && !lock && !locking && navigator.wakeLock && navigator.wakeLock.request) {
      locking = true;
      navigator.wakeLock.request('screen').then(function (l) {
        locking = false;
        pw.wakeLocks++;
        lock = l;
        if (l.addEventListener) l.addEventListener('release', function () { if (lock === l) lock = null; });
        wakeLock();
      }, function () { locking = false; });
    } else if (!want && lock) {
      var l = lock;
      lock = null;
      l.release();
    }
    pw.wakeLocked = !!lock;
  }
  Module['pwPlaying'] = function (on) {
    pw.playing = !!on;
    wakeLock();
  };

  // ---- the end of the program ------------------------------------------------------------------
  function showBanner(text, replay) {
    $('banner-text').textContent = text;
    $('again').hidden = replay;
    $('banner').hidden = false;
    $('paused').hidden = true;
    // A terminal of 25 rows shows the end of what was printed.
    var box = $('banner-text');
    box.scrollTop = box.scrollHeight;
    if (!replay) $('again').focus();
  }
  Module['pwStarted'] = function () {
    pw.started++;
    pw.ended = false;
    $('save-recording').hidden = true;
    $('banner').hidden = true;
    updateActive();
  };
  Module['pwEnded'] = function (text, status) {
    pw.ended = true;
    pw.playing = false;
    pw.endedText = text;
    pw.endedStatus = status;
    wakeLock();
    // A program that never started its game (a start time it refused) has no other go to offer.
    showBanner(text, pw.started === 0);
  };
  Module['pwReplayDone'] = function (text, status) {
    var list = $('captures');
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
    pw.replayMessages = printed.slice();
    pw.replayDone = true;
    // What pipewell-replay prints on its error stream comes first, as in a terminal.
    showBanner((printed.length ? printed.join('\n') + '\n' : '') + text + '\n(replay ended with status ' + status + ')', true);
  };

  // ---- touch -----------------------------------------------------------------------------------
  // A finger on a button is the key held for as long as it stays; a quick tap is held by the
  // program until the game has looked at it (its tap assist, on for touch).
  function press(b, code) {
    var held = false;
    function up(e) {
      if (e) e.preventDefault();
      if (!held) return;
      held = false;
      b.classList.remove('down');
      key(code, false, 0);
    }
    b.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      if (pw.ended || pw.replay || held) return;
      if (b.setPointerCapture && e.pointerId !== undefined) try { b.setPointerCapture(e.pointerId); } catch (x) {}
      held = true;
      b.classList.add('down');
      pw.lastKeyAt = performance.now();
      key(code, true, 0);
    });
    b.addEventListener('pointerup', up);
    b.addEventListener('pointercancel', up);
    b.addEventListener('lostpointercapture', up);
    b.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  }
  // Escape ends the whole program, so its button asks for a long press: held for 0.6 s, and then
  // Escape is down for as long as the finger stays.
  // Escape ends the whole program, so its button asks for a long press: held still for 0.6 s,
  // and then Escape is down for as long as the finger stays. A finger that slides away, or a
  // second finger (a pinch), is no long press.
  function guardedEscape(b) {
    var timer = 0, down = false, x = 0, y = 0, pointer = null;
    function up(e) {
      if (e) e.preventDefault();
      clearTimeout(timer);
      timer = 0;
      pointer = null;
      b.classList.remove('arming', 'down');
      if (down) { down = false; key('Escape', false, 0); }
    }
    b.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      if (pw.ended || pw.replay || pointer !== null) return;
      if (b.setPointerCapture && e.pointerId !== undefined) try { b.setPointerCapture(e.pointerId); } catch (err) {}
      pointer = e.pointerId;
      x = e.clientX;
      y = e.clientY;
      b.classList.add('arming');
      timer = setTimeout(function () {
        timer = 0;
        b.classList.add('down');
        down = true;
        key('Escape', true, 0);
      }, 600);
    });
    b.addEventListener('pointermove', function (e) {
      if (timer && e.pointerId === pointer && Math.abs(e.clientX - x) + Math.abs(e.clientY - y) > 16) up(e);
    });
    window.addEventListener('pointerdown', function (e) { if (timer && e.pointerId !== pointer) up(); }, true);
    b.addEventListener('pointerup', up);
    b.addEventListener('pointercancel', up);
    b.addEventListener('lostpointercapture', up);
    b.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  }
  function tap(code) {
    key(code, true, 0);
    key(code, false, 0);
  }
  function touchButtons() {
    document.querySelectorAll('#touch button[data-code]').forEach(function (b) { press(b, b.getAttribute('data-code')); });
    guardedEscape($('esc'));
    // The name on the high-score screen: what the phone's keyboard types becomes key presses.
    var input = $('name');
    $('type').addEventListener('click', function () { input.hidden = false; input.focus(); });
    input.addEventListener('beforeinput', function (e) {
      if (e.inputType === 'deleteContentBackward') tap('Backspace');
      else if (e.inputType === 'insertLineBreak') tap('Enter');
      else if (e.data) { for (var i = 0; i < e.data.length; ++i) _pw_web_type(e.data.charCodeAt(i)); wake(); }
      e.preventDefault();
    });
    input.addEventListener('keydown', function (e) {
      e.stopPropagation();
      if (e.key === 'Enter') { tap('Enter'); input.blur(); input.hidden = true; e.preventDefault(); }
      else if (e.key === 'Backspace') { tap('Backspace'); e.preventDefault(); }
    });
    input.addEventListener('keyup', function (e) { e.stopPropagation(); });
    input.addEventListener('blur', function () { input.hidden = true; });
  }

  // ---- pads ------------------------------------------------------------------------------------
  // The standard mapping's buttons and the left stick, bound as the window binds a pad: D-pad or
  // stick sideways move, D-pad up or A turns, D-pad down or B drops, Start is Enter, Back is
  // Escape. A key goes down with the first thing that holds it and up with the last.
  // The bindings are the options' own (the pad page), the same as the window's; these are the
  // defaults until the program has said.
  var padCode = { dpleft: 'ArrowLeft', 'leftx-': 'ArrowLeft', dpright: 'ArrowRight', 'leftx+': 'ArrowRight', dpup: 'ArrowUp',
    a: 'ArrowUp', dpdown: 'ArrowDown', b: 'ArrowDown', start: 'Enter', back: 'Escape' };
  var DEAD_ZONE = 8000 / 32767;  // as the window's: a resting stick never moves a piece
  function readPadCodes() {
    var codes = {};
    PAD_NAMES.concat(['leftx-', 'leftx+', 'lefty-', 'lefty+']).forEach(function (n) {
      var c = UTF8ToString(withString(n, _pw_web_pad_code));
      if (c) codes[n] = c;
    });
    // Whatever a binding held goes up before the new bindings count.
    Object.keys(padHeld).forEach(function (code) {
      Object.keys(padHeld[code]).forEach(function (w) { padSet(w, code, false); });
    });
    padCode = codes;
    DEAD_ZONE = Math.max(1, parseInt(UTF8ToString(withString('deadzone', _pw_web_pad_code)), 10) || 244) / 1000;
  }
  var pads = {}, padHeld = {}, padTimer = 0;
  function padSet(what, code, on) {
    var holders = padHeld[code] || (padHeld[code] = {});
    var was = Object.keys(holders).length > 0;
    if (on) holders[what] = true; else delete holders[what];
    var now = Object.keys(holders).length > 0;
    if (now !== was && !pw.ended && !pw.replay) {
      if (now) pw.lastKeyAt = performance.now();
      if (pw.watch) { if (now) watchKey({ code: code, preventDefault: function () {} }); }
      else key(code, now, 0);
    }
  }
  function padLost(index) {
    Object.keys(padHeld).forEach(function (code) {
      Object.keys(padHeld[code]).forEach(function (w) { if (w.split(':')[0] === String(index)) padSet(w, code, false); });
    });
    delete pads[index];
  }
  function readPads() {
    var list = navigator.getGamepads ? navigator.getGamepads() : [];
    var seen = {};
    for (var i = 0; list && i < list.length; ++i) {
      var g = list[i];
      if (!g || g.connected === false) continue;
      seen[g.index] = true;
      pads[g.index] = true;
      var bs = g.buttons || [];
      var source = function (what, name, on) {
        var taken = padEdge(what, name, on);
        if (padCode[name]) padSet(what, padCode[name], on && !taken);
      };
      PAD_NAMES.forEach(function (name, n) {
        var b = bs[n];
        source(g.index + ':b' + n, name, !!b && (b.pressed || b.value > 0.5));
      });
      var x = (g.axes && g.axes[0]) || 0, y = (g.axes && g.axes[1]) || 0;
      source(g.index + ':x-', 'leftx-', x < -DEAD_ZONE);
      source(g.index + ':x+', 'leftx+', x > DEAD_ZONE);
      source(g.index + ':y-', 'lefty-', y < -DEAD_ZONE);
      source(g.index + ':y+', 'lefty+', y > DEAD_ZONE);
    }
    Object.keys(pads).forEach(function (k) { if (!seen[k]) padLost(k); });
    if (Object.keys(pads).length === 0) { clearInterval(padTimer); padTimer = 0; }
  }
  function watchPads() {
    if (!padTimer) padTimer = setInterval(readPads, 16);
  }
  window.addEventListener('gamepadconnected', watchPads);
  window.addEventListener('gamepaddisconnected', function (e) { if (e.gamepad) padLost(e.gamepad.index); readPads(); });

  // ---- recordings: the last game kept, saved on request, and watched ----------------------------
  // Every run in the page is recorded as a replay script that plays it again exactly; the last
  // one is kept in the browser's storage and offered on the farewell screen.
  var RECORDING = 'last-recording.txt';
  function download(name, text) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }
  function recordingName() {
    var d = new Date(), two = function (n) { return (n < 10 ? '0' : '') + n; };
    return 'pipewell-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) + two(d.getMinutes()) + '.txt';
  }
  Module['pwRecording'] = function (text) {
    pw.recording = text;
    var bytes = new TextEncoder().encode(text);
    writeLocal(RECORDING, bytes);
    keep(RECORDING, bytes);
    $('save-recording').hidden = false;
  };
  // Watching: the recording's keys only; Space pauses, Left/Right or -/+ change the speed from a
  // quarter to eight times, Escape stops (the player's table is never touched).
  var SPEEDS = [0.25, 0.5, 1, 2, 4, 8], speedAt = 2, watchPaused = false;
  function showWatching() {
    var label = SPEEDS[speedAt] === 0.25 ? '\u00bc' : SPEEDS[speedAt] === 0.5 ? '\u00bd' : String(SPEEDS[speedAt]);
    $('watching').textContent = 'Watching ' + pw.watchName + ' \u00d7' + label + (watchPaused ? ' (paused)' : '') +
      ' \u00b7 Space pauses \u00b7 \u2190/\u2192 or -/+ speed \u00b7 Esc stops';
    pw.watchSpeed = SPEEDS[speedAt];
  }
  function watchKey(e) {
    if (e.preventDefault) e.preventDefault();
    var k = e.key || '';
    if (e.code === 'Space' || k === ' ') {
      watchPaused = !watchPaused;
      _pw_web_active(watchPaused ? 0 : 1);
      wake();
    } else if (e.code === 'ArrowRight' || k === '+' || e.code === 'NumpadAdd' || e.code === 'Equal') {
      speedAt = Math.min(SPEEDS.length - 1, speedAt + 1);
      _pw_web_watch_speed(SPEEDS[speedAt]);
    } else if (e.code === 'ArrowLeft' || k === '-' || e.code === 'NumpadSubtract' || e.code === 'Minus') {
      speedAt = Math.max(0, speedAt - 1);
      _pw_web_watch_speed(SPEEDS[speedAt]);
    } else if (e.code === 'Escape') {
      _pw_web_watch_stop();
      wake();
    } else {
      return;
    }
    showWatching();
  }
  Module['pwWatching'] = function (name) {
    pw.watch = true;
    pw.watchDone = false;
    pw.watchName = name;
    speedAt = 2;
    watchPaused = false;
    $('watching').hidden = false;
    $('banner').hidden = true;
    showWatching();
  };
  Module['pwWatchDone'] = function (text, status, stopped) {
    pw.watch = false;
    pw.watchDone = true;
    pw.watchStatus = status;
    pw.watchStopped = !!stopped;
    pw.ended = true;
    $('watching').hidden = true;
    $('save-recording').hidden = true;
    showBanner((text || '') + (stopped ? '\n(stopped watching)' : '\n(the recording ended with status ' + status + ')'), false);
  };
  function watchPicked(file) {
    file.text().then(function (text) {
      var name = (file.name || 'recording.txt').replace(/[^A-Za-z0-9_.\-]/g, '_');
      FS.mkdirTree('/fetched');
      FS.writeFile('/fetched/' + name, text);
      withString('/fetched/' + name, function (p) { withString(name, function (q) { _pw_web_watch(p, q); }); });
      wake();
    });
  }

  // ---- desktop tools ---------------------------------------------------------------------------
  function fullscreen() {
    var el = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (el.requestFullscreen) el.requestFullscreen();
  }
  var stillTimer = 0;
  function moved() {
    document.body.classList.remove('still');
    clearTimeout(stillTimer);
    stillTimer = setTimeout(function () { document.body.classList.add('still'); }, 2500);
  }

  // ---- offline -------------------------------------------------------------------------------
  function offline() {
    if (!('serviceWorker' in navigator) || params.has('nosw')) return;
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      pw.serviceWorker = true;
      reg.addEventListener('updatefound', function () {
        if (navigator.serviceWorker.controller) notice('A new version of pipewell is ready: it starts when the page is loaded again.', 'info');
      });
    }, function (e) { console.warn('pipewell: no offline copy', e); });
  }

  Module['onRuntimeInitialized'] = function () {
    if (refused) {
      pw.replayStatus = 2;
      pw.replayText = '';
      pw.replayMessages = printed.slice();
      pw.replayDone = true;
      pw.ready = true;
      showBanner(printed.join('\n') + '\n(nothing played: status 2)', true);
      return;
    }
    canvas = $('screen');
    stage = $('stage');
    // An opaque canvas spares the page's compositor the blending of every pixel.
    ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
    work = document.createElement('canvas');
    work.width = 320;
    work.height = 200;
    wctx = work.getContext('2d');
    pw.work = work;
    window.addEventListener('resize', layout);
    document.addEventListener('fullscreenchange', function () {
      document.body.classList.toggle('full', !!document.fullscreenElement);
      moved();
      layout();
    });
    withString(storedOptions(), _pw_web_settings);
    layout();
    window.addEventListener('keydown', function (e) { onKey(e, true); });
    window.addEventListener('keyup', function (e) { onKey(e, false); });
    window.addEventListener('blur', function () { if (pauseOnBlur) { focused = false; updateActive(); } });
    window.addEventListener('focus', function () { focused = true; updateActive(); });
    window.addEventListener('pointermove', moved);
    document.addEventListener('visibilitychange', updateActive);
    $('fullscreen').addEventListener('click', fullscreen);
    $('options').addEventListener('click', function (e) {
      e.currentTarget.blur();  // the keys go to the screen, not to the button
      _pw_web_options_open();
      optionsChanged();
    });
    canvas.addEventListener('pointerdown', optionsTap);
    // What the letter picker picked, typed on the page's clock.
    setInterval(function () { if (_pw_web_options_pump(performance.now())) wake(); }, 16);
    $('pause').addEventListener('click', togglePause);
    $('paused').addEventListener('click', function () { if (userPaused) togglePause(); });
    stage.addEventListener('dblclick', fullscreen);
    $('again').addEventListener('click', function () {
      $('banner').hidden = true;
      _pw_web_restart();
    });
    $('save-recording').addEventListener('click', function () { if (pw.recording) download(recordingName(), pw.recording); });
    $('watch-file').addEventListener('change', function (e) {
      var f = e.target.files && e.target.files[0];
      if (f) watchPicked(f);
      e.target.value = '';
    });
    touchButtons();
    readPads();
    if (Object.keys(pads).length) watchPads();
    pw.ticks = function () { return _pw_web_ticks(); };
    pw.play = function (text) { var n = withString(text, _pw_web_play); wake(); return n; };
    pw.FS = FS;
    pw.save = SAVE;
    pw.keep = keepSoon;
    pw.settled = function () { return store.chain.then(function () {}); };
    pw.readPads = readPads;
    pw.ready = true;
    offline();
    Module['pwFrameDue']();
  };
})();
