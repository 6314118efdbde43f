// Built into highway.js ahead of the game (--pre-js). Under node, the game reads and
// writes the machine's files as the native binary does (--script, --trace, --save, ...):
// the machine's folders are mounted where they are, and the run starts in node's working
// folder, with node's environment. The system folders stay the build's own (its built-in font lives in /usr). In a
// browser tab nothing here runs; web/page.js sets the page up.
if (typeof process === 'object' && typeof window === 'undefined') {
  // Failures end with one line and status 1, as the native binary's do: node's own report
  // of an uncaught error quotes the line it came from, here the whole minified script.
  var highwayFail = function (what) {
    var text = what && what.message ? what.message : String(what);
    process.stderr.write('highway: ' + text.split('\n')[0] + '\n');
    process.exit(1);
  };
  process.on('uncaughtException', function (e) {
    if (typeof ExitStatus === 'function' && e instanceof ExitStatus) return;
    highwayFail(e);
  });
  process.on('unhandledRejection', highwayFail);
  // The WebAssembly beside this script, read from the disk: node's fetch takes no file path.
  if (!Module['wasmBinary']) {
    var wasmPath = require('path').join(__dirname, 'highway.wasm');
    try {
      Module['wasmBinary'] = require('fs').readFileSync(wasmPath);
    } catch (e) {
      highwayFail('cannot read ' + wasmPath + ': ' + (e.code || e.message));
    }
  }
  Module['preRun'] = [].concat(Module['preRun'] || [], function mountHostFiles() {
    var fs = require('fs');
    var keep = { dev: 1, proc: 1, sys: 1, usr: 1 };
    fs.readdirSync('/').forEach(function (name) {
      var dir = '/' + name;
      if (keep[name]) return;
      try {
        if (!fs.statSync(dir).isDirectory()) return;
      } catch (e) {
        return;
      }
      try { FS.mkdir(dir); } catch (e) { /* the build's file system has it already */ }
      FS.mount(NODEFS, { root: dir }, dir);
    });
    try { FS.chdir(process.cwd()); } catch (e) { /* a folder the mounts do not reach */ }
    // The environment too: the default save folder follows HOME and XDG_DATA_HOME.
    if (typeof ENV === 'object') Object.keys(process.env).forEach(function (k) { ENV[k] = process.env[k]; });
  });
}
