// The program under node takes its MODE13_... settings from node's own environment, as the
// native program does from its process's. (Plain old JavaScript: emscripten's optimizer
// here reads no newer syntax.)
Module.preRun = (Module.preRun || []).concat(function () {
  Object.keys(process.env).forEach(function (name) {
    if (name.indexOf('MODE13_') === 0) ENV[name] = process.env[name];
  });
});
