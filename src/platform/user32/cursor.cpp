// The pointer: its display count, the system arrow and the program's own cursors and
// icons.
#include <map>

#include "platform/core/driver.h"
#include "platform/core/resources.h"
#include "platform/core/runtime.h"
#include "platform/user32/windows_internal.h"

namespace lockstep::platform {
namespace {

std::map<int, PointerImage>& Cursors() {
  static std::map<int, PointerImage> cursors;
  return cursors;
}
std::map<int, PointerImage>& Icons() {
  static std::map<int, PointerImage> icons;
  return icons;
}

}  // namespace

void RegisterCursorResource(int id, const PointerImage& image) { Cursors()[id] = image; }
void RegisterIconResource(int id, const PointerImage& image) { Icons()[id] = image; }
const PointerImage* FindCursorResource(int id) {
  auto found = Cursors().find(id);
  return found == Cursors().end() ? nullptr : &found->second;
}
const PointerImage* FindIconResource(int id) {
  auto found = Icons().find(id);
  return found == Icons().end() ? nullptr : &found->second;
}

}  // namespace lockstep::platform

namespace {

// A cursor or icon handle points at one of these; the system ones have no picture.
struct CursorObject {
  const lockstep::platform::PointerImage* image;
};
CursorObject systemArrow{nullptr};
CursorObject applicationIcon{nullptr};
std::map<int, CursorObject>& LoadedCursors() {
  static std::map<int, CursorObject> loaded;
  return loaded;
}
std::map<int, CursorObject>& LoadedIcons() {
  static std::map<int, CursorObject> loaded;
  return loaded;
}

int displayCount = 0;  // the pointer shows while this is 0 or more
HCURSOR currentCursor = nullptr;

void ResetPointer() {
  displayCount = 0;
  currentCursor = nullptr;
}

HCURSOR Handle(CursorObject* object) { return reinterpret_cast<HCURSOR>(object); }

}  // namespace

int WINAPI ShowCursor(BOOL show) {
  lockstep::platform::RegisterResetHook(ResetPointer);
  displayCount += show ? 1 : -1;
  if (lockstep::platform::IsStarted()) lockstep::platform::CurrentDriver().ShowPointer(displayCount >= 0);
  return displayCount;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
  if (!instance) return cursorName == IDC_ARROW ? Handle(&systemArrow) : nullptr;
  if (!IS_INTRESOURCE(cursorName)) return nullptr;
  int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(cursorName));
  const lockstep::platform::PointerImage* image = lockstep::platform::FindCursorResource(id);
  if (!image) return nullptr;
  CursorObject& object = LoadedCursors()[id];
  object.image = image;
  return Handle(&object);
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName) {
  if (!instance) return iconName == IDI_APPLICATION ? Handle(&applicationIcon) : nullptr;
  if (!IS_INTRESOURCE(iconName)) return nullptr;
  int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(iconName));
  const lockstep::platform::PointerImage* image = lockstep::platform::FindIconResource(id);
  if (!image) return nullptr;
  CursorObject& object = LoadedIcons()[id];
  object.image = image;
  return Handle(&object);
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  lockstep::platform::RegisterResetHook(ResetPointer);
  HCURSOR previous = currentCursor;
  if (cursor == currentCursor) return previous;
  currentCursor = cursor;
  if (lockstep::platform::IsStarted()) {
    const CursorObject* object = reinterpret_cast<const CursorObject*>(cursor);
    lockstep::platform::CurrentDriver().SetPointerImage(object ? object->image : nullptr);
    if (!cursor) lockstep::platform::CurrentDriver().ShowPointer(false);
    else lockstep::platform::CurrentDriver().ShowPointer(displayCount >= 0);
  }
  return previous;
}

// Cursors loaded from the program's resources are shared: destroying one changes nothing.
BOOL WINAPI DestroyCursor(HCURSOR cursor) { return cursor ? TRUE : FALSE; }
