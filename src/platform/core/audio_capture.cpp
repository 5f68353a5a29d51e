/*
 * Keeps a WAV file whose header is rewritten with the current sizes after each append. Open,
 * SetFormat, Append and Close take the mutex, so frames may come from another thread than the one
 * that opens or closes; WriteHeader takes no lock and relies on its caller holding it. The format
 * may arrive before or after Open.
 */
#include "platform/core/audio_capture.h"

#include <cerrno>
#include <cstring>

#include "platform/core/little_endian.h"

namespace lockstep::platform {

AudioCapture::~AudioCapture() { Close(); }

bool AudioCapture::Open(const std::string& hostPath, std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A capture already open is kept, and the new path is ignored.
  if (file_) return true;
  file_ = std::fopen(hostPath.c_str(), "wb");
  if (!file_) {
    why = std::strerror(errno);
    return false;
  }
  dataBytes_ = 0;
  WriteHeader();
  return true;
}

void AudioCapture::SetFormat(int sampleRate, int channels) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (dataBytes_ != 0) return;  // frames of one format only
  sampleRate_ = sampleRate;
  channels_ = channels;
  if (file_) WriteHeader();
}

void AudioCapture::WriteHeader() {
  uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // The size fields have 32 bits: at this cap, 36 + data is 0xFFFFFFF4 and still fits, while
  // dataBytes_ counts on.
  uint32_t data = dataBytes_ > 0xFFFFFFD0u ? 0xFFFFFFD0u : static_cast<uint32_t>(dataBytes_);
  WriteLittle32(header + 4, 36 + data);
  WriteLittle32(header + 16, 16);
  WriteLittle16(header + 20, 1);  // PCM
  WriteLittle16(header + 22, static_cast<uint16_t>(channels_));
  WriteLittle32(header + 24, static_cast<uint32_t>(sampleRate_));
  // Bytes per second: 44100 Hz in stereo gives 176400.
  WriteLittle32(header + 28, static_cast<uint32_t>(sampleRate_ * channels_ * 2));
  WriteLittle16(header + 32, static_cast<uint16_t>(channels_ * 2));
  WriteLittle16(header + 34, 16);
  header[36] = 'd';
  header[37] = 'a';
  header[38] = 't';
  header[39] = 'a';
  WriteLittle32(header + 40, data);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof(header), file_);
  // Back to the end, or the next samples would overwrite those after the header.
  std::fseek(file_, 0, SEEK_END);
}

void AudioCapture::Append(const int16_t* frames, int frameCount) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_ || frameCount <= 0) return;
  size_t samples = static_cast<size_t>(frameCount) * channels_;
  // WAV data is little-endian, as is every machine we run on.
  std::fwrite(frames, sizeof(int16_t), samples, file_);
  dataBytes_ += samples * sizeof(int16_t);
  WriteHeader();
}

void AudioCapture::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_) return;
  WriteHeader();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace lockstep::platform
