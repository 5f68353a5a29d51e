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
  bool Open(const std::string& hostPath, int sampleRate, int channels, std::string& error);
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
