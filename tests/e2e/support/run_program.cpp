/*
 * Starts a built program in a forked child whose output streams go to files in the run folder,
 * waits for it, and turns the wait status and those files into a RunResult. StartProgram launches;
 * then either FinishProgram polls against a deadline, or the four-argument RunProgram blocks until
 * the child ends, bounded by the alarm set in the child, which outlasts execv. Both reap the
 * child, so a RunningProgram is to be finished once. The remaining functions read screenshots and
 * set up or clear run folders.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/headless_platform.h"

extern char** environ;

namespace lockstep::testing {

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::string& folder,
                     const std::map<std::string, std::string>& settings) {
  return RunProgram(program, folder, settings, {});
}

RunningProgram StartProgram(const std::string& program, const std::string& folder,
                            const std::map<std::string, std::string>& settings,
                            const std::vector<std::string>& arguments, int limitSeconds) {
  RunningProgram running;
  std::string path = program.find('/') != std::string::npos ? program : std::string(LOCKSTEP_BIN_DIR) + "/" + program;
  std::string errorsFile = folder + "/stderr.txt";
  std::string outputFile = folder + "/stdout.txt";
  running.errorsFile = errorsFile;
  running.outputFile = outputFile;
  std::vector<char*> argv;
  argv.push_back(path.data());
  // execv takes pointers to writable characters, hence the copy. Nothing may be added to copies
  // after the loop below, since argv points into its strings.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return running;
  if (child == 0) {
    for (const auto& [name, value] : settings) {
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    // Opened before chdir, so a relative folder still resolves from the caller's directory. A
    // relative program path is looked up by execv after chdir, from inside folder.
    int errors = ::open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors < 0 || output < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(errors, 2);
    ::dup2(output, 1);
    // Standard input is at its end from the start, so a program that reads it does not wait for a
    // terminal.
    int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, 0);
    ::alarm(static_cast<unsigned>(limitSeconds));  // a run that hangs ends as killed by a signal (status -1),
                                                   // not by CTest's limit
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  running.pid = child;
  return running;
}

RunResult FinishProgram(const RunningProgram& running, int timeoutMs) {
  RunResult result;
  if (running.pid < 0) return result;
  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  int status = 0;
  for (;;) {
    // With WNOHANG, waitpid gives 0 while the child still runs, the pid once it has ended, and -1
    // when there is no such child to wait for.
    pid_t done = ::waitpid(running.pid, &status, WNOHANG);
    if (done == running.pid) break;
    if (done < 0) return result;
    // Checked after waitpid, so a child that has already ended keeps its own status even with
    // timeoutMs 0; one still running is then killed at once.
    if (elapsed() >= timeoutMs) {
      ::kill(running.pid, SIGKILL);
      ::waitpid(running.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.elapsedMs = elapsed();
  // A program that returns -1 shows here as 255, since only the low 8 bits survive; one killed by
  // SIGKILL gives status -1 and signal 9.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.errors = ReadText(running.errorsFile);
  result.output = ReadText(running.outputFile);
  return result;
}

RunResult RunProgram(const std::string& program, const std::string& folder,
                     const std::map<std::string, std::string>& settings,
                     const std::vector<std::string>& arguments) {
  RunResult result;
  RunningProgram running = StartProgram(program, folder, settings, arguments);
  if (running.pid < 0) return result;
  int status = 0;
  // Blocks without a deadline of its own; elapsedMs stays 0 on this path.
  if (::waitpid(running.pid, &status, 0) < 0) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.errors = ReadText(running.errorsFile);
  result.output = ReadText(running.outputFile);
  return result;
}

bool ReadPng(const std::string& path, RgbPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Must be set before PNG_IMAGE_SIZE, which counts by it: at three bytes a pixel, 640 x 480 needs
  // 921600 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image), 0);
  bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!read) return false;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(rgb.size() / 3);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    // Bytes 12, 34, 56 (hex) become 0x123456; the top byte stays 0.
    picture.pixels[i] = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
  }
  return true;
}

bool PlaceProgramIn(const std::string& folder, const std::string& program, std::string& why) {
  const std::string from = std::string(LOCKSTEP_BIN_DIR) + "/" + program;
  const std::string to = folder + "/" + program;
  std::error_code failed;
  std::filesystem::create_hard_link(from, to, failed);
  // A successful copy clears the error the link left in failed, so the check below sees only the
  // last attempt.
  if (failed) std::filesystem::copy_file(from, to, failed);
  if (failed) why = failed.message();
  return !failed;
}

void KeepOrRemoveRunFolder(const std::string& folder) {
  // Only the variable's presence counts: LOCKSTEP_KEEP_RUNS=0 keeps the folder too.
  if (std::getenv("LOCKSTEP_KEEP_RUNS") != nullptr) {
    std::printf("kept %s\n", folder.c_str());
    return;
  }
  RemoveFolder(folder);
}

}  // namespace lockstep::testing
