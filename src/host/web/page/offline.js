// Offline play: the service worker (sw.js) keeps this version's files once the page has loaded.
(function (page) {
  'use strict';
  page.offline = function () {
    if (!('serviceWorker' in navigator) || page.params.has('nosw')) return;
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      page.pw.serviceWorker = true;
      reg.addEventListener('updatefound', function () {
        if (navigator.serviceWorker.controller) page.notice('A new version of pipewell is ready: it starts when the page is loaded again.', 'info');
      });
    }, function (e) { console.warn('pipewell: no offline copy', e); });
  };
})(pwPage);
