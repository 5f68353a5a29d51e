// The pointer: its display count, the system arrow and the cursors and icons that
// modules carry among their resources.
#include <map>
#include <memory>

#include "platform/core/driver.h"
#include "platform/core/resources.h"
#include "platform/core/runtime.h"
#include "platform/gdi32/bitmap_object.h"
#include "platform/user32/cursor_resources.h"
#include "platform/user32/windows_internal.h"

namespace {

using lockstep::platform::PointerImage;
using lockstep::platform::user32::PictureKind;

// A cursor or icon handle points at one of these; the system ones have no picture.
struct CursorObject {
  bool icon = false;
  bool hasPicture = false;
  bool monochrome = false;
  PointerImage image;
};
CursorObject systemArrow{false, false, false, {}};
CursorObject applicationIcon{true, false, false, {}};

// Cursors and icons loaded from resources are shared, as LoadCursorA's and LoadIconA's
// are on Windows: one object per image resource, kept for the rest of the run (the
// drivers keep what they make of a picture by its address).
std::map<HRSRC, CursorObject>& Loaded() {
  static std::map<HRSRC, CursorObject> loaded;
  return loaded;
}

int displayCount = 0;  // the pointer shows while this is 0 or more
HCURSOR currentCursor = nullptr;
bool pointerShown = true;  // as the driver was last told

void ShowPointer(bool shown) {
  pointerShown = shown;
  lockstep::platform::CurrentDriver().ShowPointer(shown);
}

void ResetPointer() {
  displayCount = 0;
  currentCursor = nullptr;
  pointerShown = true;
}

HCURSOR Handle(CursorObject* object) { return reinterpret_cast<HCURSOR>(object); }

CursorObject* Find(HCURSOR handle) {
  auto* object = reinterpret_cast<CursorObject*>(handle);
  if (!object) return nullptr;
  if (object == &systemArrow || object == &applicationIcon) return object;
  for (auto& [resource, loaded] : Loaded()) {
    if (&loaded == object) return object;
  }
  return nullptr;
}

const uint8_t* Bytes(HMODULE module, HRSRC resource, size_t& size) {
  size = SizeofResource(module, resource);
  return static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
}

// The group resource of that name, its best image, decoded once.
HICON LoadPicture(HINSTANCE instance, LPCSTR name, PictureKind kind) {
  bool icon = kind == PictureKind::Icon;
  HRSRC group = FindResourceA(instance, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR);
  if (!group) return nullptr;
  size_t size = 0;
  const uint8_t* bytes = Bytes(instance, group, size);
  int id = lockstep::platform::user32::PickGroupImage(bytes, size, kind);
  HRSRC image = id ? FindResourceA(instance, MAKEINTRESOURCEA(id), icon ? RT_ICON : RT_CURSOR) : nullptr;
  if (!image) return nullptr;
  auto found = Loaded().find(image);
  if (found != Loaded().end()) return Handle(&found->second);
  CursorObject object;
  object.icon = icon;
  object.hasPicture = true;
  bytes = Bytes(instance, image, size);
  if (!lockstep::platform::user32::DecodePicture(bytes, size, kind, object.image, object.monochrome)) return nullptr;
  return Handle(&Loaded().emplace(image, std::move(object)).first->second);
}

template <class Encode>
bool RegisterPicture(HMODULE module, int id, const PointerImage& image, PictureKind kind, int bitCount,
                     Encode encode) {
  if (id <= 0 || id > 0xFFFF) return false;
  std::string bytes;
  if (!encode(image, bytes)) return false;
  bool icon = kind == PictureKind::Icon;
  std::string group = lockstep::platform::user32::EncodeGroup(kind, image, bytes.size(), id, bitCount);
  lockstep::platform::RegisterModuleResource(module, icon ? RT_ICON : RT_CURSOR, MAKEINTRESOURCEA(id),
                                             std::move(bytes));
  lockstep::platform::RegisterModuleResource(module, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR, MAKEINTRESOURCEA(id),
                                             std::move(group));
  return true;
}

// A bottom-up bitmap (the usual row order of a DIB) of one or 32 bits a pixel.
HBITMAP MakeBitmap(int width, int height, WORD bitCount) {
  std::vector<RGBQUAD> colours;
  if (bitCount == 1) colours = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  auto bitmap = std::make_unique<lockstep::platform::gdi32::BitmapObject>(width, height, bitCount, std::move(colours));
  return lockstep::platform::gdi32::HandleOf<HBITMAP>(bitmap.release());
}

lockstep::platform::gdi32::BitmapObject* BitmapOf(HBITMAP handle) {
  return lockstep::platform::gdi32::Find<lockstep::platform::gdi32::BitmapObject>(handle, lockstep::platform::gdi32::GdiKind::Bitmap);
}

}  // namespace

