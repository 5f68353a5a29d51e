// KERNEL32's debug output. With no debugger on this system to show it, a program's
// OutputDebugStringA goes to standard error, where the player who started it sees it.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/core/codepage.h"

VOID WINAPI OutputDebugStringA(LPCSTR outputString) {
  if (!outputString) return;
  std::string text = lockstep::platform::Cp932ToUtf8(outputString);
  // One line a call, however the program ends its text: line breaks inside are written as
  // "\n", as a message box's are.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return;
  std::string line = "lockstep: ";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += "\\n";
    } else {
      line += text[i];
    }
  }
  line += '\n';
  // Whole, in one write: a line from another thread never lands inside it.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
