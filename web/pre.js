// The page's side of the game, run before it starts: the options from the address, the data
// directory in the browser's storage (read in before the game starts, copied back after each
// write and whenever the page is hidden or left), and the replays: every run is recorded and
// the replay up to the last play's end is offered for download; ?replay=ADDRESS (or a file
// opened from the page) plays one back and shows whether it came out as recorded.
(function () {
  // ?bot: one of the level editor's seeded plays of a draft, in a hidden frame of the editor's
  // page: the draft is the parent page's, and the player's stored progress is left alone.
  var bot = new URLSearchParams(location.search).has('bot');
  var args = ['--data-dir', bot ? '/botdata' : '/data'];
  var replaySource = null;
  var challenge = null;
  var canvas = Module.canvas || document.getElementById('canvas');
  var box = canvas.getBoundingClientRect();
  // The bot's frame is tiny, yet plays on the desktop's own screen, as the playtest's plays do.
  if (bot) args.push('--window', '540x960');
  else args.push('--window', Math.max(64, Math.round(box.width)) + 'x' + Math.max(64, Math.round(box.height)));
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
    } else if (key === 'editor') {
      // ?editor or ?editor=LEVEL: the level editor, on level 1 unless told.
      args.push('--editor', value === '' ? '1' : value);
    } else if (key === 'bot' || key === 'bot-plays' || (bot && key === 'level')) {
      // bot: above, with the level it plays; bot-plays: how many seeded plays the editor's bot
      // plays (50 unless told).
    } else if (key === 'autoplay' || key === 'mute' || key === 'headless' || key === 'autoplay-share') {
      if (value === '' || value === '1' || value === 'true') args.push('--' + key);
    } else {
      console.warn('fizzwhirl: the address names an unknown option "' + key + '" (known: seed, autoplay, plays, mute, headless, body-digests, replay, challenge, editor, bot-plays)');
    }
  });
  var replayFile = '/replays/play.json', recordFile = '/replays/last.json';
  // A challenge link is played as a replay is, checked by what it claims.
  var challengeFile = '/replays/challenge.link';
  Module.fizzChallenge = challenge !== null;
  // Recorded as every run of the page (and every play of the playtest), its focus with its taps.
  if (bot) args.push('--content', '/draft', '--record', recordFile);
  else if (challenge !== null) args.push('--replay', challengeFile);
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
    if (bot) {
      // The parent's draft levels beside the page's own maps and catalogue.
      // A fresh player on the draft's level, as each of the playtest's plays starts.
      FS.mkdir('/botdata');
      FS.writeFile('/botdata/preferences.json', JSON.stringify({ Level: Number(new URLSearchParams(location.search).get('level')) }));
      FS.mkdir('/draft');
      FS.writeFile('/draft/levels.json', window.parent.fizzBotLevels || '');
      ['maps', 'bubbles.json', 'tips.json'].forEach(function (name) { FS.symlink('/assets/' + name, '/draft/' + name); });
      return;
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
    if (bot) return;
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

// The level editor's side in the page: a saved level is a download, a level to load is a file
// the author picks, and the bot's seeded plays run in hidden frames, each a headless copy of
// the game on the draft. Same-origin frames share the page's thread, and a headless game runs
// in slices of 40 ms a frame, so the page stays responsive while the bot plays.
(function () {
  var frames = 2;
  var wanted = Number(new URLSearchParams(location.search).get('bot-plays'));
  Module.fizzEditorBotFrames = function () { return frames; };
  Module.fizzEditorDownload = function (name, text) {
    Module.fizzEditorSaved = { name: name, text: text };
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  };
  var pick = document.createElement('input');
  pick.type = 'file';
  pick.id = 'editor-load';
  pick.accept = '.json,application/json';
  pick.style.display = 'none';
  pick.addEventListener('change', function () {
    var f = pick.files && pick.files[0];
    if (!f) return;
    f.text().then(function (t) {
      pick.value = '';
      Module.ccall('fizz_editor_loaded', null, ['string', 'string'], [f.name, t]);
    });
  });
  var place = function () { document.body.appendChild(pick); };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', place);
  else place();
  Module.fizzEditorPick = function () { pick.click(); };

  // Play i of level L has the seed the playtest gives it (1000 L + i), so the page's verdict
  // and the desktop's are of the same plays.
  Module.fizzEditorBot = function (levels, level, plays) {
    if (wanted >= 1 && wanted <= 1000) plays = wanted;
    window.fizzBotLevels = levels;
    var results = [], next = 1, running = 0;
    var finish = function () { Module.ccall('fizz_editor_bot_done', null, ['string'], [JSON.stringify(results)]); };
    var start = function () {
      if (next > plays) { if (running === 0) finish(); return; }
      var seed = 1000 * level + next++;
      ++running;
      var frame = document.createElement('iframe');
      frame.className = 'editor-bot';
      // Kept on screen, if only just: a frame out of view or hidden gets no display frames.
      frame.style.cssText = 'position:fixed;left:0;bottom:0;width:4px;height:4px;border:0;opacity:0.01;pointer-events:none';
      frame.src = location.pathname + '?bot&headless&autoplay&mute&plays=1&level=' + level + '&seed=' + seed;
      var began = Date.now();
      var done = function (r) {
        clearInterval(watch);
        results.push(r);
        frame.remove();
        --running;
        start();
      };
      var watch = setInterval(function () {
        var m = frame.contentWindow && frame.contentWindow.Module;
        // A play the game has not ended in two minutes is counted as lost, as a stuck board is.
        if (Date.now() - began > 120000) return done({ won: false, movesLeft: 0, stars: 0 });
        if (!m || !m.calledRun) return;
        try {
          var s = JSON.parse(m.ccall('fizz_editor_play_state', 'string', [], []));
          if (s.finished) done(s);
        } catch (e) { /* not up yet */ }
      }, 200);
      document.body.appendChild(frame);
    };
    for (var k = 0; k < frames; ++k) start();
  };
})();