namespace lockstep::platform {

bool RegisterCursorResource(HMODULE module, int id, const PointerImage& image) {
  return RegisterPicture(module, id, image, PictureKind::Cursor, 1, user32::EncodeCursor);
}

bool RegisterIconResource(HMODULE module, int id, const PointerImage& image) {
  return RegisterPicture(module, id, image, PictureKind::Icon, 4, user32::EncodeIcon);
}

}  // namespace lockstep::platform

namespace lockstep::platform::user32 {

const platform::PointerImage* PictureOf(HICON icon) {
  CursorObject* object = Find(icon);
  return object && object->hasPicture ? &object->image : nullptr;
}

void ShowProgramPointer() {
  if (!lockstep::platform::IsStarted()) return;
  lockstep::platform::CurrentDriver().SetPointerImage(PictureOf(currentCursor));
  lockstep::platform::CurrentDriver().ShowPointer(pointerShown);
}

}  // namespace lockstep::platform::user32

int WINAPI ShowCursor(BOOL show) {
  lockstep::platform::RegisterResetHook(ResetPointer);
  displayCount += show ? 1 : -1;
  if (lockstep::platform::IsStarted()) ShowPointer(displayCount >= 0);
  return displayCount;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
  if (!instance) return cursorName == IDC_ARROW ? Handle(&systemArrow) : nullptr;
  if (!cursorName) return nullptr;
  return lockstep::platform::gdi32::Guarded<HCURSOR>(nullptr, [&] { return LoadPicture(instance, cursorName, PictureKind::Cursor); });
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName) {
  if (!instance) return iconName == IDI_APPLICATION ? Handle(&applicationIcon) : nullptr;
  if (!iconName) return nullptr;
  return lockstep::platform::gdi32::Guarded<HICON>(nullptr, [&] { return LoadPicture(instance, iconName, PictureKind::Icon); });
}

BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info) {
  CursorObject* object = Find(icon);
  if (!object || !info) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->hasPicture) {
    // The system's own pictures are the host's, which the program cannot read here.
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  return lockstep::platform::gdi32::Guarded<BOOL>(FALSE, [&] {
    const PointerImage& image = object->image;
    *info = ICONINFO{};
    info->fIcon = object->icon ? TRUE : FALSE;
    info->xHotspot = static_cast<DWORD>(image.hotX);
    info->yHotspot = static_cast<DWORD>(image.hotY);
    // A monochrome cursor: the AND mask above the XOR mask in one bitmap. Otherwise a mask
    // and a colour bitmap of the picture's size.
    info->hbmMask = MakeBitmap(image.width, object->monochrome ? image.height * 2 : image.height, 1);
    if (!object->monochrome) info->hbmColor = MakeBitmap(image.width, image.height, 32);
    lockstep::platform::gdi32::BitmapObject* mask = BitmapOf(info->hbmMask);
    lockstep::platform::gdi32::BitmapObject* colour = BitmapOf(info->hbmColor);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        uint32_t argb = image.argb[static_cast<size_t>(y) * image.width + x];
        bool transparent = (argb >> 24) < 0x80;
        mask->SetIndex(x, y, transparent ? 1 : 0);
        if (object->monochrome) {
          mask->SetIndex(x, y + image.height, !transparent && (argb & 0xFFFFFF) ? 1 : 0);
        } else {
          colour->SetRgb(x, y, transparent ? 0 : argb & 0xFFFFFF);
        }
      }
    }
    return TRUE;
  });
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  lockstep::platform::RegisterResetHook(ResetPointer);
  HCURSOR previous = currentCursor;
  if (cursor == currentCursor) return previous;
  currentCursor = cursor;
  if (lockstep::platform::IsStarted()) {
    const CursorObject* object = Find(cursor);
    lockstep::platform::CurrentDriver().SetPointerImage(object && object->hasPicture ? &object->image : nullptr);
    ShowPointer(cursor && displayCount >= 0);
  }
  return previous;
}

// Cursors loaded from resources are shared and live as long as the program: destroying
// one changes nothing and succeeds, so a program may release them either way.
BOOL WINAPI DestroyCursor(HCURSOR cursor) { return Find(cursor) ? TRUE : FALSE; }
