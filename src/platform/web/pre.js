// The page side of the browser build, run before the program starts: the settings store's folder on
// IndexedDB (read back before main, written after every change), the back gesture caught through a
// history entry, the loading screen's end. index.html may have set Module.zenPage (its UI hooks).
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var dataDir = '/zentrilo-data';
  var page = Module.zenPage || {};
  var syncing = false, again = false, storeOk = true;
  var backPresses = 0, leaving = false;

  function save() {
    if (!storeOk) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('zentrilo: the settings could not be saved to IndexedDB:', err);
      if (again) { again = false; save(); }
    });
  }

  function onPopState() {
    if (leaving) return;
    backPresses++;
    history.pushState({ zentrilo: true }, '');
  }

  Module.zen = {
    takeBackPresses: function () { var n = backPresses; backPresses = 0; return n; },
    saveStore: save,
    firstFrame: function () {
      window.zenFirstFrame = performance.now();
      window.zenReady = true;
      if (page.firstFrame) page.firstFrame();
    },
    leave: function () {
      leaving = true;
      window.removeEventListener('popstate', onPopState);
      if (page.left) page.left();
      // Two steps: the entry that caught the back gesture, then the page itself.
      history.go(-2);
    },
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(dataDir);
    try {
      FS.mount(IDBFS, {}, dataDir);
    } catch (e) {
      storeOk = false;
      console.warn('zentrilo: no IndexedDB; settings last only for this visit', e);
      return;
    }
    addRunDependency('zentrilo-store');
    FS.syncfs(true, function (err) {
      if (err) console.warn('zentrilo: the saved settings could not be read from IndexedDB:', err);
      removeRunDependency('zentrilo-store');
    });
  });

  // The phone's back gesture goes through the page's history: one entry of ours catches it.
  if (!history.state || !history.state.zentrilo) history.pushState({ zentrilo: true }, '');
  window.addEventListener('popstate', onPopState);
  // A page being closed or hidden may never run another frame: save what is there.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') save();
  });
  window.addEventListener('pagehide', save);
})();
