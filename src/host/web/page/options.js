// The shell around the options: the same screen as the window's, drawn by the program over the
// picture and kept in the browser's storage as a settings file's text; what the options say of
// the page itself (full screen, the pause when away, the picture's sharpness) applied here.
(function (page) {
  'use strict';
  var pw = page.pw, $ = page.$, params = page.params, pic = page.picture;
  var OPTIONS_KEY = 'pipewell.ini';
  function storedOptions() {
    try { return window.localStorage.getItem(OPTIONS_KEY) || ''; } catch (e) { return ''; }
  }
  function changed() {
    pw.optionsShown = _pw_web_options_shown();
    pic.draw();
    page.wake();
  }
  Module['pwOptionsKept'] = function (text, full, pauseBlur, nearest) {
    pw.optionsText = text;
    if (page.pads) page.pads.readCodes();
    try { if (text !== storedOptions()) window.localStorage.setItem(OPTIONS_KEY, text); }
    catch (e) { console.warn('pipewell: the options could not be kept', e); }
    page.pauseOnBlur = pauseBlur && params.get('pause') !== 'off';
    if (pic.canvas) pic.canvas.style.imageRendering = nearest ? 'pixelated' : 'auto';
    if (!!document.fullscreenElement !== full && pw.ready) fullscreen();
    if (pic.canvas) pic.layout();
  };
  function tap(e) {
    if (!_pw_web_options_shown()) return;
    var canvas = pic.canvas, r = canvas.getBoundingClientRect();
    var x = Math.floor((e.clientX - r.left) * canvas.width / r.width), y = Math.floor((e.clientY - r.top) * canvas.height / r.height);
    if (_pw_web_options_tap(x, y, canvas.width, canvas.height)) e.preventDefault();
    changed();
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

  function start() {
    document.addEventListener('fullscreenchange', function () {
      document.body.classList.toggle('full', !!document.fullscreenElement);
      _pw_web_fullscreen(document.fullscreenElement ? 1 : 0);
      moved();
      pic.layout();
    });
    // Nothing kept yet: the page's first start (its options are kept from now on, even when
    // they are all the defaults).
    var first = false;
    try { first = window.localStorage.getItem(OPTIONS_KEY) === null; } catch (e) {}
    page.firstStart = first;
    page.withString(storedOptions(), _pw_web_settings);
    try { if (first && window.localStorage.getItem(OPTIONS_KEY) === null) window.localStorage.setItem(OPTIONS_KEY, pw.optionsText || ''); }
    catch (e) {}
    window.addEventListener('pointermove', moved);
    $('fullscreen').addEventListener('click', fullscreen);
    $('options').addEventListener('click', function (e) {
      e.currentTarget.blur();  // the keys go to the screen, not to the button
      _pw_web_options_open();
      changed();
    });
    pic.canvas.addEventListener('pointerdown', tap);
    // What the letter picker picked, typed on the page's clock.
    setInterval(function () { if (_pw_web_options_pump(performance.now())) page.wake(); }, 16);
    pic.stage.addEventListener('dblclick', fullscreen);
  }

  page.options = { start: start, changed: changed };
})(pwPage);
