/*
 * Hands out 64-byte slots cut from anonymous memory pages, and keeps one 64-bit map per page of
 * which slots are taken. Taking a slot uses the first page with a clear bit and maps a new page
 * only when all are full; giving one back finds its page by address, wipes the slot and clears its
 * bit. One mutex guards the page list and the maps. A free slot is always zero, since new
 * anonymous pages start zeroed and returned slots are wiped.
 */
#include "util/key_pages.hpp"

#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

namespace vesk::util {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kSlots = kPage / kKeySlot;  // 64: one bit each in `used`
static_assert(kSlots == 64);

struct KeyPage {
  std::uint8_t* base = nullptr;
  std::uint64_t used = 0;
};

struct KeyPages {
  std::mutex mutex;
  std::vector<KeyPage> pages;  // never unmapped: a program holds a handful of keys at once
};

KeyPages& key_pages() {
  static auto* pages = new KeyPages;  // never destroyed: keys may be freed during exit
  return *pages;
}

std::uint8_t* map_key_page() {
  void* page = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return nullptr;
  // Without the mark the page is not ours to hand out for keys.
  if (madvise(page, kPage, MADV_DONTDUMP) != 0) {
    munmap(page, kPage);
    return nullptr;
  }
  (void)mlock(page, kPage);  // refused beyond RLIMIT_MEMLOCK: the page stays, only swappable
  return static_cast<std::uint8_t*>(page);
}

// Call with the mutex held, and drop the result before the list grows: adding a page may move the
// entries.
KeyPage* page_of(KeyPages& all, const void* p) {
  const auto* at = static_cast<const std::uint8_t*>(p);
  for (auto& page : all.pages)
    if (at >= page.base && at < page.base + kPage) return &page;
  return nullptr;
}

}  // namespace

void wipe_key_buffer(void* p, std::size_t size) noexcept {
  if (p != nullptr && size > 0) sodium_memzero(p, size);
}

void* take_key_slot() {
  KeyPages& all = key_pages();
  std::lock_guard lock(all.mutex);
  KeyPage* free_page = nullptr;
  for (auto& page : all.pages)
    if (page.used != ~std::uint64_t{0}) {
      free_page = &page;
      break;
    }
  if (free_page == nullptr) {
    std::uint8_t* base = map_key_page();
    if (base == nullptr) return nullptr;
    // Growing the list can throw; the new page is then unmapped and the failure reported as
    // nullptr, like a failed mapping.
    try {
      all.pages.push_back(KeyPage{base, 0});
    } catch (...) {
      munmap(base, kPage);
      return nullptr;
    }
    free_page = &all.pages.back();
  }
  // The lowest clear bit is the slot: with `used` at binary 1011 it is 2, at byte offset 128. The
  // page is known not to be full, so the shift stays below 64.
  const int slot = std::countr_one(free_page->used);
  free_page->used |= std::uint64_t{1} << slot;
  return free_page->base + static_cast<std::size_t>(slot) * kKeySlot;
}

bool give_back_key_slot(void* p) {
  if (p == nullptr) return false;
  KeyPages& all = key_pages();
  std::lock_guard lock(all.mutex);
  KeyPage* page = page_of(all, p);
  if (page == nullptr) return false;
  const std::size_t slot = static_cast<std::size_t>(static_cast<std::uint8_t*>(p) - page->base) / kKeySlot;
  std::uint8_t* start = page->base + slot * kKeySlot;
  // Wipes the whole slot, however few bytes were asked for, before its bit marks it free.
  sodium_memzero(start, kKeySlot);
  page->used &= ~(std::uint64_t{1} << slot);
  return true;
}

bool in_key_page(const void* p) {
  KeyPages& all = key_pages();
  std::lock_guard lock(all.mutex);
  return page_of(all, p) != nullptr;
}

}  // namespace vesk::util
