// The dialog template reader: both layouts as built in memory and as the resource
// compiler makes them, and templates that lie about their length or never end.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/little_endian.h"
#include "platform/user32/dialog_template.h"
#include "support/case_name.h"
#include "support/dialog_templates.h"

namespace lockstep {
namespace {

using platform::user32::ControlClass;
using platform::user32::DialogTemplate;
using platform::user32::ReadDialogTemplate;

bool Read(const std::string& bytes, DialogTemplate& out, std::string& why) {
  return ReadDialogTemplate(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, why);
}

// The resources of a .res file (what windres -O res writes): a header of sizes, type,
// name and flags before each one's data, every part on a 32-bit boundary.
struct ResEntry {
  uint16_t type = 0;
  std::u16string name;
  std::string data;
};

std::vector<ResEntry> ReadRes(const std::string& bytes) {
  std::vector<ResEntry> entries;
  auto u8 = [&](size_t at) { return reinterpret_cast<const uint8_t*>(bytes.data()) + at; };
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    uint32_t dataSize = platform::ReadLittle32(u8(at)), headerSize = platform::ReadLittle32(u8(at + 4));
    if (headerSize < 8 || at + headerSize + dataSize > bytes.size()) break;
    ResEntry entry;
    size_t field = at + 8;
    if (platform::ReadLittle16(u8(field)) == 0xFFFF) entry.type = platform::ReadLittle16(u8(field + 2));
    field += platform::ReadLittle16(u8(field)) == 0xFFFF ? 4 : 0;
    if (platform::ReadLittle16(u8(field)) != 0xFFFF) {
      for (uint16_t c; (c = platform::ReadLittle16(u8(field))) != 0; field += 2) entry.name += static_cast<char16_t>(c);
    }
    entry.data = bytes.substr(at + headerSize, dataSize);
    entries.push_back(entry);
    at = (at + headerSize + dataSize + 3) & ~size_t{3};
  }
  return entries;
}

std::string WindresDialog(const std::u16string& name) {
  std::ifstream file(LOCKSTEP_TEST_DATA "/dialogs/chooser.res", std::ios::binary);
  std::ostringstream read;
  read << file.rdbuf();
  std::string bytes = read.str();
  for (const ResEntry& entry : ReadRes(bytes)) {
    if (entry.type == 5 && entry.name == name) return entry.data;
  }
  return "";
}

class BothLayouts : public ::testing::TestWithParam<bool> {};

TEST_P(BothLayouts, ReadsTheDialogAndEveryItem) {
  testing::TemplatePlan plan = testing::ChooserPlan(GetParam());
  plan.items[0].creationData = {1, 2, 3};
  testing::TemplateItem named;
  named.classOrdinal = 0;
  named.className = u"Static";
  named.title = u"\u30c7\u30a3\u30b9\u30d7\u30ec\u30a4";  // ディスプレイ
  named.id = 7;
  plan.items.push_back(named);
  std::string bytes = testing::BuildTemplate(plan);
  DialogTemplate read;
  std::string why;
  ASSERT_TRUE(Read(bytes, read, why)) << why;
  EXPECT_EQ(read.extended, GetParam());
  EXPECT_EQ(read.style, plan.style);
  EXPECT_EQ(read.cx, 200);
  EXPECT_EQ(read.cy, 100);
  EXPECT_TRUE(read.menu.Empty());
  EXPECT_TRUE(read.windowClass.Empty());
  EXPECT_EQ(read.title.text, u"Choose");
  EXPECT_TRUE(read.hasFont);
  EXPECT_EQ(read.pointSize, 9);
  EXPECT_EQ(read.typeface, u"MS UI Gothic");
  EXPECT_EQ(read.weight, GetParam() ? 400 : 0);
  ASSERT_EQ(read.items.size(), 4u);
  const uint32_t ids[] = {1000, 1, 2, 7};
  const ControlClass kinds[] = {ControlClass::ListBox, ControlClass::Button, ControlClass::Button, ControlClass::Static};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(read.items[i].id, ids[i]) << i;
    ControlClass kind;
    ASSERT_TRUE(platform::user32::PredefinedClass(read.items[i].windowClass, kind)) << i;
    EXPECT_EQ(kind, kinds[i]) << i;
  }
  EXPECT_EQ(read.items[0].creationData, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(read.items[1].title.text, u"OK");
  EXPECT_EQ(read.items[1].style, 0x50010001u);
  EXPECT_EQ(read.items[2].x, 143);
  EXPECT_EQ(platform::user32::Utf16ToUtf8(read.items[3].title.text), "\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x83\x97\xe3\x83\xac\xe3\x82\xa4");
}

// Every template cut short anywhere is refused, never read past its end (the sanitizer
// build reads the cut copy from a block of exactly that size).
TEST_P(BothLayouts, RefusesEveryShorterCopy) {
  std::string bytes = testing::BuildTemplate(testing::ChooserPlan(GetParam()));
  for (size_t size = 0; size < bytes.size(); ++size) {
    std::string cut = bytes.substr(0, size);
    DialogTemplate read;
    std::string why;
    EXPECT_FALSE(Read(cut, read, why)) << size;
    EXPECT_FALSE(why.empty()) << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BothLayouts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& tested) { return tested.param ? "Extended" : "Classic"; });

struct LieCase {
  const char* name;
  bool extended;
  int offset;         // where the lie is written (below 0: from the end)
  uint16_t value;
  const char* reason;  // a word that the refusal names
};

class LyingTemplates : public ::testing::TestWithParam<LieCase> {};

TEST_P(LyingTemplates, AreRefusedWithTheReason) {
  const LieCase& c = GetParam();
  std::string bytes = testing::BuildTemplate(testing::ChooserPlan(c.extended));
  size_t at = c.offset < 0 ? bytes.size() - static_cast<size_t>(-c.offset) : static_cast<size_t>(c.offset);
  platform::WriteLittle16(reinterpret_cast<uint8_t*>(bytes.data()) + at, c.value);
  DialogTemplate read;
  std::string why;
  EXPECT_FALSE(Read(bytes, read, why));
  EXPECT_NE(why.find(c.reason), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LyingTemplates,
    ::testing::Values(
        // The item count (offset 8 classic, 16 extended) claims more items than there are.
        LieCase{"ClassicItemCount", false, 8, 40, "items cannot fit"},
        LieCase{"ExtendedItemCount", true, 16, 4, "item 3"},
        LieCase{"ExtendedManyItems", true, 16, 0xFFFF, "items cannot fit"},
        LieCase{"ClassicFourItems", false, 8, 4, "item 3"},
        // An extended template of another version.
        LieCase{"ExtendedVersion", true, 0, 2, "version"},
        // The creation data size of the last (Cancel) item: past the end.
        LieCase{"CreationData", false, -2, 10, "creation data"},
        LieCase{"ExtendedCreationData", true, -2, 1, "creation data"}),
    testing::CaseName());

TEST(DialogTemplate, ATextWithoutItsEndIsRefused) {
  testing::TemplatePlan plan;
  plan.items.clear();
  std::string bytes = testing::BuildTemplate(plan);
  bytes.resize(bytes.size() - 2);  // the font name's terminator
  DialogTemplate read;
  std::string why;
  EXPECT_FALSE(Read(bytes, read, why));
  EXPECT_NE(why.find("font name"), std::string::npos) << why;
  EXPECT_FALSE(ReadDialogTemplate(nullptr, 100, read, why));
}

TEST(DialogTemplate, OrdinalMenuClassAndTitleOfItems) {
  // A classic template without a font, its class named, one icon static titled by ordinal.
  std::string bytes;
  auto put16 = [&](uint16_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  };
  put16(0x0000), put16(0x80C8);  // style without DS_SETFONT
  put16(0), put16(0);            // extended style
  put16(1);                      // one item
  for (int i = 0; i < 4; ++i) put16(20);
  put16(0xFFFF), put16(12);      // menu 12
  put16(u'X'), put16(0);         // class "X"
  put16(0);                      // no title
  while (bytes.size() % 4) bytes += '\0';
  put16(0x0003), put16(0x5000);  // SS_ICON, WS_CHILD | WS_VISIBLE
  put16(0), put16(0);
  for (int i = 0; i < 4; ++i) put16(4);
  put16(0xFFFF);                  // id -1
  put16(0xFFFF), put16(0x0082);  // static
  put16(0xFFFF), put16(107);     // the icon 107
  put16(0);                      // no creation data
  DialogTemplate read;
  std::string why;
  ASSERT_TRUE(Read(bytes, read, why)) << why;
  EXPECT_FALSE(read.hasFont);
  EXPECT_TRUE(read.menu.isOrdinal);
  EXPECT_EQ(read.menu.ordinal, 12);
  EXPECT_EQ(read.windowClass.text, u"X");
  EXPECT_TRUE(read.title.text.empty());
  ASSERT_EQ(read.items.size(), 1u);
  EXPECT_EQ(read.items[0].id, 0xFFFFu);
  EXPECT_TRUE(read.items[0].title.isOrdinal);
  EXPECT_EQ(read.items[0].title.ordinal, 107);
  platform::user32::NameOrOrdinal unknown;
  unknown.text = u"MyControl";
  ControlClass kind;
  EXPECT_FALSE(platform::user32::PredefinedClass(unknown, kind));
}

// What the resource compiler makes, in both layouts.
TEST(DialogTemplate, ReadsWhatWindresMakes) {
  std::string chooser = WindresDialog(u"CHOOSER"), classic = WindresDialog(u"CLASSIC");
  ASSERT_FALSE(chooser.empty());
  ASSERT_FALSE(classic.empty());
  DialogTemplate read;
  std::string why;
  ASSERT_TRUE(Read(chooser, read, why)) << why;
  EXPECT_TRUE(read.extended);
  EXPECT_EQ(read.title.text, u"Choose");
  EXPECT_EQ(read.typeface, u"MS UI Gothic");
  EXPECT_EQ(read.charSet, 0x80);
  ASSERT_EQ(read.items.size(), 3u);
  EXPECT_EQ(read.items[0].id, 1000u);
  EXPECT_EQ(read.items[0].style & 0xFFFF, 0x0001u);  // LBS_NOTIFY
  EXPECT_EQ(read.items[1].title.text, u"OK");
  EXPECT_EQ(read.items[1].style & 0xF, 1u);  // BS_DEFPUSHBUTTON
  EXPECT_EQ(read.items[2].title.text, u"Cancel");
  EXPECT_EQ(read.cx, 200);

  ASSERT_TRUE(Read(classic, read, why)) << why;
  EXPECT_FALSE(read.extended);
  EXPECT_EQ(read.typeface, u"MS Shell Dlg");
  EXPECT_EQ(read.x, 10);
  ASSERT_EQ(read.items.size(), 3u);
  EXPECT_EQ(read.items[0].id, 0xFFFFu);
  EXPECT_EQ(read.items[0].title.text, u"Pick one");
  EXPECT_EQ(read.items[1].id, 1000u);
  EXPECT_EQ(read.items[2].id, 1u);
}

}  // namespace
}  // namespace lockstep
