// Dialog templates built in memory, in either layout, as a resource compiler lays them
// out: each item on a 32-bit boundary, texts as UTF-16, classes by ordinal or by name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lockstep::testing {

struct TemplateItem {
  uint32_t style = 0x50000000;  // WS_CHILD | WS_VISIBLE
  int16_t x = 0, y = 0, cx = 10, cy = 10;
  uint32_t id = 0;
  uint16_t classOrdinal = 0x0080;  // 0: className instead
  std::u16string className;
  std::u16string title;
  std::vector<uint8_t> creationData;
};

struct TemplatePlan {
  bool extended = false;
  uint32_t style = 0x80C800C0;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
  int16_t x = 0, y = 0, cx = 200, cy = 100;
  std::u16string className;  // empty: the system's dialog class
  std::u16string title = u"Dialog";
  uint16_t pointSize = 9;   // with DS_SETFONT
  uint16_t weight = 400;    // extended only
  std::u16string face = u"MS UI Gothic";
  std::vector<TemplateItem> items;
};

std::string BuildTemplate(const TemplatePlan& plan);

// The dialog most tests use: list box 1000, OK 1 (the default button) and Cancel 2.
TemplatePlan ChooserPlan(bool extended, uint32_t listStyle = 0x50A10001);  // LBS_NOTIFY, scroll bar, border, tab stop

// A small dialog with its OK button 1 only, to open from another dialog's procedure: it
// lies inside the chooser, which shows around it.
TemplatePlan AskPlan();

}  // namespace lockstep::testing
