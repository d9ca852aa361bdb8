// The reading of a backup file handed in from outside: the prefix, the header and, without a
// password, the payload.

#include <cstddef>
#include <cstdint>

#include "backup/backup_file.hpp"
#include "backup/restore_open.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::backup;
  const ByteView file(data, size);
  (void)deserialize_header(file);
  if (auto split = split_backup_file(file)) {
    if (auto header = deserialize_header(split->header)) {
      // What was read writes again and reads back the same.
      const std::string again = serialize_header(*header);
      auto reread =
          deserialize_header(ByteView(reinterpret_cast<const std::uint8_t*>(again.data()), again.size()));
      if (!reread || reread->created_ms != header->created_ms || reread->kdf != header->kdf) __builtin_trap();
    }
    (void)backup_aad(split->header);
  }
  (void)open_backup(file, nullptr);  // a password would start a key derivation per input
  return 0;
}
