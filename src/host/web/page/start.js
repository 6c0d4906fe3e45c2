// Once the program's runtime is up, before its main: every part of the page starts, in order.
(function (page) {
  'use strict';
  var pw = page.pw;
  Module['onRuntimeInitialized'] = function () {
    if (page.refused) {
      pw.ready = true;
      page.recordings.refused();
      return;
    }
    if (page.laysOut) page.storage.layOut();
    page.picture.start();
    page.options.start();  // reads the kept options: the pads' bindings, the picture's place
    page.picture.layout();
    page.keys.start();
    page.recordings.start();
    page.touch.start();
    page.pads.start();
    page.notices.start();
    pw.ticks = function () { return _pw_web_ticks(); };
    pw.play = function (text) { var n = page.withString(text, _pw_web_play); page.wake(); return n; };
    pw.FS = FS;
    pw.keep = page.storage.keepSoon;
    pw.settled = page.storage.settled;
    pw.readPads = page.pads.read;
    pw.share = page.recordings.share;
    pw.optionShown = function (name) { return page.withString(name, _pw_web_option_shown); };
    // Where the letter picker's cell that types ch is on the page (for a test's finger), or null.
    pw.pickerCell = function (ch) {
      var c = page.picture.canvas, out = _malloc(8);
      var shown = _pw_web_picker_cell(ch.charCodeAt(0), c.width, c.height, out);
      var x = HEAP32[out >> 2], y = HEAP32[(out >> 2) + 1], r = c.getBoundingClientRect();
      _free(out);
      return shown ? [r.left + x * r.width / c.width, r.top + y * r.height / c.height] : null;
    };
    pw.ready = true;
    page.offline();
    Module['pwFrameDue']();
  };
})(pwPage);
