/*
 * Turns the bytes of a dialog template into a DialogTemplate, and helps its users with control
 * classes and text. One Reader walks the bytes front to back: the header in its classic or
 * extended layout, the menu, class and title, the font if the style has one, then the items. The
 * fields have no stored offsets, so each read must follow the one before it in exactly the
 * template's order. The first read that does not fit stops the whole parse, and its message
 * travels up through the shared why string. PredefinedClass and Utf16ToUtf8 work on the values
 * read and keep no state.
 */
#include "platform/user32/dialog_template.h"

#include "platform/core/codepage.h"
#include "platform/core/little_endian.h"

namespace lockstep::platform::user32 {
namespace {

constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT; DS_SHELLFONT includes it
constexpr uint16_t kOrdinalMark = 0xFFFF;

// A cursor over the template's bytes that never reads past its end: each read says
// whether it fitted, and the first that did not names the field.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size, std::string& why) : bytes_(bytes), size_(size), why_(why) {}

  bool U16(uint16_t& value, const char* field) {
    if (!Fits(2, field)) return false;
    value = ReadLittle16(bytes_ + at_);
    at_ += 2;
    return true;
  }
  bool U32(uint32_t& value, const char* field) {
    if (!Fits(4, field)) return false;
    value = ReadLittle32(bytes_ + at_);
    at_ += 4;
    return true;
  }
  bool I16(int16_t& value, const char* field) {
    uint16_t raw = 0;
    if (!U16(raw, field)) return false;
    // The same 16 bits taken as signed: 0xFFFF becomes -1, so positions can be negative.
    value = static_cast<int16_t>(raw);
    return true;
  }
  bool U8(uint8_t& value, const char* field) {
    if (!Fits(1, field)) return false;
    value = bytes_[at_++];
    return true;
  }
  bool Bytes(size_t count, std::vector<uint8_t>& out, const char* field) {
    if (!Fits(count, field)) return false;
    out.assign(bytes_ + at_, bytes_ + at_ + count);
    at_ += count;
    return true;
  }
  // A text of 16-bit units up to its terminating zero, which must lie inside the bytes.
  bool Text(std::u16string& out, const char* field) {
    out.clear();
    for (;;) {
      uint16_t unit = 0;
      if (!U16(unit, field)) {
        // Replaces the message Fits has just written, since the missing terminator says more than
        // one unit out of reach.
        why_ = std::string(field) + ": the text has no end inside the template (offset " + std::to_string(at_) + ")";
        return false;
      }
      if (unit == 0) return true;
      out.push_back(static_cast<char16_t>(unit));
    }
  }
  // A menu, class or title field: 0x0000 none, 0xFFFF and an ordinal, or a text.
  bool NameOrOrdinal(user32::NameOrOrdinal& out, const char* field) {
    out = user32::NameOrOrdinal{};
    if (!Fits(2, field)) return false;
    // Only a look ahead: at_ stays put, so that when this unit is no ordinal mark, Text reads it
    // again as the first letter, or as the zero of an absent field.
    uint16_t first = ReadLittle16(bytes_ + at_);
    if (first == kOrdinalMark) {
      at_ += 2;
      out.isOrdinal = true;
      return U16(out.ordinal, field);
    }
    return Text(out.text, field);
  }
  // Items begin on 32-bit boundaries, counted from the template's first byte.
  void AlignTo4() { at_ = (at_ + 3) & ~size_t{3}; }
  size_t Offset() const { return at_; }

