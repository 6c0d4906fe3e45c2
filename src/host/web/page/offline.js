// Offline play: the service worker (sw.js) keeps this version's files once the page has loaded.
// A new version is offered once its worker has every file fetched and checked (it waits for the
// page until then); Reload lets it take over and loads the page again from it.
(function (page) {
  'use strict';
  var pw = page.pw, $ = page.$;
  function offer(worker) {
    // The first version of all takes over by itself: nothing to offer then.
    if (!navigator.serviceWorker.controller || pw.updateReady) return;
    pw.updateReady = true;
    // A band of its own outside the picture (see #update in index.html), there until acted on.
    var li = document.createElement('div');
    li.id = 'update';
    li.setAttribute('role', 'status');
    var words = document.createElement('span');
    words.id = 'update-text';
    words.textContent = 'A new version of pipewell is ready. ';
    li.appendChild(words);
    var b = document.createElement('button');
    b.id = 'reload';
    b.textContent = 'Reload';
    b.addEventListener('click', function () {
      pw.updateAsked = true;
      worker.postMessage('pipewell-update');
    });
    li.appendChild(b);
    document.body.appendChild(li);
    // Upright on a phone the band takes room from the picture: the page lays itself out again.
    window.dispatchEvent(new Event('resize'));
  }
  page.offline = function () {
    if (!('serviceWorker' in navigator) || page.params.has('nosw')) return;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (pw.updateAsked) window.location.reload();
    });
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      pw.serviceWorker = true;
      if (reg.waiting) offer(reg.waiting);
      reg.addEventListener('updatefound', function () {
        var w = reg.installing;
        if (w) w.addEventListener('statechange', function () { if (w.state === 'installed') offer(w); });
      });
    }, function (e) { console.warn('pipewell: no offline copy', e); });
  };
})(pwPage);
