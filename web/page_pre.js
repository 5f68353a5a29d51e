// A page passes the program no arguments, whatever it was given: --choose-display would
// ask for the display device dialog, which has nothing to choose from in a browser.
Module['arguments'] = [];
// In a page the program runs in its own folder of the packed files, on the sdl driver,
// with its Windows folder (settings, saves) beside it in memory. The program's own file
// is there too, where GetModuleFileNameA says it is, since the game looks for its data
// beside it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdirTree('/lockstep/Windows');
  FS.writeFile('/lockstep/lockstep', '');
  FS.chdir('/lockstep');
  ENV['LOCKSTEP_DRIVER'] = 'sdl';
  ENV['LOCKSTEP_WINDIR'] = '/lockstep/Windows';
});
