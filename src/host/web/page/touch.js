// Touch: the thumbs' buttons, the long press on Esc, and the name typed on a phone's keyboard.
(function (page) {
  'use strict';
  var pw = page.pw, $ = page.$;
  pw.naming = -1;  // the table's row a name is typed on, while it is
  function key(code, down) { return page.keys.key(code, down, 0); }

  // A finger on a button is the key held for as long as it stays; a quick tap is held by the
  // program until the game has looked at it (its tap assist, on for touch).
  function press(b, code) {
    var held = false;
    function up(e) {
      if (e) e.preventDefault();
      if (!held) return;
      held = false;
      b.classList.remove('down');
      key(code, false);
    }
    b.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      if (pw.ended || pw.replay || held) return;
      if (b.setPointerCapture && e.pointerId !== undefined) try { b.setPointerCapture(e.pointerId); } catch (x) {}
      held = true;
      b.classList.add('down');
      pw.lastKeyAt = performance.now();
      key(code, true);
    });
    b.addEventListener('pointerup', up);
    b.addEventListener('pointercancel', up);
    b.addEventListener('lostpointercapture', up);
    b.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  }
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
      if (down) { down = false; key('Escape', false); }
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
        key('Escape', true);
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
  function start() {
    document.querySelectorAll('#touch button[data-code]').forEach(function (b) { press(b, b.getAttribute('data-code')); });
    guardedEscape($('esc'));
    name();
  }

  // ---- the name on the high-score screen ---------------------------------------------------
  // On a touch screen the letter picker opens by itself when a name is to be typed: a tap per
  // letter and one on OK make the name. "Letters" opens and closes it, "Keyboard" brings the
  // phone's keyboard instead. What the keyboard types reaches the game's own name row, letter by
  // letter: the field it types into is out of sight, and the page follows what the field holds
  // (a predictive keyboard rewrites its word as it composes: "a", "ab", "abc"), so each letter
  // goes to the game once and a letter taken back is a Backspace.
  var input, sent = '';
  function typeable(text) { return text.replace(/[^\x20-\x7e]/g, ''); }
  function follow() {
    var now = typeable(input.value), same = 0;
    while (same < sent.length && same < now.length && sent.charAt(same) === now.charAt(same)) ++same;
    for (var i = sent.length; i > same; --i) _pw_web_type(8);
    for (var j = same; j < now.length; ++j) _pw_web_type(now.charCodeAt(j));
    sent = now;
    page.wake();
  }
  function keyboardDone() {
    input.value = '';
    sent = '';
    input.blur();
  }
  function name() {
    input = $('name');
    $('type').addEventListener('click', function () {
      letters(false);
      keyboardDone();
      input.focus();
    });
    $('letters').addEventListener('click', function () {
      keyboardDone();
      letters(!lettersShown());
    });
    input.addEventListener('input', follow);
    input.addEventListener('keydown', function (e) {
      e.stopPropagation();
      if (e.key === 'Enter' || e.keyCode === 13) {
        e.preventDefault();
        follow();
        _pw_web_type(13);
        page.wake();
        keyboardDone();
      }
    });
    input.addEventListener('keyup', function (e) { e.stopPropagation(); });
  }
  // On a phone the picture is too small for a thumb on each of the picker's cells: the page lays
  // them out as buttons of its own, the program saying what each is and typing it. Upright they
  // sit where the thumbs' buttons were; on its side they lie over the half of the picture away
  // from the name being typed (the table's first five rows are in its top half).
  function phone() { return document.body.classList.contains('portrait') || document.body.classList.contains('landscape'); }
  function pad() {
    var box = $('letterpad');
    if (box.children.length) return box;
    for (var i = 0; ; ++i) {
      var label = UTF8ToString(_pw_web_picker_label(i));
      if (!label) break;
      var b = document.createElement('button');
      b.textContent = label;
      b.setAttribute('data-cell', String(i));
      b.addEventListener('pointerdown', function (e) {
        e.preventDefault();
        _pw_web_picker_type(parseInt(e.currentTarget.getAttribute('data-cell'), 10));
        page.wake();
      });
      box.appendChild(b);
    }
    return box;
  }
  function letters(on) {
    var grid = on && phone();
    pad().hidden = !grid;
    $('letterpad').classList.toggle('top', pw.naming >= 5);
    document.body.classList.toggle('letterpad', grid);
    _pw_web_picker(on && !grid ? 1 : 0);
    page.options.changed();
  }
  function lettersShown() { return !$('letterpad').hidden || _pw_web_options_shown() === 2; }
  Module['pwNaming'] = function (row) {
    pw.naming = row;
    var touch = document.body.classList.contains('touch');
    $('type').hidden = $('letters').hidden = !(touch && row >= 0);
    if (row < 0 && input) keyboardDone();
    letters(touch && row >= 0);
  };
  page.touchChanged = function (touch) {
    $('type').hidden = $('letters').hidden = !(touch && pw.naming >= 0);
  };

  page.touch = { start: start };
})(pwPage);
