// Pads: the standard mapping's buttons and the left stick, bound as the options' pad page binds
// them (the window's own bindings, read from the program); a key goes down with the first thing
// that holds it and up with the last. The options screen and the letter picker hear a pad first.
(function (page) {
  'use strict';
  var pw = page.pw;
  // The standard mapping's buttons by the settings file's names, in the mapping's order.
  var names = [];
  var STICK = ['leftx-', 'leftx+', 'lefty-', 'lefty+'];
  // Nothing moves until the program has said what the bindings are.
  var padCode = {}, deadZone = 1;
  function readCodes() {
    for (var i = names.length; ; ++i) {
      var n = UTF8ToString(_pw_web_pad_button(i));
      if (!n) break;
      names.push(n);
    }
    var codes = {};
    names.concat(STICK).forEach(function (n) {
      var c = UTF8ToString(page.withString(n, _pw_web_pad_code));
      if (c) codes[n] = c;
    });
    // Whatever a binding held goes up before the new bindings count.
    Object.keys(padHeld).forEach(function (code) {
      Object.keys(padHeld[code]).forEach(function (w) { padSet(w, code, false); });
    });
    padCode = codes;
    deadZone = Math.max(1, parseInt(UTF8ToString(page.withString('deadzone', _pw_web_pad_code)), 10) || 1) / 1000;
  }
  var padWas = {}, padTaken = {};
  // A pad's press or release for the options first; true while what it pressed is theirs.
  function padEdge(what, name, on) {
    if (!!padWas[what] === on) return !!padTaken[what];
    padWas[what] = on;
    var taken = page.withString(name, function (p) { return _pw_web_options_pad(p, on ? 1 : 0); }) !== 0;
    var heldBack = !on && taken && padTaken[what];
    if (on) padTaken[what] = taken;
    else delete padTaken[what];
    page.options.changed();
    // A release the options take after taking the press: the press was only held back (Back,
    // waiting to see whether Start joins it), and goes to the game now with its release.
    return heldBack ? 'late' : on && taken;
  }
  var pads = {}, padHeld = {}, padTimer = 0, padCount = -1;
  function padSet(what, code, on) {
    var holders = padHeld[code] || (padHeld[code] = {});
    var was = Object.keys(holders).length > 0;
    if (on) holders[what] = true; else delete holders[what];
    var now = Object.keys(holders).length > 0;
    if (now !== was && !pw.ended && !pw.replay) {
      if (now) pw.lastKeyAt = performance.now();
      if (pw.watch) { if (now) page.recordings.watchKey({ code: code, preventDefault: function () {} }); }
      else page.keys.key(code, now, 0);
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
        if (!padCode[name]) return;
        if (taken === 'late') padSet(what, padCode[name], true);
        padSet(what, padCode[name], on && !taken);
      };
      names.forEach(function (name, n) {
        var b = bs[n];
        source(g.index + ':b' + n, name, !!b && (b.pressed || b.value > 0.5));
      });
      var x = (g.axes && g.axes[0]) || 0, y = (g.axes && g.axes[1]) || 0;
      source(g.index + ':x-', 'leftx-', x < -deadZone);
      source(g.index + ':x+', 'leftx+', x > deadZone);
      source(g.index + ':y-', 'lefty-', y < -deadZone);
      source(g.index + ':y+', 'lefty+', y > deadZone);
    }
    Object.keys(pads).forEach(function (k) { if (!seen[k]) padLost(k); });
    var count = Object.keys(pads).length;
    if (count !== padCount) {
      padCount = count;
      _pw_web_pads(count);  // the options' Pad page says when none is there
      page.options.changed();
    }
    if (count === 0) { clearInterval(padTimer); padTimer = 0; }
  }
  function watchPads() {
    if (!padTimer) padTimer = setInterval(readPads, 16);
  }
  function start() {
    window.addEventListener('gamepadconnected', watchPads);
    window.addEventListener('gamepaddisconnected', function (e) { if (e.gamepad) padLost(e.gamepad.index); readPads(); });
    readPads();
    if (Object.keys(pads).length) watchPads();
  }

  page.pads = { start: start, readCodes: readCodes, read: readPads };
})(pwPage);
