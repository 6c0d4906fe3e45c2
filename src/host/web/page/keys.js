// The keyboard, the pause when the page is away, and the screen kept awake while a level is
// played.
(function (page) {
  'use strict';
  var pw = page.pw, $ = page.$, params = page.params;

  function charOf(e) {
    if (e.ctrlKey || e.altKey || e.metaKey || !e.key || e.key.length !== 1) return 0;
    var c = e.key.charCodeAt(0);
    return c >= 0x20 && c <= 0x7e ? c : 0;
  }
  // A key for the game; true when the game takes it.
  function key(code, down, ch) {
    var taken = page.withString(code, function (p) { return _pw_web_key(p, down ? 1 : 0, ch); }) !== 0;
    page.wake();
    return taken;
  }
  function onKey(e, down) {
    // The browser keeps its own keys: Ctrl, Alt or the system key with anything (Alt+Left goes
    // back, Ctrl+R reloads), developer tools and screenshots; the program says which other keys
    // are the browser's (F2 to F12) and leaves them untaken.
    if (e.ctrlKey || e.altKey || e.metaKey || e.code === 'PrintScreen') return;
    if (pw.ended || pw.replay) return;
    if (pw.watch) { if (down) page.recordings.watchKey(e); return; }
    if (down) pw.lastKeyAt = performance.now();
    // The options screen hears a key first: F1, and every key while it is open.
    if (page.withString(e.code, function (p) { return _pw_web_options_key(p, down ? (e.repeat ? 2 : 1) : 0); }) !== 0) {
      e.preventDefault();
      page.options.changed();
      return;
    }
    if (key(e.code, down, down ? charOf(e) : 0)) e.preventDefault();
  }

  // ---- away and back ---------------------------------------------------------------------------
  // As the window's setting: a page that loses the focus pauses, unless ?pause=off.
  page.pauseOnBlur = params.get('pause') !== 'off';
  var focused = true, userPaused = false;
  function updateActive() {
    // ?pause=off (or the options' pause when away turned off): hidden or unfocused, the game
    // goes on, as the README says.
    var away = page.pauseOnBlur && (document.visibilityState !== 'visible' || !focused);
    var active = !away && !userPaused;
    _pw_web_active(active ? 1 : 0);
    page.wake();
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

  function start() {
    window.addEventListener('keydown', function (e) { onKey(e, true); });
    window.addEventListener('keyup', function (e) { onKey(e, false); });
    window.addEventListener('blur', function () { if (page.pauseOnBlur) { focused = false; updateActive(); } });
    window.addEventListener('focus', function () { focused = true; updateActive(); });
    document.addEventListener('visibilitychange', updateActive);
    $('pause').addEventListener('click', togglePause);
    $('paused').addEventListener('click', function () { if (userPaused) togglePause(); });
  }

  page.keys = {
    start: start, key: key, updateActive: updateActive, wakeLock: wakeLock,
    userPaused: function () { return userPaused; },
  };
})(pwPage);
