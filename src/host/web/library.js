// What the program calls in the page: the page's side lives in page/*.js.
mergeInto(LibraryManager.library, {
  // The machine's long nap: over when its time is up or when the page calls Module.pwWake
  // (a key, a change of focus), whichever comes first.
  pw_js_nap__deps: ['$Asyncify'],
  pw_js_nap: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var done = false, timer = 0;
      var wake = function () {
        if (done) return;
        done = true;
        clearTimeout(timer);
        Module['pwWake'] = null;
        wakeUp();
      };
      timer = setTimeout(wake, ms);
      Module['pwWake'] = wake;
    });
  },
  pw_js_started: function () {
    Module['pwStarted']();
  },
  pw_js_frame_due: function () {
    Module['pwFrameDue']();
  },
  pw_js_ended: function (text, status) {
    Module['pwEnded'](UTF8ToString(text), status);
  },
  pw_js_playing: function (on) {
    Module['pwPlaying'](on);
  },
  pw_js_naming: function (row) {
    Module['pwNaming'](row);
  },
  pw_js_recording: function (text) {
    Module['pwRecording'](UTF8ToString(text));
  },
  pw_js_watching: function (name) {
    Module['pwWatching'](UTF8ToString(name));
  },
  pw_js_watch_done: function (text, status, stopped) {
    Module['pwWatchDone'](UTF8ToString(text), status, stopped);
  },
  pw_js_options_kept: function (text, fullscreen, pauseOnBlur, nearest) {
    Module['pwOptionsKept'](UTF8ToString(text), fullscreen !== 0, pauseOnBlur !== 0, nearest !== 0);
  },
  pw_js_notice_news: function () {
    Module['pwNoticeNews']();
  },
  pw_js_replay_done: function (text, status) {
    Module['pwReplayDone'](UTF8ToString(text), status);
  },
});
