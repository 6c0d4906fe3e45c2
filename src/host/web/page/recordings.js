// The end of the program and what comes after: the farewell banner, a replay's captures, the last
// game's recording saved on request, and recordings watched.
(function (page) {
  'use strict';
  var pw = page.pw, $ = page.$;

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
    $('save-recording').hidden = $('share').hidden = $('share-link').hidden = true;
    $('banner').hidden = true;
    page.keys.updateActive();
  };
  Module['pwEnded'] = function (text, status) {
    pw.ended = true;
    pw.playing = false;
    pw.endedText = text;
    pw.endedStatus = status;
    page.keys.wakeLock();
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
    pw.replayMessages = page.printed.slice();
    pw.replayDone = true;
    // What pipewell-replay prints on its error stream comes first, as in a terminal.
    showBanner((page.printed.length ? page.printed.join('\n') + '\n' : '') + text + '\n(replay ended with status ' + status + ')', true);
  };
  // A page that refused what its address asked for plays nothing and says why.
  function refusedBanner() {
    pw.replayStatus = 2;
    pw.replayText = '';
    pw.replayMessages = page.printed.slice();
    pw.replayDone = true;
    showBanner(page.printed.join('\n') + '\n(nothing played: status 2)', true);
  }

  // ---- recordings: the last game kept, saved on request, and watched ----------------------------
  // Every run in the page is recorded as a replay script that plays it again exactly; the program
  // keeps the last one beside the table, and the farewell screen offers it.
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
    $('save-recording').hidden = $('share').hidden = false;
  };
  // Watching: the recording's keys only; Space pauses, Left/Right or -/+ change the speed from a
  // quarter to eight times, Escape stops (the player's table is never touched).
  // A machine that cannot keep up says the speed it reaches, looked at every second.
  var SPEEDS = [0.25, 0.5, 1, 2, 4, 8], speedAt = 2, watchPaused = false, reachTimer = 0;
  function showWatching() {
    var label = SPEEDS[speedAt] === 0.25 ? '\u00bc' : SPEEDS[speedAt] === 0.5 ? '\u00bd' : String(SPEEDS[speedAt]);
    var reached = watchPaused ? 0 : _pw_web_watch_reached();
    var short = reached > 0 && reached < 0.95 * SPEEDS[speedAt];
    $('watching').textContent = 'Watching ' + pw.watchName + ' \u00d7' + label + (watchPaused ? ' (paused)' : '') +
      (short ? ' (this browser reaches \u00d7' + reached.toFixed(1) + ')' : '') +
      ' \u00b7 Space pauses \u00b7 \u2190/\u2192 or -/+ speed \u00b7 Esc stops';
    pw.watchSpeed = SPEEDS[speedAt];
    pw.watchReached = reached;
  }
  function watchKey(e) {
    if (e.preventDefault) e.preventDefault();
    var k = e.key || '';
    if (e.code === 'Space' || k === ' ') {
      watchPaused = !watchPaused;
      _pw_web_active(watchPaused ? 0 : 1);
      page.wake();
    } else if (e.code === 'ArrowRight' || k === '+' || e.code === 'NumpadAdd' || e.code === 'Equal') {
      speedAt = Math.min(SPEEDS.length - 1, speedAt + 1);
      _pw_web_watch_speed(SPEEDS[speedAt]);
    } else if (e.code === 'ArrowLeft' || k === '-' || e.code === 'NumpadSubtract' || e.code === 'Minus') {
      speedAt = Math.max(0, speedAt - 1);
      _pw_web_watch_speed(SPEEDS[speedAt]);
    } else if (e.code === 'Escape') {
      _pw_web_watch_stop();
      page.wake();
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
    clearInterval(reachTimer);
    reachTimer = setInterval(showWatching, 1000);
  };
  Module['pwWatchDone'] = function (text, status, stopped) {
    pw.watch = false;
    pw.watchDone = true;
    pw.watchStatus = status;
    pw.watchStopped = !!stopped;
    pw.ended = true;
    clearInterval(reachTimer);
    $('watching').hidden = true;
    $('save-recording').hidden = $('share').hidden = true;
    showBanner((text || '') + (stopped ? '\n(stopped watching)' : '\n(the recording ended with status ' + status + ')'), false);
  };
  function watchPicked(file) {
    file.text().then(function (text) {
      var name = (file.name || 'recording.txt').replace(/[^A-Za-z0-9_.\-]/g, '_');
      FS.mkdirTree('/fetched');
      FS.writeFile('/fetched/' + name, text);
      page.withString('/fetched/' + name, function (p) { page.withString(name, function (q) { _pw_web_watch(p, q); }); });
      page.wake();
    });
  }

  // Share: a link to this page with the recording packed in its fragment (which a browser never
  // sends to a server), or, too long for a link, the file itself.
  var LONGEST_LINK = 32 * 1024;
  function share(text) {
    var url = location.href.split('#')[0] + '#rec=' + UTF8ToString(page.withString(text, _pw_web_share));
    if (url.length > LONGEST_LINK) {
      pw.shareLink = '';
      download(recordingName(), text);
      page.notice('This game is too long for a link: its recording is saved as a file to share instead.', 'info');
      return null;
    }
    pw.shareLink = url;
    var field = $('share-link');
    field.value = url;
    field.hidden = false;
    field.focus();
    field.select();
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(url).catch(function () {});
    return url;
  }
  // Opened from a shared link: that game is watched first, with its own table.
  function watchLink() {
    var m = /^#rec=(.+)$/.exec(location.hash);
    if (!m) return;
    if (!page.withString(m[1], _pw_web_watch_link)) page.notice('This link holds no recording this page can watch.');
  }

  function start() {
    watchLink();
    $('share').addEventListener('click', function () { if (pw.recording) share(pw.recording); });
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
  }

  page.recordings = { start: start, watchKey: watchKey, refused: refusedBanner, share: share };
})(pwPage);
