// The page's side of the game, run before the game's module starts.
//   - The player's folder lives in IndexedDB: mounted at /user and loaded before main() runs, so
//     start-up reads the saved progress; every write of the game syncs it back.
//   - window.kelbix.command(line) answers a QA driver command with the driver's JSON answer, as an
//     object (a Promise of one for a command that waits, such as wait_idle).
//   - window.kelbix.ready resolves once the first frame is drawn.

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/user');
  FS.mount(IDBFS, {}, '/user');
  addRunDependency('kelbix-user-files');
  // Without IndexedDB (a private window, say) the game still runs; nothing outlives the page.
  FS.syncfs(true, function () { removeRunDependency('kelbix-user-files'); });
});

(function () {
  let game = 0;
  let markReady;
  const ready = new Promise(function (resolve) { markReady = resolve; });

  function passLine(fn, line) {
    const size = lengthBytesUTF8(line) + 1;
    const text = _malloc(size);
    stringToUTF8(line, text, size);
    const answer = UTF8ToString(fn(game, text));
    _free(text);
    return answer;
  }

  let waiting = null;  // the answer-to-be of a command that waits

  function command(line) {
    if (!game) return { ok: false, error: 'the game has not started' };
    // One command at a time, as on the driver's standard input: a new one ends a wait.
    if (waiting) waiting({ ok: false, error: 'interrupted by: ' + String(line) });
    const answer = passLine(_kelbix_command, String(line));
    if (answer !== '') return JSON.parse(answer);
    return new Promise(function (resolve) {
      let timer = 0;
      waiting = function (early) {
        clearTimeout(timer);
        waiting = null;
        resolve(early);
      };
      const tick = function () {
        const later = UTF8ToString(_kelbix_poll(game));
        if (later === '') { timer = setTimeout(tick, 5); return; }
        waiting = null;
        resolve(JSON.parse(later));
      };
      timer = setTimeout(tick, 5);
    });
  }

  window.kelbix = {
    ready: ready,
    command: command,
    // The frame loop since the last call: frames run and rested, main-thread milliseconds a frame.
    frameStats: function () {
      return game ? JSON.parse(UTF8ToString(_kelbix_frame_stats(game))) : null;
    },
    // The player's folder on its way to IndexedDB: { running, again, synced, failed }.
    storage: function () {
      return Module.kelbixStorage || { running: false, again: false, synced: 0, failed: 0 };
    },
  };

  Module.kelbixInstall = function (pointer) { game = pointer; };
  Module.kelbixFirstFrame = function () {
    performance.mark('kelbix-first-frame');
    const status = document.getElementById('status');
    if (status) status.remove();
    markReady();
  };
  Module.kelbixFailed = function (message) {
    const status = document.getElementById('status');
    if (status) status.textContent = 'Kelbix 3D cannot run here: ' + message;
  };
})();
