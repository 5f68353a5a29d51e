/*
 * Turns a rendered tune into one stereo Ogg Vorbis stream and back. The writer lays the sections
 * end to end as interleaved samples and records their lengths, the loop's lead and the song range
 * as text comments ahead of the audio. The reader checks those comments first, decodes the whole
 * stream into one buffer, then cuts it at the recorded lengths. Both sides rely on the same three
 * tags and the same order of five sections, the silent gap being the fourth, so a change to either
 * must be made in both.
 */
#include "platform/dmusic/tune_file.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <sstream>

namespace lockstep::platform::dmusic {
namespace {

// Between the loop's release and the first pass's, so that neither bleeds into the other.
constexpr size_t kGapFrames = 1024;
// The reader finds its data by these names, so changing one makes files already rendered
// unreadable.
constexpr const char kSectionsTag[] = "LOCKSTEP_SECTIONS";
constexpr const char kLoopLeadTag[] = "LOCKSTEP_LOOP_LEAD";
constexpr const char kRangeTag[] = "LOCKSTEP_RANGE";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The page points into the stream's own memory, so it has to be written before the next call on
// that stream. A short write of either half counts as failure.
bool WritePage(std::FILE* file, const ogg_page& page) {
  return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
             static_cast<size_t>(page.header_len) &&
         std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) == static_cast<size_t>(page.body_len);
}

}  // namespace

