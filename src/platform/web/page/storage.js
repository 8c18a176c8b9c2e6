// storage.js - the game's folder kept in the browser's storage (IndexedDB, per origin): read
// once at the start, each file written or deleted on its own as the game writes it. One tab
// plays at a time (Web Locks): a second tab says so and offers to take over, and a tab that
// was taken over writes nothing more. Every failure of the storage ends as a failed write:
// the game says SAVE FAILED (or shows the board from memory) and plays on.
var storage = (function () {
  var folder = '/tiltblox';
  // Where the page has kept the files from its first version on (one record per path).
  var databaseName = '/tiltblox', storeName = 'FILE_DATA', databaseVersion = 21;
  var pictures = { 'TILTBLOX.OV0': true, 'TILTBLOX.OV1': true };  // they come with the page
  var playerLock = 'tiltblox-player', filesLock = 'tiltblox-files';
  var locks = navigator.locks && navigator.locks.request ? navigator.locks : null;
  var database = null;   // null: the files last as long as the page
  var kept = {};         // name: the bytes stored (as read or last written)
  var stopped = false;   // another tab plays now
  var playerId = null;   // this tab's client as the lock manager names it
  var writing = Promise.resolve();
  var self = { folder: folder };
  // The recordings of the runs (webrecord.cpp makes them) in the same store, beside the folder;
  // and a recording handed over to be watched after the reload.
  var recordingsPath = '/tiltblox-replays/', watchedPath = '/tiltblox-watch';
  var watchKey = sessionStorage.getItem('tiltblox-watch');
  sessionStorage.removeItem('tiltblox-watch');
  self.watching = watchKey !== null;  // this page watches a recording instead of playing

  self.stopped = function () { return stopped; };

  // A line on the page about the storage; with a button, a panel that stops the game until
  // it is pressed.
  function message(text, button, action) {
    var box = document.getElementById('notice');
    box.classList.toggle('blocking', !!button);
    document.getElementById('noticeText').textContent = text;
    var take = document.getElementById('noticeButton');
    take.style.display = button ? 'inline-block' : 'none';
    take.textContent = button || '';
    take.onclick = action || null;
    box.style.display = text ? 'flex' : 'none';
  }
  self.message = message;

  // ---------------------------------------------------------------- the database

  function openDatabase() {
    return new Promise(function (resolve) {
      var request;
      try {
        if (!window.indexedDB) return resolve(null);
        request = indexedDB.open(databaseName, databaseVersion);
      } catch (e) {
        return resolve(null);
      }
      var settled = false;
      function done(opened) {
        if (settled) {
          if (opened) opened.close();
          return;
        }
        settled = true;
        resolve(opened);
      }
      request.onupgradeneeded = function () {
        var opened = request.result;
        var store = opened.objectStoreNames.contains(storeName) ? request.transaction.objectStore(storeName)
          : opened.createObjectStore(storeName);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = function () {
        var opened = request.result;
        // Closed under the page (the browser, or a newer page wanting another version):
        // writes from then on fail.
        opened.onversionchange = function () { opened.close(); if (database === opened) database = null; };
        opened.onclose = function () { if (database === opened) database = null; };
        done(opened);
      };
      request.onerror = function (errorEvent) { errorEvent.preventDefault(); done(null); };
      request.onblocked = function () { done(null); };
    });
  }

  function bytesOf(record) {
    var contents = record && record.contents;
    if (contents instanceof Uint8Array) return contents;
    if (contents instanceof ArrayBuffer) return new Uint8Array(contents);
    return null;  // damaged: not one of the game's files
  }

  // Every file of the folder as stored: name: bytes. A damaged record is passed over.
  function readAll() {
    return new Promise(function (resolve, reject) {
      var files = {};
      var transaction = database.transaction([storeName], 'readonly');
      var cursor = transaction.objectStore(storeName).openCursor();
      cursor.onsuccess = function () {
        var at = cursor.result;
        if (!at) return;
        var path = String(at.key);
        var bytes = bytesOf(at.value);
        if (path.indexOf(folder + '/') === 0 && bytes) files[path.slice(folder.length + 1)] = bytes;
        at.continue();
      };
      transaction.oncomplete = function () { resolve(files); };
      transaction.onerror = function (errorEvent) { errorEvent.preventDefault(); };
      transaction.onabort = function () { reject(transaction.error || new Error('aborted')); };
    });
  }

  function same(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  // The game's files in the folder now (the pictures, which come with the page, aside).
  function folderFiles() {
    var files = {};
    FS.readdir(folder).forEach(function (name) {
      if (name === '.' || name === '..' || pictures[name]) return;
      var path = folder + '/' + name;
      if (FS.isFile(FS.stat(path).mode)) files[name] = FS.readFile(path);
    });
    return files;
  }

  // Writes what changed in the folder since the last write, file by file, in one transaction;
  // true once the browser says it is stored.
  function store(changes) {
    return new Promise(function (resolve) {
      if (!database) return resolve(false);
      var transaction;
      try {
        transaction = database.transaction([storeName], 'readwrite');
        var files = transaction.objectStore(storeName);
        changes.forEach(function (change) {
          if (change.bytes) files.put({ timestamp: new Date(), mode: 33206, contents: change.bytes }, folder + '/' + change.name);
          else files.delete(folder + '/' + change.name);
        });
      } catch (e) {
        if (transaction) try { transaction.abort(); } catch (e2) { /* ended already */ }
        return resolve(false);
      }
      transaction.oncomplete = function () { resolve(true); };
      transaction.onerror = function (errorEvent) { errorEvent.preventDefault(); };
      transaction.onabort = function () { resolve(false); };
    });
  }

  // Whether this tab is still the one that plays (the lock manager says, not our memory of it).
  function stillPlayer() {
    if (!locks || playerId === null) return Promise.resolve(!stopped);
    return navigator.locks.query().then(function (state) {
      return state.held.some(function (lock) { return lock.name === playerLock && lock.clientId === playerId; });
    }, function () { return !stopped; });
  }

  function underFilesLock(work) {
    if (!locks) return work();
    return navigator.locks.request(filesLock, work);
  }

  // The program wrote or deleted a file: `done(1)` once it is stored, `done(0)` when the
  // storage failed it (or there is none). Always answers, whatever the browser does.
  self.keepFiles = function (done) {
    if (self.watching) return done(1);
    var changes = [];
    try {
      var now = folderFiles();
      Object.keys(now).forEach(function (name) { if (!same(now[name], kept[name])) changes.push({ name: name, bytes: now[name] }); });
      Object.keys(kept).forEach(function (name) { if (!now[name]) changes.push({ name: name, bytes: null }); });
    } catch (e) {
      done(0);
      return;
    }
    writing = writing.then(function () {
      if (!database || stopped) return false;
      if (!changes.length) return true;
      return underFilesLock(function () {
        return stillPlayer().then(function (player) {
          if (!player) return false;
          return store(changes);
        });
      }).then(function (stored) {
        if (stored) changes.forEach(function (change) {
          if (change.bytes) kept[change.name] = change.bytes;
          else delete kept[change.name];
        });
        return stored;
      });
    }).catch(function () { return false; }).then(function (stored) {
      done(stored ? 1 : 0);
    });
  };

  // ---------------------------------------------------------------- recordings

  function request(work, mode) {
    return new Promise(function (resolve, reject) {
      if (!database) return reject(new Error('no storage'));
      var transaction = database.transaction([storeName], mode || 'readonly');
      var result = work(transaction.objectStore(storeName));
      transaction.oncomplete = function () { resolve(result && 'result' in result ? result.result : undefined); };
      transaction.onerror = function (errorEvent) { errorEvent.preventDefault(); };
      transaction.onabort = function () { reject(transaction.error || new Error('aborted')); };
    });
  }

  // Keeps this run's recording as it stands (in turn after the files: a recording that cannot
  // be kept is passed over, the game plays on), then lets go of the oldest beyond `keep`.
  self.keepRecording = function (name, bytes, prune) {
    if (!name || self.watching) return Promise.resolve(false);
    writing = writing.then(function () {
      if (!database || stopped) return false;
      return underFilesLock(function () {
        return stillPlayer().then(function (player) {
          if (!player) return false;
          return request(function (files) {
            files.put({ timestamp: new Date(), mode: 33206, contents: bytes }, recordingsPath + name);
          }, 'readwrite').then(function () {
            return self.recordingNames().then(function (names) {
              var gone = prune(names);
              if (!gone.length) return true;
              return request(function (files) {
                gone.forEach(function (old) { files.delete(recordingsPath + old); });
              }, 'readwrite').then(function () { return true; });
            });
          });
        });
      });
    }).catch(function () { return false; });
    return writing;
  };

  self.recordingNames = function () {
    return request(function (files) {
      return files.getAllKeys(IDBKeyRange.bound(recordingsPath, recordingsPath + '\uffff'));
    }).then(function (keys) {
      return keys.map(function (key) { return String(key).slice(recordingsPath.length); }).sort();
    });
  };

  self.recording = function (name) {
    return request(function (files) { return files.get(recordingsPath + name); }).then(bytesOf);
  };

  // Watches a recording after the reload: one kept here (by name) or the bytes of a file.
  self.watch = function (name, bytes) {
    var key = name ? recordingsPath + name : watchedPath;
    var ready = bytes ? request(function (files) {
      files.put({ timestamp: new Date(), mode: 33206, contents: bytes }, watchedPath);
    }, 'readwrite') : Promise.resolve();
    return ready.then(function () {
      sessionStorage.setItem('tiltblox-watch', key);
      location.reload();
    });
  };
  self.watchAgain = function () { sessionStorage.setItem('tiltblox-watch', watchKey); location.reload(); };

  // ---------------------------------------------------------------- the player's files

  // One of the game's files as stored (its bytes, or null when none is kept).
  self.storedFile = function (name) {
    return request(function (files) { return files.get(folder + '/' + name); }).then(bytesOf);
  };

  // A file the player puts in, stored in turn after the game's own writes; true once stored.
  // The running game holds the folder as it read it: the page starts again to take it.
  self.putFile = function (name, bytes) {
    writing = writing.then(function () {
      if (!database || stopped || self.watching) return false;
      return underFilesLock(function () {
        return stillPlayer().then(function (player) {
          return player ? store([{ name: name, bytes: bytes }]) : false;
        });
      }).then(function (stored) {
        // Stored: this page writes nothing more (nor takes keys) until it starts again.
        if (stored) stopped = true;
        return stored;
      });
    }).catch(function () { return false; });
    return writing;
  };

  // ---------------------------------------------------------------- one tab plays

  // Calls `play` once this tab may play: at once when no other tab plays, else once the player
  // takes over here. The lock is held as long as the page lives.
  function becomePlayer(play) {
    if (!locks) return play();
    var takeOver = sessionStorage.getItem('tiltblox-take-over') === '1';
    sessionStorage.removeItem('tiltblox-take-over');
    function hold(options, then) {
      var granted = false;
      navigator.locks.request(playerLock, options, function (lock) {
        if (!lock) return then(false);
        granted = true;
        return navigator.locks.query().then(function (state) {
          var mine = state.held.filter(function (held) { return held.name === playerLock; })[0];
          playerId = mine ? mine.clientId : null;
          then(true);
          return new Promise(function () {});  // held for the page's life
        });
      }).catch(function () {
        // Taken by another tab: this one writes nothing more and says so.
        if (!granted) return then(false);
        stopped = true;
        message('TILTBLOX is played in another tab now. This tab has stopped.', 'Play here', function () {
          sessionStorage.setItem('tiltblox-take-over', '1');
          location.reload();
        });
      });
    }
    hold(takeOver ? { steal: true } : { ifAvailable: true }, function (mine) {
      if (mine) return play();
      message('TILTBLOX is already open in another tab of this browser.', 'Play here', function () {
        message('');
        hold({ steal: true }, function (ok) { if (ok) play(); });
      });
    });
  }

  // ---------------------------------------------------------------- the start

  // Before the program starts (its run waits on this): the folder with the stored files in
  // it, or empty where the browser keeps none.
  self.mount = function () {
    FS.mkdir(folder);
    addRunDependency('tiltblox-folder');
    if (self.watching) {
      // The watched game's files last as long as the page; the player's stay as they are.
      openDatabase().then(function (opened) {
        database = opened;
        return opened ? request(function (files) { return files.get(watchKey); }) : null;
      }).catch(function () { return null; }).then(function (record) {
        FS.writeFile('/watch.tbr', bytesOf(record) || new Uint8Array(0));
        if (database) database.close();
        database = null;
        removeRunDependency('tiltblox-folder');
      });
      return;
    }
    function ready(files) {
      Object.keys(files || {}).forEach(function (name) {
        if (pictures[name]) return;
        FS.writeFile(folder + '/' + name, files[name]);
        kept[name] = files[name];
      });
      removeRunDependency('tiltblox-folder');
    }
    becomePlayer(function () {
      openDatabase().then(function (opened) {
        database = opened;
        if (!opened) {
          message('This browser keeps no files for this page: the score board and a saved game last only until the page closes.');
          return null;
        }
        return underFilesLock(readAll);
      }).catch(function () { return null; }).then(ready);
    });
  };

  return self;
})();
