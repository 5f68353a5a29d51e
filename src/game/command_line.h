// The program's command line, read before anything starts (by the process entry ahead of
// the platform here, by WinMain itself on Windows): --help (or -h) and --version print and
// end the run, --choose-display is handed on to WinMain, anything else is refused.
#pragma once

// -1 to go on, with WinMain's command line in commandLine; otherwise the exit status: 0
// after --help, -h or --version, 2 for an argument the program does not take.
int ProgramArguments(int argc, char** argv, char* commandLine, int commandLineSize);

// The --help text: how to play and the settings, on one screen.
const char* HelpText();
