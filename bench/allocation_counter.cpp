/*
 * Replaces the program's global operator new and delete so that a block's usable size is added to
 * a running total when it is taken and subtracted when it is released. The new forms all end in
 * Allocate, which also raises the peak, and the delete forms in Release. The two atomics are
 * shared by all threads and relaxed, since they order no other memory.
 */
#include "bench/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace tavro::bench {
namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

void* Allocate(std::size_t size) noexcept {
  // malloc(0) may return null, which would look like a failure, while operator new owes its caller
  // a real pointer.
  void* block = std::malloc(size != 0 ? size : 1);
  if (!block) return nullptr;
  const std::size_t usable = malloc_usable_size(block);
  const std::size_t now = held.fetch_add(usable, std::memory_order_relaxed) + usable;
  std::size_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so a rival's higher peak ends the loop: with now 500 and seen
  // 400, a stored 600 stops it.
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return block;
}

void* AllocateOrThrow(std::size_t size) {
  void* block = Allocate(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void Release(void* block) noexcept {
  if (!block) return;
  // The size must be read before free ends the block's life.
  held.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

std::size_t BytesHeld() { return held.load(std::memory_order_relaxed); }

void MarkPeak() { peak.store(BytesHeld(), std::memory_order_relaxed); }

std::size_t PeakSinceMark() { return peak.load(std::memory_order_relaxed); }

}  // namespace tavro::bench

// Every form of new and delete that the aligned ones do not cover, so that
// no block crosses between this counter and the library's allocator.
void* operator new(std::size_t size) { return tavro::bench::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return tavro::bench::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return tavro::bench::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return tavro::bench::Allocate(size);
}
void operator delete(void* block) noexcept { tavro::bench::Release(block); }
void operator delete[](void* block) noexcept { tavro::bench::Release(block); }
void operator delete(void* block, std::size_t) noexcept { tavro::bench::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { tavro::bench::Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { tavro::bench::Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  tavro::bench::Release(block);
}
