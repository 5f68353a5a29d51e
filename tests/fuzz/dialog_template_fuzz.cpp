// Dialog templates come from a resource library, a file from outside: any bytes must
// either be refused by the template reader or make a dialog that runs (headless, with no
// script: cancelled at once) and can be drawn, whatever sizes and texts it claims.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_platform.h"
#include "platform/core/page.h"
#include "platform/core/resources.h"
#include "platform/user32/dialog_template.h"

namespace {

INT_PTR CALLBACK FillingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    // A list, if the template has one with this id, gets lines to draw.
    for (const char* line : {"Primary Display Driver", "", "\x83\x66\x83\x42\x83\x58\x83\x76\x83\x8c\x83\x43"}) {
      SendDlgItemMessageA(dialog, 1000, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    return TRUE;
  }
  if (message == WM_COMMAND) {
    // The cancel that ends an unanswered dialog: first the dialog is drawn over the page,
    // as a shot taken now would save it.
    std::string why;
    if (!lockstep::platform::SaveVisiblePagePng("/dev/null", why)) std::abort();
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// fontconfig keeps what it has found for the life of the process (the dialog's font is
// looked up through it), as tests/lsan.supp says for the sanitizer build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzPlatform("dialog_template", [] {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A block of exactly the input's size, so that a read past its end is caught.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
  if (size) std::copy(data, data + size, exact.get());
  lockstep::platform::user32::DialogTemplate read;
  std::string why;
  bool readable = lockstep::platform::user32::ReadDialogTemplate(exact.get(), size, read, why);
  if (!readable && why.empty()) std::abort();  // a refusal always says why
  if (readable && size < 18) std::abort();     // no template is shorter than its head

  // Through the dialog manager, as a resource of a library.
  static HMODULE library = lockstep::platform::RegisterResourceLibrary("Fuzz.dll");
  lockstep::platform::RegisterModuleResource(library, RT_DIALOG, "FUZZ", std::string(data, data + size));
  HRSRC found = FindResourceA(library, "FUZZ", RT_DIALOG);
  if (!found) std::abort();
  auto dialogTemplate = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(library, found)));
  if (size == 0) return 0;  // an empty resource holds no address to hand over
  INT_PTR result = DialogBoxIndirectParamA(nullptr, dialogTemplate, nullptr, FillingProc, 0);
  if (readable ? (result != 0 && result != -1) : result != -1) std::abort();
  return 0;
}
