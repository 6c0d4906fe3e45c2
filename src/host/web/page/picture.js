// The picture: the canvas placed where the program says, a whole-number blow-up with hard edges
// smoothed by the compositor to the 4:3 rectangle; the layout of the page around it (touch or
// desk, portrait or landscape); each new screen of the machine drawn at the next animation frame.
(function (page) {
  'use strict';
  var pw = page.pw, $ = page.$;
  var pic = page.picture = { canvas: null, stage: null };
  var ctx, work, wctx, image = null, imageAt = 0, place = new Int32Array(5);

  function start() {
    var canvas = pic.canvas = $('screen');
    pic.stage = $('stage');
    // An opaque canvas spares the page's compositor the blending of every pixel.
    ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
    work = document.createElement('canvas');
    work.width = 320;
    work.height = 200;
    wctx = work.getContext('2d');
    pw.work = work;
    window.addEventListener('resize', layout);
  }
  // The thumbs' buttons (and tap assist) where index.html's rule says (pwLayout, which chose the
  // first paint's layout); asked again at every change of size, as a tablet's keyboard may come
  // and go, and when a laptop's Touch button is pressed.
  var wasTouch = null;
  function layout() {
    var canvas = pic.canvas;
    var touch = pwLayout.classes();
    if (touch !== wasTouch) {
      wasTouch = touch;
      _pw_web_tap_assist(touch ? 1 : 0);
      if (page.touchChanged) page.touchChanged(touch);
    }
    var dpr = window.devicePixelRatio || 1;
    var box = pic.stage.getBoundingClientRect();
    var out = _malloc(20);
    _pw_web_place(Math.round(box.width * dpr), Math.round(box.height * dpr), out);
    place.set(HEAP32.subarray(out >> 2, (out >> 2) + 5));
    _free(out);
    if (canvas.width !== 320 * place[0]) canvas.width = 320 * place[0];
    if (canvas.height !== 200 * place[0]) canvas.height = 200 * place[0];
    canvas.style.left = (place[1] / dpr) + 'px';
    canvas.style.top = (place[2] / dpr) + 'px';
    canvas.style.width = (place[3] / dpr) + 'px';
    canvas.style.height = (place[4] / dpr) + 'px';
    draw();
  }
  function draw() {
    var canvas = pic.canvas;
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

  pic.start = start;
  pic.layout = layout;
  pic.draw = draw;
})(pwPage);
