// The acknowledgement log, a test hook: when switched on, every sector
// write and track format is logged once before its data goes to the image
// ("B") and once after, before the controller reports it done ("A"). A
// test can kill the program at any moment and then check that every
// acknowledged sector is in the image (tests/support/ack_log_check.h
// reads it back).
//
// One line per event: PHASE OP FIRST_BLOCK COUNT HASH PATH, with OP W
// (a sector written) or F (a track formatted), HASH the FNV-1a hash (16
// hex digits) of each of the COUNT sectors' 512 bytes, PATH the image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace rz {

uint64_t sector_hash(const uint8_t* data); // FNV-1a of 512 bytes

// The open log: each line one write with O_APPEND, so a kill leaves whole lines.
class AckLog {
 public:
  // Creates or appends to the log; nullptr and *error on failure.
  static std::unique_ptr<AckLog> open(const std::string& path, std::string* error);
  ~AckLog();
  // The line before the data of an event reaches the image (B).
  void begin(char op, const std::string& image, int64_t block, int count, uint64_t hash) {
    line('B', op, image, block, count, hash);
  }
  // The line after it, before the controller reports it done (A).
  void done(char op, const std::string& image, int64_t block, int count, uint64_t hash) {
    line('A', op, image, block, count, hash);
  }

 private:
  explicit AckLog(int fd) : fd_(fd) {}
  void line(char phase, char op, const std::string& image, int64_t block, int count, uint64_t hash);
  int fd_;
};

} // namespace rz
