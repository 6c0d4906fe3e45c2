// Touch: the thumbs' buttons, the long press on Esc, and the name typed on a phone's keyboard.
(function (page) {
  'use strict';
  var pw = page.pw, $ = page.$;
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
  function tap(code) {
    key(code, true);
    key(code, false);
  }
  function start() {
    document.querySelectorAll('#touch button[data-code]').forEach(function (b) { press(b, b.getAttribute('data-code')); });
    guardedEscape($('esc'));
    // The name on the high-score screen: what the phone's keyboard types becomes key presses.
    var input = $('name');
    $('type').addEventListener('click', function () { input.hidden = false; input.focus(); });
    input.addEventListener('beforeinput', function (e) {
      if (e.inputType === 'deleteContentBackward') tap('Backspace');
      else if (e.inputType === 'insertLineBreak') tap('Enter');
      else if (e.data) { for (var i = 0; i < e.data.length; ++i) _pw_web_type(e.data.charCodeAt(i)); page.wake(); }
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
  page.touchChanged = function (touch) { $('type').hidden = !touch; };

  page.touch = { start: start };
})(pwPage);
