// What the program keeps beside a disk while it changes something it must
// be able to put back after an interruption (alternates being reordered, a
// track being formatted again): at most one copy per disk, written whole
// before the change begins and found again by the next start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rz {

// The store of kept copies, one per unit; the emulator keeps each in its disk's track file.
class KeepStore {
 public:
  virtual ~KeepStore() = default;
  // Replaces what is kept for the disk in the unit: the bytes are on
  // stable storage when it returns empty, else nothing new is kept and
  // the answer says why.
  virtual std::string put(uint8_t unit, const std::vector<uint8_t>& bytes) = 0;
  // 1 with the kept bytes, 0 when nothing is kept, -1 with *why.
  virtual int get(uint8_t unit, std::vector<uint8_t>* bytes, std::string* why) = 0;
  // Puts the disk's own writes so far on stable storage; empty, or why
  // it could not.
  virtual std::string sync(uint8_t unit) = 0;
  // Forgets what is kept, once the disk's own writes are on stable
  // storage; empty, or why it could not.
  virtual std::string drop(uint8_t unit) = 0;

  // A track of the disk in a unit.
  struct Track {
    int cyl, head;
  };
  // Puts the disk's writes so far to these tracks on stable storage, with
  // what the keeping itself needs (the tracks' formats): what a change
  // wrote there lasts, while the rest of the disk may still wait for the
  // host's writeback. Empty, or why it could not. By default the whole
  // disk.
  virtual std::string sync_tracks(uint8_t unit, const std::vector<Track>& /*tracks*/) { return sync(unit); }
  // Forgets what is kept, right after sync_tracks has made what it
  // protected last. Without `flush` the forgetting itself may wait for
  // the next put or sync to reach stable storage, one of which must come
  // before anything else changes the disk (a power loss meanwhile may
  // bring the copy back, which then matches the disk). By default drop.
  virtual std::string drop_synced(uint8_t unit, bool /*flush*/) { return drop(unit); }
  // Moves what is kept out of the way, never to be put back, into a file
  // named in *where, for a copy that does not belong to the disk as it
  // is; empty, or why it could not.
  virtual std::string aside(uint8_t unit, std::string* where) = 0;
};

} // namespace rz
