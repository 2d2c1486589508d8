// The page as an installed phone game: the screen's unsafe edges (a notch, rounded corners, the
// home bar) handed to the game, which keeps its HUD clear of them, and a service worker that
// keeps the page's files so that it starts without a network after one visit.
(function () {
  // env() is only readable through a style: a hidden box padded by the four insets. A custom
  // property of the same name wins over env() when set (a page test stands in for a notch so).
  var probe = document.createElement('div');
  probe.id = 'safe-area';
  probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
    'padding:var(--safe-top,env(safe-area-inset-top,0px)) var(--safe-right,env(safe-area-inset-right,0px)) ' +
    'var(--safe-bottom,env(safe-area-inset-bottom,0px)) var(--safe-left,env(safe-area-inset-left,0px))';
  var sent = '';
  function sendSafeArea() {
    if (!Module.calledRun || !document.body) return;
    if (!probe.parentNode) document.body.appendChild(probe);
    var style = getComputedStyle(probe);
    var ratio = window.devicePixelRatio || 1;
    var edges = ['Left', 'Top', 'Right', 'Bottom'].map(function (side) {
      var v = parseFloat(style['padding' + side]);
      return isFinite(v) && v > 0 ? v * ratio : 0;
    });
    var key = edges.join(',');
    if (key === sent) return;
    sent = key;
    Module.ccall('fizz_safe_area', null, ['number', 'number', 'number', 'number'], edges);
  }
  Module.fizzSendSafeArea = function () { sent = ''; sendSafeArea(); };
  // The page's own links in the corner keep clear of the same edges.
  var corner = document.createElement('style');
  corner.textContent = '#replays{right:calc(8px + env(safe-area-inset-right,0px))!important;' +
    'bottom:calc(6px + env(safe-area-inset-bottom,0px))!important}';
  document.head.appendChild(corner);
  Module.postRun = Module.postRun || [];
  Module.postRun.push(sendSafeArea);
  window.addEventListener('resize', sendSafeArea);
  window.addEventListener('orientationchange', sendSafeArea);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', sendSafeArea);

  // Browsers take a service worker only from https or from this machine.
  var local = location.hostname === 'localhost' || location.hostname === '127.0.0.1' || location.hostname === '[::1]';
  if ('serviceWorker' in navigator && (location.protocol === 'https:' || local)) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('fizzwhirl: the page cannot be kept for offline play (' + e.message + ')');
      });
    });
  }
})();