bool WriteTuneFile(const std::string& hostPath, const RenderedTune& tune, float quality, std::string& why) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(hostPath.c_str(), "wb"));
  if (!file) {
    why = hostPath + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, tune.sampleRate, quality) != 0) {
    vorbis_info_clear(&info);
    why = "Vorbis cannot encode at " + std::to_string(tune.sampleRate) + " Hz with quality " + std::to_string(quality);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  // The gap's length is written too, and the reader skips what is recorded here rather than
  // kGapFrames, so files made with another gap still split correctly.
  std::string sections = std::to_string(Frames(tune.first)) + " " + std::to_string(Frames(tune.loop)) + " " +
                         std::to_string(Frames(tune.loopTail)) + " " + std::to_string(kGapFrames) + " " +
                         std::to_string(Frames(tune.tail));
  // The repeat count is not kept: a range read back has repeats at 0.
  std::string range = std::to_string(tune.range.start) + " " + std::to_string(tune.range.loopStart) + " " +
                      std::to_string(tune.range.loopEnd);
  vorbis_comment_add_tag(&comment, kSectionsTag, sections.c_str());
  vorbis_comment_add_tag(&comment, kLoopLeadTag, std::to_string(tune.loopLead).c_str());
  vorbis_comment_add_tag(&comment, kRangeTag, range.c_str());
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x4C6B7370);
  ogg_packet header, commentPacket, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebooks);
  bool ok = true;
  ogg_page page;
  while (ok && ogg_stream_flush(&stream, &page) != 0) ok = WritePage(file.get(), page);

  const std::vector<float> gap(kGapFrames * 2, 0.0f);
  const std::vector<float>* parts[] = {&tune.first, &tune.loop, &tune.loopTail, &gap, &tune.tail};
  constexpr size_t kChunk = 4096;
  // Takes every block the encoder has ready, through its bitrate stage, into Ogg packets. Only
  // full pages are written here; what remains waits for the flush at the end. After a failed write
  // the packets are still consumed, but nothing more reaches the file.
  auto drain = [&]() {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ok && ogg_stream_pageout(&stream, &page) != 0) ok = WritePage(file.get(), page);
      }
    }
  };
  auto feed = [&](const float* samples, size_t frames) {
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
    for (size_t i = 0; i < frames; ++i) {
      buffer[0][i] = samples[i * 2];
      buffer[1][i] = samples[i * 2 + 1];
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(frames));
    drain();
  };
  // Feeds at most 4096 frames at a time: 10000 frames go as 4096, 4096 and 1808. An empty section
  // feeds nothing, which matters because a count of zero tells the encoder that the stream has
  // ended.
  for (const std::vector<float>* part : parts) {
    for (size_t at = 0; at < Frames(*part) && ok; at += kChunk) feed(part->data() + at * 2, std::min(kChunk, Frames(*part) - at));
  }
  vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
  drain();
  while (ok && ogg_stream_flush(&stream, &page) != 0) ok = WritePage(file.get(), page);
  // Torn down in reverse order of making, since the block refers to the encoder state and that
  // state to the info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  // Flushing brings out errors in data still buffered, while they can be reported; the closer
  // ignores what fclose returns.
  if (!ok || std::fflush(file.get()) != 0) {
    why = hostPath + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

bool ReadTuneFile(const std::string& hostPath, RenderedTune& tune, std::string& why) {
  std::FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (!file) {
    why = hostPath + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  OggVorbis_File vorbis;
  if (ov_open_callbacks(file, &vorbis, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    std::fclose(file);
    why = hostPath + ": not an Ogg Vorbis file";
    return false;
  }
  // Every return from here on closes through this; until the open succeeded, the file was still
  // ours to close.
  std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> open(&vorbis, &ov_clear);  // closes the file too
  const vorbis_info* info = ov_info(&vorbis, -1);
  vorbis_comment* comment = ov_comment(&vorbis, -1);
  const char* sectionsText = comment ? vorbis_comment_query(comment, kSectionsTag, 0) : nullptr;
  const char* leadText = comment ? vorbis_comment_query(comment, kLoopLeadTag, 0) : nullptr;
  const char* rangeText = comment ? vorbis_comment_query(comment, kRangeTag, 0) : nullptr;
  if (!info || info->channels != 2 || info->rate <= 0 || !sectionsText || !leadText || !rangeText) {
    why = hostPath + ": not a rendered tune (stereo, with its sections named)";
    return false;
  }
  size_t lengths[5] = {};
  std::istringstream sections(sectionsText);
  long long lead = -1;
  std::istringstream(leadText) >> lead;
  PlayRange range;
  std::istringstream(rangeText) >> range.start >> range.loopStart >> range.loopEnd;
  size_t total = 0;
  for (size_t& length : lengths) {
    long long value = -1;
    sections >> value;
    // A tune is minutes long at most: a length past an hour is a damaged comment.
    if (!sections || value < 0 || value > 3600LL * info->rate) {
      why = hostPath + ": its sections' lengths are damaged";
      return false;
    }
    length = static_cast<size_t>(value);
    total += length;
  }
  // The lead is counted within the loop section, so it cannot be longer. A tune without a loop has
  // both at 0 and passes.
  if (lead < 0 || static_cast<size_t>(lead) > lengths[1]) {
    why = hostPath + ": its loop's lead is damaged";
    return false;
  }
  std::vector<float> all;
  all.reserve(total * 2);
  for (;;) {
    float** pcm = nullptr;
    int bitstream = 0;
    long got = ov_read_float(&vorbis, &pcm, 4096, &bitstream);
    if (got == 0) break;
    if (got < 0) {
      why = hostPath + ": damaged Vorbis data";
      return false;
    }
    // Checked before appending, so the buffer never outgrows the total reserved for it.
    if (all.size() / 2 + static_cast<size_t>(got) > total) {
      why = hostPath + ": holds more than its sections";
      return false;
    }
    for (long i = 0; i < got; ++i) {
      all.push_back(pcm[0][i]);
      all.push_back(pcm[1][i]);
    }
  }
  if (all.size() / 2 != total) {
    why = hostPath + ": holds " + std::to_string(all.size() / 2) + " frames, not the " + std::to_string(total) +
          " its sections say (cut short?)";
    return false;
  }
  // The caller's tune is first touched here, after every check, so a failed read leaves it as it
  // was.
  tune = RenderedTune{};
  tune.sampleRate = static_cast<int>(info->rate);
  tune.range = range;
  tune.loopLead = static_cast<int>(lead);
  // Null marks the gap, which is stepped over but not kept. With lengths 1000, 500, 200, 1024 and
  // 300, the tail starts at frame 2724, which is float 5448 in the interleaved buffer.
  std::vector<float>* parts[] = {&tune.first, &tune.loop, &tune.loopTail, nullptr, &tune.tail};
  size_t at = 0;
  for (size_t i = 0; i < 5; ++i) {
    if (parts[i]) parts[i]->assign(all.begin() + static_cast<ptrdiff_t>(at * 2), all.begin() + static_cast<ptrdiff_t>((at + lengths[i]) * 2));
    at += lengths[i];
  }
  return true;
}

}  // namespace lockstep::platform::dmusic
