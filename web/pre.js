// The page's side of the game, run before it starts: the options from the address, the data
// directory in the browser's storage (read in before the game starts, copied back after each
// write and whenever the page is hidden or left), and the replays: every run is recorded and
// the replay up to the last play's end is offered for download; ?replay=ADDRESS (or a file
// opened from the page) plays one back and shows whether it came out as recorded.
(function () {
  var args = ['--data-dir', '/data'];
  var replaySource = null;
  var challenge = null;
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
    } else if (key === 'replay') {
      replaySource = value;
    } else if (key === 'challenge') {
      challenge = value;
    } else if (key === 'autoplay' || key === 'mute' || key === 'headless' || key === 'autoplay-share') {
      if (value === '' || value === '1' || value === 'true') args.push('--' + key);
    } else {
      console.warn('fizzwhirl: the address names an unknown option "' + key + '" (known: seed, autoplay, plays, mute, headless, body-digests, replay, challenge)');
    }
  });
  var replayFile = '/replays/play.json', recordFile = '/replays/last.json';
  // A challenge link is played as a replay is, checked by what it claims.
  var challengeFile = '/replays/challenge.link';
  Module.fizzChallenge = challenge !== null;
  if (challenge !== null) args.push('--replay', challengeFile);
  else if (replaySource !== null) args.push('--replay', replayFile);
  else args.push('--record', recordFile);
  Module.arguments = args;

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/replays');
    if (challenge !== null) FS.writeFile(challengeFile, '?challenge=' + challenge);
    else if (replaySource !== null) {
      // A file opened from the page waits in the session's storage; anything else is an address.
      addRunDependency('fizz-replay');
      var text = replaySource === 'file' ? Promise.resolve(sessionStorage.getItem('fizz-replay'))
        : fetch(replaySource).then(function (r) {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.text();
        });
      text.then(function (t) {
        if (t === null) throw new Error('no replay file was opened in this tab');
        FS.writeFile(replayFile, t);
        removeRunDependency('fizz-replay');
      }).catch(function (e) {
        if (Module.onAbort) Module.onAbort('cannot read the replay ' + replaySource + ': ' + e.message);
      });
    }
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

// The replay links in a corner of the page, and the verdict of a replay played back.
(function () {
  var bar = document.createElement('div');
  bar.id = 'replays';
  bar.style.cssText = 'position:fixed;right:8px;bottom:6px;font:12px sans-serif;color:rgba(255,255,255,0.75)';
  var save = document.createElement('a');
  save.id = 'replay-download';
  save.textContent = 'replay of the last play';
  save.href = '#';
  save.style.cssText = 'color:inherit;display:none;margin-right:10px';
  var open = document.createElement('a');
  open.textContent = 'open a replay';
  open.href = '#';
  open.style.color = 'inherit';
  var pick = document.createElement('input');
  pick.type = 'file';
  pick.accept = '.json,application/json';
  pick.style.display = 'none';
  bar.appendChild(save);
  bar.appendChild(open);
  bar.appendChild(pick);
  var verdict = document.createElement('div');
  verdict.id = 'replay-verdict';
  verdict.style.cssText = 'position:fixed;left:0;right:0;top:0;padding:10px;font:15px sans-serif;text-align:center;' +
    'color:#fff;display:none';
  var place = function () {
    document.body.appendChild(bar);
    document.body.appendChild(verdict);
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', place);
  else place();
  var saved = null;
  Module.fizzReplaySaved = function (path) {
    saved = path;
    save.style.display = '';
  };
  save.addEventListener('click', function (e) {
    e.preventDefault();
    if (!saved) return;
    var blob = new Blob([FS.readFile(saved)], { type: 'application/json' });
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = 'fizzwhirl-replay.json';
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  });
  open.addEventListener('click', function (e) {
    e.preventDefault();
    pick.click();
  });
  pick.addEventListener('change', function () {
    var f = pick.files && pick.files[0];
    if (!f) return;
    f.text().then(function (t) {
      sessionStorage.setItem('fizz-replay', t);
      location.search = '?replay=file';
    });
  });
  Module.fizzReplayVerdict = function (r) {
    verdict.textContent = Module.fizzChallenge ? 'Challenge ' + r.message
      : (r.status === 0 ? 'Replay checked: ' : r.status === 1 ? 'Replay differs: ' : 'Replay refused: ') + r.message;
    verdict.style.background = r.status === 0 ? 'rgba(30,120,60,0.9)' : 'rgba(150,30,30,0.9)';
    verdict.style.display = '';
  };
})();

// The game's SHARE button after a win: the challenge link, on this page's own address, copied
// when the browser lets the page and shown in a band to copy by hand either way.
(function () {
  var band = null, field = null, note = null;
  var make = function () {
    band = document.createElement('div');
    band.id = 'share';
    band.style.cssText = 'position:fixed;left:0;right:0;top:0;padding:8px;font:14px sans-serif;color:#fff;' +
      'background:rgba(27,31,59,0.92);display:flex;gap:8px;align-items:center';
    note = document.createElement('span');
    field = document.createElement('input');
    field.id = 'share-link';
    field.readOnly = true;
    field.addEventListener('focus', function () { field.select(); });
    field.style.cssText = 'flex:1;min-width:0;font:12px monospace';
    var close = document.createElement('button');
    close.textContent = '\u00d7';
    close.addEventListener('click', function () { band.style.display = 'none'; });
    band.appendChild(note);
    band.appendChild(field);
    band.appendChild(close);
    document.body.appendChild(band);
  };
  Module.fizzShare = function (payload, error) {
    if (!band) make();
    band.style.display = 'flex';
    if (!payload) {
      note.textContent = 'No link: ' + error;
      field.style.display = 'none';
      Module.fizzSharedLink = null;
      return;
    }
    var link = location.origin + location.pathname + '?challenge=' + payload;
    Module.fizzSharedLink = link;
    field.style.display = '';
    field.value = link;
    note.textContent = 'Challenge link:';
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(function () { note.textContent = 'Copied:'; }, function () {});
    }
  };
})();
