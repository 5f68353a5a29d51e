#include "platform/dmusic/loader.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/hostpath.h"
#include "platform/dmusic/midi_file.h"
#include "platform/dmusic/rendered_tune.h"
#include "platform/dmusic/segment.h"
#include "windows.h"

namespace lockstep::platform::dmusic {
namespace {


// A wide path as the system code page's bytes; empty when it does not convert.
std::string Narrow(const WCHAR* wide) {
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
  text.resize(static_cast<size_t>(bytes) - 1);
  return text;
}

bool IsFolder(const std::string& hostPath) {
  struct stat info;
  return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The whole file, or false when it cannot be read or is too large for a tune.
bool ReadFile(const std::string& windowsPath, std::vector<uint8_t>& bytes) {
  std::FILE* file = HostOpen(windowsPath.c_str(), "rb");
  if (!file) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(file) : -1;
  ok = ok && size >= 0 && static_cast<unsigned long>(size) <= kMaxMidiFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  return ok;
}

}  // namespace

Loader::~Loader() { ClearCache(); }

void Loader::ClearCache() {
  for (auto& entry : cache_) entry.second->Release();
  cache_.clear();
}

HRESULT Loader::QueryInterface(REFIID iid, void** object) { return Answer(iid, object, {&IID_IDirectMusicLoader}); }

HRESULT Loader::SetSearchDirectory(REFGUID objectClass, WCHAR* path, BOOL clear) {
  if (!path) return E_POINTER;
  if (!IsEqualGUID(objectClass, GUID_DirectMusicAllTypes) && !IsEqualGUID(objectClass, CLSID_DirectMusicSegment)) {
    return DMUS_E_TYPE_UNSUPPORTED;
  }
  std::string folder = Narrow(path);
  if (folder.empty() || !IsFolder(HostPath(folder.c_str()))) return DMUS_E_LOADER_BADPATH;
  if (clear) ClearCache();
  if (folder == searchDirectory_) return S_FALSE;
  searchDirectory_ = folder;
  return S_OK;
}

HRESULT Loader::GetObject(LPDMUS_OBJECTDESC description, REFIID iid, LPVOID* object) {
  if (!object || !description) return E_POINTER;
  *object = nullptr;
  if (description->dwSize != sizeof(DMUS_OBJECTDESC)) return E_INVALIDARG;
  if (!(description->dwValidData & DMUS_OBJ_CLASS)) return DMUS_E_LOADER_NOCLASSID;
  if (!IsEqualGUID(description->guidClass, CLSID_DirectMusicSegment)) return DMUS_E_TYPE_UNSUPPORTED;
  if (!(description->dwValidData & DMUS_OBJ_FILENAME)) return DMUS_E_LOADER_NOFILENAME;
  WCHAR name[DMUS_MAX_FILENAME];
  std::wcsncpy(name, description->wszFileName, DMUS_MAX_FILENAME - 1);
  name[DMUS_MAX_FILENAME - 1] = L'\0';
  std::string fileName = Narrow(name);
  if (fileName.empty()) return DMUS_E_LOADER_NOFILENAME;
  std::string path = fileName;
  if (!(description->dwValidData & DMUS_OBJ_FULLPATH)) {
    if (searchDirectory_.empty()) return DMUS_E_LOADER_FAILEDOPEN;
    path = searchDirectory_ + "\\" + fileName;
  }
  std::string hostPath = HostPath(path.c_str());
  auto cached = cache_.find(hostPath);
  if (cached != cache_.end()) return cached->second->QueryInterface(iid, object);

  std::vector<uint8_t> bytes;
  try {
    if (!ReadFile(path, bytes)) return DMUS_E_LOADER_FAILEDOPEN;
    if (!LooksLikeMidiFile(bytes.data(), bytes.size())) return DMUS_E_LOADER_FORMATNOTSUPPORTED;
    auto song = std::make_shared<MidiSong>();
    std::string why;
    if (!ReadMidiFile(bytes.data(), bytes.size(), *song, why)) return DMUS_E_INVALIDFILE;
    Segment* segment = new Segment(std::move(song));
    segment->SetName(fileName);
    segment->SetFileHash(TuneHash(bytes.data(), bytes.size()));
    HRESULT answered = segment->QueryInterface(iid, object);
    if (FAILED(answered)) {
      segment->Release();
      return answered;
    }
    cache_[hostPath] = segment;  // the loader's own reference
    return answered;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace lockstep::platform::dmusic
