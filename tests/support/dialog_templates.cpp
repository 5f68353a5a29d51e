#include "support/dialog_templates.h"

namespace lockstep::testing {
namespace {

void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
void PutText(std::string& out, const std::u16string& text) {
  for (char16_t c : text) Put16(out, c);
  Put16(out, 0);
}
void Align4(std::string& out) {
  while (out.size() % 4) out += '\0';
}

}  // namespace

std::string BuildTemplate(const TemplateSpec& spec) {
  std::string out;
  if (spec.extended) {
    Put16(out, 1);
    Put16(out, 0xFFFF);
    Put32(out, 0);  // help id
    Put32(out, 0);  // extended style
    Put32(out, spec.style);
  } else {
    Put32(out, spec.style);
    Put32(out, 0);
  }
  Put16(out, static_cast<uint32_t>(spec.items.size()));
  for (int16_t v : {spec.x, spec.y, spec.cx, spec.cy}) Put16(out, static_cast<uint16_t>(v));
  Put16(out, 0);  // no menu
  PutText(out, spec.className);
  PutText(out, spec.title);
  if (spec.style & 0x40) {
    Put16(out, spec.pointSize);
    if (spec.extended) {
      Put16(out, spec.weight);
      out += '\0';    // not italic
      out += '\x80';  // SHIFTJIS_CHARSET
    }
    PutText(out, spec.face);
  }
  for (const TemplateItem& item : spec.items) {
    Align4(out);
    if (spec.extended) {
      Put32(out, 0);
      Put32(out, 0);
      Put32(out, item.style);
    } else {
      Put32(out, item.style);
      Put32(out, 0);
    }
    for (int16_t v : {item.x, item.y, item.cx, item.cy}) Put16(out, static_cast<uint16_t>(v));
    if (spec.extended) {
      Put32(out, item.id);
    } else {
      Put16(out, item.id & 0xFFFF);
    }
    if (item.classOrdinal) {
      Put16(out, 0xFFFF);
      Put16(out, item.classOrdinal);
    } else {
      PutText(out, item.className);
    }
    PutText(out, item.title);
    Put16(out, static_cast<uint32_t>(item.creationData.size()));
    out.append(item.creationData.begin(), item.creationData.end());
  }
  return out;
}

TemplateSpec ChooserSpec(bool extended, uint32_t listStyle) {
  TemplateSpec spec;
  spec.extended = extended;
  spec.title = u"Choose";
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
  TemplateItem cancel = ok;
  cancel.style = 0x50010000;
  cancel.x = 143;
  cancel.id = 2;
  cancel.title = u"Cancel";
  spec.items = {list, ok, cancel};
  return spec;
}

}  // namespace lockstep::testing
