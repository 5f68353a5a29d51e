/*
 * Serialises a TemplatePlan into the bytes of a dialog template: header, optional font block, then
 * the items in order. The classic and extended layouts share one path that branches where field
 * order or width differs. Alignment is measured from the start of the string, so the template has
 * to begin at offset 0.
 */
#include "support/dialog_templates.h"

#include "platform/core/little_endian.h"

namespace lockstep::testing {
namespace {

using lockstep::platform::PutLittle16;
using lockstep::platform::PutLittle32;

// The closing zero is written for an empty text too, and that lone zero word is how a missing
// class or title is stored.
void PutText(std::string& out, const std::u16string& text) {
  for (char16_t c : text) PutLittle16(out, c);
  PutLittle16(out, 0);
}
void Align4(std::string& out) {
  while (out.size() % 4) out += '\0';
}

}  // namespace

std::string BuildTemplate(const TemplatePlan& plan) {
  std::string out;
  if (plan.extended) {
    // Version 1 and then 0xFFFF, where a classic template has its style, tell a reader which
    // layout follows.
    PutLittle16(out, 1);
    PutLittle16(out, 0xFFFF);
    PutLittle32(out, 0);  // help id
    PutLittle32(out, 0);  // extended style
    PutLittle32(out, plan.style);
  } else {
    PutLittle32(out, plan.style);
    PutLittle32(out, 0);
  }
  PutLittle16(out, static_cast<uint32_t>(plan.items.size()));
  for (int16_t v : {plan.x, plan.y, plan.cx, plan.cy}) PutLittle16(out, static_cast<uint16_t>(v));
  PutLittle16(out, 0);  // no menu
  PutText(out, plan.className);
  PutText(out, plan.title);
  // 0x40 is DS_SETFONT: readers expect the font block exactly when this bit is set, so writing it
  // otherwise would shift every item.
  if (plan.style & 0x40) {
    PutLittle16(out, plan.pointSize);
    if (plan.extended) {
      PutLittle16(out, plan.weight);
      out += '\0';    // not italic
      out += '\x80';  // SHIFTJIS_CHARSET
    }
    PutText(out, plan.face);
  }
  for (const TemplateItem& item : plan.items) {
    // Texts and creation data can end on any byte, so the padding comes before each item, and none
    // trails the last.
    Align4(out);
    if (plan.extended) {
      PutLittle32(out, 0);
      PutLittle32(out, 0);
      PutLittle32(out, item.style);
    } else {
      PutLittle32(out, item.style);
      PutLittle32(out, 0);
    }
    for (int16_t v : {item.x, item.y, item.cx, item.cy}) PutLittle16(out, static_cast<uint16_t>(v));
    if (plan.extended) {
      PutLittle32(out, item.id);
    } else {
      PutLittle16(out, item.id & 0xFFFF);
    }
    // 0xFFFF announces a class ordinal in place of a text.
    if (item.classOrdinal) {
      PutLittle16(out, 0xFFFF);
      PutLittle16(out, item.classOrdinal);
    } else {
      PutText(out, item.className);
    }
    PutText(out, item.title);
    PutLittle16(out, static_cast<uint32_t>(item.creationData.size()));
    out.append(item.creationData.begin(), item.creationData.end());
  }
  return out;
}

TemplatePlan ChooserPlan(bool extended, uint32_t listStyle) {
  TemplatePlan plan;
  plan.extended = extended;
  plan.title = u"Choose";
  TemplateItem list;
  list.style = listStyle;
  list.x = 7, list.y = 7, list.cx = 186, list.cy = 60;
  list.id = 1000;
  list.classOrdinal = 0x0083;
  TemplateItem ok;
  ok.style = 0x50010001;  // BS_DEFPUSHBUTTON | WS_TABSTOP
  ok.x = 89, ok.y = 76, ok.cx = 50, ok.cy = 14;
  ok.id = 1;
  ok.title = u"OK";
  // Copying OK keeps the row and size. Cancel then ends at 143 + 50 = 193, level with the list
  // box's right edge, 7 + 186.
  TemplateItem cancel = ok;
  cancel.style = 0x50010000;
  cancel.x = 143;
  cancel.id = 2;
  cancel.title = u"Cancel";
  plan.items = {list, ok, cancel};
  return plan;
}

TemplatePlan AskPlan() {
  TemplatePlan plan;
  plan.title = u"Ask";
  plan.cx = 100, plan.cy = 40;
  TemplateItem ok;
  ok.style = 0x50010001;  // BS_DEFPUSHBUTTON | WS_TABSTOP
  // 25 + 50 + 25 fills the width of 100, which centres the button.
  ok.x = 25, ok.y = 18, ok.cx = 50, ok.cy = 14;
  ok.id = 1;
  ok.title = u"OK";
  plan.items = {ok};
  return plan;
}

}  // namespace lockstep::testing
