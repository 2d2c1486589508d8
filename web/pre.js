// The page's side of the game, run before it starts: the options from the address, the data
// directory in the browser's storage (read in before the game starts, copied back after each
// write and whenever the page is hidden or left).
(function () {
  var args = ['--data-dir', '/data'];
  var canvas = Module.canvas || document.getElementById('canvas');
  var box = canvas.getBoundingClientRect();
  args.push('--window', Math.max(64, Math.round(box.width)) + 'x' + Math.max(64, Math.round(box.height)));
  // ?seed=N&autoplay&plays=N&mute&headless&body-digests=N: the desktop's options of the same names
  // (headless: nothing drawn, frames as fast as the page goes).
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (key === 'seed' || key === 'plays') {
      args.push('--' + key, value);
    } else if (key === 'body-digests') {
      args.push('--' + key, value);
    } else if (key === 'autoplay' || key === 'mute' || key === 'headless') {
      if (value === '' || value === '1' || value === 'true') args.push('--' + key);
    } else {
      console.warn('fizzwhirl: the address names an unknown option "' + key + '" (known: seed, autoplay, plays, mute, headless, body-digests)');
    }
  });
  Module.arguments = args;

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('fizz-data');
    FS.syncfs(true, function (err) {
      if (err) console.warn('fizzwhirl: cannot read the stored progress (' + err + '); playing without it');
      removeRunDependency('fizz-data');
    });
  });

  // One copy at a time; a request during a copy runs once it is done, so the last write is
  // never left out.
  var copying = false, again = false;
  Module.fizzSyncStorage = function () {
    if (copying) { again = true; return; }
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) console.warn('fizzwhirl: cannot store progress (' + err + ')');
      if (again) { again = false; Module.fizzSyncStorage(); }
    });
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.fizzSyncStorage();
  });
  window.addEventListener('pagehide', function () { Module.fizzSyncStorage(); });
})();