 private:
  bool Fits(size_t count, const char* field) {
    // The order matters: at_ can pass size_ after AlignTo4, and size_ - at_ would then wrap to a
    // huge count. Comparing with what is left also avoids an overflow in at_ + count.
    if (at_ <= size_ && count <= size_ - at_) return true;
    why_ = std::string(field) + " lies past the end of the template (offset " + std::to_string(at_) + " of " +
           std::to_string(size_) + " bytes)";
    return false;
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
  // The caller's string, which must outlive the Reader; ReadDialogTemplate adds to the same one.
  std::string& why_;
};

bool ReadItem(Reader& in, bool extended, DialogItem& item) {
  if (extended) {
    if (!in.U32(item.helpId, "item help id") || !in.U32(item.exStyle, "item extended style") ||
        !in.U32(item.style, "item style"))
      return false;
  } else {
    // The classic layout has the style before the extended style, the reverse of the extended
    // layout, and no help id.
    if (!in.U32(item.style, "item style") || !in.U32(item.exStyle, "item extended style")) return false;
  }
  if (!in.I16(item.x, "item x") || !in.I16(item.y, "item y") || !in.I16(item.cx, "item width") ||
      !in.I16(item.cy, "item height"))
    return false;
  if (extended) {
    if (!in.U32(item.id, "item id")) return false;
  } else {
    uint16_t id = 0;
    if (!in.U16(id, "item id")) return false;
    item.id = id;
  }
  if (!in.NameOrOrdinal(item.windowClass, "item class") || !in.NameOrOrdinal(item.title, "item title")) return false;
  // The creation data: a 16-bit count of the bytes that follow it.
  uint16_t extra = 0;
  if (!in.U16(extra, "item creation data size")) return false;
  return in.Bytes(extra, item.creationData, "item creation data");
}

}  // namespace

bool ReadDialogTemplate(const uint8_t* bytes, size_t size, DialogTemplate& out, std::string& why) {
  // Starts from defaults, so nothing is left of an earlier template. After a failure out holds
  // whatever was read up to then.
  out = DialogTemplate{};
  if (!bytes) {
    why = "no template";
    return false;
  }
  Reader in(bytes, size, why);
  uint16_t first = 0, second = 0;
  if (!in.U16(first, "template header") || !in.U16(second, "template header")) return false;
  // The second word decides the layout: 0xFFFF marks the extended one, any other value is the
  // upper half of a classic style.
  out.extended = second == kOrdinalMark;
  uint16_t count = 0;
  if (out.extended) {
    if (first != 1) {
      why = "extended template of version " + std::to_string(first) + " (only version 1 exists)";
      return false;
    }
    if (!in.U32(out.helpId, "help id") || !in.U32(out.exStyle, "extended style") || !in.U32(out.style, "style"))
      return false;
  } else {
    // The two words already read are the style, low half first: 0x00C8 and 0x80C0 give 0x80C000C8.
    out.style = static_cast<uint32_t>(first) | static_cast<uint32_t>(second) << 16;
    if (!in.U32(out.exStyle, "extended style")) return false;
  }
  if (!in.U16(count, "item count") || !in.I16(out.x, "x") || !in.I16(out.y, "y") || !in.I16(out.cx, "width") ||
      !in.I16(out.cy, "height"))
    return false;
  if (!in.NameOrOrdinal(out.menu, "menu") || !in.NameOrOrdinal(out.windowClass, "class")) return false;
  // The dialog's title is always a text.
  if (!in.Text(out.title.text, "title")) return false;
  // The classic layout has only the size and the face name here, so weight, italic and charSet
  // keep their defaults.
  if (out.style & kSetFont) {
    out.hasFont = true;
    if (!in.U16(out.pointSize, "font size")) return false;
    if (out.extended) {
      uint8_t italic = 0;
      if (!in.U16(out.weight, "font weight") || !in.U8(italic, "font italic") || !in.U8(out.charSet, "font character set"))
        return false;
      out.italic = italic != 0;
    }
    if (!in.Text(out.typeface, "font name")) return false;
  }
  // Each item takes at least 24 bytes: a count that the bytes cannot hold is refused
  // before anything is reserved for it.
  if (count > (size - in.Offset()) / 24 + 1) {
    why = std::to_string(count) + " items cannot fit in the " + std::to_string(size) + " bytes of the template";
    return false;
  }
  out.items.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    // Aligned before each item rather than after it, so the last one needs no padding behind it.
    in.AlignTo4();
    DialogItem item;
    if (!ReadItem(in, out.extended, item)) {
      // The Reader has already put the field's message in why; this puts the item's index, from 0,
      // in front.
      why = "item " + std::to_string(i) + ": " + why;
      return false;
    }
    out.items.push_back(std::move(item));
  }
  return true;
}

bool PredefinedClass(const NameOrOrdinal& windowClass, ControlClass& out) {
  if (windowClass.isOrdinal) {
    if (windowClass.ordinal < 0x0080 || windowClass.ordinal > 0x0085) return false;
    // The enumerators have the ordinals as their values, so the range test above is what makes
    // this cast name a real class.
    out = static_cast<ControlClass>(windowClass.ordinal);
    return true;
  }
  static const struct {
    const char* name;
    ControlClass kind;
  } kNames[] = {{"BUTTON", ControlClass::Button},       {"EDIT", ControlClass::Edit},
                {"STATIC", ControlClass::Static},       {"LISTBOX", ControlClass::ListBox},
                {"SCROLLBAR", ControlClass::ScrollBar}, {"COMBOBOX", ControlClass::ComboBox}};
  for (const auto& known : kNames) {
    std::string name = known.name;
    // Equal lengths keep the index below inside both texts, and an empty class name matches none.
    if (windowClass.text.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) {
      char16_t c = windowClass.text[i];
      // Folds a-z only, which is enough because the names in the table are all capitals.
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
      same = c == static_cast<char16_t>(name[i]);
    }
    if (same) {
      out = known.kind;
      return true;
    }
  }
  return false;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t value = text[i];
    if (value >= 0xD800 && value <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      // The extra ++i skips the second half.
      value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (value >= 0xD800 && value <= 0xDFFF) {
      // Only this one unit is replaced; the unit after it is converted on its own.
      value = 0xFFFD;
    }
    AppendUtf8(out, value);
  }
  return out;
}

}  // namespace lockstep::platform::user32
