// What the program calls in the page: the page's side lives in page.js.
mergeInto(LibraryManager.library, {
  pw_js_started: function () {
    Module['pwStarted']();
  },
  pw_js_frame_due: function () {
    Module['pwFrameDue']();
  },
  pw_js_ended: function (text, status) {
    Module['pwEnded'](UTF8ToString(text), status);
  },
  pw_js_replay_done: function (text, status) {
    Module['pwReplayDone'](UTF8ToString(text), status);
  },
});
