// The audio capture: every frame the mixer produces, appended to a 16-bit stereo WAV.
// The header is kept whole after every write, so a run that ends abruptly still leaves
// a readable file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace lockstep::platform {

class AudioCapture {
 public:
  ~AudioCapture();
  // Starts an empty capture in hostPath (emptied first). False, with the system's reason,
  // when the file cannot be written.
  bool Open(const std::string& hostPath, std::string& why);
  // The device's format, once it is known; the capture holds nothing before it.
  void SetFormat(int sampleRate, int channels);
  void Append(const int16_t* frames, int frameCount);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  void WriteHeader();

  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  int sampleRate_ = 44100;
  int channels_ = 2;
  uint64_t dataBytes_ = 0;
};

}  // namespace lockstep::platform
