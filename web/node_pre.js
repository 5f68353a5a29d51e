// Under node the program sees the shell's environment (LOCKSTEP_DRIVER, LOCKSTEP_SCRIPT,
// ...), as the native program does.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
