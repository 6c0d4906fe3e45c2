// The page around the game: the canvas and its sharp 4:3 picture, the keyboard, the touch
// buttons and the pads, the pause when the page is away, the table kept in the browser's storage
// and shared by the page's tabs, the farewell banner, replays in the page, offline play. Its
// scripts run inside pipewell.js, before the program's runtime, in the order the build gives
// (shell, storage, picture, options, keys, touch, pads, recordings, offline, start); each is a
// closure of its own, and what they share is `pwPage`. What the program owns (the folders and the
// kept names, the options and their defaults, the table's merge) is asked of the program.
var pwPage = (function () {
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
  // They lie over the top of the picture, where the play screen has its counters: each stands
  // long enough to be read, then goes, or goes at once when it is clicked or tapped.
  var NOTICE_MS = 10000;
  function notice(text, kind) {
    if (pw.notices.indexOf(text) >= 0) return;
    pw.notices.push(text);
    var li = document.createElement('li');
    li.textContent = text;
    if (kind) li.className = kind;
    li.title = 'Click to close';
    var gone = function () { clearTimeout(timer); li.remove(); };
    var timer = setTimeout(gone, NOTICE_MS);
    li.addEventListener('click', gone);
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

  // ---- calls into the program ------------------------------------------------------------------
  // Straight calls, never through ccall: while the machine rests, ccall would hand back a promise
  // for the end of the rest instead of the answer.
  function withString(s, fn) {
    var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
    stringToUTF8(s, p, n);
    try { return fn(p); } finally { _free(p); }
  }
  function withBytes(bytes, fn) {
    var p = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, p);
    try { return fn(p, bytes.length); } finally { _free(p); }
  }
  // Something for the machine: a sleeping machine wakes for it once this event is handled.
  function wake() {
    Promise.resolve().then(function () { if (Module['pwWake']) Module['pwWake'](); });
  }

  return {
    pw: pw, params: params, $: $, notice: notice, printed: printed, problems: problems, refused: refused,
    replayScript: replayScript, watchScript: watchScript, replayFiles: replayFiles,
    withString: withString, withBytes: withBytes, wake: wake,
  };
})();
