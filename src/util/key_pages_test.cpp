#include "util/key_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "util/secure_bytes.hpp"

namespace vesk::util {
namespace {

// The VmFlags of the mapping that holds `p`, from /proc/self/smaps; empty when none does.
std::string vm_flags_at(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t a = 0, b = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> a >> dash >> b && dash == '-') inside = a <= at && at < b;
    else if (inside && line.starts_with("VmFlags:")) return line.substr(8) + " ";
  }
  return "";
}

SecureBytes filled(std::size_t size, std::uint8_t value) {
  SecureBytes bytes(size);
  for (auto& b : bytes.span()) b = value;
  return bytes;
}

TEST(KeyPages, KeysAndTheirCopiesLiveInPagesLeftOutOfCoreDumps) {
  std::vector<SecureBytes> keys;
  // More keys than one page has slots, made by each way a key is made.
  for (int i = 0; i < 70; ++i) keys.push_back(filled(32, static_cast<std::uint8_t>(i + 1)));
  SecureBytes copied = keys[3];
  SecureBytes assigned;
  assigned = keys[4];
  SecureBytes pin_keys = filled(kKeySlot, 9);  // the DEK and the ADK together
  keys.push_back(std::move(copied));
  keys.push_back(std::move(assigned));
  keys.push_back(std::move(pin_keys));
  for (const auto& key : keys) {
    ASSERT_TRUE(in_key_page(key.data()));
    EXPECT_NE(vm_flags_at(key.data()).find(" dd "), std::string::npos) << vm_flags_at(key.data());
  }
  EXPECT_EQ(keys[70].span()[0], 4);
  EXPECT_EQ(keys[71].span()[0], 5);
  // Opened plaintexts beyond a slot stay on the heap; the key pages are not a general allocator.
  const SecureBytes plaintext = filled(kKeySlot + 1, 1);
  EXPECT_FALSE(in_key_page(plaintext.data()));
}

TEST(KeyPages, AFreedKeyLeavesZerosAndItsSlotIsTakenAgain) {
  const std::uint8_t* where = nullptr;
  {
    SecureBytes key = filled(32, 0xA5);
    where = key.data();
    ASSERT_TRUE(in_key_page(where));
  }
  // The page stays mapped, so what the key left there can be read.
  for (std::size_t i = 0; i < kKeySlot; ++i) ASSERT_EQ(where[i], 0) << i;
  void* slot = take_key_slot();
  EXPECT_EQ(slot, where);
  EXPECT_TRUE(give_back_key_slot(slot));
  // A pointer of the heap is not taken back as a slot.
  auto heap = std::make_unique<std::uint8_t[]>(32);
  EXPECT_FALSE(give_back_key_slot(heap.get()));
}

}  // namespace
}  // namespace vesk::util
