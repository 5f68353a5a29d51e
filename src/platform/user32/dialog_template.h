// Dialog templates as the resource compiler writes them (RT_DIALOG): the classic layout
// (DLGTEMPLATE, DLGITEMTEMPLATE) and the extended one (DLGTEMPLATEEX, DLGITEMTEMPLATEEX),
// read from bytes of a known length and checked against it at every step. Nothing here
// knows windows: the dialog manager (user32/open_dialog.h) makes them from what is read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lockstep::platform::user32 {

// A menu, class or title field: absent, a 16-bit ordinal, or a UTF-16 text.
struct NameOrOrdinal {
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::u16string text;
  bool Empty() const { return !isOrdinal && text.empty(); }
};

// The predefined control classes a template names by ordinal.
enum class ControlClass : uint16_t {
  Button = 0x0080,
  Edit = 0x0081,
  Static = 0x0082,
  ListBox = 0x0083,
  ScrollBar = 0x0084,
  ComboBox = 0x0085,
};

struct DialogItem {
  uint32_t helpId = 0;  // extended layout only
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint32_t id = 0;       // 16 bits in the classic layout
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
  std::vector<uint8_t> creationData;
};

struct DialogTemplate {
  bool extended = false;
  uint32_t helpId = 0;  // extended layout only
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
  // The font, when the style has DS_SETFONT (DS_SHELLFONT includes it).
  bool hasFont = false;
  uint16_t pointSize = 0;
  uint16_t weight = 0;     // extended layout only; 0 means normal
  bool italic = false;     // extended layout only
  uint8_t charSet = 0;     // extended layout only
  std::u16string typeface;
  std::vector<DialogItem> items;
};

// Reads a whole template from bytes[0, size). False, with why saying where and what,
// when any field would reach past the end, a text is not terminated inside the bytes,
// or the extended layout has a version other than 1.
bool ReadDialogTemplate(const uint8_t* bytes, size_t size, DialogTemplate& out, std::string& why);

// The predefined class a control belongs to, by ordinal or by name ("BUTTON", "Edit",
// ...: letter case aside); false for a class that is neither.
bool PredefinedClass(const NameOrOrdinal& windowClass, ControlClass& out);

// UTF-16 as UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace lockstep::platform::user32
