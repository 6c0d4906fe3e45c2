// The browser's storage: the game's own files, kept and shared by the page's tabs. The records
// are those of the runtime's IndexedDB file system (database "/save", store FILE_DATA, keyed by
// "/save/" and the file's name), so a table kept by an earlier page is found again. Which files
// are kept, the folder they are in and how two tabs' tables are merged are the program's.
(function (page) {
  'use strict';
  var pw = page.pw, notice = page.notice;
  var save = '';  // the game's own folder, once the program has said
  var store = {
    db: null,
    chain: Promise.resolve(),  // one transaction at a time, in the order they were asked for
    channel: null,
    loaded: {},  // what the storage held at the start, until it is laid out
  };
  function storageLost(why) {
    if (pw.storage === 'lost') return;
    pw.storage = 'lost';
    notice('This browser keeps no files for this page' + (why ? ' (' + why + ')' : '') +
           ': the high-score table lasts only until the page is closed.');
  }
  function request(r) {
    return new Promise(function (ok, fail) {
      r.onsuccess = function () { ok(r.result); };
      r.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); fail(r.error || new Error('IndexedDB failed')); };
    });
  }
  function openStore() {
    var idb;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) return Promise.reject(new Error('no IndexedDB'));
    return new Promise(function (ok, fail) {
      var r = idb.open('/save', 21);
      r.onupgradeneeded = function () {
        var db = r.result, s;
        s = db.objectStoreNames.contains('FILE_DATA') ? r.transaction.objectStore('FILE_DATA') : db.createObjectStore('FILE_DATA');
        if (!s.indexNames.contains('timestamp')) s.createIndex('timestamp', 'timestamp', { unique: false });
      };
      r.onsuccess = function () { ok(r.result); };
      r.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); fail(r.error || new Error('cannot open')); };
      r.onblocked = function () { fail(new Error('blocked by another tab')); };
    });
  }
  function keyOf(name) { return '/save/' + name; }
  function queued(fn) {
    var next = store.chain.then(fn);
    store.chain = next.catch(function () {});
    return next;
  }
  function storeGet(name) {
    var t = store.db.transaction(['FILE_DATA'], 'readonly');
    return request(t.objectStore('FILE_DATA').get(keyOf(name))).then(function (e) {
      return e && e.contents ? new Uint8Array(e.contents) : null;
    });
  }
  function storePut(name, bytes) {
    var t = store.db.transaction(['FILE_DATA'], 'readwrite');
    var entry = { timestamp: new Date(), mode: 33206, contents: bytes };
    return request(t.objectStore('FILE_DATA').put(entry, keyOf(name)));
  }
  function storeDelete(name) {
    var t = store.db.transaction(['FILE_DATA'], 'readwrite');
    return request(t.objectStore('FILE_DATA').delete(keyOf(name)));
  }
  function storeAll() {
    var t = store.db.transaction(['FILE_DATA'], 'readonly');
    var out = {};
    return new Promise(function (ok, fail) {
      var r = t.objectStore('FILE_DATA').openCursor();
      r.onsuccess = function () {
        var c = r.result;
        if (!c) return ok(out);
        var m = /^\/save\/([^\/]+)$/.exec(String(c.key));
        if (m && c.value && c.value.contents) out[m[1]] = new Uint8Array(c.value.contents);
        c.continue();
      };
      r.onerror = function () { fail(r.error); };
    });
  }
  function same(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  function kept(name) { return page.withString(name, _pw_web_kept) !== 0; }
  function readLocal(name) {
    try { return FS.readFile(save + '/' + name); } catch (e) { return null; }
  }
  // The page's own writes of what is kept already (loaded, merged, from another tab) are not
  // kept again.
  var layingOut = false;
  function writeLocal(name, bytes) {
    layingOut = true;
    try { FS.writeFile(save + '/' + name, bytes); } catch (e) { console.warn('pipewell: cannot lay out ' + name, e); }
    layingOut = false;
  }
  // Every table this tab has known (loaded, received from another tab, kept itself): what its
  // game can have read. The program keeps them, and ranks this tab's entries into another's.
  function know(bytes) { page.withBytes(bytes, _pw_web_table_known); }
  function merge(mine, other) {
    if (!mine || !other) return mine;
    var p = page.withBytes(mine, function (a, n) {
      return page.withBytes(other, function (b, k) { return _pw_web_table_merge(a, n, b, k); });
    });
    return HEAPU8.slice(p, p + _pw_web_table_merged_size());
  }
  // Web Locks keep two tabs from reading and writing the kept table at once; where a browser has
  // none, the table is still read again just before it is written.
  function withLock(fn) {
    if (navigator.locks && navigator.locks.request) return navigator.locks.request('pipewell-saves', fn);
    return fn();
  }
  // Keeps `mine`, the bytes the game has just written as `name` (taken at once: another tab's
  // table may be laid over them before the lock is ours).
  var keeping = 0;
  function keep(name, mine) {
    if (!store.db) return Promise.resolve();
    keeping++;
    return queued(function () {
      return withLock(function () {
        if (mine === null) return storeDelete(name);
        return storeGet(name).then(function (other) {
          var merged = merge(mine, other);
          if (!same(merged, mine)) pw.merges++;
          know(merged);
          return storePut(name, merged).then(function () {
            if (!same(readLocal(name), merged)) writeLocal(name, merged);
            if (store.channel) store.channel.postMessage({ name: name, bytes: merged });
          });
        });
      });
    }).then(function () { pw.saves++; }, function (e) {
      pw.saveErrors++;
      var why = String(e && e.message || e);
      notice('The high-score table could not be kept in this browser (' + why + ').');
      page.withString(name, function (n) { page.withString(why, function (w) { _pw_web_not_kept(n, w); }); });
    }).then(function () { keeping--; });
  }
  function keepSoon(name) {
    if (layingOut || !kept(name)) return;
    keep(name, readLocal(name));
  }
  function keptName(path) {
    var p = String(path);
    if (p.charAt(0) !== '/') p = FS.cwd() + '/' + p;
    return save && p.indexOf(save + '/') === 0 ? p.slice(save.length + 1) : null;
  }
  // Every write that reaches the game's own folder is kept at once: a closed file, a rename (the
  // table is written beside and renamed over the old one), a removal.
  function watchSaves() {
    var close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function (stream) {
      var name = stream && (stream.flags & 3) !== 0 ? keptName(stream.path || '') : null;
      var r = close.apply(FS, arguments);
      if (name) keepSoon(name);
      return r;
    };
    FS.rename = function (from, to) {
      var r = rename.apply(FS, arguments);
      var a = keptName(from), b = keptName(to);
      if (a) keepSoon(a);
      if (b) keepSoon(b);
      return r;
    };
    FS.unlink = function (path) {
      var r = unlink.apply(FS, arguments);
      var name = keptName(path);
      if (name) keepSoon(name);
      return r;
    };
  }
  // Another tab kept a table: this one plays on with it, as a second game sharing the file would.
  function listen() {
    if (typeof BroadcastChannel === 'undefined') return;
    store.channel = new BroadcastChannel('pipewell-saves');
    store.channel.onmessage = function (e) {
      var m = e.data;
      if (!m || typeof m.name !== 'string' || !kept(m.name) || !(m.bytes instanceof Uint8Array)) return;
      know(m.bytes);
      // A table of this tab's own on its way to the storage is merged with this one there.
      if (keeping === 0) writeLocal(m.name, m.bytes);
    };
  }
  // Before the runtime: the storage read. The game's folder is the program's to say, once its
  // runtime is up (layOut, before its main).
  function loadSaves() {
    ENV['XDG_DATA_HOME'] = '/save';
    ENV['PIPEWELL_DATA_DIR'] = '/data';
    addRunDependency('saves');
    var done = function () { removeRunDependency('saves'); };
    openStore().then(function (db) {
      store.db = db;
      pw.storage = 'kept';
      return storeAll().then(function (files) { store.loaded = files; });
    }).catch(function (e) {
      store.db = null;
      storageLost(e && e.name === 'SecurityError' ? 'storage is blocked' : e && e.message);
    }).then(done);
  }
  function layOut() {
    save = UTF8ToString(_pw_web_saved_folder());
    FS.mkdirTree(save);
    Object.keys(store.loaded).forEach(function (n) {
      if (!kept(n)) return;
      writeLocal(n, store.loaded[n]);
      know(store.loaded[n]);
    });
    store.loaded = {};
    watchSaves();
    if (store.db) listen();
    pw.save = save;
  }

  // ---- files fetched from beside the page ----------------------------------------------------
  function fetchTo(url, path) {
    addRunDependency(path);
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then(function (bytes) {
      FS.mkdirTree(path.replace(/\/[^\/]*$/, '') || '/');
      FS.writeFile(path, new Uint8Array(bytes));
    }).catch(function (e) {
      page.printed.push('pipewell: cannot fetch ' + url + ': ' + e.message);
      console.warn('pipewell: cannot fetch ' + url + ': ' + e.message);
    }).then(function () { removeRunDependency(path); });
  }

  // After the packed data files' own step, which is already in the list.
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    page.problems.forEach(function (p) { page.printed.push(p); console.warn(p); if (!pw.replay) notice(p); });
    if (page.replayScript !== null) {
      // The script is read where it was fetched to, under the name it has on the server, so the
      // program's messages name it as the player knows it.
      FS.mkdirTree('/fetched');
      FS.chdir('/fetched');
      FS.mkdir('/replay');
      fetchTo(page.replayScript, '/fetched/' + page.replayScript);
      page.replayFiles.forEach(function (n) { fetchTo(n, '/replay/' + n); });
      return;
    }
    if (page.watchScript !== null) {
      FS.mkdirTree('/fetched');
      FS.chdir('/fetched');
      fetchTo(page.watchScript, '/fetched/' + page.watchScript);
    }
    page.laysOut = true;
    loadSaves();
  });

  page.storage = {
    layOut: layOut,
    keepSoon: keepSoon,
    settled: function () { return store.chain.then(function () {}); },
  };
})(pwPage);
