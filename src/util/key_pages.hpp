#pragma once
// Pages of our own for key material: left out of core dumps (MADV_DONTDUMP), locked in memory
// where the limit allows (so never written to swap), and wiped slot by slot when given back.
// Every small SecureBytes (the 32-byte keys and their copies) takes its storage here.

#include <cstddef>
#include <cstdint>
#include <new>

namespace vesk::util {

// The largest buffer a slot holds.
inline constexpr std::size_t kKeySlot = 64;

// A free slot of kKeySlot bytes, zeroed; nullptr when no key page can be mapped.
void* take_key_slot();
// Wipes and frees the slot that `p` starts; false when `p` is not one (the caller frees it).
bool give_back_key_slot(void* p);
// Whether `p` lies in a key page.
bool in_key_page(const void* p);
// Overwrites `size` bytes at `p` with zeros in a way the compiler keeps.
void wipe_key_buffer(void* p, std::size_t size) noexcept;

// The allocator of SecureBytes: buffers up to kKeySlot bytes live in key pages, larger ones on
// the heap; every buffer is wiped when freed, so a growing vector leaves no copy behind either.
template <class T>
struct KeyAllocator {
  using value_type = T;
  KeyAllocator() = default;
  template <class U>
  KeyAllocator(const KeyAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n * sizeof(T) <= kKeySlot) {
      if (void* slot = take_key_slot()) return static_cast<T*>(slot);
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (give_back_key_slot(p)) return;
    wipe_key_buffer(p, n * sizeof(T));
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const KeyAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace vesk::util
