// The program's notices (host/notice.hpp): a screenshot's name, what could not be saved and why,
// "F1: options" on a first start; the same words, the same turns and the same few seconds as
// the window's. The page draws them over the foot of the picture, on a canvas of its own (never
// in the machine's screen, so captures and recordings never see them), and hands the words to a
// screen reader through a status line.
(function (page) {
  'use strict';
  var pw = page.pw, $ = page.$;
  var timer = 0, shown = '';
  pw.shownNotice = '';
  function draw(text) {
    var c = $('say'), dpr = window.devicePixelRatio || 1;
    var px = Math.round(Math.min(28, Math.max(12, $('screen').getBoundingClientRect().height / 14)));
    var x = c.getContext('2d'), font = 'bold ' + px + 'px "DejaVu Sans Mono", "Liberation Mono", monospace';
    x.font = font;
    var w = Math.ceil(x.measureText(text).width) + 2 * px, h = Math.round(px * 1.8);
    c.width = Math.round(w * dpr);
    c.height = Math.round(h * dpr);
    c.style.width = w + 'px';
    c.style.height = h + 'px';
    x = c.getContext('2d');
    x.scale(dpr, dpr);
    x.fillStyle = 'rgba(0, 0, 0, 0.75)';
    x.fillRect(0, 0, w, h);
    x.font = font;
    x.fillStyle = '#ffffff';
    x.textBaseline = 'middle';
    x.fillText(text, px, h / 2);
  }
  function show() {
    clearTimeout(timer);
    timer = 0;
    var now = performance.now();
    var text = UTF8ToString(_pw_web_notice(now));
    if (text !== shown) {
      shown = text;
      pw.shownNotice = text;
      $('say-text').textContent = text;
      $('say').hidden = text === '';
      if (text) draw(text);
    }
    var next = _pw_web_notice_next(now);
    if (next >= 0) timer = setTimeout(show, next + 1);
  }
  // Something was said (inside the machine's run, perhaps): shown once the page has its thread.
  Module['pwNoticeNews'] = function () {
    clearTimeout(timer);
    timer = setTimeout(show, 0);
  };
  page.notices = {
    start: function () {
      _pw_web_notices_start(page.firstStart && !pw.watch && !pw.replay ? 1 : 0);
      window.addEventListener('resize', function () { if (shown) draw(shown); });
      show();
    },
  };
})(pwPage);
