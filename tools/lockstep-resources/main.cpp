// lockstep-resources: writes the program's hand cursors (103 to 106) as .cur files and its
// icon (107) as an .ico file into a folder, for the Windows build's resource script
// (src/resources/lockstep.rc), so that both programs carry the pictures drawn once in
// src/resources. It is a tool of the host: its argument is a host path, taken as it stands.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr char kUsage[] =
    "usage: lockstep-resources FOLDER   writes hand103.cur to hand106.cur and lockstep.ico\n"
    "                                   into FOLDER (which must exist)\n"
    "       lockstep-resources --help   this text\n";

struct Picture {
  int id;
  bool icon;
  const char* fileName;
};
constexpr Picture kPictures[] = {
    {103, false, "hand103.cur"}, {104, false, "hand104.cur"}, {105, false, "hand105.cur"},
    {106, false, "hand106.cur"}, {107, true, "lockstep.ico"},
};

// A group entry (GRPICONDIRENTRY and its cursor form) is 14 bytes after the 6-byte header.
constexpr size_t kGroupHeader = 6, kGroupEntry = 14, kFileEntry = 16;

uint32_t Read16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool ResourceBytes(int id, LPCSTR type, const uint8_t*& bytes, size_t& size) {
  HMODULE program = GetModuleHandleA(nullptr);
  HRSRC resource = FindResourceA(program, MAKEINTRESOURCEA(id), type);
  if (!resource) return false;
  size = SizeofResource(program, resource);
  bytes = static_cast<const uint8_t*>(LockResource(LoadResource(program, resource)));
  return bytes != nullptr;
}

// The file form of a one-image group: the same header, each entry with its image's offset
// in place of its resource id (and, for a cursor, the hot spot in place of planes and bit
// count), then the images. A cursor's image resource starts with its hot spot, which the
// file keeps in the entry instead.
bool FileOf(const Picture& picture, std::string& out, std::string& error) {
  const uint8_t* group = nullptr;
  size_t groupSize = 0;
  if (!ResourceBytes(picture.id, picture.icon ? RT_GROUP_ICON : RT_GROUP_CURSOR, group, groupSize) ||
      groupSize < kGroupHeader + kGroupEntry || Read16(group + 4) != 1) {
    error = "the program carries no one-image group " + std::to_string(picture.id);
    return false;
  }
  const uint8_t* entry = group + kGroupHeader;
  const uint8_t* image = nullptr;
  size_t imageSize = 0;
  if (!ResourceBytes(static_cast<int>(Read16(entry + 12)), picture.icon ? RT_ICON : RT_CURSOR, image, imageSize) ||
      imageSize < 4 + 40) {
    error = "the image of group " + std::to_string(picture.id) + " is missing";
    return false;
  }
  out.assign(reinterpret_cast<const char*>(group), kGroupHeader);
  size_t prefix = picture.icon ? 0 : 4;
  uint32_t offset = static_cast<uint32_t>(kGroupHeader + kFileEntry);
  if (picture.icon) {
    out.append(reinterpret_cast<const char*>(entry), 8);
  } else {
    // The cursor group holds width and twice the height as words; the file one byte each.
    out += static_cast<char>(Read16(entry) & 0xFF);
    out += static_cast<char>((Read16(entry + 2) / 2) & 0xFF);
    out += '\0';
    out += '\0';
    Put16(out, Read16(image));      // hot spot x
    Put16(out, Read16(image + 2));  // hot spot y
  }
  Put32(out, static_cast<uint32_t>(imageSize - prefix));
  Put32(out, offset);
  out.append(reinterpret_cast<const char*>(image + prefix), imageSize - prefix);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return EXIT_DONE;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return EXIT_USAGE;
  }
  for (const Picture& picture : kPictures) {
    std::string bytes, error;
    if (!FileOf(picture, bytes, error)) {
      std::fprintf(stderr, "lockstep-resources: %s\n", error.c_str());
      return EXIT_FAILED;
    }
    std::string path = std::string(argv[1]) + "/" + picture.fileName;
    std::string partial = path + ".partial";
    {
      std::ofstream file(partial, std::ios::binary | std::ios::trunc);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!file.flush()) {
        std::fprintf(stderr, "lockstep-resources: %s cannot be written\n", partial.c_str());
        std::remove(partial.c_str());
        return EXIT_FAILED;
      }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
      std::fprintf(stderr, "lockstep-resources: %s cannot be written\n", path.c_str());
      std::remove(partial.c_str());
      return EXIT_FAILED;
    }
  }
  return EXIT_DONE;
}
